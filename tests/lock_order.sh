#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks in the disassembly of the lock probe, built like the program, that
# every atomic read-modify-write of the print mutex's lock is acquire and
# every one of its unlock is release: on a machine whose order is weaker than
# the host's, a relaxed one passes every run under the emulator.  Reads the
# out-of-line lock_mutex and unlock_mutex and whatever functions they branch
# to (a compiler may tail-call the mutex's own member).
# usage: lock_order.sh OBJDUMP PROBE RMW_END ACQUIRE RELEASE  (extended regexes)
set -euo pipefail
objdump=$1 probe=$2 rmw_end=$3 acquire=$4 release=$5

disassembly=$("$objdump" -d --no-show-raw-insn "$probe")

# The instructions of one function, as "mnemonic operands", one a line.
body() {
  awk -v head="<$1>:" '$2 == head { on = 1; next } on && NF == 0 { exit } on' <<<"$disassembly" |
    cut -f2- | tr '\t' ' ' | sed 's/ *<[^>]*>$//; s/  */ /g'
}

# Every RMW must have the marker since the previous RMW of the same function.
check() {
  local entry=$1 marker=$2 what=$3 functions callee instructions
  functions=("$entry")
  while read -r callee; do
    [ "$callee" = "$entry" ] || functions+=("$callee")
  done < <(awk -v head="<$entry>:" '$2 == head { on = 1; next } on && NF == 0 { exit } on' \
    <<<"$disassembly" | grep -oE '<[^+>]+>$' | tr -d '<>' | sort -u)
  instructions=0
  for f in "${functions[@]}"; do
    body "$f" >"$tmp/$f"
    instructions=$((instructions + $(wc -l <"$tmp/$f")))
    awk -v end="$rmw_end" -v marker="$marker" -v f="$f" -v what="$what" '
      { segment = segment "    " $0 "\n" }
      $0 ~ marker { marked = 1 }
      $0 ~ end { ++rmws; if (!marked) { printf "%s: an atomic read-modify-write that is not %s:\n%s", f, what, segment; ++bad }
                 marked = 0; segment = "" }
      END { print rmws + 0 > "/dev/stderr"; exit bad > 0 }' "$tmp/$f" 2>>"$tmp/count" || failed=1
  done
  [ "$instructions" -gt 0 ] || { echo "$entry: not found in $probe"; failed=1; return; }
  local total
  total=$(awk '{ n += $1 } END { print n + 0 }' "$tmp/count")
  : >"$tmp/count"
  [ "$total" -gt 0 ] || { echo "$entry (${functions[*]}): no atomic read-modify-write at all"; failed=1; }
  echo "$entry (${functions[*]}): $total atomic read-modify-writes checked $what"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
check lock_mutex "$acquire" acquire
check unlock_mutex "$release" release
exit "$failed"
