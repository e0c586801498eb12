// SPDX-License-Identifier: MIT
// System calls on Linux x32: x86-64's instruction and registers, with 32-bit
// pointers and longs.
//
// The kernel tells an x32 call from an x86-64 one by bit 30 of its number,
// which every number here carries; where the two ABIs' structures differ,
// x32 has a number of its own past 511 (rt_sigaction is 512, and 13 with the
// bit is refused with ENOSYS).  The kernel reads all 64 bits of each
// argument register, so each word goes in zero-extended: a pointer's upper
// half must be zero, and a 32-bit register's upper half is otherwise
// whatever the code before left there.  It returns the result in rax, of
// which the low half is the long the rest of the program reads, and clobbers
// rcx and r11, as on x86-64.
#pragma once

namespace platform {

namespace sys {
inline constexpr long x32_call = 0x40000000;
inline constexpr long write = x32_call | 1;
inline constexpr long rt_sigaction = x32_call | 512;
inline constexpr long rt_sigprocmask = x32_call | 14;
inline constexpr long arch_prctl = x32_call | 158;
inline constexpr long futex = x32_call | 202;
inline constexpr long exit_group = x32_call | 231;
}  // namespace sys

namespace arch {

// A word as the kernel reads it: 64 bits, the upper half zero.
inline unsigned long long wide(long word) { return static_cast<unsigned long>(word); }

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  "memory": the kernel reads and writes through
// pointer arguments.
inline long raw_system_call(long n) {
  unsigned long long rax = wide(n);
  asm volatile("syscall" : "+a"(rax) : : "rcx", "r11", "memory");
  return static_cast<long>(rax);
}
inline long raw_system_call(long n, long a) {
  unsigned long long rax = wide(n);
  asm volatile("syscall" : "+a"(rax) : "D"(wide(a)) : "rcx", "r11", "memory");
  return static_cast<long>(rax);
}
inline long raw_system_call(long n, long a, long b) {
  unsigned long long rax = wide(n);
  asm volatile("syscall" : "+a"(rax) : "D"(wide(a)), "S"(wide(b)) : "rcx", "r11", "memory");
  return static_cast<long>(rax);
}
inline long raw_system_call(long n, long a, long b, long c) {
  unsigned long long rax = wide(n);
  asm volatile("syscall"
               : "+a"(rax)
               : "D"(wide(a)), "S"(wide(b)), "d"(wide(c))
               : "rcx", "r11", "memory");
  return static_cast<long>(rax);
}
// The fourth argument goes in r10, not rcx as in function calls: the
// syscall instruction overwrites rcx with the return address.
inline long raw_system_call(long n, long a, long b, long c, long d) {
  unsigned long long rax = wide(n);
  register unsigned long long r10 asm("r10") = wide(d);
  asm volatile("syscall"
               : "+a"(rax)
               : "D"(wide(a)), "S"(wide(b)), "d"(wide(c)), "r"(r10)
               : "rcx", "r11", "memory");
  return static_cast<long>(rax);
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  unsigned long long rax = wide(n);
  register unsigned long long r10 asm("r10") = wide(d);
  register unsigned long long r8 asm("r8") = wide(e);
  asm volatile("syscall"
               : "+a"(rax)
               : "D"(wide(a)), "S"(wide(b)), "d"(wide(c)), "r"(r10), "r"(r8)
               : "rcx", "r11", "memory");
  return static_cast<long>(rax);
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e, long f) {
  unsigned long long rax = wide(n);
  register unsigned long long r10 asm("r10") = wide(d);
  register unsigned long long r8 asm("r8") = wide(e);
  register unsigned long long r9 asm("r9") = wide(f);
  asm volatile("syscall"
               : "+a"(rax)
               : "D"(wide(a)), "S"(wide(b)), "d"(wide(c)), "r"(r10), "r"(r8), "r"(r9)
               : "rcx", "r11", "memory");
  return static_cast<long>(rax);
}

}  // namespace arch

}  // namespace platform
