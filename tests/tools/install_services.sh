#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/install-packages on two fresh Debian 12 roots, made by mmdebstrap from
# Debian's archive: a minbase root without systemd, as a container or a
# pbuilder root is, and the same root with systemd.  The routes' packages
# bring docker's, containerd's, podman's and Debian's registry's services.
# After the install none of them may be enabled, the units enabled before
# must still be, no process it started may be left, and nothing may listen
# on a port; an upgrade of their packages must leave them disabled, and so
# must systemd's own install in the root that lacked it.  One bootstrap and
# one download serve both roots.  The installs run offline in mount, PID and
# network namespaces of their own, so that a daemon let start binds no port
# of the host's and ends with the namespace.  Skipped where namespaces
# cannot be made or the archive cannot be reached.
# Usage: install_services.sh SOURCE_DIR ROUTE...
set -euo pipefail
source=$1
shift
work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT
plain=$work/plain
systemd=$work/systemd
unreachable='temporary failure|could not resolve|could not connect|network is unreachable|connection timed out'

if ! reason=$(unshare -m -p -n -f true 2>&1); then
  echo "SKIPPED: cannot make mount, PID and network namespaces: $reason"
  exit 77
fi
# online LOG WHAT ROOT COMMAND...: COMMAND in ROOT with the host's network;
# a failure to reach the archive skips the test, any other fails it.
online() {
  local log=$1 what=$2
  shift 2
  unshare -m --propagation private bash -c 'mount --bind /proc "$1/proc" && mount --bind /dev "$1/dev" &&
    chroot "$@"' sh "$@" >"$log" 2>&1 && return 0
  tail -5 "$log"
  if grep -qiE "$unreachable" "$log"; then
    echo "SKIPPED: Debian's archive cannot be reached: $(grep -m1 -iE "$unreachable" "$log")"
    exit 77
  fi
  echo "FAIL: $what"
  exit 1
}
# offline ROOT COMMAND...: COMMAND in ROOT, in namespaces of its own without
# a network, whose processes end with it.
offline() {
  unshare -m -p -n -f --propagation private --mount-proc bash -c 'mount --bind /proc "$1/proc" &&
    mount --bind /dev "$1/dev" && chroot "$@"' sh "$@"
}
links() { find "$1/etc/systemd/system" -type l 2>/dev/null | sed "s|^$1||" | LC_ALL=C sort; }

if ! mmdebstrap --variant=minbase --skip=cleanup/apt bookworm "$plain" >"$work/mmdebstrap.log" 2>&1; then
  if grep -qiE "$unreachable" "$work/mmdebstrap.log"; then
    echo "SKIPPED: Debian's archive cannot be reached: $(grep -m1 -iE "$unreachable" "$work/mmdebstrap.log")"
    exit 77
  fi
  tail -5 "$work/mmdebstrap.log"
  echo "FAIL: mmdebstrap could not make the fresh root"
  exit 1
fi
if [ -e "$plain/bin/systemctl" ] || [ -e "$plain/usr/bin/systemctl" ]; then
  echo "FAIL: the minbase root has systemctl, so the root without systemd is not tried"
  exit 1
fi
cp -a "$plain" "$systemd"
online "$work/systemd-sysv.log" "systemd could not be installed in the fresh root" "$systemd" \
  env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends systemd-sysv

for root in "$plain" "$systemd"; do
  # A chroot has no runlevel, and invoke-rc.d starts nothing without one:
  # each root reports a booted machine's, so that a start the install lets
  # through happens here as it would there.
  rm -f "$root/usr/sbin/runlevel"
  printf '#!/bin/sh\necho "N 5"\n' >"$root/usr/sbin/runlevel"
  chmod 0755 "$root/usr/sbin/runlevel"
  # An administrator's own unit, enabled before the install.
  mkdir -p "$root/etc/systemd/system/multi-user.target.wants"
  printf '[Service]\nExecStart=/bin/true\n[Install]\nWantedBy=multi-user.target\n' \
    >"$root/etc/systemd/system/local-backup.service"
  ln -s /etc/systemd/system/local-backup.service "$root/etc/systemd/system/multi-user.target.wants/"
  mkdir "$root/root/greeting"
  cp -r "$source/tools" "$root/root/greeting/"
  links "$root" >"$root.enabled-before"
done

# The download, with the host's network: install-packages as it is, with apt
# told to fetch the packages and install nothing.  The root without systemd
# takes the other's packages and fetches what it lacks, and systemd's for
# its install after the route's.
echo 'APT::Get::Download-Only "true";' >"$systemd/etc/apt/apt.conf.d/99download-only"
online "$work/download-systemd.log" "install-packages $* could not download its packages" \
  "$systemd" bash /root/greeting/tools/install-packages "$@"
