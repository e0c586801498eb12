# SPDX-License-Identifier: MIT
# Process entry on i686.  The kernel starts the program here with this
# stack and every register but esp undefined:
#
#   esp -> argc
#          argv[0] ... argv[argc - 1], NULL
#          envp[0] ... NULL
#          auxiliary vector (type, value) pairs, AT_NULL
#
# Nothing reads it: the program takes no arguments, and the program headers
# come from the linker-defined __ehdr_start.  ebp is cleared to end the frame
# chain for debuggers, and the stack aligned to 16 bytes, which the i386
# ABI as GCC and Clang follow it expects at every call.
    .text
    .globl _start
    .type _start, @function
_start:
    xor %ebp, %ebp
    and $-16, %esp
    call start_process
    hlt
    .size _start, . - _start

    .section .note.GNU-stack, "", @progbits
