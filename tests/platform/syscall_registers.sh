#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks in the disassembly of programs built like the greeting that every
# system call instruction has each argument register its call reads set
# since the last system call or function call: on a machine whose kernel may
# change argument registers (ppc64's r4-r12), a wrapper that declares them
# inputs only lets the compiler reuse them for the next call, which an
# emulator that leaves them alone never shows.  Each call's number is the
# constant last loaded ("li") into the number register, named through the
# kernel's own header; at a function's entry the argument registers hold its
# own arguments, and a call or system call leaves its result in the first.
# "Since" is along every path the code takes to the system call, not in
# address order, where a write on one branch alone, or one before a loop
# whose body calls, would count: the paths follow conditional branches both
# ways and jumps one way (BRANCH, JUMP, whose last operand is the target),
# and with DELAY_SLOTS 1 the instruction after a branch runs on both ways,
# and the one after a call before the callee.
# No path goes on after a plain return or an indirect jump (END); a
# conditional return goes on to the next instruction.  An instruction writes
# its first operand, unless FIRST_WRITTEN is other than "-": then only those
# matching it do, and the others their last (alpha's operate format, "addq a, b, c").
# A number is a constant loaded by "li" or "lda", or moved by "mov N, reg"
# or "ldi N, reg", written in RADIX (hppa's objdump writes hexadecimal).
# usage: syscall_registers.sh OBJDUMP HEADER SYSCALL CALL NO_WRITE NUMBER ARGUMENTS
#          BRANCH JUMP END DELAY_SLOTS FIRST_WRITTEN RADIX CALLS PROGRAM...
#   HEADER: the machine's asm/unistd_64.h, or several, space-separated; SYSCALL, CALL, BRANCH, JUMP, END:
#   extended regexes over "mnemonic operands"; NO_WRITE: the mnemonics whose
#   first operand is read, not written (stores, compares, branches); NUMBER:
#   the call number's register; ARGUMENTS: the argument registers in order;
#   FIRST_WRITTEN: an extended regex over mnemonics, or "-"; RADIX: 10 or 16;
#   CALLS: each call the programs make as name=arguments read, all
#   space-separated.
set -euo pipefail
objdump=$1 header=$2 syscall=$3 call=$4 no_write=$5 number=$6 arguments=$7
branch=$8 jump=$9 end=${10} delay_slots=${11} first_written=${12} radix=${13} calls=${14}
shift 14
[ "$first_written" != - ] || first_written=
[ -n "$branch" ] && [ -n "$jump" ] && [ -n "$end" ] ||
  { echo "FAIL: the machine table gives no BRANCH, JUMP or END to follow the paths"; exit 1; }
read -ra headers <<<"$header"
for file in "${headers[@]}"; do
  [ -r "$file" ] || { echo "SKIPPED: no $file: install the machine's linux-libc-dev"; exit 77; }
done
# "number=name=arguments" for each call, its number from the kernel's
# headers, through one alias (alpha's getpid is getxpid).
number_of() {
  awk -v name="__NR_$1" '$1 == "#define" && $2 == name { print $3 }' "${headers[@]}" | head -1
}
table=
for entry in $calls; do
  name=${entry%%=*}
  value=$(number_of "$name")
  case $value in __NR_*) value=$(number_of "${value#__NR_}") ;; esac
  [ -n "$value" ] || { echo "FAIL: $header has no __NR_$name"; exit 1; }
  table+=" $value=$entry"
