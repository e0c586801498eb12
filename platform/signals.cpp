#include "signals.h"

#include "syscall.h"

namespace platform {

namespace {

// The kernel's own struct sigaction, which differs from the C library's: the
// handler, flags, restorer and an 8-byte mask, in that order.
struct KernelSigaction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask;
};

constexpr int sigpipe = 13, sigxfsz = 25;
constexpr unsigned long mask_size = sizeof(KernelSigaction::mask);

// SIG_IGN needs no restorer: no handler ever returns through it.
const KernelSigaction ignore = {reinterpret_cast<void (*)(int)>(1), 0, nullptr, 0};

}  // namespace

void ignore_write_signals() {
  // A refusal (a seccomp filter, say) leaves the default; the write that
  // follows may then end the process, which no retry here could prevent.
  system_call(sys::rt_sigaction, sigpipe, &ignore, nullptr, mask_size);
  system_call(sys::rt_sigaction, sigxfsz, &ignore, nullptr, mask_size);
}

}  // namespace platform
