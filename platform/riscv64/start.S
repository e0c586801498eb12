# SPDX-License-Identifier: MIT
# Process entry on riscv64.  The kernel starts the program here with sp at
# argc, then argv[] and NULL, envp[] and NULL, and the auxiliary vector, as
# on every Linux architecture; nothing reads them (see entry.cpp).
#
# gp is set first, with relaxation off for that one instruction pair: the
# linker may turn later address loads into gp-relative ones, and gp is
# whatever the kernel left until it is set.  ra and fp are cleared to end
# the frame chain, and sp is re-aligned to 16 bytes (cheap insurance).
    .text
    .globl _start
    .type _start, @function
_start:
    .option push
    .option norelax
    lla gp, __global_pointer$
    .option pop
    li ra, 0
    li fp, 0
    andi sp, sp, -16
    call start_process
    unimp
    .size _start, . - _start

    .section .note.GNU-stack, "", @progbits
