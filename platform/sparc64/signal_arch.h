// SPDX-License-Identifier: MIT
// The signal interface of Linux on sparc64, and on sparc through the 64-bit
// kernel's compatibility layer: SIGUSR1 is 30, SIG_BLOCK 1 and SIG_UNBLOCK
// 2, and rt_sigaction takes a restorer before the set's size.  The signal
// set (64 bits) and the kernel's struct sigaction (the handler, flags,
// restorer and mask) are laid out as on most other machines.  A wrong
// SIG_BLOCK or argument order makes the calls fail with EINVAL, and a write
// to a pipe without a reader then ends the process.
#pragma once

#include "../syscall.h"

namespace platform::arch {

struct KernelSigaction {
  unsigned long handler;
  unsigned long flags;
  unsigned long restorer;
  unsigned long mask[sizeof(unsigned long) == 8 ? 1 : 2];
};

// 64 bits in the machine's own words, signal n at bit (n - 1) % bits of
// word (n - 1) / bits.
struct SignalSet {
  unsigned long words[8 / sizeof(unsigned long)];
};

inline constexpr int sigpipe = 13, sigxfsz = 25;
inline constexpr int sig_block = 1;
// Only the tests use these two.
inline constexpr int sigusr1 = 30, sig_unblock = 2;

constexpr SignalSet signal_set(int a, int b) {
  constexpr int bits = 8 * sizeof(unsigned long);
  SignalSet set{};
  set.words[(a - 1) / bits] |= 1UL << ((a - 1) % bits);
  set.words[(b - 1) / bits] |= 1UL << ((b - 1) % bits);
  return set;
}

// SIG_IGN (1) needs no restorer: no handler ever returns through it.  The
// handler is a plain word so that the action is a constant in read-only data.
inline constexpr KernelSigaction ignoring_action{1, 0, 0, {}};

// rt_sigaction(signal, action, old, restorer, size): the kernel keeps the
// restorer apart from the action, and an ignored signal needs none.
[[gnu::always_inline]] inline long rt_sigaction(int signal, const KernelSigaction* action,
                                                KernelSigaction* old) {
  return system_call(sys::rt_sigaction, signal, action, old, nullptr, sizeof(SignalSet));
}

}  // namespace platform::arch
