// SPDX-License-Identifier: MIT
// The system-call instruction on Linux riscv64 and riscv32, whose registers
// are the same in either width.
//
// The kernel takes the call number in a7 and up to six arguments in a0-a5;
// it returns the result in a0 and preserves every other register.
#pragma once

namespace platform {

namespace arch {

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  "memory": the kernel reads and writes through
// pointer arguments.  The result comes back in the first argument's register.
inline long raw_system_call(long n) {
  register long number asm("a7") = n;
  register long result asm("a0");
  asm volatile("ecall" : "=r"(result) : "r"(number) : "memory");
  return result;
}
inline long raw_system_call(long n, long a) {
  register long number asm("a7") = n;
  register long result asm("a0") = a;
  asm volatile("ecall" : "+r"(result) : "r"(number) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b) {
  register long number asm("a7") = n;
  register long result asm("a0") = a;
  register long r1 asm("a1") = b;
  asm volatile("ecall" : "+r"(result) : "r"(number), "r"(r1) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c) {
  register long number asm("a7") = n;
  register long result asm("a0") = a;
  register long r1 asm("a1") = b;
  register long r2 asm("a2") = c;
  asm volatile("ecall" : "+r"(result) : "r"(number), "r"(r1), "r"(r2) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long number asm("a7") = n;
  register long result asm("a0") = a;
  register long r1 asm("a1") = b;
  register long r2 asm("a2") = c;
  register long r3 asm("a3") = d;
  asm volatile("ecall" : "+r"(result) : "r"(number), "r"(r1), "r"(r2), "r"(r3) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long number asm("a7") = n;
  register long result asm("a0") = a;
  register long r1 asm("a1") = b;
  register long r2 asm("a2") = c;
  register long r3 asm("a3") = d;
  register long r4 asm("a4") = e;
  asm volatile("ecall" : "+r"(result) : "r"(number), "r"(r1), "r"(r2), "r"(r3), "r"(r4) : "memory");
  return result;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e, long f) {
  register long number asm("a7") = n;
  register long result asm("a0") = a;
  register long r1 asm("a1") = b;
  register long r2 asm("a2") = c;
  register long r3 asm("a3") = d;
  register long r4 asm("a4") = e;
  register long r5 asm("a5") = f;
  asm volatile("ecall"
               : "+r"(result)
               : "r"(number), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5)
               : "memory");
  return result;
}

}  // namespace arch

}  // namespace platform
