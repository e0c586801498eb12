// SPDX-License-Identifier: MIT
// System calls on Linux ppc64le (ELFv2), and on ppc64 (ELFv1) and ppc
// (32-bit), whose folders name this one after their own: the same
// instruction, registers and numbers, each register as wide as long.
//
// The kernel takes the call number in r0 and up to six arguments in r3-r8
// through the sc instruction; it returns the result in r3 and flags an error
// by setting cr0's summary-overflow bit, with the errno positive in r3.  The
// kernel's system call ABI, 32-bit programs' too, lets r0, r4-r12, ctr, xer and cr0 come
// back changed, the arguments' registers included, and keeps every other
// register, cr1 and cr5-cr7 too (unlike a function call); a real kernel
// does return r4 changed, which qemu's user mode never does.
#pragma once

namespace platform {

// The kernel's powerpc table (asm/unistd.h), not the generic one.
namespace sys {
inline constexpr long write = 4;
inline constexpr long rt_sigaction = 173;
inline constexpr long rt_sigprocmask = 174;
inline constexpr long futex = 221;
inline constexpr long exit_group = 234;
}  // namespace sys

namespace arch {

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded; the others the kernel may change are clobbers.
// "bns+ 1f; neg 3, 3" turns the kernel's flagged positive errno into the
// negative result the common code tests for, so a failure is never read as a
// count.  "memory": the kernel reads and writes through pointer arguments.
// always_inline: GCC would otherwise keep one copy out of line and pay a call
// and the TOC's save and restore around each system call.
[[gnu::always_inline]] inline long raw_system_call(long n) {
  register long r0 asm("r0") = n;
  register long r3 asm("r3");
  asm volatile("sc\n\tbns+ 1f\n\tneg 3, 3\n1:"
               : "+r"(r0), "=r"(r3)
               :
               : "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "cr0", "ctr", "xer",
                 "memory");
  return r3;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a) {
  register long r0 asm("r0") = n;
  register long r3 asm("r3") = a;
  asm volatile("sc\n\tbns+ 1f\n\tneg 3, 3\n1:"
               : "+r"(r0), "+r"(r3)
               :
               : "r4", "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "cr0", "ctr", "xer",
                 "memory");
  return r3;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b) {
  register long r0 asm("r0") = n;
  register long r3 asm("r3") = a;
  register long r4 asm("r4") = b;
  asm volatile("sc\n\tbns+ 1f\n\tneg 3, 3\n1:"
               : "+r"(r0), "+r"(r3), "+r"(r4)
               :
               : "r5", "r6", "r7", "r8", "r9", "r10", "r11", "r12", "cr0", "ctr", "xer", "memory");
  return r3;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c) {
  register long r0 asm("r0") = n;
  register long r3 asm("r3") = a;
  register long r4 asm("r4") = b;
  register long r5 asm("r5") = c;
  asm volatile("sc\n\tbns+ 1f\n\tneg 3, 3\n1:"
               : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5)
               :
               : "r6", "r7", "r8", "r9", "r10", "r11", "r12", "cr0", "ctr", "xer", "memory");
  return r3;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long r0 asm("r0") = n;
  register long r3 asm("r3") = a;
  register long r4 asm("r4") = b;
  register long r5 asm("r5") = c;
  register long r6 asm("r6") = d;
  asm volatile("sc\n\tbns+ 1f\n\tneg 3, 3\n1:"
               : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5), "+r"(r6)
               :
               : "r7", "r8", "r9", "r10", "r11", "r12", "cr0", "ctr", "xer", "memory");
  return r3;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long r0 asm("r0") = n;
  register long r3 asm("r3") = a;
  register long r4 asm("r4") = b;
  register long r5 asm("r5") = c;
  register long r6 asm("r6") = d;
  register long r7 asm("r7") = e;
  asm volatile("sc\n\tbns+ 1f\n\tneg 3, 3\n1:"
               : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5), "+r"(r6), "+r"(r7)
               :
               : "r8", "r9", "r10", "r11", "r12", "cr0", "ctr", "xer", "memory");
  return r3;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d, long e,
                                                   long f) {
  register long r0 asm("r0") = n;
  register long r3 asm("r3") = a;
  register long r4 asm("r4") = b;
  register long r5 asm("r5") = c;
  register long r6 asm("r6") = d;
  register long r7 asm("r7") = e;
  register long r8 asm("r8") = f;
  asm volatile("sc\n\tbns+ 1f\n\tneg 3, 3\n1:"
               : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5), "+r"(r6), "+r"(r7), "+r"(r8)
               :
               : "r9", "r10", "r11", "r12", "cr0", "ctr", "xer", "memory");
  return r3;
}

}  // namespace arch

}  // namespace platform
