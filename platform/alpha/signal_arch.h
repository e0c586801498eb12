// SPDX-License-Identifier: MIT
// The signal interface of Linux on alpha: the kernel's struct sigaction and
// its 64-bit set are the generic ones, but SIGUSR1 is 30 and SIG_BLOCK is 1
// (the numbers of the system alpha's Linux first ran beside), and
// rt_sigaction takes a fifth argument, the restorer.
#pragma once

#include "../syscall.h"

namespace platform::arch {

// The handler, the flags and the mask; alpha's kernel keeps no restorer in
// the action, but takes it as rt_sigaction's fifth argument.
struct KernelSigaction {
  unsigned long handler;
  unsigned long flags;
  unsigned long mask;
};

struct SignalSet {
  unsigned long words[1];
};

inline constexpr int sigpipe = 13, sigxfsz = 25;
inline constexpr int sig_block = 1;
// Only the tests use these two.
inline constexpr int sigusr1 = 30, sig_unblock = 2;

constexpr SignalSet signal_set(int a, int b) {
  SignalSet set{};
  set.words[0] |= 1UL << (a - 1);
  set.words[0] |= 1UL << (b - 1);
  return set;
}

// SIG_IGN (1) needs no restorer: no handler ever returns through it.  The
// handler is a plain word so that the action is a constant in read-only data.
inline constexpr KernelSigaction ignoring_action{1, 0, 0};

// rt_sigaction(signal, action, old, size, restorer): the kernel keeps the
// restorer beside the action.  No handler is ever installed here, so the
// restorer is none; passing it keeps the fifth register from handing the
// kernel whatever it last held.
[[gnu::always_inline]] inline long rt_sigaction(int signal, const KernelSigaction* action,
                                                KernelSigaction* old) {
  return system_call(sys::rt_sigaction, signal, action, old, sizeof(SignalSet), nullptr);
}

}  // namespace platform::arch
