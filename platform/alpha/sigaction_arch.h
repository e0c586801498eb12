// SPDX-License-Identifier: MIT
// rt_sigaction on alpha takes the signal, the action, the old action, the
// set's size and then the restorer a handler returns through, which the
// kernel keeps beside the action.  No handler is ever installed here, so the
// restorer is none; passing it keeps the fifth register from handing the
// kernel whatever it last held.
#pragma once

#include "../syscall.h"
#include "signal_arch.h"

namespace platform::arch {

[[gnu::always_inline]] inline long rt_sigaction(int signal, const KernelSigaction* action,
                                                KernelSigaction* old, unsigned long size) {
  return system_call(sys::rt_sigaction, signal, action, old, size, nullptr);
}

}  // namespace platform::arch
