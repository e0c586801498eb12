#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the source package from a copy of the tracked files with a build tree
# inside it, as a developer's checkout has, and checks that the package holds
# exactly the tracked files: no build tree, no repository.
# Usage: source_package.sh CMAKE CPACK SOURCE_DIR
set -euo pipefail
cmake=$1 cpack=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git -C "$source" ls-files >"$work/tracked" || { echo "not a git checkout: nothing to compare"; exit 0; }
mkdir "$work/src"
(cd "$source" && tar -cf - -T "$work/tracked") | tar -xf - -C "$work/src"
timeout 120 "$cmake" -S "$work/src" -B "$work/src/build/release" -G Ninja -DBUILD_TESTING=OFF \
  >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
timeout 120 "$cmake" --build "$work/src/build/release" >>"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
(cd "$work/src/build/release" && timeout 120 "$cpack" --config CPackSourceConfig.cmake) \
  >>"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
package=$(ls "$work"/src/build/release/greeting-*.tar.gz)
tar -tzf "$package" | grep -v '/$' | sed 's|^[^/]*/||' | sort >"$work/packed"
sort "$work/tracked" >"$work/expected"
if ! diff -u "$work/expected" "$work/packed"; then
  echo "FAIL: the source package differs from the tracked files (- missing, + extra)"
  exit 1
fi
echo "source package: the $(wc -l <"$work/packed") tracked files, nothing else"
