# SPDX-License-Identifier: MIT
# Process entry on ppc64le (ELFv2).  The kernel starts the program here with
# r1 at argc, then argv[] and NULL, envp[] and NULL, and the auxiliary
# vector, as on every Linux architecture; nothing reads them (see entry.cpp).
# It also sets r12 to this entry's address, as a caller of an ELFv2 global
# entry point does.
#
# r2 (the TOC pointer) is set first from r12, as any global entry does:
# every address of data the compiled code takes is r2-relative, and r2 is
# whatever the kernel left until then.  The stack is re-aligned to 16
# bytes and given a null back chain and a 32-byte minimum frame, which
# start_process may write its caller's link register into; the link
# register itself ends the frame chain through that null back chain.
    .abiversion 2
    .text
    .globl _start
    .type _start, @function
_start:
0:  addis 2, 12, .TOC.-0b@ha
    addi 2, 2, .TOC.-0b@l
    clrrdi 1, 1, 4
    li 0, 0
    stdu 0, -32(1)
    bl start_process
    nop
    trap
    .size _start, . - _start

    .section .note.GNU-stack, "", @progbits
