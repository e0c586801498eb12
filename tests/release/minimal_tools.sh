#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A machine with the build's tools alone: configures, builds and tests this
# source with valgrind, lintian, mandoc, git and qemu's x86-64 system
# emulator hidden from the PATH, and checks that the tests needing them are
# still there, reported Skipped, with one line each naming what to install,
# at configure time and after the run.
# Usage: minimal_tools.sh CMAKE CTEST SOURCE_DIR BUILD_TYPE CONFIGURE_ARGUMENT...
set -euo pipefail
cmake=$1 ctest=$2 source=$3 type=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PATH of links to every program on this one but the hidden ones.
hidden=(valgrind lintian mandoc git qemu-system-x86_64)
mkdir "$work/bin"
IFS=: read -r -a folders <<<"$PATH"
for folder in "${folders[@]}"; do
  for program in "$folder"/*; do
    name=${program##*/}
    [ -x "$program" ] && [ ! -d "$program" ] && [ ! -e "$work/bin/$name" ] || continue
    [[ " ${hidden[*]} " == *" $name "* ]] || ln -s "$program" "$work/bin/$name"
  done
done
export PATH=$work/bin
for tool in "${hidden[@]}"; do
  ! command -v "$tool" >/dev/null || { echo "FAIL: $tool is still on the PATH"; exit 1; }
done

# The tests each hidden tool keeps from running, and the reason they give.
declare -A reasons=(
  [instruction_count_ignores_arguments_and_environment]="valgrind not found: install valgrind"
  [deb_package_passes_lintian]="lintian not found: install lintian"
  [manual_page_lints_clean]="mandoc not found: install mandoc"
  [source_package_holds_the_tracked_files]="git not found: install git"
  [deb_package_is_the_same_built_inside_another_repository]="git not found: install git"
  [program_boots_as_init_under_the_real_kernel]="qemu-system-x86_64 not found: install qemu-system-x86"
  [launch_cases_pass_under_the_real_kernel]="qemu-system-x86_64 not found: install qemu-system-x86")

timeout 300 "$cmake" -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
timeout 600 "$cmake" --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
names=$(printf '%s|' "${!reasons[@]}")
run=0
(cd "$work/build" && timeout 600 "$ctest" -R "^(${names%|})\$") >"$work/test.log" 2>&1 || run=$?
cat "$work/test.log"

status=0
fail() { echo "FAIL: $*"; status=1; }
[ "$run" -eq 0 ] || fail "ctest exited with status $run"
for test in "${!reasons[@]}"; do
  grep -q "^-- *$test: .*${reasons[$test]}" "$work/configure.log" ||
    fail "configuring does not say that $test will skip: ${reasons[$test]}"
  grep -q "Test *#[0-9]*: $test \.*\*\*\*Skipped" "$work/test.log" || fail "$test is not reported Skipped"
  grep -q "^  $test: ${reasons[$test]}\$" "$work/test.log" || fail "the run does not say why $test skipped"
done
[ $status -eq 0 ] && echo "all ${#reasons[@]} tests skipped, each saying what to install"
exit $status
