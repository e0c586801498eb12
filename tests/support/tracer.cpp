// SPDX-License-Identifier: MIT
#include "tracer.h"

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

namespace test {

namespace {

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
  Fault pending;             // decided at the entry of the call in progress
  unsigned long long saved_rdx = 0;
  std::uint64_t thread_pointer = 0;  // once the program has set it
  int deliver = 0;
  for (;;) {
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
    deliver = 0;
    if (::waitpid(pid, &status, 0) != pid) {
      t.error = std::string("waitpid: ") + std::strerror(errno);
      break;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      t.outcome.status = status;
      t.outcome.timed_out = deadline.expired();
      return t;
    }
    const int sig = WSTOPSIG(status);
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
      after_exec = true;
      if (options.dirty_stack_bytes > 0 && !fill_below_stack(pid, options.dirty_stack_bytes)) {
        t.error = "could not fill the stack";
        break;
      }
      continue;
    }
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
    if (!after_exec) continue;  // the harness's own calls before execve
    if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
      SystemCall call;
      // The kernel's union is tagged by info.op, checked just above.
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): tagged by op
      const auto& entry = info.entry;
      call.number = static_cast<long>(entry.nr);
      for (int i = 0; i < 6; ++i) call.args[i] = entry.args[i];
      if (call.number == target::thread_call) {
        if (!target::compat && call.args[0] == arch_set_fs) thread_pointer = call.args[1];
        // The base is the descriptor's second 32-bit word.
        if (target::compat)
          thread_pointer = read_word<std::uint32_t>(pid, call.args[0] + 4).value_or(0);
      }
      if (call.number == target::write) {
        call.data = read_child(pid, call.args[1], call.args[2]);
        if (options.hold_count_offset && thread_pointer != 0) {
          std::optional<std::uint64_t> mutex;
          if (target::compat)
            mutex = read_word<std::uint32_t>(pid, thread_pointer + target::word_size);
          else
            mutex = read_word<std::uint64_t>(pid, thread_pointer + target::word_size);
          if (mutex) call.lock_word = read_word<std::uint32_t>(pid, *mutex);
          call.hold_count = read_word<std::uint32_t>(
              pid, thread_pointer + static_cast<std::uint64_t>(*options.hold_count_offset));
        }
      }
      if (call.number == target::rt_sigaction && call.args[1] != 0)
        call.given_bytes = read_child(pid, call.args[1], 4 * target::word_size);
      if (call.number == target::rt_sigprocmask && call.args[1] != 0)
        call.given_bytes = read_child(pid, call.args[1], 8);
      pending = plan ? plan(call, seen[call.number]++) : Fault{};
      if (pending.kind != Fault::none) {
        user_regs_struct regs{};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        if (pending.kind == Fault::fail) regs.orig_rax = static_cast<unsigned long long>(-1);
        if (pending.kind == Fault::cut_short) {
          saved_rdx = regs.rdx;
          regs.rdx = static_cast<unsigned long long>(pending.value);
        }
        ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
      }
      t.calls.push_back(std::move(call));
    } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && !t.calls.empty()) {
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): tagged by op
      long result = info.exit.rval;
      if (pending.kind != Fault::none) {
        user_regs_struct regs{};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
        if (pending.kind == Fault::fail) {
          regs.rax = static_cast<unsigned long long>(-pending.value);
          result = -pending.value;
        } else {
          // The syscall instruction preserves rdx, and the program may rely
          // on it still holding the length it asked for.
          regs.rdx = saved_rdx;
        }
        ::ptrace(PTRACE_SETREGS, pid, nullptr, &regs);
      }
      pending = {};
      t.calls.back().result = result;
      t.calls.back().returned = true;
    }
  }
  ::kill(pid, SIGKILL);
  t.outcome = wait_for(pid);
  t.outcome.timed_out = t.outcome.timed_out || deadline.expired();
  return t;
}

std::string describe(const StreamCall& call) {
  return call.name + "(" + std::to_string(call.fd) + ", ..., " + std::to_string(call.length) +
         ") = " + std::to_string(call.result);
}

std::vector<StreamCall> Observed::on(long fd) const {
  std::vector<StreamCall> found;
  for (const auto& c : stream_calls)
    if (c.fd == fd) found.push_back(c);
  return found;
}

std::string Observed::dump() const {
  std::string s = error.empty() ? "" : "  observing failed: " + error + "\n";
  for (const auto& c : calls) s += "  " + c + "\n";
  return s;
}

