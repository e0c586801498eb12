// SPDX-License-Identifier: MIT
// Process entry on arm, EABI.  The kernel starts the program here, in Thumb
// or ARM state as the symbol says, with sp at argc, then argv[] and NULL,
// envp[] and NULL, and the auxiliary vector, as on every Linux
// architecture; nothing reads them (see entry.cpp).  The frame pointers
// (r7 in Thumb code, fp in ARM code) and lr are cleared to end the frame
// chain, and sp is re-aligned to the 8 bytes the EABI wants through r0,
// since Thumb's BIC cannot take sp.
    .syntax unified
    .text
    .globl _start
    .type _start, %function
_start:
    movs r7, #0
    mov fp, r7
    mov lr, r7
    mov r0, sp
    bic r0, r0, #7
    mov sp, r0
    bl start_process
    udf #0
    .size _start, . - _start

    .section .note.GNU-stack, "", %progbits
