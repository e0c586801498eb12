// SPDX-License-Identifier: MIT
// System calls on Linux alpha.
//
// `callsys` (call_pal 0x83) takes the call number in v0 ($0) and up to six
// arguments in a0-a5 ($16-$21).  It returns the result in v0 and a flag in
// a3 ($19): zero for success, or nonzero with a positive errno in v0.  The
// kernel may change every argument register, t0-t7 ($1-$8), t8-t11
// ($22-$25), pv ($27) and at ($28), and keeps the rest.
#pragma once

namespace platform {

namespace sys {
inline constexpr long write = 4;
inline constexpr long rt_sigaction = 352;
inline constexpr long rt_sigprocmask = 353;
inline constexpr long futex = 394;
inline constexpr long exit_group = 405;
}  // namespace sys

namespace arch {

// The rest of the program expects a failure as a negated errno, as most
// machines' kernels return it: turned so here, where the flag is seen.
inline long negative_errno_result(long v0, long a3) { return a3 != 0 ? -v0 : v0; }

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded; every argument register is an output too, since
// the kernel may change it, and a3 is written by every call.  "memory": the
// kernel reads and writes through pointer arguments.  always_inline, as on
// mips: GCC would otherwise keep them out of line and move every argument
// twice per call.
[[gnu::always_inline]] inline long raw_system_call(long n) {
  register long v0 asm("$0") = n;
  register long a3 asm("$19");
  asm volatile("callsys"
               : "+r"(v0), "=r"(a3)
               :
               : "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$16", "$17", "$18", "$20", "$21",
                 "$22", "$23", "$24", "$25", "$27", "$28", "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a) {
  register long v0 asm("$0") = n;
  register long a0 asm("$16") = a;
  register long a3 asm("$19");
  asm volatile("callsys"
               : "+r"(v0), "+r"(a0), "=r"(a3)
               :
               : "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$17", "$18", "$20", "$21", "$22",
                 "$23", "$24", "$25", "$27", "$28", "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b) {
  register long v0 asm("$0") = n;
  register long a0 asm("$16") = a;
  register long a1 asm("$17") = b;
  register long a3 asm("$19");
  asm volatile("callsys"
               : "+r"(v0), "+r"(a0), "+r"(a1), "=r"(a3)
               :
               : "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$18", "$20", "$21", "$22", "$23",
                 "$24", "$25", "$27", "$28", "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c) {
  register long v0 asm("$0") = n;
  register long a0 asm("$16") = a;
  register long a1 asm("$17") = b;
  register long a2 asm("$18") = c;
  register long a3 asm("$19");
  asm volatile("callsys"
               : "+r"(v0), "+r"(a0), "+r"(a1), "+r"(a2), "=r"(a3)
               :
               : "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$20", "$21", "$22", "$23", "$24",
                 "$25", "$27", "$28", "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long v0 asm("$0") = n;
  register long a0 asm("$16") = a;
  register long a1 asm("$17") = b;
  register long a2 asm("$18") = c;
  register long a3 asm("$19") = d;
  asm volatile("callsys"
               : "+r"(v0), "+r"(a0), "+r"(a1), "+r"(a2), "+r"(a3)
               :
               : "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$20", "$21", "$22", "$23", "$24",
                 "$25", "$27", "$28", "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long v0 asm("$0") = n;
  register long a0 asm("$16") = a;
  register long a1 asm("$17") = b;
  register long a2 asm("$18") = c;
  register long a3 asm("$19") = d;
  register long a4 asm("$20") = e;
  asm volatile("callsys"
               : "+r"(v0), "+r"(a0), "+r"(a1), "+r"(a2), "+r"(a3), "+r"(a4)
               :
               : "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$21", "$22", "$23", "$24", "$25",
                 "$27", "$28", "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d, long e,
                                                   long f) {
  register long v0 asm("$0") = n;
  register long a0 asm("$16") = a;
  register long a1 asm("$17") = b;
  register long a2 asm("$18") = c;
  register long a3 asm("$19") = d;
  register long a4 asm("$20") = e;
  register long a5 asm("$21") = f;
  asm volatile("callsys"
               : "+r"(v0), "+r"(a0), "+r"(a1), "+r"(a2), "+r"(a3), "+r"(a4), "+r"(a5)
               :
               : "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$22", "$23", "$24", "$25", "$27",
                 "$28", "memory");
  return negative_errno_result(v0, a3);
}

}  // namespace arch

}  // namespace platform
