// SPDX-License-Identifier: MIT
#include "tracer.h"

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

namespace test {

namespace {

// Returns only the bytes that could be copied: a failed read gives an empty string and a partial
// one a shorter string, so callers must check the size.
std::string read_child(pid_t pid, std::uint64_t address, std::size_t length) {
  std::string out(length, '\0');
  iovec local{out.data(), length};
  // NOLINTNEXTLINE(performance-no-int-to-ptr): an address in the child, never dereferenced here
  iovec remote{reinterpret_cast<void*>(address), length};
  ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

template <typename T>
std::optional<T> read_word(pid_t pid, std::uint64_t address) {
  const std::string bytes = read_child(pid, address, sizeof(T));
  if (bytes.size() != sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

// Overwrites the range from rsp - bytes up to rsp, leaving the stack contents at rsp and above
// alone. A partial write counts as failure.
bool fill_below_stack(pid_t pid, std::size_t bytes) {
  user_regs_struct regs{};
  if (::ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) return false;
  std::string filler(bytes, '\xAA');
  iovec local{filler.data(), bytes};
  // NOLINTNEXTLINE(performance-no-int-to-ptr): an address in the child, never dereferenced here
  iovec remote{reinterpret_cast<void*>(regs.rsp - bytes), bytes};
  return ::process_vm_writev(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(bytes);
}

}  // namespace

std::string describe(const SystemCall& call) {
  std::ostringstream s;
  s << "syscall " << call.number << "(" << std::hex;
  for (int i = 0; i < 6; ++i) s << (i ? ", 0x" : "0x") << call.args[i];
  s << std::dec << ")";
  if (!call.data.empty()) s << " data \"" << call.data << "\"";
  if (call.returned) s << " = " << call.result;
  return s.str();
}

Trace trace(Launch launch, const FaultPlan& plan, const TraceOptions& options) {
  Trace t;
  auto previous = std::move(launch.before_exec);
  // Runs in the child: any earlier hook goes first, then the child becomes a tracee. If that fails
  // it exits with 205, so the program never runs untraced and the first wait below sees no stop.
  launch.before_exec = [previous] {
    if (previous) previous();
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(205);
    // Stop so the tracer can set its options before the exec happens.
    (void)::raise(SIGSTOP);
  };
  const pid_t pid = spawn(launch);
  const Deadline deadline(pid, options.seconds);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
    t.error = "child did not stop before exec";
    t.outcome = wait_for(pid);
    return t;
  }
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);

  bool after_exec = false;
  std::map<long, int> seen;  // calls made so far, by number
  // Kept across loop passes, because a fault set up at the entry stop has to be finished at the
  // exit stop.
  Fault pending;             // decided at the entry of the call in progress
  unsigned long long saved_rdx = 0;
  std::uint64_t thread_pointer = 0;  // once the program has set it
  // Signal to inject at the next resume. Zero on the first pass swallows the child's own SIGSTOP,
  // which would otherwise stop it again.
  int deliver = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
    deliver = 0;
    if (::waitpid(pid, &status, 0) != pid) {
      t.error = std::string("waitpid: ") + std::strerror(errno);
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      // The child is already reaped here, so its raw status is stored directly.
      t.outcome.status = status;
      t.outcome.timed_out = deadline.expired();
      return t;
    }
    const int sig = WSTOPSIG(status);
    // An exec event also reports SIGTRAP as its stop signal, so it must be recognised before the
    // signal test below. The registers now belong to the new program, which has not yet run an
    // instruction.
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
      after_exec = true;
      if (options.dirty_stack_bytes > 0 && !fill_below_stack(pid, options.dirty_stack_bytes)) {
        t.error = "could not fill the stack";
        break;
      }
      continue;
    }
    // PTRACE_O_TRACESYSGOOD sets bit 0x80 on system call stops, which tells them apart from a
    // genuine SIGTRAP.
    if (sig != (SIGTRAP | 0x80)) {
      // A real signal: hand it on, as the kernel would have.
      if (after_exec) deliver = sig;
      continue;
    }
    __ptrace_syscall_info info{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) {
      t.error = "PTRACE_GET_SYSCALL_INFO failed";
      break;
    }
    // The exit stop of execve itself arrives after the exec event and passes this test; the empty
    // call list keeps it from being recorded.
    if (!after_exec) continue;  // the harness's own calls before execve
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
      SystemCall call;
      // The kernel's union is tagged by info.op, checked just above.
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): tagged by op
      const auto& entry = info.entry;
      call.number = static_cast<long>(entry.nr);
      for (int i = 0; i < 6; ++i) call.args[i] = entry.args[i];
      if (call.number == SYS_arch_prctl && call.args[0] == arch_set_fs)
        thread_pointer = call.args[1];
      if (call.number == SYS_write) {
        // Read at entry with the length the program asked for, so a 10-byte write cut to 4 still
        // records all 10 bytes.
        call.data = read_child(pid, call.args[1], call.args[2]);
        if (options.hold_count_offset && thread_pointer != 0) {
          // Two steps: fetch the pointer stored 8 bytes past the thread pointer, then the 32-bit
          // word it points to.
          if (auto mutex = read_word<std::uint64_t>(pid, thread_pointer + 8))
            call.lock_word = read_word<std::uint32_t>(pid, *mutex);
          call.hold_count = read_word<std::uint32_t>(
              pid, thread_pointer + static_cast<std::uint64_t>(*options.hold_count_offset));
        }
      }
      if (call.number == SYS_rt_sigaction && call.args[1] != 0)
        call.given_bytes = read_child(pid, call.args[1], 32);
      if (call.number == SYS_rt_sigprocmask && call.args[1] != 0)
        call.given_bytes = read_child(pid, call.args[1], 8);
      // The post-increment passes 0 for the first call of a number, 1 for the second.
      pending = plan ? plan(call, seen[call.number]++) : Fault{};
      if (pending.kind != Fault::none) {
        user_regs_struct regs{};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        // No system call has number -1, so the kernel does nothing; the exit stop then supplies
        // the error.
        if (pending.kind == Fault::fail) regs.orig_rax = static_cast<unsigned long long>(-1);
        // rdx carries the third argument, which is the length for write.
        if (pending.kind == Fault::cut_short) {
          saved_rdx = regs.rdx;
          regs.rdx = static_cast<unsigned long long>(pending.value);
        }
        ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
      }
      // Stored after the plan has run, with the arguments as the program passed them, not as
      // altered.
      t.calls.push_back(std::move(call));
    } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && !t.calls.empty()) {
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): tagged by op
      long result = info.exit.rval;
      if (pending.kind != Fault::none) {
        user_regs_struct regs{};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        if (pending.kind == Fault::fail) {
          // The raw kernel convention is a negated errno: a value of 4 (EINTR) puts -4 in rax.
          regs.rax = static_cast<unsigned long long>(-pending.value);
          result = -pending.value;
        } else {
          // The syscall instruction preserves rdx, and the program may rely
          // on it still holding the length it asked for.
          regs.rdx = saved_rdx;
        }
        ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
      }
      // Cleared so that this fault cannot touch a later exit.
      pending = {};
      t.calls.back().result = result;
      t.calls.back().returned = true;
    }
  }
  ::kill(pid, SIGKILL);
  // Reached only by a break, with t.error set.
  t.outcome = wait_for(pid);
  t.outcome.timed_out = t.outcome.timed_out || deadline.expired();
  return t;
}

}  // namespace test