done
failed=0
for program in "$@"; do
  "$objdump" -d --no-show-raw-insn "$program" >/dev/null || { echo "FAIL: cannot read $program"; exit 1; }
  if ! "$objdump" -d --no-show-raw-insn "$program" |
    awk -v syscall="$syscall" -v call="$call" -v no_write="$no_write" -v number="$number" \
      -v arguments="$arguments" -v branch="$branch" -v jump="$jump" -v end="$end" -v delay="$delay_slots" \
      -v first_written="$first_written" -v radix="$radix" \
      -v table="$table" -v program="${program##*/}" '
      BEGIN {
        count = split(arguments, argument, " ")
        entries = split(table, entry, " ")
        for (i = 1; i <= entries; ++i) {
          split(entry[i], field, "=")
          if (radix == 16) field[1] = sprintf("%x", field[1])
          name[field[1]] = field[2]; reads[field[1]] = field[3]
        }
        for (i = 1; i <= count; ++i) { all_set = all_set "1"; first_set = first_set (i == 1 ? "1" : "0") }
      }
      # A state is one flag a register, set since the last call or not, then
      # "|" and the number register'"'"'s known constant.
      function step(i, state,   flags, known, part, operands, operand, target, r, written) {
        flags = substr(state, 1, count); known = substr(state, count + 2)
        if (code[i] ~ syscall || code[i] ~ call) return first_set "|"
        split(code[i], part, " ")
        if (part[1] ~ no_write) return state
        operands = substr(code[i], length(part[1]) + 2)
        written = split(operands, operand, ",")
        target = operand[first_written == "" || part[1] ~ first_written ? 1 : written]
        if (target == number) {
          known = ""
          if ((part[1] == "li" || part[1] == "lda") && operand[2] ~ /^-?[0-9a-f]+$/) known = operand[2]
          if ((part[1] == "mov" || part[1] == "ldi") && operand[1] ~ /^-?[0-9a-f]+$/) known = operand[1]
        }
        for (r = 1; r <= count; ++r)
          if (target == argument[r]) flags = substr(flags, 1, r - 1) "1" substr(flags, r + 1)
        return flags "|" known
      }
      # Where two paths meet: set only if set on both, a constant only if the same.
      function meet(a, b,   flags, r) {
        if (a == "") return b
        for (r = 1; r <= count; ++r)
          flags = flags (substr(a, r, 1) == "1" && substr(b, r, 1) == "1" ? "1" : "0")
        return flags "|" (substr(a, count + 2) == substr(b, count + 2) ? substr(a, count + 2) : "")
      }
      function flow(to, state,   joined) {
        if (to >= n) return
        joined = meet(in_state[to], state)
        if (joined != in_state[to]) { in_state[to] = joined; work[++top] = to }
      }
      # The successors of each instruction; then the states, to a fixed point.
      function walk(   i, k, out, t, taken, falls, from) {
        if (n == 0) return
        split("", in_state); split("", work); top = 0
        in_state[0] = all_set "|"; work[++top] = 0
        while (top > 0) {
          i = work[top--]
          out = step(i, in_state[i])
          # A call'"'"'s delay slot runs before the callee, which may change what it set.
          if (delay && i > 0 && code[i - 1] ~ call) out = first_set "|"
          # With a delay slot, the branch before decides where the slot goes on.
          from = i
          if (delay && i > 0 && (code[i - 1] ~ branch || code[i - 1] ~ jump || code[i - 1] ~ end)) from = i - 1
          taken = ""; falls = code[from] !~ end
          if (code[from] ~ branch || code[from] ~ jump) {
            taken = code[from]; sub(/.*[ ,]/, "", taken)
            falls = code[from] !~ jump
          }
          if (delay && from == i && (taken != "" || !falls)) { flow(i + 1, out); continue }
          if (taken != "" && (taken in index_of)) flow(index_of[taken], out)
          if (falls) flow(i + 1, out)
        }
        for (i = 0; i < n; ++i) {
          if (code[i] !~ syscall || !(i in in_state)) continue
          ++calls; k = substr(in_state[i], count + 2)
          if (k == "") { ++unchecked; continue }
          if (!(k in name)) {
            printf "%s: %s %s: system call %s, which the table of calls lacks\n", program, function_name, address[i], k
            ++bad; continue
          }
          for (t = 1; t <= reads[k]; ++t)
            if (substr(in_state[i], t, 1) != "1") {
              printf "%s: %s %s: %s reads %s, not set on every path since the last call\n",
                program, function_name, address[i], name[k], argument[t]
              ++bad
            }
        }
      }
      / <[^>]*>:$/ { walk(); function_name = $2; n = 0; split("", index_of); next }
      !/^ *[0-9a-f]+:\t/ { next }
      {
        line = $0; sub(/^ *[0-9a-f]+:\t/, "", line); gsub(/[ \t]+/, " ", line); sub(/ *<[^>]*>$/, "", line)
        address[n] = substr($1, 1, length($1) - 1); index_of[address[n]] = n; code[n] = line; ++n
      }
      END {
        walk()
        printf "%s: %d system calls checked", program, calls - unchecked
        if (unchecked) printf ", %d with a number not known here (an out-of-line wrapper)", unchecked
        printf "\n"
        exit (bad > 0 || calls == unchecked)
      }'; then
    failed=1
  fi
done
exit "$failed"
