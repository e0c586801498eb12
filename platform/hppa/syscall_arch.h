// SPDX-License-Identifier: MIT
// System calls on Linux hppa (32-bit).
//
// A call branches to the kernel's gateway page (`ble 0x100(%sr2, %r0)`),
// with the number in r20 and up to six arguments in r26 down to r21; the
// result comes back in r28, a failure as a negated errno.  The branch
// writes its return address to r31, and the kernel may change r1, r2, r20,
// r29 and the argument registers.
#pragma once

namespace platform {

namespace sys {
inline constexpr long write = 4;
inline constexpr long rt_sigaction = 174;
inline constexpr long rt_sigprocmask = 175;
// The 32-bit-time futex (as on i686).
inline constexpr long futex = 210;
inline constexpr long exit_group = 222;
}  // namespace sys

namespace arch {

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded; each argument register is an output too.
// "memory": the kernel reads and writes through pointer arguments.
[[gnu::always_inline]] inline long raw_system_call(long n) {
  register long r20 asm("r20") = n;
  register long r28 asm("r28");
  asm volatile("ble 0x100(%%sr2, %%r0)\n\tnop"
               : "=r"(r28), "+r"(r20)
               :
               : "r1", "r2", "r29", "r31", "r26", "r25", "r24", "r23", "r22", "r21", "memory");
  return r28;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a) {
  register long r20 asm("r20") = n;
  register long r28 asm("r28");
  register long r26 asm("r26") = a;
  asm volatile("ble 0x100(%%sr2, %%r0)\n\tnop"
               : "=r"(r28), "+r"(r20), "+r"(r26)
               :
               : "r1", "r2", "r29", "r31", "r25", "r24", "r23", "r22", "r21", "memory");
  return r28;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b) {
  register long r20 asm("r20") = n;
  register long r28 asm("r28");
  register long r26 asm("r26") = a;
  register long r25 asm("r25") = b;
  asm volatile("ble 0x100(%%sr2, %%r0)\n\tnop"
               : "=r"(r28), "+r"(r20), "+r"(r26), "+r"(r25)
               :
               : "r1", "r2", "r29", "r31", "r24", "r23", "r22", "r21", "memory");
  return r28;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c) {
  register long r20 asm("r20") = n;
  register long r28 asm("r28");
  register long r26 asm("r26") = a;
  register long r25 asm("r25") = b;
  register long r24 asm("r24") = c;
  asm volatile("ble 0x100(%%sr2, %%r0)\n\tnop"
               : "=r"(r28), "+r"(r20), "+r"(r26), "+r"(r25), "+r"(r24)
               :
               : "r1", "r2", "r29", "r31", "r23", "r22", "r21", "memory");
  return r28;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long r20 asm("r20") = n;
  register long r28 asm("r28");
  register long r26 asm("r26") = a;
  register long r25 asm("r25") = b;
  register long r24 asm("r24") = c;
  register long r23 asm("r23") = d;
  asm volatile("ble 0x100(%%sr2, %%r0)\n\tnop"
               : "=r"(r28), "+r"(r20), "+r"(r26), "+r"(r25), "+r"(r24), "+r"(r23)
               :
               : "r1", "r2", "r29", "r31", "r22", "r21", "memory");
  return r28;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long r20 asm("r20") = n;
  register long r28 asm("r28");
  register long r26 asm("r26") = a;
  register long r25 asm("r25") = b;
  register long r24 asm("r24") = c;
  register long r23 asm("r23") = d;
  register long r22 asm("r22") = e;
  asm volatile("ble 0x100(%%sr2, %%r0)\n\tnop"
               : "=r"(r28), "+r"(r20), "+r"(r26), "+r"(r25), "+r"(r24), "+r"(r23), "+r"(r22)
               :
               : "r1", "r2", "r29", "r31", "r21", "memory");
  return r28;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d, long e,
                                                   long f) {
  register long r20 asm("r20") = n;
  register long r28 asm("r28");
  register long r26 asm("r26") = a;
  register long r25 asm("r25") = b;
  register long r24 asm("r24") = c;
  register long r23 asm("r23") = d;
  register long r22 asm("r22") = e;
  register long r21 asm("r21") = f;
  asm volatile("ble 0x100(%%sr2, %%r0)\n\tnop"
               : "=r"(r28), "+r"(r20), "+r"(r26), "+r"(r25), "+r"(r24), "+r"(r23), "+r"(r22),
                 "+r"(r21)
               :
               : "r1", "r2", "r29", "r31", "memory");
  return r28;
}

}  // namespace arch

}  // namespace platform
