// SPDX-License-Identifier: MIT
// System calls on Linux x86-64.
//
// The kernel takes the call number in rax and up to six arguments in rdi,
// rsi, rdx, r10, r8 and r9; it returns the result in rax and clobbers rcx
// (return address) and r11 (saved flags).
#pragma once

namespace platform {

namespace sys {
inline constexpr long write = 1;
inline constexpr long rt_sigaction = 13;
inline constexpr long rt_sigprocmask = 14;
inline constexpr long arch_prctl = 158;
inline constexpr long futex = 202;
inline constexpr long exit_group = 231;
}  // namespace sys

namespace arch {

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  "memory": the kernel reads and writes through
// pointer arguments.
inline long raw_system_call(long n) {
  asm volatile("syscall" : "+a"(n) : : "rcx", "r11", "memory");
  return n;
}
inline long raw_system_call(long n, long a) {
  asm volatile("syscall" : "+a"(n) : "D"(a) : "rcx", "r11", "memory");
  return n;
}
inline long raw_system_call(long n, long a, long b) {
  asm volatile("syscall" : "+a"(n) : "D"(a), "S"(b) : "rcx", "r11", "memory");
  return n;
}
inline long raw_system_call(long n, long a, long b, long c) {
  asm volatile("syscall" : "+a"(n) : "D"(a), "S"(b), "d"(c) : "rcx", "r11", "memory");
  return n;
}
// The fourth argument goes in r10, not rcx as in function calls: the
// syscall instruction overwrites rcx with the return address.
inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long r10 asm("r10") = d;
  asm volatile("syscall" : "+a"(n) : "D"(a), "S"(b), "d"(c), "r"(r10) : "rcx", "r11", "memory");
  return n;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long r10 asm("r10") = d;
  register long r8 asm("r8") = e;
  asm volatile("syscall"
               : "+a"(n)
               : "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
               : "rcx", "r11", "memory");
  return n;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e, long f) {
  register long r10 asm("r10") = d;
  register long r8 asm("r8") = e;
  register long r9 asm("r9") = f;
  asm volatile("syscall"
               : "+a"(n)
               : "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
               : "rcx", "r11", "memory");
  return n;
}

}  // namespace arch

}  // namespace platform
