#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/install-packages on a fresh Debian 12 root, made by mmdebstrap from
# Debian's archive: the routes' packages bring docker's, containerd's,
# podman's and Debian's registry's services, and after the install none may
# be enabled, no process it started may be left, and nothing may listen on a
# port.  The packages are downloaded first; the install itself runs offline
# in mount, PID and network namespaces of its own, so that a daemon let start
# binds no port of the host's and ends with the namespace.  Skipped where
# namespaces cannot be made or the archive cannot be reached.
# Usage: install_services.sh SOURCE_DIR ROUTE...
set -euo pipefail
source=$1
shift
work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT
root=$work/root
unreachable='temporary failure|could not resolve|could not connect|network is unreachable|connection timed out'

if ! reason=$(unshare -m -p -n -f true 2>&1); then
  echo "SKIPPED: cannot make mount, PID and network namespaces: $reason"
  exit 77
fi
if ! mmdebstrap --variant=minbase --include=systemd-sysv --skip=cleanup/apt bookworm "$root" \
  >"$work/mmdebstrap.log" 2>&1; then
  if grep -qiE "$unreachable" "$work/mmdebstrap.log"; then
    echo "SKIPPED: Debian's archive cannot be reached: $(grep -m1 -iE "$unreachable" "$work/mmdebstrap.log")"
    exit 77
  fi
  tail -5 "$work/mmdebstrap.log"
  echo "FAIL: mmdebstrap could not make the fresh root"
  exit 1
fi
# A chroot has no runlevel, and invoke-rc.d starts nothing without one: this
# root reports a booted machine's, so that a start the install lets through
# happens here as it would there.
rm -f "$root/usr/sbin/runlevel"
printf '#!/bin/sh\necho "N 5"\n' >"$root/usr/sbin/runlevel"
chmod 0755 "$root/usr/sbin/runlevel"
mkdir "$root/root/greeting"
cp -r "$source/tools" "$root/root/greeting/"
find "$root/etc/systemd/system" -type l | LC_ALL=C sort >"$work/enabled-before"

# The download, with the host's network: install-packages as it is, with apt
# told to fetch the packages and install nothing.
echo 'APT::Get::Download-Only "true";' >"$root/etc/apt/apt.conf.d/99download-only"
if ! unshare -m --propagation private bash -c 'mount --bind /proc "$1/proc" && mount --bind /dev "$1/dev" &&
  chroot "$@"' sh "$root" bash /root/greeting/tools/install-packages "$@" >"$work/download.log" 2>&1; then
  tail -5 "$work/download.log"
  if grep -qiE "$unreachable" "$work/download.log"; then
    echo "SKIPPED: the packages could not be downloaded from Debian's archive"
    exit 77
  fi
  echo "FAIL: install-packages $* could not download its packages"
  exit 1
fi
rm "$root/etc/apt/apt.conf.d/99download-only"

# The install, offline, and what it left running, seen from inside.
set +e
unshare -m -p -n -f --propagation private --mount-proc bash -c '
  set -u
  root=$1
  shift
  ip link set lo up
  mount --bind /proc "$root/proc"
  mount --bind /dev "$root/dev"
  status=0
  chroot "$root" bash /root/greeting/tools/install-packages "$@" || { echo "FAIL: install-packages $* failed"; status=1; }
  listening=$(ss -Hltnup)
  [ -z "$listening" ] || { echo "FAIL: after the install, a port is listened on: $listening"; status=1; }
  for process in /proc/[0-9]*; do
    pid=${process#/proc/}
    [ "$pid" != 1 ] && [ "$pid" != $$ ] && [ -r "$process/cmdline" ] || continue
    command=$(tr "\0" " " <"$process/cmdline")
    [ -n "$command" ] || continue
    case $command in "ss "* | "tr "*) continue ;; esac
    echo "FAIL: after the install, process $pid is left running: $command"
    status=1
  done
  exit $status
' sh "$root" "$@" >"$work/install.log" 2>&1
status=$?
set -e
grep -v '^\(Selecting\|Preparing\|Unpacking\|Setting up\|Processing\|(Reading\)' "$work/install.log" | tail -40

find "$root/etc/systemd/system" -type l | LC_ALL=C sort >"$work/enabled-after"
enabled=$(comm -13 "$work/enabled-before" "$work/enabled-after")
if [ -n "$enabled" ]; then
  echo "FAIL: the install left units enabled:"
  echo "$enabled"
  status=1
fi
[ ! -e "$root/usr/sbin/policy-rc.d" ] || { echo "FAIL: the install left its policy-rc.d behind"; status=1; }
[ "$status" -ne 0 ] || echo "install-packages $*: nothing enabled, nothing running, no port listened on"
exit "$status"
