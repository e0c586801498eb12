# SPDX-License-Identifier: MIT
# Process entry on s390x.  The kernel starts the program here with r15 at
# argc, then argv[] and NULL, envp[] and NULL, and the auxiliary vector, as
# on every Linux architecture; nothing reads them (see entry.cpp).
#
# The ABI has every caller provide 160 bytes at 0(r15) where its callee
# saves registers, so r15 is re-aligned to 8 bytes (cheap insurance) and
# lowered by that much, keeping the callee's stores off argc and argv; the
# area's first word, the back chain, is cleared to end the frame chain.
    .text
    .globl _start
    .type _start, @function
_start:
    nill %r15, 0xfff8
    aghi %r15, -160
    xc 0(8, %r15), 0(%r15)
    brasl %r14, start_process
    .word 0
    .size _start, . - _start

    .section .note.GNU-stack, "", @progbits
