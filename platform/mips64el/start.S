# SPDX-License-Identifier: MIT
# Process entry on mips64el, n64 ABI.  The kernel starts the program here
# with sp at argc, then argv[] and NULL, envp[] and NULL, and the auxiliary
# vector, as on every Linux architecture; nothing reads them (see
# entry.cpp).  The entry is __start, the name GNU ld's and lld's mips
# defaults look for: under any other name --gc-sections would find no root
# and drop every function.
#
# The code is not position-independent (-mno-abicalls), so nothing needs gp
# or t9.  fp is cleared to end the frame chain, and sp is re-aligned to 16
# bytes in the call's delay slot (cheap insurance).
    .text
    .set noreorder
    .globl __start
    .type __start, @function
    .ent __start
__start:
    move $30, $0
    li $12, -16
    jal start_process
    and $29, $29, $12
    break
    .end __start
    .size __start, . - __start

    .section .note.GNU-stack, "", @progbits
