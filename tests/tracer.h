// SPDX-License-Identifier: MIT
// A small ptrace harness: runs a child under PTRACE_SYSCALL from its first
// instruction after execve, records every system call it makes (with the
// bytes of each write), and can make chosen calls fail or come up short.
#pragma once

#include <sys/syscall.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "child.h"

namespace test {

struct SystemCall {
  long number = 0;
  std::uint64_t args[6] = {};
  long result = 0;          // what the child saw
  std::string data;         // write: the bytes handed to the kernel
  std::string given_bytes;  // rt_sigaction: the new action; rt_sigprocmask: the set
  bool returned = false;    // exit_group never returns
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

// The calls of every ordinary run: set the thread pointer, ignore SIGPIPE
// and SIGXFSZ, write the text and the line end, exit.
inline const std::vector<long> usual_calls = {SYS_arch_prctl, SYS_rt_sigaction, SYS_rt_sigaction,
                                              SYS_write,      SYS_write,        SYS_exit_group};

Trace trace(Launch launch, const FaultPlan& plan = nullptr);

std::string describe(const SystemCall& call);

}  // namespace test
