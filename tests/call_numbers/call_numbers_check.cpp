// SPDX-License-Identifier: MIT
// Compiled, never run: this machine's call numbers, as the platform layer
// has them, against the kernel's own headers for the same machine
// (/usr/<triple>/include/asm/unistd.h for a cross compiler).  A number
// borrowed from another machine's table lands on another call at run time,
// often one that fails quietly.  The signal numbers and SIG_BLOCK's are
// checked against the same kernel's <asm/signal.h>.
#include <asm/signal.h>
#include <asm/unistd.h>

#include "signal_arch.h"
#include "syscall_arch.h"

namespace sys = platform::sys;

static_assert(sys::write == __NR_write, "write");
static_assert(sys::rt_sigaction == __NR_rt_sigaction, "rt_sigaction");
static_assert(sys::rt_sigprocmask == __NR_rt_sigprocmask, "rt_sigprocmask");
static_assert(sys::futex == __NR_futex, "futex");
static_assert(sys::exit_group == __NR_exit_group, "exit_group");
#ifdef __NR_arch_prctl
static_assert(sys::arch_prctl == __NR_arch_prctl, "arch_prctl");
#endif
// The machine table's THREAD_CALL, which only a kernel that knows the number
// would catch: another ABI's number for it may be one that kernel also takes.
#ifdef GREETING_THREAD_CALL
#define KERNEL_NUMBER(name) KERNEL_NUMBER_OF(name)
#define KERNEL_NUMBER_OF(name) __NR_##name
static_assert(sys::GREETING_THREAD_CALL == KERNEL_NUMBER(GREETING_THREAD_CALL),
              "the thread pointer's call");
#endif

namespace arch = platform::arch;

static_assert(arch::sigpipe == SIGPIPE, "SIGPIPE");
static_assert(arch::sigxfsz == SIGXFSZ, "SIGXFSZ");
static_assert(arch::sigusr1 == SIGUSR1, "SIGUSR1");
static_assert(arch::sig_block == SIG_BLOCK, "SIG_BLOCK");
static_assert(arch::sig_unblock == SIG_UNBLOCK, "SIG_UNBLOCK");
