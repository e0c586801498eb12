#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the .deb from the build into a scratch folder and has lintian judge
# it as a distribution would; any tag at all, an informational one included,
# fails the test.  The overrides the package ships are honoured.  Then the
# control fields lintian lets pass: a static program depends on nothing, the
# architecture is the machine's, and Installed-Size is recounted from the
# package's own file list as dpkg counts it.
# Usage: package_lint.sh CPACK BUILD_DIR LINTIAN DEB_ARCH
set -euo pipefail
cpack=$1 build=$2 lintian=$3 arch=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && timeout 120 "$cpack" -G DEB -B "$work") >"$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
deb=$(ls "$work"/*.deb)
echo "lintian on $(basename "$deb")"
# lintian tells a program's architecture from file(1)'s words, by a table
# that lacks some of Debian's architectures (mipsn32el and mipsn32 have no
# row there), and then calls every program foreign: that one tag is left
# out for them, and the output says so.
suppressed=()
table=/usr/share/lintian/data/binaries/arch-regex
if [ -r "$table" ] && ! grep -q "^$arch[[:space:]~]" "$table"; then
  echo "lintian's $table has no $arch: binary-from-other-architecture is not checked"
  suppressed=(--suppress-tags binary-from-other-architecture)
fi
found=0
timeout 300 "$lintian" --pedantic --display-info --fail-on error,warning,info,pedantic \
  "${suppressed[@]}" "$deb" >"$work/findings" 2>&1 || found=$?
grep -v '^running with root privileges is not recommended!$' "$work/findings" || true
status=0
fail() { echo "FAIL: $*"; status=1; }
[ "$found" -eq 0 ] || fail "lintian has findings (status $found)"

dpkg-deb -f "$deb" >"$work/control"
relations=$(grep -E '^(Pre-Depends|Depends|Recommends):' "$work/control" || true)
[ -z "$relations" ] || fail "the control names what the program needs: $relations"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
  fail "Architecture is '$(dpkg-deb -f "$deb" Architecture)', not $arch"
# Each regular file's KiB rounded up, any other entry 1 KiB, the root not
# counted.
kib=$(dpkg-deb -c "$deb" | awk '$6 != "./" {
  if ($1 ~ /^-/) kib += int(($3 + 1023) / 1024); else kib += 1 } END { print kib + 0 }')
[ "$(dpkg-deb -f "$deb" Installed-Size)" = "$kib" ] ||
  fail "Installed-Size is '$(dpkg-deb -f "$deb" Installed-Size)', not the $kib KiB of its files"
[ $status -eq 0 ] && echo "lintian: no findings; control: no relations, $arch, $kib KiB"
exit $status
