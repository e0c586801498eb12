// SPDX-License-Identifier: MIT
// Process start-up and exit, common to every architecture.  _start (in the
// architecture's start.S) only aligns the stack and calls start_process; the
// kernel's initial stack of argc, argv, envp and the auxiliary vector is not
// read, since the program takes no arguments and the program headers come
// from the linker-defined __ehdr_start.
#include "signals.h"
#include "syscall.h"
#include "thread.h"

void main();

// The linker defines these around the executable's initialiser tables; the
// reserved names are theirs, not ours.
extern "C" {
using Initialiser = void (*)();
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): linker-defined
extern const Initialiser __preinit_array_start[] __attribute__((visibility("hidden")));
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): linker-defined
extern const Initialiser __preinit_array_end[] __attribute__((visibility("hidden")));
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): linker-defined
extern const Initialiser __init_array_start[] __attribute__((visibility("hidden")));
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): linker-defined
extern const Initialiser __init_array_end[] __attribute__((visibility("hidden")));
}

namespace {

void run(const Initialiser* first, const Initialiser* last) {
  for (; first != last; ++first) (*first)();
}

// Everything that may touch thread-local storage (or a stack canary, which
// may live there) runs in this separate stage, which the compiler cannot
// inline and so cannot move above the thread pointer's set-up: compilers have
// been seen to hoist a read of the thread pointer above its write within one
// function, asm volatile and memory clobber notwithstanding.
[[noreturn, gnu::noinline]] void run_program() {
  platform::ignore_write_signals();
  run(__preinit_array_start, __preinit_array_end);
  run(__init_array_start, __init_array_end);
  main();
  platform::exit_group(0);
}

// Ends a process that cannot run at all, as a program loader does when it
// cannot start a program; nothing is written, since printing needs the lock.
constexpr int cannot_run = 127;

}  // namespace

extern "C" [[noreturn, gnu::used]] void start_process() {
  // Lives for the whole process: this frame never returns.
  platform::MainThread main_thread;
  if (!platform::set_up_main_thread(main_thread)) platform::exit_group(cannot_run);
  run_program();
}
