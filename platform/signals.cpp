// SPDX-License-Identifier: MIT
#include "signals.h"

#include "signal_arch.h"
// After signal_arch.h, whose action it takes.
#include "sigaction_arch.h"
#include "syscall.h"

namespace platform {

namespace {

constexpr arch::SignalSet write_signals = arch::signal_set(arch::sigpipe, arch::sigxfsz);
// The kernel checks the size it is given against its own signal set's.
constexpr unsigned long mask_size = sizeof(arch::SignalSet);

}  // namespace

void ignore_write_signals() {
  const long pipe = arch::rt_sigaction(arch::sigpipe, &arch::ignoring_action, nullptr, mask_size);
  const long size = arch::rt_sigaction(arch::sigxfsz, &arch::ignoring_action, nullptr, mask_size);
  // Refused (a seccomp filter, say): blocking the two signals instead keeps a
  // failing write from ending the process, since the signal a write raises
  // then stays pending until exit_group discards it.
  if ((pipe | size) < 0)
    system_call(sys::rt_sigprocmask, arch::sig_block, &write_signals, nullptr, mask_size);
}

}  // namespace platform
