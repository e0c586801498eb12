# SPDX-License-Identifier: MIT
# Process entry on sparc64.  The kernel starts the program here with the
# stack pointer biased, as the 64-bit ABI keeps it (2047 below the real
# address), pointing at a 128-byte register-window save area above which lie
# argc, then argv[] and NULL, envp[] and NULL, and the auxiliary vector, as
# on every Linux architecture; nothing reads them (see entry.cpp).
#
# fp is cleared to end the frame chain.  The stack is re-aligned to 16 bytes
# below the kernel's save area and given a frame of the ABI's minimum size,
# 176 bytes (a save area for start_process's register window and six
# argument words), set in the call's delay slot.
    .text
    .globl _start
    .type _start, @function
_start:
    mov %g0, %fp
    add %sp, 2047, %g1
    and %g1, -16, %g1
    call start_process
    sub %g1, 176 + 2047, %sp
    illtrap 0
    .size _start, . - _start

    .section .note.GNU-stack, "", @progbits
