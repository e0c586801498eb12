// SPDX-License-Identifier: MIT
// System calls on Linux i686.
//
// The kernel takes the call number in eax and up to six arguments in ebx,
// ecx, edx, esi, edi and ebp; `int $0x80` returns the result in eax and
// keeps every other register.  The program makes calls of at most four
// arguments, so ebp, which a frame pointer may hold, is never needed.
#pragma once

namespace platform {

namespace sys {
inline constexpr long write = 4;
inline constexpr long rt_sigaction = 174;
inline constexpr long rt_sigprocmask = 175;
// The 32-bit-time futex, not futex_time64 (422): the program passes no
// timeout, so the time layout never matters, and this one is there on
// every kernel, also those before Linux 5.1 that lack the other; only a
// kernel built without CONFIG_COMPAT_32BIT_TIME refuses it.
inline constexpr long futex = 240;
inline constexpr long set_thread_area = 243;
inline constexpr long exit_group = 252;
}  // namespace sys

namespace arch {

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  "memory": the kernel reads and writes through
// pointer arguments.
inline long raw_system_call(long n) {
  asm volatile("int $0x80" : "+a"(n) : : "memory");
  return n;
}
inline long raw_system_call(long n, long a) {
  asm volatile("int $0x80" : "+a"(n) : "b"(a) : "memory");
  return n;
}
inline long raw_system_call(long n, long a, long b) {
  asm volatile("int $0x80" : "+a"(n) : "b"(a), "c"(b) : "memory");
  return n;
}
inline long raw_system_call(long n, long a, long b, long c) {
  asm volatile("int $0x80" : "+a"(n) : "b"(a), "c"(b), "d"(c) : "memory");
  return n;
}
inline long raw_system_call(long n, long a, long b, long c, long d) {
  asm volatile("int $0x80" : "+a"(n) : "b"(a), "c"(b), "d"(c), "S"(d) : "memory");
  return n;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  asm volatile("int $0x80" : "+a"(n) : "b"(a), "c"(b), "d"(c), "S"(d), "D"(e) : "memory");
  return n;
}

}  // namespace arch

}  // namespace platform
