// SPDX-License-Identifier: MIT
// System calls on Linux s390x.
//
// "svc n" carries a call number from 1 to 255 in the instruction itself, and
// "svc 0" takes any number in r1; up to six arguments go in r2-r7.  The
// kernel returns the result in r2, a negated errno on failure as the common
// code expects, and preserves every other register.  The signal interface
// is the generic one: the same numbers, SIG_BLOCK, 8-byte set and kernel
// sigaction layout as x86-64's.
#pragma once

namespace platform {

namespace sys {
inline constexpr long write = 4;
inline constexpr long rt_sigaction = 174;
inline constexpr long rt_sigprocmask = 175;
inline constexpr long futex = 238;
inline constexpr long exit_group = 248;
}  // namespace sys

namespace arch {

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  "memory": the kernel reads and writes through
// pointer arguments.  The result comes back in the first argument's register.
// A number the optimiser knows goes in the instruction, saving a load of r1
// at every call; one it does not know (an unoptimised build) goes in r1.
inline long raw_system_call(long n) {
  register long result asm("r2");
  if (__builtin_constant_p(n) && n > 0 && n < 256) {
    asm volatile("svc %1" : "=r"(result) : "i"(n) : "memory");
  } else {
    register long number asm("r1") = n;
    asm volatile("svc 0" : "=r"(result) : "r"(number) : "memory");
  }
  return result;
}
inline long raw_system_call(long n, long a) {
  register long result asm("r2") = a;
  if (__builtin_constant_p(n) && n > 0 && n < 256) {
    asm volatile("svc %1" : "+r"(result) : "i"(n) : "memory");
  } else {
    register long number asm("r1") = n;
    asm volatile("svc 0" : "+r"(result) : "r"(number) : "memory");
  }
  return result;
}
inline long raw_system_call(long n, long a, long b) {
  register long result asm("r2") = a;
  register long r3 asm("r3") = b;
  if (__builtin_constant_p(n) && n > 0 && n < 256) {
    asm volatile("svc %1" : "+r"(result) : "i"(n), "r"(r3) : "memory");
  } else {
    register long number asm("r1") = n;
    asm volatile("svc 0" : "+r"(result) : "r"(number), "r"(r3) : "memory");
  }
  return result;
}
inline long raw_system_call(long n, long a, long b, long c) {
  register long result asm("r2") = a;
  register long r3 asm("r3") = b;
  register long r4 asm("r4") = c;
  if (__builtin_constant_p(n) && n > 0 && n < 256) {
    asm volatile("svc %1" : "+r"(result) : "i"(n), "r"(r3), "r"(r4) : "memory");
  } else {
    register long number asm("r1") = n;
    asm volatile("svc 0" : "+r"(result) : "r"(number), "r"(r3), "r"(r4) : "memory");
  }
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long result asm("r2") = a;
  register long r3 asm("r3") = b;
  register long r4 asm("r4") = c;
  register long r5 asm("r5") = d;
  if (__builtin_constant_p(n) && n > 0 && n < 256) {
    asm volatile("svc %1" : "+r"(result) : "i"(n), "r"(r3), "r"(r4), "r"(r5) : "memory");
  } else {
    register long number asm("r1") = n;
    asm volatile("svc 0" : "+r"(result) : "r"(number), "r"(r3), "r"(r4), "r"(r5) : "memory");
  }
  return result;
}
// r6 is callee-saved: the compiler saves and restores it around this call.
inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long result asm("r2") = a;
  register long r3 asm("r3") = b;
  register long r4 asm("r4") = c;
  register long r5 asm("r5") = d;
  register long r6 asm("r6") = e;
  if (__builtin_constant_p(n) && n > 0 && n < 256) {
    asm volatile("svc %1" : "+r"(result) : "i"(n), "r"(r3), "r"(r4), "r"(r5), "r"(r6) : "memory");
  } else {
    register long number asm("r1") = n;
    asm volatile("svc 0"
                 : "+r"(result)
                 : "r"(number), "r"(r3), "r"(r4), "r"(r5), "r"(r6)
                 : "memory");
  }
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e, long f) {
  register long result asm("r2") = a;
  register long r3 asm("r3") = b;
  register long r4 asm("r4") = c;
  register long r5 asm("r5") = d;
  register long r6 asm("r6") = e;
  register long r7 asm("r7") = f;
  if (__builtin_constant_p(n) && n > 0 && n < 256) {
    asm volatile("svc %1"
                 : "+r"(result)
                 : "i"(n), "r"(r3), "r"(r4), "r"(r5), "r"(r6), "r"(r7)
                 : "memory");
  } else {
    register long number asm("r1") = n;
    asm volatile("svc 0"
                 : "+r"(result)
                 : "r"(number), "r"(r3), "r"(r4), "r"(r5), "r"(r6), "r"(r7)
                 : "memory");
  }
  return result;
}

}  // namespace arch

}  // namespace platform
