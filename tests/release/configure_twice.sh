#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The documented configure with a toolchain file, run again in the same tree
# as anyone does after changing a setting: the second configure must work
# whether the path was given relative or full, and the provenance must name
# the same toolchain, by its place in the source, in every case.
# Usage: configure_twice.sh CMAKE SOURCE_DIR MACHINE
set -euo pipefail
cmake=$1 source=$2 machine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source"
status=0
for path in cmake/toolchains/gcc.cmake "$source/cmake/toolchains/gcc.cmake"; do
  tree=$work/tree-${path//\//_}
  for run in first second; do
    if ! "$cmake" -S . -B "$tree" -G Ninja --toolchain "$path" -DGREETING_MACHINE="$machine" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$work/configure.log" 2>&1; then
      grep -A3 'CMake Error' "$work/configure.log" | head -8
      echo "FAIL: the $run configure with --toolchain $path failed"
      status=1
      continue 2
    fi
  done
  if ! "$cmake" --build "$tree" --target attestations >"$work/build.log" 2>&1; then
    tail -5 "$work/build.log"
    echo "FAIL: the build after configuring twice with --toolchain $path failed"
    status=1
    continue
  fi
  named=$(grep -ho '"CMAKE_TOOLCHAIN_FILE" *: *"[^"]*"' "$tree"/*.provenance.json | sed 's/.*: *//')
  if [ "$named" != '"cmake/toolchains/gcc.cmake"' ]; then
    echo "FAIL: with --toolchain $path, the provenance names the toolchain ${named:-nowhere}, not \"cmake/toolchains/gcc.cmake\""
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "configured twice with a relative and a full toolchain path: both name cmake/toolchains/gcc.cmake"
exit "$status"
