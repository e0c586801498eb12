// SPDX-License-Identifier: MIT
// Process entry on hppa (32-bit).  The kernel starts the program here with
// sp at the top of a stack that grows upward; nothing reads argc, argv or
// the auxiliary vector (see entry.cpp).  sp is rounded up to the 64 bytes
// the ABI asks, and 64 more are reserved for the callee's frame marker and
// argument words, which lie below its sp; dp is set to $global$, from which
// compiled code reaches its data.  The run-time atomic GCC calls is beside
// it (atomics.S).
    .text
    .globl _start
    .type _start, @function
_start:
    .proc
    .callinfo
    .entry
    ldo 63(%sp), %sp
    depi 0, 31, 6, %sp
    ldo 64(%sp), %sp
    ldil L%$global$, %dp
    ldo R%$global$(%dp), %dp
    copy %r0, %r3
    bl start_process, %rp
    nop
    iitlbp %r0, (%sr0, %r0)
    .exit
    .procend
    .size _start, . - _start

#include "atomics.S"

    .section .note.GNU-stack, "", @progbits