namespace {

// The calls that read or write a descriptor's contents, by name and by the
// number the program's kernel gives them (target.h); the emulator's log
// names them.
constexpr const auto& stream_call_names = target::stream_calls;

Observed observe_traced(const Launch& launch, const std::function<void()>& started) {
  const Trace t = trace(launch);
  if (started) started();
  Observed o{t.outcome, {}, {}, t.error};
  for (const auto& call : t.calls) {
    o.calls.push_back(describe(call));
    for (const auto& known : stream_call_names)
      if (known.number == call.number)
        o.stream_calls.push_back({known.name, static_cast<long>(call.args[0]),
                                  static_cast<long>(call.args[2]), call.result});
  }
  return o;
}

// The host's errno for the emulator's "N (text)": N is the machine's own
// number, which differs from the host's on some machines (alpha's EAGAIN is
// 35), while the text is the host's message for the same error, read back
// here into the host's number; N itself where no message matches.
long host_errno(const std::string& logged) {
  const auto open = logged.find(" (");
  const auto close = logged.rfind(')');
  if (open != std::string::npos && close != std::string::npos && close > open) {
    const std::string text = logged.substr(open + 2, close - open - 2);
    for (int e = 1; e < 256; ++e)
      if (text == std::strerror(e)) return e;
  }
  return std::strtol(logged.c_str(), nullptr, 10);
}

// One line of the emulator's -strace log: "PID name(arg,arg,...) = result",
// with " errno=N (text)" after a result of -1; exit_group has no result.
void parse_log_line(const std::string& line, Observed& o) {
  const auto space = line.find(' ');
  const auto open = line.find('(');
  if (space == std::string::npos || open == std::string::npos || open < space) return;
  const std::string call = line.substr(space + 1);
  o.calls.push_back(call);
  const std::string name = line.substr(space + 1, open - space - 1);
  bool stream_call = false;
  for (const auto& known : stream_call_names) stream_call = stream_call || name == known.name;
  if (!stream_call) return;
  StreamCall c{name};
  const char* p = line.c_str() + open + 1;
  char* end = nullptr;
  c.fd = std::strtol(p, &end, 0);
  // The second argument is an address; the third the length.
  const auto second = line.find(',', open);
  const auto third = second == std::string::npos ? second : line.find(',', second + 1);
  if (third != std::string::npos) c.length = std::strtol(line.c_str() + third + 1, nullptr, 0);
  const auto equals = line.rfind(") = ");
  if (equals == std::string::npos) {
    o.error += "no result logged for \"" + call + "\"; ";
  } else {
    c.result = std::strtol(line.c_str() + equals + 4, nullptr, 0);
    const auto err = line.find(" errno=", equals);
    if (c.result == -1 && err != std::string::npos) c.result = -host_errno(line.substr(err + 7));
  }
  o.stream_calls.push_back(c);
}

Observed observe_emulated(Launch launch, const std::function<void()>& started) {
  Observed o;
  // The log goes through a FIFO, so that a file-size limit set for the
  // program does not also cut the emulator's log short (and end it by
  // SIGXFSZ).
  const TempFile folder;
  const std::string fifo = folder.path + ".log";
  if (::mkfifo(fifo.c_str(), 0600) != 0) {
    o.error = std::string("mkfifo: ") + std::strerror(errno);
    return o;
  }
  Fd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  // Held until the emulator has ended, so the reader sees no end of file
  // before the emulator has opened the log.
  Fd writer(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
  if (reader.get() < 0 || writer.get() < 0) {
    o.error = std::string("open the log FIFO: ") + std::strerror(errno);
    return o;
  }
  ::fcntl(reader.get(), F_SETFL, 0);
  std::string log;
  std::thread drain([&log, fd = reader.get()] { log = read_all(fd); });
  // The preloaded library keeps the emulator's own files off descriptors
  // 0-2, which the log would otherwise take from a launch that closed them;
  // -U keeps it out of the program's environment.
  launch.env.push_back(std::string("LD_PRELOAD=") + emulator_preload());
  launch.emulator_args.insert(launch.emulator_args.begin(),
                              {"-U", "LD_PRELOAD", "-strace", "-D", fifo});
  const pid_t pid = spawn(launch);
  if (started) started();
  o.outcome = wait_for(pid);
  writer.reset();
  drain.join();
  ::unlink(fifo.c_str());
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) parse_log_line(line, o);
  if (o.calls.empty()) o.error += "the emulator logged no calls; ";
  return o;
}

}  // namespace

Observed observe(Launch launch, const std::function<void()>& started) {
  return emulated() ? observe_emulated(std::move(launch), started)
                    : observe_traced(launch, started);
}

}  // namespace test
