#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks in the disassembly of the lock probe, built like the program, that
# every atomic read-modify-write of the print mutex's lock is acquire and
# every one of its unlock is release: on a machine whose order is weaker than
# the host's, a relaxed one passes every run under the emulator.  Reads the
# out-of-line lock_mutex and unlock_mutex and whatever functions they branch
# to, and those in turn (a compiler may tail-call the mutex's own member).
# A marker written "after:REGEX" must instead follow each read-modify-write
# on every path its success takes, before the next one starts (RMW_START),
# the function returns or calls (LEAVE), or the code runs out: a fence after
# the store, as ppc64's isync and mips's sync make an acquire.  The paths
# follow conditional branches both ways and jumps one way (BRANCH, JUMP,
# whose last operand is the target), but not the branch back to the
# read-modify-write's own start, which retries it after a failure; with
# DELAY_SLOTS 1 the instruction after a branch runs on both ways, except
# after those NO_DELAY matches (release 6's compact branches, which have
# none).  A fence on another path (the slow path's, say, laid out below)
# counts for nothing.
# Where the atomics are run-time functions on the kernel's helpers
# (__sync_* and __atomic_*, which HELPER's calls name), each path from such
# a function's entry to its exit must pass through a helper's call or a call
# of another of these functions, and each read-modify-write must be followed
# by RETRY (after the call's delay slot, where it has one), the branch back
# that makes it again when the helper did not store: a missing barrier or
# retry would only show in a race.
# usage: lock_order.sh OBJDUMP PROBE RMW_END ACQUIRE RELEASE
#          [RMW_START BRANCH JUMP LEAVE DELAY_SLOTS [HELPER RETRY [NO_DELAY]]]
#          (extended regexes)
set -euo pipefail
objdump=$1 probe=$2 rmw_end=$3 acquire=$4 release=$5 rmw_start=${6:-}
branch=${7:-} jump=${8:-} leave=${9:-} delay_slots=${10:-0} helper=${11:-} retry=${12:-}
no_delay=${13:-}

