// SPDX-License-Identifier: MIT
#include "signals.h"

#include "syscall.h"

namespace platform {

namespace {

// The kernel's own struct sigaction, which differs from the C library's: on
// x86-64 and aarch64 the handler, flags, restorer and an 8-byte mask; on
// riscv64 the handler, flags and mask, with no restorer.  An action that is
// SIG_IGN with every other word zero reads the same through either layout.
struct KernelSigaction {
  void (*handler)(int);
  unsigned long flags;
  unsigned long restorer_or_mask;
  unsigned long mask;
};

constexpr int sigpipe = 13, sigxfsz = 25;
// The signal numbers, SIG_BLOCK and the 8-byte kernel mask are the same on
// every architecture supported.
constexpr unsigned long mask_size = sizeof(KernelSigaction::mask);
constexpr int sig_block = 0;

// SIG_IGN needs no restorer: no handler ever returns through it.
const KernelSigaction ignore = {reinterpret_cast<void (*)(int)>(1), 0, 0, 0};
const unsigned long write_signals = 1UL << (sigpipe - 1) | 1UL << (sigxfsz - 1);

}  // namespace

void ignore_write_signals() {
  const long pipe = system_call(sys::rt_sigaction, sigpipe, &ignore, nullptr, mask_size);
  const long size = system_call(sys::rt_sigaction, sigxfsz, &ignore, nullptr, mask_size);
  // Refused (a seccomp filter, say): blocking the two signals instead keeps a
  // failing write from ending the process, since the signal a write raises
  // then stays pending until exit_group discards it.
  if ((pipe | size) < 0)
    system_call(sys::rt_sigprocmask, sig_block, &write_signals, nullptr, mask_size);
}

}  // namespace platform
