// SPDX-License-Identifier: MIT
// Process entry on alpha.  The kernel starts the program here with sp at
// argc, then argv[] and NULL, envp[] and NULL, and the auxiliary vector, as
// on every Linux architecture; nothing reads them (see entry.cpp).  gp is
// computed from this code's own address, since compiled code reaches its
// constants through it; fp is cleared to end the frame chain, and sp is
// aligned to the 16 bytes the ABI asks.  start_process is called through
// pv ($27), from which its prologue computes gp again.
    .set noreorder
    .set noat
    .text
    .globl _start
    .ent _start
    .type _start, @function
_start:
    br $29, 1f
1:  ldgp $29, 0($29)
    .prologue 0
    mov $31, $15
    bic $30, 15, $30
    ldq $27, start_process($29) !literal
    jsr $26, ($27), start_process
    call_pal 0x81
    .end _start
    .size _start, . - _start

    .section .note.GNU-stack, "", @progbits
