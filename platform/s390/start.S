# SPDX-License-Identifier: MIT
# Process entry on s390 (31-bit).  The kernel starts the program here with
# r15 at argc, then argv[] and NULL, envp[] and NULL, and the auxiliary
# vector, as on every Linux architecture; nothing reads them (see
# entry.cpp).
#
# The ABI has every caller provide 96 bytes at 0(r15) where its callee saves
# registers, so r15 is re-aligned to 8 bytes (cheap insurance) and lowered by
# that much, keeping the callee's stores off argc and argv; the area's first
# word, the back chain, is cleared to end the frame chain.  -m31 assembles
# for ESA/390, which has no nill: the mask is ANDed from a register.
    .text
    .globl _start
    .type _start, @function
_start:
    lhi %r0, -8
    nr %r15, %r0
    ahi %r15, -96
    xc 0(4, %r15), 0(%r15)
    brasl %r14, start_process
    .word 0
    .size _start, . - _start

    .section .note.GNU-stack, "", @progbits
