#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the source package as a developer would, with the build's own
# CPackSourceConfig.cmake from the real checkout (its .git/, build trees and
# any untracked file all within reach), and checks that the package holds
# exactly the tracked files.  Then the same from a clone of the checkout
# inside a folder named build/, as a checkout may well lie, holding the same
# tracked files.
# Usage: source_package.sh CMAKE CPACK SOURCE_DIR BUILD_DIR
# Exits 77 (skipped) without git or outside a git checkout.
set -euo pipefail
cmake=$1 cpack=$2 source=$3 build=$4
command -v git >/dev/null || { echo "SKIPPED: git not found: install git"; exit 77; }
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null) || top=
if [ "$top" != "$(cd "$source" && pwd -P)" ]; then
  echo "SKIPPED: $source is not the top of a git checkout: nothing to compare with"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# check SOURCE BUILD_DIR WHAT: the source package BUILD_DIR makes against
# the files git tracks in SOURCE.
check() {
  local out=$work/out-${3// /-}
  git -C "$1" -c core.quotePath=false ls-files | sort >"$work/expected"
  [ -s "$work/expected" ] || { echo "FAIL: $3: git lists no tracked files"; status=1; return; }
  timeout 120 "$cpack" --config "$2/CPackSourceConfig.cmake" -B "$out" >"$work/log" 2>&1 ||
    { cat "$work/log"; echo "FAIL: $3: cpack failed"; status=1; return; }
  tar -tzf "$out"/greeting-*.tar.gz | grep -v '/$' | sed 's|^[^/]*/||' | sort >"$work/packed" || true
  if diff -u "$work/expected" "$work/packed"; then
    echo "$3: the $(wc -l <"$work/packed") tracked files, nothing else"
  else
    echo "FAIL: $3: the source package differs from the tracked files (- missing, + extra)"
    status=1
  fi
}

check "$source" "$build" "the checkout"
clone=$work/build/greeting
git clone -q "$source" "$clone"
# The working tree's tracked files as they are now, changes not committed
# included, so that this leg tests what the first one did.
(cd "$source" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$clone"
timeout 120 "$cmake" -S "$clone" -B "$clone/build/release" -G Ninja -DBUILD_TESTING=OFF \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
check "$clone" "$clone/build/release" "a clone inside build/"
exit $status