# A local label the assembler kept as a symbol (release 6's .L1^B3 and $L41)
# would end its function's body there: its heading and the blank line before
# it are dropped, so that the function reads on.
disassembly=$("$objdump" -d --no-show-raw-insn "$probe" | awk '
  NF == 0 { blank = 1; next }
  blank && $2 ~ /^<(\.L|\$L)[^>]*>:$/ { blank = 0; next }
  blank { print ""; blank = 0 }
  { print }')

# The instructions of one function, as "mnemonic operands", one a line.
# A branch's symbol goes, and with it hppa's link register after it
# ("b,l 10380 <f>,rp").
body() {
  awk -v head="<$1>:" '$2 == head { on = 1; next } on && NF == 0 { exit } on' <<<"$disassembly" |
    cut -f2- | tr '\t' ' ' | sed 's/ *<[^>]*>\(,[a-z0-9]*\)*$//; s/  */ /g'
}

# The same with each instruction's address first, then a tab.
addressed_body() {
  awk -v head="<$1>:" '$2 == head { on = 1; next } on && NF == 0 { exit } on' <<<"$disassembly" |
    sed 's/^ *\([0-9a-f]*\):\t/\1\t/' | tr -s ' ' | sed 's/ *<[^>]*>\(,[a-z0-9]*\)*$//; s/\t/ /2g'
}

# In "after" mode: every path from each RMW's end meets the marker first.
after_check() {
  if [ -z "$branch" ] || [ -z "$jump" ] || [ -z "$leave" ]; then
    echo "$2: an \"after:\" marker needs BRANCH, JUMP and LEAVE to follow the paths"
    return 1
  fi
  awk -F'\t' -v end="$rmw_end" -v start="$rmw_start" -v marker="$1" -v f="$2" -v what="$3" \
    -v branch="$branch" -v jump="$jump" -v leave="$leave" -v delay="$delay_slots" -v no_delay="$no_delay" '
    function unfenced(k, i, why) {
      printf "%s: the atomic read-modify-write at %s is not %s: a path %s at %s (%s)\n",
        f, address[k], what, why, i < n ? address[i] : "the end", i < n ? code[i] : "-"
      ++bad
      return 0
    }
    # Walks every path from just after the RMW ending at k; 1 if all meet the marker.
    function fenced(k,   begin, sp, stack, seen, i, t, to, slot) {
      begin = -1
      for (i = k; i >= 0; --i) if (start != "" && code[i] ~ start) { begin = i; break }
      split("", seen); sp = 0; stack[sp++] = k + 1
      while (sp > 0) {
        for (i = stack[--sp]; ; ++i) {
          if (i >= n) return unfenced(k, i, "runs out of the function")
          if (i in seen) break
          seen[i] = 1
          if (code[i] ~ marker) break
          if (start != "" && code[i] ~ start) return unfenced(k, i, "reaches the next one")
          if (code[i] ~ leave) return unfenced(k, i, "leaves")
          if (code[i] !~ branch && code[i] !~ jump) continue
          slot = delay && (no_delay == "" || code[i] !~ no_delay)
          if (slot && i + 1 < n && code[i + 1] ~ marker) break
          to = code[i]; sub(/.*[ ,]/, "", to)
          if (!(to in index_of)) return unfenced(k, i, "leaves")
          t = index_of[to]
          # The branch back to the start retries a failed RMW: no path of
          # success; any other branch back, to a loop test say, is followed.
          if (t != begin) stack[sp++] = t
          if (code[i] ~ jump) break
          i += slot
        }
      }
      return 1
    }
    # n starts as a number: unset, it would key the first instruction as "", out of every loop.
    BEGIN { n = 0 }
    { address[n] = $1; code[n] = $2; index_of[$1] = n; ++n }
    END {
      for (k = 0; k < n; ++k) if (code[k] ~ end) { ++rmws; fenced(k) }
      print rmws + 0 > "/dev/stderr"; exit bad > 0
    }' <(addressed_body "$2")
}

# In a run-time atomic: every path from the entry to an exit calls a helper
# or another atomic (whose entries SAFE lists), and every RMW is retried.
helper_check() {  # helper_check FUNCTION SAFE
  if [ -z "$branch" ] || [ -z "$jump" ] || [ -z "$leave" ] || [ -z "$retry" ]; then
    echo "$1: the helpers' check needs BRANCH, JUMP, LEAVE and RETRY to follow the paths"
    return 1
  fi
  awk -F'\t' -v end="$rmw_end" -v helper="$helper" -v retry="$retry" -v safe=" $2 " -v f="$1" \
    -v branch="$branch" -v jump="$jump" -v leave="$leave" -v delay="$delay_slots" '
    function target(i,   to) { to = code[i]; sub(/ @ .*/, "", to); sub(/.*[ ,]/, "", to); return to }
    function exit_unguarded(i, why) {
      printf "%s: a path from the entry %s at %s (%s) without a helper\n", f, why,
        i < n ? address[i] : "the end", i < n ? code[i] : "-"
      ++bad
    }
    # n starts as a number: unset, it would key the first instruction as "", out of every loop.
    BEGIN { n = 0 }
    { address[n] = $1; code[n] = $2; index_of[$1] = n; ++n }
    END {
      # The retry follows the call, after its delay slot where it has one.
      for (k = 0; k < n; ++k) if (code[k] ~ end) {
        ++rmws; r = k + 1 + delay
        if (!(r < n && code[r] ~ retry && (target(r) in index_of) && index_of[target(r)] <= k)) {
          printf "%s: the read-modify-write at %s is not made again when the helper did not store (%s follows)\n",
            f, address[k], r < n ? code[r] : "nothing"
          ++bad
        }
      }
      sp = 0; stack[sp++] = 0
      while (sp > 0) {
        for (i = stack[--sp]; ; ++i) {
          if (i >= n) { exit_unguarded(i, "runs out of the function"); break }
          if (i in seen) break
          seen[i] = 1
          if (code[i] ~ helper) break
          if (code[i] ~ leave && index(safe, " " target(i) " ")) break
          if (code[i] ~ leave) { exit_unguarded(i, "leaves"); break }
          if (code[i] !~ branch && code[i] !~ jump) continue
          if (!(target(i) in index_of)) { exit_unguarded(i, "leaves"); break }
          stack[sp++] = index_of[target(i)]
          if (code[i] ~ jump) break
        }
      }
      exit bad > 0
    }' <(addressed_body "$1")
}

# Every RMW must have the marker since the previous RMW of the same function,
# or in "after" mode on every path from its end.
check() {
  local entry=$1 marker=$2 what=$3 functions callee instructions after=0
  # ELFv1 (ppc64) names a function's code with a dot, its descriptor without.
  if grep -qF "<.$entry>:" <<<"$disassembly"; then
    entry=.$entry
  fi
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
      <<<"$disassembly" | grep -oE '<[^+>]+>(,[a-z0-9]+)*$' | sed 's/,.*//' | tr -d '<>' |
      grep -vE '^(\.L|\$L)' | sort -u || true)
    i=$((i + 1))
  done
  instructions=0
  local safe=
  for f in "${functions[@]}"; do
    case $f in __sync_* | __atomic_*)
      safe+=" $(awk -v head="<$f>:" '$2 == head { sub(/^0*/, "", $1); print $1 }' <<<"$disassembly")" ;;
    esac
  done
  for f in "${functions[@]}"; do
    body "$f" >"$tmp/$f"
    instructions=$((instructions + $(wc -l <"$tmp/$f")))
    if [ -n "$helper" ] && [[ $f == @(__sync_*|__atomic_*) ]] && [[ " $helpers " != *" $f "* ]]; then
      helpers+=" $f"
      helper_check "$f" "$safe" || failed=1
    fi
    if [ "$after" = 1 ]; then
      after_check "$marker" "$f" "$what" 2>>"$tmp/count" || failed=1
      continue
    fi
    awk -v end="$rmw_end" -v marker="$marker" -v f="$f" -v what="$what" '
      function unmarked() { printf "%s: an atomic read-modify-write that is not %s:\n%s", f, what, segment; ++bad }
      { segment = segment "    " $0 "\n" }
      $0 ~ marker { marked = 1 }
      $0 ~ end { ++rmws; if (!marked) unmarked(); marked = 0; segment = "" }
      END { print rmws + 0 > "/dev/stderr"; exit bad > 0 }' \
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
failed=0 helpers=
check lock_mutex "$acquire" acquire
check unlock_mutex "$release" release
if [ -n "$helper" ]; then
  [ -n "$helpers" ] || { echo "no run-time atomic found: the helpers' check read nothing"; failed=1; }
  echo "run-time atomics${helpers:- none}: each exit through a helper, each read-modify-write retried"
fi
exit "$failed"