rm "$systemd/etc/apt/apt.conf.d/99download-only"
cp -aln "$systemd"/var/cache/apt/archives/*.deb "$plain/var/cache/apt/archives/"
echo 'APT::Get::Download-Only "true";' >"$plain/etc/apt/apt.conf.d/99download-only"
online "$work/download.log" "install-packages $* could not download its packages" \
  "$plain" bash /root/greeting/tools/install-packages "$@"
online "$work/download-later.log" "systemd could not be downloaded" \
  "$plain" apt-get install -y -qq --no-install-recommends systemd-sysv
rm "$plain/etc/apt/apt.conf.d/99download-only"

# The install, offline, and what it left running, seen from inside: both
# roots at once, each in namespaces of its own.
run_install() {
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
  ' sh "$@" >"$1.install.log" 2>&1
}
run_install "$plain" "$@" &
plain_install=$!
run_install "$systemd" "$@" &
systemd_install=$!
status=0 plain_status=0
wait "$plain_install" || plain_status=1
wait "$systemd_install" || status=1

# The upgrade: the packages whose units the install disabled, installed
# again, their maintainer scripts asking deb-systemd-helper whether each
# unit was enabled.  Their starts are refused: the install has shown what
# starts, and this shows what is enabled.
upgrade() {
  local root=$1 packages
  packages=$(for unit in $(cat "$root.disabled"); do
    chroot "$root" dpkg-query -S "*/systemd/system/$unit" 2>/dev/null | sed -n "s|: .*/systemd/system/$unit\$||p"
  done | tr ', ' '\n\n' | LC_ALL=C sort -u)
  [ -n "$packages" ] || { echo "FAIL: no package owns the units disabled: $(cat "$root.disabled")"; return 1; }
  echo "upgrading $(echo $packages)"
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 0755 "$root/usr/sbin/policy-rc.d"
  offline "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    --reinstall $packages >"$root.upgrade.log" 2>&1 || { tail -5 "$root.upgrade.log"; echo "FAIL: the reinstall of $packages failed"; return 1; }
  rm "$root/usr/sbin/policy-rc.d"
}
# is_disabled ROOT: every unit the install disabled is so, by systemctl's
# own reading of the root's links.
is_disabled() {
  local root=$1 unit state failed=0
  for unit in $(cat "$root.disabled"); do
    state=$(chroot "$root" systemctl is-enabled "$unit" 2>&1) || true
    case $state in
      disabled | static | indirect) ;;
      *) echo "FAIL: in the root $2, $unit is $state"; failed=1 ;;
    esac
  done
  return $failed
}
# check ROOT KIND: what the install left in ROOT, and what an upgrade does.
check() {
  local root=$1 kind=$2 failed=0 enabled gone
  echo "== the root $kind"
  grep -v '^\(Selecting\|Preparing\|Unpacking\|Setting up\|Processing\|(Reading\)' "$root.install.log" | tail -40
  sed -n 's/^install-packages: disabling \(.*\), which the install enabled$/\1/p' "$root.install.log" >"$root.disabled"
  if [ ! -s "$root.disabled" ]; then
    echo "FAIL: install-packages disabled no unit in the root $kind, so nothing here tries an upgrade"
    failed=1
  fi
  links "$root" >"$root.enabled-after"
  enabled=$(LC_ALL=C comm -13 "$root.enabled-before" "$root.enabled-after")
  [ -z "$enabled" ] || { printf 'FAIL: the install left units enabled:\n%s\n' "$enabled"; failed=1; }
  gone=$(LC_ALL=C comm -23 "$root.enabled-before" "$root.enabled-after")
  [ -z "$gone" ] || { printf 'FAIL: the install disabled units enabled before it:\n%s\n' "$gone"; failed=1; }
  [ ! -e "$root/usr/sbin/policy-rc.d" ] || { echo "FAIL: the install left its policy-rc.d behind"; failed=1; }
  [ "$failed" -eq 0 ] || return 1
  upgrade "$root" || return 1
  enabled=$(LC_ALL=C comm -13 "$root.enabled-after" <(links "$root"))
  [ -z "$enabled" ] || { printf 'FAIL: an upgrade enabled again:\n%s\n' "$enabled"; return 1; }
}
check "$plain" "without systemd" || plain_status=1
check "$systemd" "with systemd" && is_disabled "$systemd" "with systemd" || status=1
if [ "$plain_status" -eq 0 ]; then
  if offline "$plain" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    systemd-sysv >"$work/systemd-later.log" 2>&1; then
    is_disabled "$plain" "without systemd, once systemd is installed" || plain_status=1
  else
    tail -5 "$work/systemd-later.log"
    echo "FAIL: systemd's install after the route's failed"
    plain_status=1
  fi
fi
[ "$plain_status" -eq 0 ] || status=1
[ "$status" -ne 0 ] || echo "install-packages $*: with or without systemd, nothing enabled, nothing running, no port listened on"
exit "$status"
