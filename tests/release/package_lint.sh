#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the .deb from the build into a scratch folder and has lintian judge
# it as a distribution would; any tag at all, an informational one included,
# fails the test.  The overrides the package ships are honoured.
# Usage: package_lint.sh CPACK BUILD_DIR LINTIAN
set -euo pipefail
cpack=$1 build=$2 lintian=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && timeout 120 "$cpack" -G DEB -B "$work") >"$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
deb=$(ls "$work"/*.deb)
echo "lintian on $(basename "$deb")"
found=0
timeout 300 "$lintian" --pedantic --display-info --fail-on error,warning,info,pedantic \
  "$deb" >"$work/findings" 2>&1 || found=$?
grep -v '^running with root privileges is not recommended!$' "$work/findings" || true
[ "$found" -eq 0 ] || { echo "FAIL: lintian has findings (status $found)"; exit 1; }
echo "lintian: no findings"
