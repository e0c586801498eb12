#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the user-space instructions of a run, deterministically unlike
# time, and checks that the count does not depend on the size of the
# arguments and environment: the start-up must not walk argv or envp.
#   callgrind: valgrind's count of the native run;
#   emulator:  qemu's log of a run one instruction per block, one line each.
# Usage: instruction_count.sh callgrind|emulator TOOL GREETING [MAX]
set -euo pipefail
mode=$1 tool=$2 greeting=$3 max=${4:-}
# env -i below clears PATH, so the tool is found before.
tool=$(command -v "$tool") || { echo "FAIL: $2 not found"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count VARIABLES_ARRAY ARGUMENTS_ARRAY
count() {
  local -n env_vars=$1 arguments=$2
  rm -f "$work/out"
  if [ "$mode" = callgrind ]; then
    env -i "${env_vars[@]}" timeout 120 "$tool" --tool=callgrind --callgrind-out-file="$work/out" \
      "$greeting" "${arguments[@]}" 2>"$work/log" >/dev/null || { cat "$work/log" >&2; exit 1; }
    sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/log"
  else
    env -i "${env_vars[@]}" timeout 120 "$tool" -singlestep -d exec,nochain -D "$work/out" \
      "$greeting" "${arguments[@]}" 2>"$work/log" >/dev/null || { cat "$work/log" >&2; exit 1; }
    grep -c '^Trace ' "$work/out"
  fi
}

none=() args=() vars=()
for i in $(seq 2000); do
  args+=("argument-$i")
  vars+=("VARIABLE_$i=value-$i")
done

bare=$(count none none)
loaded=$(count vars args)
echo "instructions: $bare with nothing, $loaded with 2000 arguments and 2000 variables"
[ -n "$bare" ] && [ "$bare" -gt 0 ] || { echo "no count from $mode"; exit 1; }
if [ "$bare" != "$loaded" ]; then
  echo "FAIL: the instruction count depends on the arguments or environment"
  exit 1
fi
if [ -n "$max" ] && [ "$bare" -gt "$max" ]; then
  echo "FAIL: $bare instructions, more than $max"
  exit 1
fi
