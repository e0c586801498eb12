#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the source package as a developer would, with the build's own
# CPackSourceConfig.cmake from the real checkout (its .git/, build trees and
# any untracked file all within reach), and checks that the package holds
# exactly the tracked files.
# Usage: source_package.sh CPACK SOURCE_DIR BUILD_DIR
# Exits 77 (skipped) without git or outside a git checkout.
set -euo pipefail
cpack=$1 source=$2 build=$3
command -v git >/dev/null || { echo "SKIPPED: git not found: install git"; exit 77; }
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) || top=
if [ "$top" != "$(cd "$source" && pwd -P)" ]; then
  echo "SKIPPED: $source is not the top of a git checkout: nothing to compare with"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git -C "$source" -c core.quotePath=false ls-files | sort >"$work/expected"
[ -s "$work/expected" ] || { echo "FAIL: git lists no tracked files"; exit 1; }
timeout 120 "$cpack" --config "$build/CPackSourceConfig.cmake" -B "$work/out" >"$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
package=$(ls "$work"/out/greeting-*.tar.gz)
tar -tzf "$package" | grep -v '/$' | sed 's|^[^/]*/||' | sort >"$work/packed"
if ! diff -u "$work/expected" "$work/packed"; then
  echo "FAIL: the source package differs from the tracked files (- missing, + extra)"
  exit 1
fi
echo "source package: the $(wc -l <"$work/packed") tracked files, nothing else"
