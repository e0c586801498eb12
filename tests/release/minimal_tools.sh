#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A machine with the build's tools alone: configures this source, builds the
# product and runs the tests with every program that any test's REQUIRES
# names hidden from the PATH, as REQUIREMENTS (test_requirements.tsv, which
# configuring writes) lists them, and checks that each of those tests is
# still there, reported Skipped, with one line naming what to install, at
# configure time and after the run, and that none fails.  Then, for each
# set-up test, hides what the set-up alone needs, and checks that the tests
# after it report Skipped with its reason.  Last, every package of the test
# route that brings a program must be named by some test's REQUIRES, or
# serve the CI's own scripts: a program dropped from every REQUIRES would
# make its tests fail on a machine without it instead of skipping.
# Usage: minimal_tools.sh CMAKE CTEST SOURCE_DIR REQUIREMENTS BUILD_TYPE CONFIGURE_ARGUMENT...
set -euo pipefail
cmake=$1 ctest=$2 source=$3 requirements=$4 type=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# The programs a requirement names ("a|b=package": a and b), and its package.
names_of() { local names=${1%%=*}; echo "${names//|/ }"; }
package_of() { local names=${1%%=*}; [ "$1" = "${1#*=}" ] && echo "${names%%|*}" || echo "${1#*=}"; }
# The programs each given test of a requirements file names, one a line.
programs_of() {  # programs_of FILE TEST...
  local file=$1 name root after tools requirement
  shift
  while IFS=$'\t' read -r name root after tools; do
    [[ " $* " == *" $name "* && $tools != - ]] || continue
    for requirement in $tools; do names_of "$requirement" | tr ' ' '\n'; done
  done <"$file" | sort -u
}
mapfile -t all_tests < <(awk -F'\t' '$4 != "-" {print $1}' "$requirements")
[ ${#all_tests[@]} -gt 0 ] || { echo "FAIL: $requirements lists no test that requires a program"; exit 1; }

# A PATH of links to every program on this one but the hidden ones, the
# first of each name, made by one ln: one process a program would cost more
# than the build on a busy machine.
IFS=: read -r -a folders <<<"$PATH"
path_without() {  # path_without FOLDER PROGRAM...: FOLDER/bin
  local folder program name
  declare -A linked=()
  for name in "${@:2}"; do linked[$name]=1; done
  local programs=()
  mkdir -p "$1/bin"
  for folder in "${folders[@]}"; do
    for program in "$folder"/*; do
      name=${program##*/}
      [ -x "$program" ] && [ ! -d "$program" ] && [ -z "${linked[$name]:-}" ] || continue
      linked[$name]=1
      programs+=("$program")
    done
  done
  printf '%s\0' "${programs[@]}" | xargs -0 ln -s -t "$1/bin"
  for name in "${@:2}"; do
    ! PATH=$1/bin command -v "$name" >/dev/null || { echo "FAIL: $name is still on the PATH"; exit 1; }
  done
}
mapfile -t hidden < <(programs_of "$requirements" "${all_tests[@]}")
path_without "$work/minimal" "${hidden[@]}"

(PATH=$work/minimal/bin timeout 300 "$cmake" -S "$source" -B "$work/build" -G Ninja \
  -DCMAKE_BUILD_TYPE="$type" "$@") >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
# What a user builds, the product and its documents; a skipped test needs
# none of its own programs, whose build would cost the most.
(PATH=$work/minimal/bin timeout 600 "$cmake" --build "$work/build" --target greeting documents) \
  >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

# The tests that need a program, as this tree registered them.
tree=$work/build/test_requirements.tsv
declare -A first=() root=() after=()
while IFS=$'\t' read -r name needs_root setups tools; do
  [ "$tools" != - ] || continue
  read -r requirement _ <<<"$tools"
  names=$(names_of "$requirement")
  first[$name]="${names// / or } not found: install $(package_of "$requirement")"
  root[$name]=$needs_root after[$name]=${setups#-}
done <"$tree"
[ ${#first[@]} -gt 0 ] || fail "the tree without the programs registers no test that needs one"

# run LOG PATH TEST...: the tests alone, without the set-up their fixtures
# would add (a kernel's download), each of which must skip before it needs one.
run() {
  local log=$1 path=$2 names ran=0
  shift 2
  names=$(printf '%s|' "$@")
  (cd "$work/build" && PATH=$path timeout 600 "$ctest" -R "^(${names%|})\$" -FS '.*') >"$log" 2>&1 || ran=$?
  cat "$log"
  [ "$ran" -eq 0 ] || fail "ctest exited with status $ran: a test failed without its programs"
}
skipped() {  # skipped LOG TEST REASON: reported Skipped, its reason holding REASON
  grep -q "Test *#[0-9]*: $2 \.*\*\*\*Skipped" "$1" || { fail "$2 is not reported Skipped"; return; }
  grep -qF "  $2: " "$1" || { fail "the run does not say why $2 skipped"; return; }
  grep -F "  $2: " "$1" | grep -qF "$3" || fail "$2 skipped without saying $3"
}
run "$work/test.log" "$work/minimal/bin" "${!first[@]}"
for test in "${!first[@]}"; do
  grep -q "^-- *$test: .*${first[$test]}" "$work/configure.log" ||
    fail "configuring does not say that $test will skip: ${first[$test]}"
  # A set-up's reason comes first, and without root the root's.
  if [ -n "${after[$test]}" ] || { [ "${root[$test]}" = 1 ] && [ "$(id -u)" != 0 ]; }; then
    skipped "$work/test.log" "$test" "not found: install"
  else
    skipped "$work/test.log" "$test" "${first[$test]}"
  fi
done

# Each set-up with only what it alone needs hidden: the tests after it have
# their programs, and skip for the set-up's reason.
setups=$(printf '%s\n' "${after[@]}" | tr ' ' '\n' | sort -u | grep . || true)
for setup in $setups; do
  dependents=()
  for test in "${!after[@]}"; do
    [[ " ${after[$test]} " != *" $setup "* ]] || dependents+=("$test")
  done
  mapfile -t own < <(comm -23 <(programs_of "$tree" "$setup") <(programs_of "$tree" "${dependents[@]}"))
  # A set-up that needs nothing its dependents lack skips only with them.
  [ ${#own[@]} -gt 0 ] || continue
  path_without "$work/$setup" "${own[@]}"
  run "$work/$setup.log" "$work/$setup/bin" "$setup" "${dependents[@]}"
  skipped "$work/$setup.log" "$setup" "not found: install"
  for test in "${dependents[@]}"; do
    skipped "$work/$setup.log" "$test" "its set-up $setup skipped: "
  done
done

# Every package the test route brings with a program on the PATH is some
# test's requirement, or runs in the CI's own scripts (.ci/).
declare -A required=()
while IFS=$'\t' read -r _ _ _ tools; do
  for requirement in ${tools#-}; do
    required[$(package_of "$requirement")]=1
    for name in $(names_of "$requirement"); do required[$name]=1; done
  done
done <"$requirements"
packages=$(awk '$1 == "test" { for (i = 2; i <= NF; ++i) print $i }' "$source/tools/debian-packages.txt" | sort -u)
[ -n "$packages" ] || fail "tools/debian-packages.txt has no test route"
checked=0
for package in $packages; do
  programs=$(dpkg-query -L "$package" 2>/dev/null | sed -n 's|^/\(usr/\)\{0,1\}s\{0,1\}bin/\([^/]*\)$|\2|p' || true)
  [ -n "$programs" ] || continue
  checked=$((checked + 1))
  [ -z "${required[$package]:-}" ] || continue
  for program in $programs; do
    [ -z "${required[$program]:-}" ] || continue 2
    ! grep -qw -- "$program" "$source"/.ci/* || continue 2
  done
  fail "$package, of the test route, brings $(echo $programs) and no test's REQUIRES names it"
done
[ "$checked" -gt 0 ] || fail "no package of the test route is installed here: dpkg-query found no program"

[ $status -eq 0 ] &&
  echo "all ${#first[@]} tests that need a program skipped without them, each saying what to install;" \
    "the tests after each set-up skipped with its reason; $checked packages of the test route are required"
exit $status
