# SPDX-License-Identifier: MIT
# Process entry on ppc (32-bit, big-endian).  The kernel starts the program
# here with r1 at argc, then argv[] and NULL, envp[] and NULL, and the
# auxiliary vector, as on every Linux architecture; nothing reads them (see
# entry.cpp).  The code is not position-independent and uses no small-data
# area, so nothing needs r2 or r13 before start_process sets the thread
# pointer.
#
# The stack is re-aligned to 16 bytes and given a null back chain and a
# 16-byte frame, whose second word start_process may write its caller's link
# register into; the link register itself ends the frame chain through that
# null back chain.
    .text
    .globl _start
    .type _start, @function
_start:
    clrrwi 1, 1, 4
    li 0, 0
    stwu 0, -16(1)
    bl start_process
    trap
    .size _start, . - _start

    .section .note.GNU-stack, "", @progbits
