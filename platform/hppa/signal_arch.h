// SPDX-License-Identifier: MIT
// The signal interface of Linux on hppa: the generic action and 64-bit set
// (the kernel's action is the handler, flags and mask), with numbers of its
// own: SIGXFSZ is 30 (25 is SIGTSTP) and SIGUSR1 16.
#pragma once

#include "../syscall.h"

namespace platform::arch {

// On x86-64 and aarch64 the kernel's action is the handler, flags, restorer
// and mask; on riscv64 the handler, flags and mask, with no restorer.  An
// action that is SIG_IGN with every other word zero reads the same through
// either layout.  The words are the machine's, and the mask is 64 bits in
// words of that size: a 32-bit machine's kernel aligns it no further.
struct KernelSigaction {
  unsigned long handler;
  unsigned long flags;
  unsigned long restorer_or_mask;
  unsigned long mask[sizeof(unsigned long) == 8 ? 1 : 2];
};

// 64 bits even where unsigned long has 32: the kernel refuses any other size
// (EINVAL), and a write to a pipe without a reader would then end the
// process.  The kernel keeps the set in its own words, signal n at bit
// (n - 1) % bits of word (n - 1) / bits, so it is built word by word: a
// 64-bit integer would put signals 1 to 32 in the second word on a
// big-endian 32-bit machine.
struct SignalSet {
  unsigned long words[8 / sizeof(unsigned long)];
};

inline constexpr int sigpipe = 13, sigxfsz = 30;
inline constexpr int sig_block = 0;
// Only the tests use these two.
inline constexpr int sigusr1 = 16, sig_unblock = 1;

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

// rt_sigaction(signal, action, old, size), as the generic kernel takes it.
[[gnu::always_inline]] inline long rt_sigaction(int signal, const KernelSigaction* action,
                                                KernelSigaction* old) {
  return system_call(sys::rt_sigaction, signal, action, old, sizeof(SignalSet));
}

}  // namespace platform::arch
