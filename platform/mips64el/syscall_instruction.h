// SPDX-License-Identifier: MIT
// The system-call instruction of Linux on 64-bit mips, n64 and n32 alike.
//
// The kernel takes the call number in v0 ($2) and up to six arguments in
// a0-a5 ($4-$9).  It returns the result in v0 and a flag in a3 ($7): zero
// for success, or nonzero with a positive errno in v0.  It may change at
// ($1), v1 ($3), a6-a7 and t0-t3 ($10-$15), t8-t9 ($24, $25), hi and lo, and
// preserves every other register.  Under n32 a long is 32 bits, which the
// registers hold sign-extended, as the kernel reads them.
#pragma once

// Release 6 has no hi and lo, which GCC refuses as clobbers there; before
// it the kernel may change both.
#if __mips_isa_rev >= 6
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): a clobber list takes no constant
#define GREETING_MIPS_HI_LO
#else
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): a clobber list takes no constant
#define GREETING_MIPS_HI_LO "hi", "lo",
#endif

namespace platform {

namespace arch {

// The rest of the program expects a failure as a negated errno, as every
// other machine's kernel returns it: turned so here, where the flag is seen.
inline long negative_errno_result(long v0, long a3) { return a3 != 0 ? -v0 : v0; }

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  v0 and a3 are written by every call, so both are
// outputs even where they carry no argument; a call the kernel restarts gets
// its number and a3 back from the kernel itself.  "memory": the kernel reads
// and writes through pointer arguments.  GCC would keep these out of line,
// moving every argument twice per call: always_inline keeps them in place.
[[gnu::always_inline]] inline long raw_system_call(long n) {
  register long v0 asm("$2") = n;
  register long a3 asm("$7");
  asm volatile("syscall"
               : "+r"(v0), "=r"(a3)
               :
               : "$1", "$3", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                 GREETING_MIPS_HI_LO "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a) {
  register long v0 asm("$2") = n;
  register long a3 asm("$7");
  register long a0 asm("$4") = a;
  asm volatile("syscall"
               : "+r"(v0), "=r"(a3)
               : "r"(a0)
               : "$1", "$3", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                 GREETING_MIPS_HI_LO "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b) {
  register long v0 asm("$2") = n;
  register long a3 asm("$7");
  register long a0 asm("$4") = a;
  register long a1 asm("$5") = b;
  asm volatile("syscall"
               : "+r"(v0), "=r"(a3)
               : "r"(a0), "r"(a1)
               : "$1", "$3", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                 GREETING_MIPS_HI_LO "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c) {
  register long v0 asm("$2") = n;
  register long a3 asm("$7");
  register long a0 asm("$4") = a;
  register long a1 asm("$5") = b;
  register long a2 asm("$6") = c;
  asm volatile("syscall"
               : "+r"(v0), "=r"(a3)
               : "r"(a0), "r"(a1), "r"(a2)
               : "$1", "$3", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                 GREETING_MIPS_HI_LO "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d) {
  register long v0 asm("$2") = n;
  register long a3 asm("$7") = d;
  register long a0 asm("$4") = a;
  register long a1 asm("$5") = b;
  register long a2 asm("$6") = c;
  asm volatile("syscall"
               : "+r"(v0), "+r"(a3)
               : "r"(a0), "r"(a1), "r"(a2)
               : "$1", "$3", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                 GREETING_MIPS_HI_LO "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  register long v0 asm("$2") = n;
  register long a3 asm("$7") = d;
  register long a0 asm("$4") = a;
  register long a1 asm("$5") = b;
  register long a2 asm("$6") = c;
  register long a4 asm("$8") = e;
  asm volatile("syscall"
               : "+r"(v0), "+r"(a3)
               : "r"(a0), "r"(a1), "r"(a2), "r"(a4)
               : "$1", "$3", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                 GREETING_MIPS_HI_LO "memory");
  return negative_errno_result(v0, a3);
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d, long e,
                                                   long f) {
  register long v0 asm("$2") = n;
  register long a3 asm("$7") = d;
  register long a0 asm("$4") = a;
  register long a1 asm("$5") = b;
  register long a2 asm("$6") = c;
  register long a4 asm("$8") = e;
  register long a5 asm("$9") = f;
  asm volatile("syscall"
               : "+r"(v0), "+r"(a3)
               : "r"(a0), "r"(a1), "r"(a2), "r"(a4), "r"(a5)
               : "$1", "$3", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                 GREETING_MIPS_HI_LO "memory");
  return negative_errno_result(v0, a3);
}

}  // namespace arch

}  // namespace platform
