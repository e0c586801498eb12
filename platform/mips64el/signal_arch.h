// SPDX-License-Identifier: MIT
// The signal interface of Linux on mips, which differs from every other
// machine's: SIGXFSZ is 31 (25 is SIGCONT), SIG_BLOCK is 1, the kernel's
// signal set has 128 bits, and its struct sigaction puts the flags first.
// A wrong size or layout makes both rt_sigaction calls and the fallback
// fail with EINVAL, and a write to a pipe without a reader then ends the
// process.
#pragma once

#include "../syscall.h"

namespace platform::arch {

// 128 bits in the machine's own words: two on n64, four on o32.
struct SignalSet {
  unsigned long words[16 / sizeof(unsigned long)];
};

// The flags are a 32-bit word, padded to the handler's alignment.
struct KernelSigaction {
  unsigned int flags;
  unsigned long handler;
  SignalSet mask;
};

inline constexpr int sigpipe = 13, sigxfsz = 31;
inline constexpr int sig_block = 1;
// Only the tests use these two.
inline constexpr int sigusr1 = 16, sig_unblock = 2;

constexpr SignalSet signal_set(int a, int b) {
  constexpr int bits = 8 * sizeof(unsigned long);
  SignalSet set{};
  set.words[(a - 1) / bits] |= 1UL << ((a - 1) % bits);
  set.words[(b - 1) / bits] |= 1UL << ((b - 1) % bits);
  return set;
}

// SIG_IGN (1) needs no restorer: no handler ever returns through it.  The
// handler is a plain word so that the action is a constant in read-only data.
inline constexpr KernelSigaction ignoring_action{0, 1, {}};

// rt_sigaction(signal, action, old, size), as this kernel takes it; a
// machine whose kernel takes more (sparc64's restorer) has its own form.
[[gnu::always_inline]] inline long rt_sigaction(int signal, const KernelSigaction* action,
                                                KernelSigaction* old) {
  return system_call(sys::rt_sigaction, signal, action, old, sizeof(SignalSet));
}

}  // namespace platform::arch
