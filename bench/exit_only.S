# SPDX-License-Identifier: MIT
# The container benchmark's floor: a program that only ends, exit_group(0).
    .section .text
    .globl _start
_start:
    mov $231, %eax
    xor %edi, %edi
    syscall

    .section .note.GNU-stack, "", @progbits
