# SPDX-License-Identifier: MIT
# Process entry on x86-64.  The kernel starts the program here with this
# stack, 16-byte aligned, and every register but rsp undefined:
#
#   rsp -> argc
#          argv[0] ... argv[argc - 1], NULL
#          envp[0] ... NULL
#          auxiliary vector (type, value) pairs, AT_NULL
#
# Nothing reads it: the program takes no arguments, and the program headers
# come from the linker-defined __ehdr_start.  rbp is cleared to end the frame
# chain for debuggers, and the stack re-aligned (cheap insurance) so that the
# call leaves it as the ABI expects.
    .text
    .globl _start
    .type _start, @function
_start:
    xor %ebp, %ebp
    and $-16, %rsp
    call start_process
    hlt
    .size _start, . - _start

    .section .note.GNU-stack, "", @progbits
