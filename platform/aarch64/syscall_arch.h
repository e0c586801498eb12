// SPDX-License-Identifier: MIT
// System calls on Linux aarch64.
//
// The kernel takes the call number in x8 and up to six arguments in x0-x5;
// it returns the result in x0 and preserves every other register.
#pragma once

#include "../generic/syscall_numbers.h"

namespace platform {

namespace arch {

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  "memory": the kernel reads and writes through
// pointer arguments.  The result comes back in the first argument's register.
inline long raw_system_call(long n) {
  register long number asm("x8") = n;
  register long result asm("x0");
  asm volatile("svc #0" : "=r"(result) : "r"(number) : "memory");
  return result;
}
inline long raw_system_call(long n, long a) {
  register long number asm("x8") = n;
  register long result asm("x0") = a;
  asm volatile("svc #0" : "+r"(result) : "r"(number) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b) {
  register long number asm("x8") = n;
  register long result asm("x0") = a;
  register long r1 asm("x1") = b;
  asm volatile("svc #0" : "+r"(result) : "r"(number), "r"(r1) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c) {
  register long number asm("x8") = n;
  register long result asm("x0") = a;
  register long r1 asm("x1") = b;
  register long r2 asm("x2") = c;
  asm volatile("svc #0" : "+r"(result) : "r"(number), "r"(r1), "r"(r2) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long number asm("x8") = n;
  register long result asm("x0") = a;
  register long r1 asm("x1") = b;
  register long r2 asm("x2") = c;
  register long r3 asm("x3") = d;
  asm volatile("svc #0" : "+r"(result) : "r"(number), "r"(r1), "r"(r2), "r"(r3) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long number asm("x8") = n;
  register long result asm("x0") = a;
  register long r1 asm("x1") = b;
  register long r2 asm("x2") = c;
  register long r3 asm("x3") = d;
  register long r4 asm("x4") = e;
  asm volatile("svc #0"
               : "+r"(result)
               : "r"(number), "r"(r1), "r"(r2), "r"(r3), "r"(r4)
               : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e, long f) {
  register long number asm("x8") = n;
  register long result asm("x0") = a;
  register long r1 asm("x1") = b;
  register long r2 asm("x2") = c;
  register long r3 asm("x3") = d;
  register long r4 asm("x4") = e;
  register long r5 asm("x5") = f;
  asm volatile("svc #0"
               : "+r"(result)
               : "r"(number), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5)
               : "memory");
  return result;
}

}  // namespace arch

}  // namespace platform
