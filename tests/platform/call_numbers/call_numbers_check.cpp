// SPDX-License-Identifier: MIT
// Compiled, never run: this machine's call numbers, as the platform layer
// has them, against the kernel's own headers for the same machine
// (/usr/<triple>/include/asm/unistd.h for a cross compiler), and the launch
// init's beside them.  A number borrowed from another machine's table lands
// on another call at run time, often one that fails quietly.  The signal
// numbers and SIG_BLOCK's are checked against the same kernel's
// <asm/signal.h>.
#include <asm/signal.h>
#include <asm/unistd.h>

#include "launch_calls.h"
#include "signal_arch.h"
#include "syscall_arch.h"

namespace sys = platform::sys;

static_assert(sys::write == __NR_write, "write");
static_assert(sys::rt_sigaction == __NR_rt_sigaction, "rt_sigaction");
static_assert(sys::rt_sigprocmask == __NR_rt_sigprocmask, "rt_sigprocmask");
// A machine without the calls of 32-bit time (riscv32) has futex_time64 alone.
#ifdef __NR_futex
static_assert(sys::futex == __NR_futex, "futex");
#else
static_assert(sys::futex == __NR_futex_time64, "futex_time64");
#endif
static_assert(sys::exit_group == __NR_exit_group, "exit_group");
// The machine table's THREAD_CALL, which only a kernel that knows the number
// would catch: another ABI's number for it may be one that kernel also takes.
// Else x86-64's arch_prctl (i686's headers name both, and it uses the first).
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): pastes the call's name onto the header's prefix
#define KERNEL_NUMBER(name) KERNEL_NUMBER_OF(name)
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): the second step, after the name's expansion
#define KERNEL_NUMBER_OF(name) __NR_##name
#ifdef GREETING_THREAD_CALL
static_assert(sys::GREETING_THREAD_CALL == KERNEL_NUMBER(GREETING_THREAD_CALL),
              "the thread pointer's call");
#elif defined(__NR_arch_prctl)
static_assert(sys::arch_prctl == __NR_arch_prctl, "arch_prctl");
#endif
// ARM sets its thread pointer with a call of its own private range.
#ifdef __ARM_NR_set_tls
static_assert(sys::set_tls == __ARM_NR_set_tls, "set_tls");
#endif

// The launch init's own calls (tests/platform/fixtures/<machine>/launch_calls.h).
static_assert(launch::sys::read == __NR_read, "read");
static_assert(launch::sys::close == __NR_close, "close");
static_assert(launch::sys::openat == __NR_openat, "openat");
static_assert(launch::sys::pipe2 == __NR_pipe2, "pipe2");
static_assert(launch::sys::dup3 == __NR_dup3, "dup3");
// The launch init forks with clone3, or where the kernel has no clone3 with
// sparc's fork or alpha's clone.
#ifdef __NR_clone3
static_assert(launch::sys::clone3 == __NR_clone3, "clone3");
#elif defined(__sparc__)
static_assert(launch::sys::fork == __NR_fork, "fork");
#else
static_assert(launch::sys::clone == __NR_clone, "clone");
#endif
static_assert(launch::sys::execve == __NR_execve, "execve");
#ifdef __NR_wait4
static_assert(launch::sys::wait4 == __NR_wait4, "wait4");
#else
static_assert(launch::sys::waitid == __NR_waitid, "waitid");
#endif
static_assert(launch::sys::prlimit64 == __NR_prlimit64, "prlimit64");

namespace arch = platform::arch;

static_assert(arch::sigpipe == SIGPIPE, "SIGPIPE");
static_assert(arch::sigxfsz == SIGXFSZ, "SIGXFSZ");
static_assert(arch::sigusr1 == SIGUSR1, "SIGUSR1");
static_assert(arch::sig_block == SIG_BLOCK, "SIG_BLOCK");
static_assert(arch::sig_unblock == SIG_UNBLOCK, "SIG_UNBLOCK");

// o32 takes a fifth and sixth argument from the caller's stack, not from a
// register as n64 does: no call here needs one, so o32 has no such form, and
// one borrowed from n64 would pass its argument where the kernel never looks.
#if defined(_MIPS_SIM) && _MIPS_SIM == _ABIO32
template <typename... Words>
constexpr bool takes_words = requires(Words... words) {
  arch::raw_system_call(words...);
};
static_assert(takes_words<long, long, long, long, long>, "o32's four arguments");
static_assert(!takes_words<long, long, long, long, long, long>, "o32's fifth argument");
#endif
