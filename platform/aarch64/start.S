// SPDX-License-Identifier: MIT
// Process entry on aarch64.  The kernel starts the program here with sp at
// argc, then argv[] and NULL, envp[] and NULL, and the auxiliary vector, as
// on every Linux architecture; nothing reads them (see entry.cpp).  The frame
// pointer and link register are cleared to end the frame chain, and sp is
// re-aligned to 16 bytes through x0, since AND cannot take sp as its source.
    .text
    .globl _start
    .type _start, %function
_start:
    mov x29, #0
    mov x30, #0
    mov x0, sp
    and sp, x0, #-16
    bl start_process
    brk #0
    .size _start, . - _start

    .section .note.GNU-stack, "", %progbits
