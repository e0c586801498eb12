# SPDX-License-Identifier: MIT
# Process entry on sparc (32-bit, V8+).  The kernel starts the program here
# with the stack pointer at a 64-byte register-window save area above which
# lie argc, then argv[] and NULL, envp[] and NULL, and the auxiliary vector,
# as on every Linux architecture; nothing reads them (see entry.cpp).
#
# fp is cleared to end the frame chain.  The stack is re-aligned to 8 bytes
# below the kernel's save area and given a frame of the ABI's minimum size,
# 96 bytes (a save area for start_process's register window, the hidden
# word and six argument words, rounded up to 8), set in the call's delay
# slot.  The trap after it is spelled illtrap, V9's name for V8's unimp, so
# that GNU as marks the object V8+ (SPARC32PLUS): the linker gives the
# program the highest machine of its objects, and LLVM marks its own plain
# SPARC whatever they hold.
    .text
    .globl _start
    .type _start, @function
_start:
    mov %g0, %fp
    and %sp, -8, %g1
    call start_process
    sub %g1, 96, %sp
    illtrap 0
    .size _start, . - _start

    .section .note.GNU-stack, "", @progbits
