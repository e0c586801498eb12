#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes every package of the build into a scratch folder and checks that each
# has a SHA-256 checksum file beside it that sha256sum -c accepts, and that
# the checksum catches a changed byte.
# Usage: package_checksums.sh CPACK BUILD_DIR DEB_ARCH RPM_ARCH
#   DEB_ARCH, RPM_ARCH: the machine's names in Debian and in rpm, or "-"
#   where there is to be no .deb or no .rpm.
set -euo pipefail
cpack=$1 build=$2 deb_arch=$3 rpm_arch=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && timeout 300 "$cpack" -B "$work") >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
status=0
fail() { echo "FAIL: $*"; status=1; }
cd "$work"
expected=(*.tar.gz)
for kind in deb rpm; do
  name=${kind}_arch
  [ "${!name}" = - ] || continue
  for package in *.$kind; do [ ! -e "$package" ] || fail "$package made for a machine $kind does not name"; done
done
[ "$deb_arch" = - ] || ! command -v dpkg-deb >/dev/null || expected+=(*.deb)
[ "$rpm_arch" = - ] || ! command -v rpmbuild >/dev/null || expected+=(*.rpm)
for package in "${expected[@]}"; do
  [ -f "$package" ] || { fail "no package matches $package"; continue; }
  if [ ! -f "$package.sha256" ]; then
    fail "$package has no checksum"
  elif ! sha256sum -c "$package.sha256"; then
    fail "$package does not match its checksum"
  else
    # A checksum file that named no file, or another one, would also pass.
    cp "$package" "$package.good"
    printf 'x' >>"$package"
    sha256sum -c --status "$package.sha256" 2>/dev/null && fail "$package.sha256 checks nothing"
    mv "$package.good" "$package"
  fi
done
for checksum in *.sha256; do
  [ -f "${checksum%.sha256}" ] || fail "$checksum names no package"
done
exit $status
