#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the container image again from the same programs in two other
# folders, under another umask, time zone and (as root) user and host name,
# and checks
# that both give the archive the build made, byte for byte, and so the same
# image index digest.  Without root or setpriv the other user's build cannot
# be made: the test then says so and is reported skipped, not passed.
# Usage: oci_reproducible.sh IMAGE_SCRIPT IMAGE_DIR VERSION EPOCH DESCRIPTION PLATFORM=PROGRAM=STATEMENTS...
#   the build's own pairs, as it gave them to IMAGE_SCRIPT.
set -euo pipefail
script=$1 image=$2 version=$3 epoch=$4 description=$5
shift 5
work=$(mktemp -d)
chmod 0755 "$work"
trap 'rm -rf "$work"' EXIT
# The other user may not reach the source tree (a checkout in a 0700 home),
# so every build runs a copy of the script.
cp "$script" "$work/oci_image.sh"
chmod 0644 "$work/oci_image.sh"
script=$work/oci_image.sh
programs=()
for pair in "$@"; do
  platform=${pair%%=*} rest=${pair#*=}
  program=${rest%%=*} statements=${rest#*=}
  copy=$work/greeting-${platform//\//-}
  cp "$program" "$copy"
  chmod 0755 "$copy"
  for kind in spdx provenance; do
    cp "$statements.$kind.json" "$copy.$kind.json"
    chmod 0644 "$copy.$kind.json"
  done
  programs+=("$platform=$copy=$copy")
done
archive=greeting-$version.oci.tar

(cd / && umask 002 && TZ=America/St_Johns bash "$script" "$work/first" "$version" "$epoch" \
  "$description" "${programs[@]}") >"$work/first.log"
mkdir -p "$work/elsewhere/second"
# The other user must reach its folder whatever the umask made of the one above.
chmod 0755 "$work/elsewhere"
as_other=()
other_user_missing=
if [ "$(id -u)" != 0 ]; then
  other_user_missing="the build as another user needs root"
elif ! command -v setpriv >/dev/null; then
  other_user_missing="the build as another user needs setpriv (util-linux)"
else
  chown 65534:65534 "$work/elsewhere/second"
  # A host name of its own, in a UTS namespace of its own.
  as_other=(unshare --uts sh -c 'echo greeting-elsewhere >/proc/sys/kernel/hostname && exec "$@"' sh
    setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
(cd "$work" && umask 077 && TZ=Pacific/Chatham HOME="$work/elsewhere" "${as_other[@]}" bash "$script" \
  "$work/elsewhere/second" "$version" "$epoch" "$description" "${programs[@]}") >"$work/second.log"

status=0
for build in first elsewhere/second; do
  if cmp -s "$image/$archive" "$work/$build/$archive"; then
    echo "same: $build ($(grep '^image index' "$work/${build##*/}.log"))"
  else
    echo "FAIL: the $build build's archive differs"
    status=1
  fi
done
[ $status -ne 0 ] || [ -z "$other_user_missing" ] || { echo "skipped: $other_user_missing"; exit 77; }
[ -n "$other_user_missing" ] || echo "(the second as user 65534, on the host greeting-elsewhere)"
exit $status
