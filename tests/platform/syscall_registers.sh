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
# usage: syscall_registers.sh OBJDUMP HEADER SYSCALL CALL NO_WRITE NUMBER ARGUMENTS CALLS PROGRAM...
#   HEADER: the machine's asm/unistd_64.h; SYSCALL, CALL: extended regexes
#   over "mnemonic operands"; NO_WRITE: the mnemonics whose first operand is
#   read, not written (stores, compares, branches); NUMBER: the call number's
#   register; ARGUMENTS: the argument registers in order; CALLS: each call the
#   programs make as name=arguments read, all space-separated.
set -euo pipefail
objdump=$1 header=$2 syscall=$3 call=$4 no_write=$5 number=$6 arguments=$7 calls=$8
shift 8
[ -r "$header" ] || { echo "SKIPPED: no $header: install the machine's linux-libc-dev"; exit 77; }
# "number=name=arguments" for each call, its number from the kernel's header.
table=
for entry in $calls; do
  name=${entry%%=*}
  value=$(awk -v name="__NR_$name" '$1 == "#define" && $2 == name { print $3 }' "$header")
  [ -n "$value" ] || { echo "FAIL: $header has no __NR_$name"; exit 1; }
  table+=" $value=$entry"
done
failed=0
for program in "$@"; do
  "$objdump" -d --no-show-raw-insn "$program" >/dev/null || { echo "FAIL: cannot read $program"; exit 1; }
  if ! "$objdump" -d --no-show-raw-insn "$program" |
    awk -v syscall="$syscall" -v call="$call" -v no_write="$no_write" -v number="$number" \
      -v arguments="$arguments" -v table="$table" -v program="${program##*/}" '
      BEGIN {
        count = split(arguments, argument, " ")
        entries = split(table, entry, " ")
        for (i = 1; i <= entries; ++i) {
          split(entry[i], field, "=")
          name[field[1]] = field[2]; reads[field[1]] = field[3]
        }
      }
      function reset(incoming,   i) {
        split("", explicit); split("", set); known = ""
        for (i = 1; i <= count; ++i) set[argument[i]] = incoming || i == 1
      }
      / <[^>]*>:$/ { function_name = $2; reset(1); next }
      !/^ *[0-9a-f]+:\t/ { next }
      {
        line = $0; sub(/^ *[0-9a-f]+:\t/, "", line); gsub(/[ \t]+/, " ", line); sub(/ *<[^>]*>$/, "", line)
        address = $1
        if (line ~ syscall) {
          ++calls; n = calls
          call_number[n] = known; where[n] = function_name " " substr(address, 1, length(address) - 1)
          for (i = 1; i <= count; ++i) was_set[n, i] = set[argument[i]]
          reset(0)
          next
        }
        if (line ~ call) { reset(0); next }
        split(line, part, " ")
        if (part[1] ~ no_write) next
        operands = substr(line, length(part[1]) + 2)
        split(operands, operand, ",")
        target = operand[1]
        if (target == number) known = (part[1] == "li" ? operand[2] : "")
        for (i = 1; i <= count; ++i) if (target == argument[i]) { set[target] = 1; explicit[target] = 1 }
      }
      END {
        for (n = 1; n <= calls; ++n) {
          k = call_number[n]
          if (k == "") { ++unchecked; continue }
          if (!(k in name)) {
            printf "%s: %s: system call %s, which the table of calls lacks\n", program, where[n], k
            ++bad; continue
          }
          for (i = 1; i <= reads[k]; ++i)
            if (!was_set[n, i]) {
              printf "%s: %s: %s reads %s, not set since the last call\n", program, where[n], name[k], argument[i]
              ++bad
            }
        }
        printf "%s: %d system calls checked", program, calls - unchecked
        if (unchecked) printf ", %d with a number not known here (an out-of-line wrapper)", unchecked
        printf "\n"
        exit (bad > 0 || calls == unchecked)
      }'; then
    failed=1
  fi
done
exit "$failed"
