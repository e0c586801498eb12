// SPDX-License-Identifier: MIT
// The run-time functions that the compilers call on ARMv5, which has neither
// a thread register nor ldrex/strex: the thread pointer and the 32-bit
// atomics, each on the helpers the kernel maps at the top of every arm
// process (Documentation/arm/kernel_user_helpers.rst), which do the right
// thing on every core from ARMv5 on.  Each function sits in its own section,
// so that a program links only those it calls.  The product has them through
// start.S; the thread tests link them too, in place of the C library's.
    .syntax unified
    .arm
    .arch armv5te

// The helpers' addresses, built in one register from 0xffff0fff.
#define KUSER_TOP 0xf000
#define KUSER_CMPXCHG 0x3f
#define KUSER_MEMORY_BARRIER 0x5f
#define KUSER_GET_TLS 0x1f

// The thread pointer in r0; the run-time ABI lets this clobber nothing else,
// and the kernel's helper keeps to that.  A jump: the helper returns to our
// caller.
    .section .text.__aeabi_read_tp, "ax", %progbits
    .globl __aeabi_read_tp
    .type __aeabi_read_tp, %function
__aeabi_read_tp:
    mvn r0, #KUSER_TOP
    sub pc, r0, #KUSER_GET_TLS
    .size __aeabi_read_tp, . - __aeabi_read_tp

// int __sync_val_compare_and_swap_4(int* p, int expected, int desired):
// the value *p held, desired stored only if that was expected.  A full
// barrier either way: the kernel's compare-and-swap is one where it stores,
// and a barrier follows where it does not.  The kernel's helper answers
// "not stored" too when *p changed between our load and its own; then the
// load is made again.  The compare-and-swap is called through r3 and the
// barrier through ip, so that a reader of the disassembly tells them apart.
    .section .text.__sync_val_compare_and_swap_4, "ax", %progbits
    .globl __sync_val_compare_and_swap_4
    .type __sync_val_compare_and_swap_4, %function
__sync_val_compare_and_swap_4:
    push {r4, r5, r6, lr}
    mov r4, r1
    mov r5, r2
    mov r6, r0
1:  ldr r0, [r6]
    cmp r0, r4
    bne 2f
    mov r1, r5
    mov r2, r6
    mvn r3, #KUSER_TOP
    sub r3, r3, #KUSER_CMPXCHG
    blx r3
    bcc 1b
    mov r0, r4
    pop {r4, r5, r6, pc}
2:  mvn ip, #KUSER_TOP
    sub ip, ip, #KUSER_MEMORY_BARRIER
    blx ip
    pop {r4, r5, r6, pc}
    .size __sync_val_compare_and_swap_4, . - __sync_val_compare_and_swap_4

// bool __atomic_compare_exchange_4(int* p, int* expected, int desired,
// int success_order, int failure_order): the one above, whatever the orders
// ask, writing the value found to *expected where it was not that.
    .section .text.__atomic_compare_exchange_4, "ax", %progbits
    .globl __atomic_compare_exchange_4
    .type __atomic_compare_exchange_4, %function
__atomic_compare_exchange_4:
    push {r4, r5, r6, lr}
    mov r4, r1
    ldr r5, [r1]
    mov r1, r5
    bl __sync_val_compare_and_swap_4
    cmp r0, r5
    strne r0, [r4]
    moveq r0, #1
    movne r0, #0
    pop {r4, r5, r6, pc}
    .size __atomic_compare_exchange_4, . - __atomic_compare_exchange_4

// int __atomic_exchange_4(int* p, int desired, int order): the value *p
// held, desired stored, a full barrier whatever the order asks.
    .section .text.__atomic_exchange_4, "ax", %progbits
    .globl __atomic_exchange_4
    .type __atomic_exchange_4, %function
__atomic_exchange_4:
    push {r4, r5, r6, lr}
    mov r4, r0
    mov r5, r1
1:  ldr r6, [r4]
    mov r0, r6
    mov r1, r5
    mov r2, r4
    mvn r3, #KUSER_TOP
    sub r3, r3, #KUSER_CMPXCHG
    blx r3
    bcc 1b
    mov r0, r6
    pop {r4, r5, r6, pc}
    .size __atomic_exchange_4, . - __atomic_exchange_4

    .section .note.GNU-stack, "", %progbits
