// SPDX-License-Identifier: MIT
// The one run-time atomic GCC calls on hppa, whose only atomic instruction
// is ldcw: int __sync_val_compare_and_swap_4(int* p, int expected,
// int desired), the value *p held, desired stored only if it was expected.
// It is the kernel's light-weight compare-and-swap (gateway entry 0xb0,
// function 0 in r20), which orders everything: r28 comes back with the old
// value and r21 with 0, or -EAGAIN when the kernel's lock was busy (made
// again) or -EFAULT for a bad address (a privileged instruction then ends
// the process, as libgcc's does).  libgcc's own brings every size with it.
    .text
    .globl __sync_val_compare_and_swap_4
    .type __sync_val_compare_and_swap_4, @function
__sync_val_compare_and_swap_4:
    .proc
    .callinfo frame=0, no_calls
    .entry
1:  ldi 0, %r20
    ble 0xb0(%sr2, %r0)
    nop
    cmpib,=,n -11, %r21, 1b
    cmpib,<>,n 0, %r21, 2f
    bv,n %r0(%rp)
2:  iitlbp %r0, (%sr0, %r0)
    .exit
    .procend
    .size __sync_val_compare_and_swap_4, . - __sync_val_compare_and_swap_4
