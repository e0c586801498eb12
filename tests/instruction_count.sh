#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the user-space instructions of a run with callgrind (deterministic,
# unlike time) and checks that the count does not depend on the size of the
# arguments and environment: the start-up must not walk argv or envp.
# Usage: instruction_count.sh VALGRIND GREETING [MAX]
set -euo pipefail
valgrind=$1 greeting=$2 max=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count VARIABLES_ARRAY ARGUMENTS_ARRAY
count() {
  local -n env_vars=$1 arguments=$2
  env -i "${env_vars[@]}" "$valgrind" --tool=callgrind --callgrind-out-file="$work/out" \
    "$greeting" "${arguments[@]}" 2>"$work/log" >/dev/null || { cat "$work/log" >&2; exit 1; }
  sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/log"
}

none=() args=() vars=()
for i in $(seq 2000); do
  args+=("argument-$i")
  vars+=("VARIABLE_$i=value-$i")
done

bare=$(count none none)
loaded=$(count vars args)
echo "instructions: $bare with nothing, $loaded with 2000 arguments and 2000 variables"
[ -n "$bare" ] || { echo "no count from callgrind"; exit 1; }
if [ "$bare" != "$loaded" ]; then
  echo "FAIL: the instruction count depends on the arguments or environment"
  exit 1
fi
if [ -n "$max" ] && [ "$bare" -gt "$max" ]; then
  echo "FAIL: $bare instructions, more than $max"
  exit 1
fi
