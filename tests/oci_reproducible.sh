#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the container image again from the same programs in two other
# folders, under another umask, time zone and (as root) user, and checks
# that both give the archive the build made, byte for byte, and so the same
# image index digest.
# Usage: oci_reproducible.sh IMAGE_SCRIPT IMAGE_DIR VERSION EPOCH ARCH...
set -euo pipefail
script=$1 image=$2 version=$3 epoch=$4
shift 4
work=$(mktemp -d)
chmod 0755 "$work"
trap 'rm -rf "$work"' EXIT
programs=()
for arch in "$@"; do
  cp "$image/$arch/bin/greeting" "$work/greeting-$arch"
  chmod 0755 "$work/greeting-$arch"
  programs+=("$arch=$work/greeting-$arch")
done
archive=greeting-$version.oci.tar

(cd / && umask 002 && TZ=America/St_Johns bash "$script" "$work/first" "$version" "$epoch" \
  "${programs[@]}") >"$work/first.log"
mkdir -p "$work/elsewhere/second"
as_other=()
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chown 65534:65534 "$work/elsewhere/second"
  as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
(cd "$work" && umask 077 && TZ=Pacific/Chatham HOME="$work/elsewhere" "${as_other[@]}" bash "$script" \
  "$work/elsewhere/second" "$version" "$epoch" "${programs[@]}") >"$work/second.log"

status=0
for build in first elsewhere/second; do
  if cmp -s "$image/$archive" "$work/$build/$archive"; then
    echo "same: $build ($(grep '^image index' "$work/${build##*/}.log"))"
  else
    echo "FAIL: the $build build's archive differs"
    status=1
  fi
done
[ ${#as_other[@]} -gt 0 ] && echo "(the second as user 65534)"
exit $status
