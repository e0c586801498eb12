// SPDX-License-Identifier: MIT
// System calls on Linux armel, EABI, in ARM code.
//
// The kernel takes the call number in r7 and up to six arguments in r0-r5;
// it returns the result in r0 and preserves every other register.
#pragma once

#include "../armhf/syscall_numbers.h"

namespace platform::arch {

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  "memory": the kernel reads and writes through
// pointer arguments.  The result comes back in the first argument's register.
// In ARM code the frame pointer is fp (r11), so r7 is an ordinary register.
inline long raw_system_call(long n) {
  register long number asm("r7") = n;
  register long result asm("r0");
  asm volatile("svc #0" : "=r"(result) : "r"(number) : "memory");
  return result;
}
inline long raw_system_call(long n, long a) {
  register long number asm("r7") = n;
  register long result asm("r0") = a;
  asm volatile("svc #0" : "+r"(result) : "r"(number) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b) {
  register long number asm("r7") = n;
  register long result asm("r0") = a;
  register long r1 asm("r1") = b;
  asm volatile("svc #0" : "+r"(result) : "r"(number), "r"(r1) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c) {
  register long number asm("r7") = n;
  register long result asm("r0") = a;
  register long r1 asm("r1") = b;
  register long r2 asm("r2") = c;
  asm volatile("svc #0" : "+r"(result) : "r"(number), "r"(r1), "r"(r2) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long number asm("r7") = n;
  register long result asm("r0") = a;
  register long r1 asm("r1") = b;
  register long r2 asm("r2") = c;
  register long r3 asm("r3") = d;
  asm volatile("svc #0" : "+r"(result) : "r"(number), "r"(r1), "r"(r2), "r"(r3) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long number asm("r7") = n;
  register long result asm("r0") = a;
  register long r1 asm("r1") = b;
  register long r2 asm("r2") = c;
  register long r3 asm("r3") = d;
  register long r4 asm("r4") = e;
  asm volatile("svc #0"
               : "+r"(result)
               : "r"(number), "r"(r1), "r"(r2), "r"(r3), "r"(r4)
               : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e, long f) {
  register long number asm("r7") = n;
  register long result asm("r0") = a;
  register long r1 asm("r1") = b;
  register long r2 asm("r2") = c;
  register long r3 asm("r3") = d;
  register long r4 asm("r4") = e;
  register long r5 asm("r5") = f;
  asm volatile("svc #0"
               : "+r"(result)
               : "r"(number), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5)
               : "memory");
  return result;
}
}  // namespace platform::arch
