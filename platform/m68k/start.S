// SPDX-License-Identifier: MIT
// Process entry on m68k.  The kernel starts the program here with sp at
// argc, then argv[] and NULL, envp[] and NULL, and the auxiliary vector, as
// on every Linux architecture; nothing reads them (see entry.cpp).  a6, the
// frame pointer, is cleared to end the frame chain, and sp is aligned to 4
// bytes, which the ABI asks no more than.
    .text
    .globl _start
    .type _start, @function
_start:
    sub.l %a6, %a6
    move.l %sp, %d0
    and.l #-4, %d0
    move.l %d0, %sp
    jsr start_process
    illegal
    .size _start, . - _start

// The thread pointer as the ABI reads it, in a0: a5's copy of the kernel's
// (thread_arch.h).  The ABI lets it change d0 too, where the C library's
// returns it as well, and GCC reads a0 alone.
    .section .text.__m68k_read_tp, "ax", @progbits
    .globl __m68k_read_tp
    .type __m68k_read_tp, @function
__m68k_read_tp:
    move.l %a5, %a0
    rts
    .size __m68k_read_tp, . - __m68k_read_tp

    .section .note.GNU-stack, "", @progbits
