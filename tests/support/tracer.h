// SPDX-License-Identifier: MIT
// A small ptrace harness: runs a child under PTRACE_SYSCALL from its first
// instruction after execve, records every system call it makes (with the
// bytes of each write), and can make chosen calls fail or come up short.
#pragma once

#include <sys/syscall.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "child.h"
#include "target.h"

namespace test {

struct SystemCall {
  long number = 0;
  std::uint64_t args[6] = {};
  long result = 0;          // what the child saw
  std::string data;         // write: the bytes handed to the kernel
  std::string given_bytes;  // rt_sigaction: the new action; rt_sigprocmask: the set
  bool returned = false;    // exit_group never returns
  // write: the print lock's state at the call's entry, where asked for
  // (TraceOptions::hold_count_offset): the mutex word the thread pointer
  // leads to, and the calling thread's hold count.
  std::optional<std::uint32_t> lock_word, hold_count;
};

// What to do to one call, decided at its entry.
struct Fault {
  enum Kind { none, fail, cut_short } kind = none;
  long value = 0;  // fail: the errno; cut_short: the length the kernel sees
};

// Index: the call's position among the calls of its number (0 for the first
// write, 1 for the second, ...).
using FaultPlan = std::function<Fault(const SystemCall& call, int index)>;

struct Trace {
  std::vector<SystemCall> calls;
  Outcome outcome;
  std::string error;  // the harness itself failed

  // The calls' numbers, in order.
  std::vector<long> numbers() const {
    std::vector<long> n;
    n.reserve(calls.size());
    for (const auto& c : calls) n.push_back(c.number);
    return n;
  }
};

// arch_prctl's code for setting the thread pointer (%fs's base).
inline constexpr std::uint64_t arch_set_fs = 0x1002;

// The calls of every ordinary run: set the thread pointer, ignore SIGPIPE
// and SIGXFSZ, write the text and the line end, exit.
inline const std::vector<long> usual_calls = {target::thread_call,  target::rt_sigaction,
                                              target::rt_sigaction, target::write,
                                              target::write,        target::exit_group};

struct TraceOptions {
  // Where the hold count lies relative to the thread pointer (the argument
  // of arch_prctl(ARCH_SET_FS), or the base set_thread_area installs); the
  // print mutex's address is the word after the control block's self
  // pointer.  Unset: the lock is not read.
  std::optional<std::int64_t> hold_count_offset;
  // Fills this many bytes below the new program's stack pointer with 0xAA
  // at the exec stop, so that memory the start-up must clear is not the
  // fresh zero pages the kernel provides.
  std::size_t dirty_stack_bytes = 0;
  int seconds = child_deadline_seconds;  // the run's deadline
};

// Runs the launch under ptrace to its end or its deadline (then killed and
// reported as hung).
Trace trace(Launch launch, const FaultPlan& plan = nullptr, const TraceOptions& options = {});

std::string describe(const SystemCall& call);

// A call that reads or writes a descriptor, as ptrace or the emulator's log
// shows it: the read and write families, whose first argument is the
// descriptor and third the length asked for.
struct StreamCall {
  std::string name;  // "read", "write", "pwritev", ...
  long fd = -1;
  long length = 0;
  long result = 0;  // a negative errno where it failed
  bool operator==(const StreamCall&) const = default;
};
std::string describe(const StreamCall& call);
inline void PrintTo(const StreamCall& call, std::ostream* os) { *os << describe(call); }

struct Observed {
  Outcome outcome;
  std::vector<StreamCall> stream_calls;  // in order
  std::vector<std::string> calls;        // every call, for messages
  std::string error;                     // the observation itself failed

  // The stream calls on descriptor `fd`.
  std::vector<StreamCall> on(long fd) const;
  std::string dump() const;
};

// Runs the launch and records every read and write of a descriptor it
// makes: by ptrace natively, and under an emulator from the emulator's own
// log (-strace), since ptrace would see the emulator's calls there.
// `started` runs once the child runs (see Streams::started).
Observed observe(Launch launch, const std::function<void()>& started = nullptr);

}  // namespace test
