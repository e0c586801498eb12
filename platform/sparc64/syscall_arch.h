// SPDX-License-Identifier: MIT
// System calls on Linux sparc64, and on sparc (32-bit V8+), whose folder
// names this one after its own: the same registers and numbers, each
// register as wide as long, through the trap of the program's word size.
//
// The kernel takes the call number in g1 and up to six arguments in o0-o5
// through a software trap; it returns the result in o0 and flags an error
// by setting the carry flag, with the errno positive in o0.  It restores
// every other register from the trap frame, the arguments' included, but
// may change the condition codes.
#pragma once

namespace platform {

// The kernel's sparc table (asm/unistd.h), the same numbers for both word
// sizes; a 32-bit program's futex (142) is the call with a 32-bit timespec.
namespace sys {
inline constexpr long write = 4;
inline constexpr long rt_sigaction = 102;
inline constexpr long rt_sigprocmask = 103;
inline constexpr long futex = 142;
inline constexpr long exit_group = 188;
}  // namespace sys

namespace arch {

// The trap and the condition codes of the program's word size: a 64-bit
// program traps with 0x6d and reads the carry from xcc, a 32-bit one with
// 0x10 and from icc.  The kernel sets the carry in both sets, but qemu's
// user mode only in the one of the program's word size; a program that
// trapped with the other number would run the call through the other word
// size's table and structures.  "bcc,pt" skips the negation unless the
// carry is set, so a failure comes back as the negative errno the common
// code tests for.
#ifdef __arch64__
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): pasted into each call's asm string
#define GREETING_SPARC_SYSTEM_CALL "ta 0x6d\n\tbcc,pt %%xcc, 1f\n\tnop\n\tneg %%o0\n1:"
#else
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): pasted into each call's asm string
#define GREETING_SPARC_SYSTEM_CALL "ta 0x10\n\tbcc,pt %%icc, 1f\n\tnop\n\tneg %%o0\n1:"
#endif

// One asm statement for each number of arguments, so that only the registers
// a call uses are loaded.  The asm moves the number and the arguments into
// g1 and o0-o5 itself, from registers the compiler chooses, and the result
// out of o0: Clang 14 binds a register variable of 64 bits (register long
// x asm("o0")) as a 32-bit operand, so a value it loads from memory for one
// reaches the kernel with its upper half cleared, an address on the stack
// among them.  The registers the asm writes are clobbers, so no input can
// lie in one.  "memory": the kernel reads and writes through pointer
// arguments.  always_inline: GCC would otherwise keep one copy out of line
// and move every argument twice per call.
[[gnu::always_inline]] inline long raw_system_call(long n) {
  long result;
  asm volatile("mov %[n], %%g1\n\t" GREETING_SPARC_SYSTEM_CALL "\n\tmov %%o0, %[result]"
               : [result] "=r"(result)
               : [n] "r"(n)
               : "g1", "o0", "cc", "memory");
  return result;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a) {
  long result;
  asm volatile(
      "mov %[n], %%g1\n\t"
      "mov %[a], %%o0\n\t" GREETING_SPARC_SYSTEM_CALL "\n\tmov %%o0, %[result]"
      : [result] "=r"(result)
      : [n] "r"(n), [a] "r"(a)
      : "g1", "o0", "cc", "memory");
  return result;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b) {
  long result;
  asm volatile(
      "mov %[n], %%g1\n\t"
      "mov %[a], %%o0\n\t"
      "mov %[b], %%o1\n\t" GREETING_SPARC_SYSTEM_CALL "\n\tmov %%o0, %[result]"
      : [result] "=r"(result)
      : [n] "r"(n), [a] "r"(a), [b] "r"(b)
      : "g1", "o0", "o1", "cc", "memory");
  return result;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c) {
  long result;
  asm volatile(
      "mov %[n], %%g1\n\t"
      "mov %[a], %%o0\n\t"
      "mov %[b], %%o1\n\t"
      "mov %[c], %%o2\n\t" GREETING_SPARC_SYSTEM_CALL "\n\tmov %%o0, %[result]"
      : [result] "=r"(result)
      : [n] "r"(n), [a] "r"(a), [b] "r"(b), [c] "r"(c)
      : "g1", "o0", "o1", "o2", "cc", "memory");
  return result;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d) {
  long result;
  asm volatile(
      "mov %[n], %%g1\n\t"
      "mov %[a], %%o0\n\t"
      "mov %[b], %%o1\n\t"
      "mov %[c], %%o2\n\t"
      "mov %[d], %%o3\n\t" GREETING_SPARC_SYSTEM_CALL "\n\tmov %%o0, %[result]"
      : [result] "=r"(result)
      : [n] "r"(n), [a] "r"(a), [b] "r"(b), [c] "r"(c), [d] "r"(d)
      : "g1", "o0", "o1", "o2", "o3", "cc", "memory");
  return result;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d, long e) {
  long result;
  asm volatile(
      "mov %[n], %%g1\n\t"
      "mov %[a], %%o0\n\t"
      "mov %[b], %%o1\n\t"
      "mov %[c], %%o2\n\t"
      "mov %[d], %%o3\n\t"
      "mov %[e], %%o4\n\t" GREETING_SPARC_SYSTEM_CALL "\n\tmov %%o0, %[result]"
      : [result] "=r"(result)
      : [n] "r"(n), [a] "r"(a), [b] "r"(b), [c] "r"(c), [d] "r"(d), [e] "r"(e)
      : "g1", "o0", "o1", "o2", "o3", "o4", "cc", "memory");
  return result;
}
[[gnu::always_inline]] inline long raw_system_call(long n, long a, long b, long c, long d, long e,
                                                   long f) {
  long result;
  asm volatile(
      "mov %[n], %%g1\n\t"
      "mov %[a], %%o0\n\t"
      "mov %[b], %%o1\n\t"
      "mov %[c], %%o2\n\t"
      "mov %[d], %%o3\n\t"
      "mov %[e], %%o4\n\t"
      "mov %[f], %%o5\n\t" GREETING_SPARC_SYSTEM_CALL "\n\tmov %%o0, %[result]"
      : [result] "=r"(result)
      : [n] "r"(n), [a] "r"(a), [b] "r"(b), [c] "r"(c), [d] "r"(d), [e] "r"(e), [f] "r"(f)
      : "g1", "o0", "o1", "o2", "o3", "o4", "o5", "cc", "memory");
  return result;
}

}  // namespace arch

}  // namespace platform
