// SPDX-License-Identifier: MIT
// Compiled, never run: this machine's call numbers, as the platform layer
// has them, against the kernel's own headers for the same machine
// (/usr/<triple>/include/asm/unistd.h for a cross compiler), and the launch
// init's beside them.  A number borrowed from another machine's table lands
// on another call at run time, often one that fails quietly.
#include <asm/unistd.h>

#include "launch_calls.h"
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
#define GREETING_KERNEL_NUMBER(call) GREETING_KERNEL_NUMBER_(call)
#define GREETING_KERNEL_NUMBER_(call) __NR_##call
#ifdef GREETING_THREAD_CALL_NAME
static_assert(sys::GREETING_THREAD_CALL_NAME == GREETING_KERNEL_NUMBER(GREETING_THREAD_CALL_NAME),
              "the thread pointer's call");
#elif defined(__NR_arch_prctl)
static_assert(sys::arch_prctl == __NR_arch_prctl, "arch_prctl");
#endif
#ifdef __ARM_NR_set_tls
static_assert(sys::set_tls == __ARM_NR_set_tls, "set_tls");
#endif

// The launch init's own calls (tests/fixtures/<machine>/launch_calls.h).
static_assert(launch::sys::read == __NR_read, "read");
static_assert(launch::sys::close == __NR_close, "close");
static_assert(launch::sys::openat == __NR_openat, "openat");
static_assert(launch::sys::pipe2 == __NR_pipe2, "pipe2");
static_assert(launch::sys::dup3 == __NR_dup3, "dup3");
static_assert(launch::sys::clone3 == __NR_clone3, "clone3");
static_assert(launch::sys::execve == __NR_execve, "execve");
static_assert(launch::sys::wait4 == __NR_wait4, "wait4");
static_assert(launch::sys::prlimit64 == __NR_prlimit64, "prlimit64");
