# SPDX-License-Identifier: MIT
# Process entry on ppc64 (ELFv1, big-endian).  The kernel starts the program
# with r1 at argc, then argv[] and NULL, envp[] and NULL, and the auxiliary
# vector, as on every Linux architecture; nothing reads them (see
# entry.cpp).  The ELF entry is _start's function descriptor in .opd, from
# which the kernel takes both the code's address and r2, the TOC pointer.
#
# The stack is re-aligned to 16 bytes and given a null back chain and
# ELFv1's 112-byte minimum frame (the link area and the parameter save
# area), which start_process may write its caller's link register into; the
# link register itself ends the frame chain through that null back chain.
    .section .opd, "aw"
    .p2align 3
    .globl _start
_start:
    .quad .L._start, .TOC.@tocbase, 0
    .text
    .type _start, @function
.L._start:
    clrrdi 1, 1, 4
    li 0, 0
    stdu 0, -112(1)
    bl start_process
    nop
    trap
    .size _start, . - .L._start

    .section .note.GNU-stack, "", @progbits
