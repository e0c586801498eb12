// SPDX-License-Identifier: MIT
// System calls on Linux m68k.
//
// `trap #0` takes the call number in d0 and up to six arguments in d1-d5
// and a0, returns the result in d0, and keeps every other register.
#pragma once

namespace platform {

namespace sys {
inline constexpr long write = 4;
inline constexpr long rt_sigaction = 174;
inline constexpr long rt_sigprocmask = 175;
// The 32-bit-time futex, not futex_time64 (422): the program passes no
// timeout, so the time layout never matters (as on i686).
inline constexpr long futex = 235;
inline constexpr long exit_group = 247;
inline constexpr long set_thread_area = 334;
}  // namespace sys

namespace arch {

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  "memory": the kernel reads and writes through
// pointer arguments.
inline long raw_system_call(long n) {
  register long d0 asm("d0") = n;
  asm volatile("trap #0" : "+d"(d0) : : "memory");
  return d0;
}
inline long raw_system_call(long n, long a) {
  register long d0 asm("d0") = n;
  register long d1 asm("d1") = a;
  asm volatile("trap #0" : "+d"(d0) : "d"(d1) : "memory");
  return d0;
}
inline long raw_system_call(long n, long a, long b) {
  register long d0 asm("d0") = n;
  register long d1 asm("d1") = a;
  register long d2 asm("d2") = b;
  asm volatile("trap #0" : "+d"(d0) : "d"(d1), "d"(d2) : "memory");
  return d0;
}
inline long raw_system_call(long n, long a, long b, long c) {
  register long d0 asm("d0") = n;
  register long d1 asm("d1") = a;
  register long d2 asm("d2") = b;
  register long d3 asm("d3") = c;
  asm volatile("trap #0" : "+d"(d0) : "d"(d1), "d"(d2), "d"(d3) : "memory");
  return d0;
}
inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long d0 asm("d0") = n;
  register long d1 asm("d1") = a;
  register long d2 asm("d2") = b;
  register long d3 asm("d3") = c;
  register long d4 asm("d4") = d;
  asm volatile("trap #0" : "+d"(d0) : "d"(d1), "d"(d2), "d"(d3), "d"(d4) : "memory");
  return d0;
}
inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long d0 asm("d0") = n;
  register long d1 asm("d1") = a;
  register long d2 asm("d2") = b;
  register long d3 asm("d3") = c;
  register long d4 asm("d4") = d;
  register long d5 asm("d5") = e;
  asm volatile("trap #0" : "+d"(d0) : "d"(d1), "d"(d2), "d"(d3), "d"(d4), "d"(d5) : "memory");
  return d0;
}

}  // namespace arch

}  // namespace platform
