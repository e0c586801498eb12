// SPDX-License-Identifier: MIT
// rt_sigaction as most machines' kernels take it: the signal, the action,
// the old action and the set's size.  A machine whose kernel takes another
// form (a restorer among the arguments) keeps its own sigaction_arch.h in
// its folder, which the build finds before this one.
#pragma once

// The includer has the machine's signal_arch.h already: included from here,
// it would be this folder's, whatever the machine.
#include "../syscall.h"

namespace platform::arch {

// always_inline: GCC otherwise allocates the calls' registers otherwise than
// it does for the system calls written out.
[[gnu::always_inline]] inline long rt_sigaction(int signal, const KernelSigaction* action,
                                                KernelSigaction* old, unsigned long size) {
  return system_call(sys::rt_sigaction, signal, action, old, size);
}

}  // namespace platform::arch
