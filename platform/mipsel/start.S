# SPDX-License-Identifier: MIT
# Process entry on mips and mipsel, o32 ABI.  The kernel starts the program
# here with sp at argc, then argv[] and NULL, envp[] and NULL, and the
# auxiliary vector, as on every Linux architecture; nothing reads them (see
# entry.cpp).  The entry is __start, the name GNU ld's mips default looks
# for: under any other name --gc-sections would find no root and drop every
# function.
#
# The code is not position-independent (-mno-abicalls), so nothing needs gp
# or t9.  fp is cleared to end the frame chain, sp is aligned to 8 bytes as
# o32 asks, and the 16 bytes o32 lets every callee store its four argument
# registers in are reserved below it, in the call's delay slot.
    .text
    .set noreorder
    .globl __start
    .type __start, @function
    .ent __start
__start:
    move $30, $0
    li $12, -8
    and $29, $29, $12
    jal start_process
    addiu $29, $29, -16
    break
    .end __start
    .size __start, . - __start

    .section .note.GNU-stack, "", @progbits
