// SPDX-License-Identifier: MIT
// Process entry and exit.  The kernel starts the program at _start with this
// stack, 16-byte aligned, and every register but rsp undefined:
//
//   rsp -> argc
//          argv[0] ... argv[argc - 1], NULL
//          envp[0] ... NULL
//          auxiliary vector (type, value) pairs, AT_NULL
//
// Nothing here reads it: the program takes no arguments, and the program
// headers come from the linker-defined __ehdr_start.
#include "signals.h"
#include "syscall.h"
#include "thread.h"

void main();

// _start clears rbp to end the frame chain for debuggers, and re-aligns the
// stack (cheap insurance) so that the call leaves it as the ABI expects.
asm(R"(
    .text
    .globl _start
    .type _start, @function
_start:
    xor %ebp, %ebp
    and $-16, %rsp
    call start_process
    hlt
    .size _start, . - _start
)");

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
// lives at %fs:0x28) runs in this separate stage, which the compiler cannot
// inline and so cannot move above the thread pointer's set-up.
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
