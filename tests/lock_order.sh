#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks in the disassembly of the lock probe, built like the program, that
# every atomic read-modify-write of the print mutex's lock is acquire and
# every one of its unlock is release: on a machine whose order is weaker than
# the host's, a relaxed one passes every run under the emulator.  Reads the
# out-of-line lock_mutex and unlock_mutex and whatever functions they branch
# to, and those in turn (a compiler may tail-call the mutex's own member).
# A marker written "after:REGEX" must instead follow each read-modify-write
# before the next one starts (RMW_START) or the function ends: a fence after
# the store, as ppc64's isync and mips's sync make an acquire.
# usage: lock_order.sh OBJDUMP PROBE RMW_END ACQUIRE RELEASE [RMW_START]  (extended regexes)
set -euo pipefail
objdump=$1 probe=$2 rmw_end=$3 acquire=$4 release=$5 rmw_start=${6:-}

disassembly=$("$objdump" -d --no-show-raw-insn "$probe")

# The instructions of one function, as "mnemonic operands", one a line.
body() {
  awk -v head="<$1>:" '$2 == head { on = 1; next } on && NF == 0 { exit } on' <<<"$disassembly" |
    cut -f2- | tr '\t' ' ' | sed 's/ *<[^>]*>$//; s/  */ /g'
}

# Every RMW must have the marker since the previous RMW of the same function,
# or in "after" mode between its end and the next one's start.
check() {
  local entry=$1 marker=$2 what=$3 functions callee instructions after=0
  case $marker in after:*) after=1 marker=${marker#after:} ;; esac
  # The functions it branches to, and theirs in turn: a machine's atomics may
  # be run-time functions that call one another.
  functions=("$entry")
  local i=0 seen=" $entry "
  while [ "$i" -lt "${#functions[@]}" ]; do
    while read -r callee; do
      case $seen in *" $callee "*) continue ;; esac
      seen+="$callee "
      functions+=("$callee")
    done < <(awk -v head="<${functions[$i]}>:" '$2 == head { on = 1; next } on && NF == 0 { exit } on' \
      <<<"$disassembly" | grep -oE '<[^+>]+>$' | tr -d '<>' | sort -u)
    i=$((i + 1))
  done
  instructions=0
  for f in "${functions[@]}"; do
    body "$f" >"$tmp/$f"
    instructions=$((instructions + $(wc -l <"$tmp/$f")))
    awk -v end="$rmw_end" -v start="$rmw_start" -v marker="$marker" -v after="$after" -v f="$f" \
      -v what="$what" '
      function unmarked() { printf "%s: an atomic read-modify-write that is not %s:\n%s", f, what, segment; ++bad }
      { segment = segment "    " $0 "\n" }
      after && pending && $0 ~ marker { pending = 0 }
      after && pending && start != "" && $0 ~ start { unmarked(); pending = 0 }
      !after && $0 ~ marker { marked = 1 }
      $0 ~ end { ++rmws
                 if (after) pending = 1
                 else { if (!marked) unmarked(); marked = 0; segment = "" } }
      after && !pending && $0 !~ end { segment = "" }
      END { if (after && pending) unmarked(); print rmws + 0 > "/dev/stderr"; exit bad > 0 }' \
      "$tmp/$f" 2>>"$tmp/count" || failed=1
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
