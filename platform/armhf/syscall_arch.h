// SPDX-License-Identifier: MIT
// System calls on Linux armhf, EABI, in Thumb-2 code.
//
// The kernel takes the call number in r7 and up to six arguments in r0-r5;
// it returns the result in r0 and preserves every other register.
#pragma once

#include "syscall_numbers.h"

namespace platform::arch {

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  "memory": the kernel reads and writes through
// pointer arguments.  The result comes back in the first argument's register.
// r7 is the frame pointer in Thumb code, which GCC keeps from asm operands
// unoptimised and Clang wherever a function realigns its stack, so the
// number goes into r7 for the call alone, r7's own value waiting in ip.
inline long raw_system_call(long n) {
  register long result asm("r0");
  asm volatile("mov ip, r7\n\tmov r7, %[number]\n\tsvc #0\n\tmov r7, ip"
               : "=r"(result)
               : [number] "r"(n)
               : "ip", "memory");
  return result;
}
inline long raw_system_call(long n, long a) {
  register long result asm("r0") = a;
  asm volatile("mov ip, r7\n\tmov r7, %[number]\n\tsvc #0\n\tmov r7, ip"
               : "+r"(result)
               : [number] "r"(n)
               : "ip", "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b) {
  register long result asm("r0") = a;
  register long r1 asm("r1") = b;
  asm volatile("mov ip, r7\n\tmov r7, %[number]\n\tsvc #0\n\tmov r7, ip"
               : "+r"(result)
               : [number] "r"(n), "r"(r1)
               : "ip", "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c) {
  register long result asm("r0") = a;
  register long r1 asm("r1") = b;
  register long r2 asm("r2") = c;
  asm volatile("mov ip, r7\n\tmov r7, %[number]\n\tsvc #0\n\tmov r7, ip"
               : "+r"(result)
               : [number] "r"(n), "r"(r1), "r"(r2)
               : "ip", "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long result asm("r0") = a;
  register long r1 asm("r1") = b;
  register long r2 asm("r2") = c;
  register long r3 asm("r3") = d;
  asm volatile("mov ip, r7\n\tmov r7, %[number]\n\tsvc #0\n\tmov r7, ip"
               : "+r"(result)
               : [number] "r"(n), "r"(r1), "r"(r2), "r"(r3)
               : "ip", "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long result asm("r0") = a;
  register long r1 asm("r1") = b;
  register long r2 asm("r2") = c;
  register long r3 asm("r3") = d;
  register long r4 asm("r4") = e;
  asm volatile("mov ip, r7\n\tmov r7, %[number]\n\tsvc #0\n\tmov r7, ip"
               : "+r"(result)
               : [number] "r"(n), "r"(r1), "r"(r2), "r"(r3), "r"(r4)
               : "ip", "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e, long f) {
  register long result asm("r0") = a;
  register long r1 asm("r1") = b;
  register long r2 asm("r2") = c;
  register long r3 asm("r3") = d;
  register long r4 asm("r4") = e;
  register long r5 asm("r5") = f;
  asm volatile("mov ip, r7\n\tmov r7, %[number]\n\tsvc #0\n\tmov r7, ip"
               : "+r"(result)
               : [number] "r"(n), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5)
               : "ip", "memory");
  return result;
}
}  // namespace platform::arch
