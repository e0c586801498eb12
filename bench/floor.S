# SPDX-License-Identifier: MIT
# The floor: the least a program with this behaviour can do.  It makes only
# the system calls the behaviour needs, touches no memory but its own text,
# and sets up nothing else.
    .section .text
    .globl _start
_start:
    mov $13, %eax               # rt_sigaction(SIGPIPE, &ignore, NULL, 8)
    mov $13, %edi
    lea ignore(%rip), %rsi
    xor %edx, %edx
    mov $8, %r10d
    syscall
    mov $1, %eax                # write(2, "Hello World!", 12)
    mov $2, %edi
    lea text(%rip), %rsi
    mov $12, %edx
    syscall
    mov $1, %eax                # write(2, "\n", 1)
    mov $2, %edi
    lea text+12(%rip), %rsi
    mov $1, %edx
    syscall
    mov $231, %eax              # exit_group(0)
    xor %edi, %edi
    syscall

    .section .rodata
text:
    .ascii "Hello World!\n"
    .balign 8
ignore:                         # the kernel's struct sigaction: SIG_IGN
    .quad 1, 0, 0, 0

    .section .note.GNU-stack, "", @progbits
