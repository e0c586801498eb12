// SPDX-License-Identifier: MIT
// Compiled, never run: this machine's call numbers, as the platform layer
// has them, against the kernel's own headers for the same machine
// (/usr/<triple>/include/asm/unistd.h for a cross compiler).  A number
// borrowed from another machine's table lands on another call at run time,
// often one that fails quietly.
#include <asm/unistd.h>

#include "syscall_arch.h"

namespace sys = platform::sys;

static_assert(sys::write == __NR_write, "write");
static_assert(sys::rt_sigaction == __NR_rt_sigaction, "rt_sigaction");
static_assert(sys::rt_sigprocmask == __NR_rt_sigprocmask, "rt_sigprocmask");
static_assert(sys::futex == __NR_futex, "futex");
static_assert(sys::exit_group == __NR_exit_group, "exit_group");
// The call that sets the thread pointer, where the machine has one of its
// own: x86-64's arch_prctl, or the table's THREAD_CALL (i686 has both in its
// headers, and uses set_thread_area).
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): pastes the call's name onto the header's prefix
#define GREETING_KERNEL_NUMBER(call) GREETING_KERNEL_NUMBER_(call)
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): the second step, after the name's expansion
#define GREETING_KERNEL_NUMBER_(call) __NR_##call
#ifdef GREETING_THREAD_CALL_NAME
static_assert(sys::GREETING_THREAD_CALL_NAME == GREETING_KERNEL_NUMBER(GREETING_THREAD_CALL_NAME),
              "the thread pointer's call");
#elif defined(__NR_arch_prctl)
static_assert(sys::arch_prctl == __NR_arch_prctl, "arch_prctl");
#endif
