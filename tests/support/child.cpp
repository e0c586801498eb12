// SPDX-License-Identifier: MIT
#include "child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace test {

namespace {
// Runs a program as a child process and reports how it ended. spawn builds the argument and
// environment arrays and forks; exec_child then sets up descriptors, signals and limits in the
// child and calls execve. wait_for reaps the pid while a Deadline thread stands by to kill a child
// that runs too long. Failures in the parent end in die, which aborts the test run; the child
// reports its own through exit statuses 201 to 203.
[[noreturn]] void die(const char* what) {
  (void)std::fprintf(stderr, "test harness: %s: %s\n", what, std::strerror(errno));
  std::abort();
}
}  // namespace

void Fd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

Pipe make_pipe(int flags) {
  int p[2];
  // Close-on-exec keeps stray copies of the write end out of executed programs, where they would
  // hold back the reader's end of file.
  if (::pipe2(p, O_CLOEXEC | flags) != 0) die("pipe2");
  return {Fd(p[0]), Fd(p[1])};
}

std::string read_all(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // An interrupted read is tried again; any other error ends the loop like end of file, with the
    // bytes read so far.
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return out;
    }
  }
}

TempFile::TempFile() {
  char dir[] = "/tmp/greeting-test-XXXXXX";
  if (::mkdtemp(dir) == nullptr) die("mkdtemp");
  path = std::string(dir) + "/file";
  // Opening the stream creates the file, so the path exists, empty, from the start.
  std::ofstream(path).flush();
}

TempFile::~TempFile() {
  // The error_code overload reports failure without throwing, as a destructor must not throw.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ignored);
}

std::string TempFile::contents() const {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The child's side of spawn: only descriptor, signal and limit set-up, then
// execve; it never returns.
[[noreturn]] static void exec_child(const Launch& launch, char* const* argv, char* const* envp) {
  // Move the wanted descriptors out of the way of 0-2 first, then into place.
  int moved[3];
  // With fds {5, 0, 2}, copying 5 straight onto 0 would destroy the 0 wanted as 1; copies at 10 or
  // above cannot collide with the targets.
  for (int i = 0; i < 3; ++i)
    moved[i] = launch.fds[i] < 0 ? -1 : ::fcntl(launch.fds[i], F_DUPFD_CLOEXEC, 10);
  for (int i = 0; i < 3; ++i) {
    if (moved[i] < 0) {
      ::close(i);
    } else if (::dup2(moved[i], i) < 0) {
      ::_exit(201);
    }
  }
  // Nothing but 0-2 crosses the exec.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);

  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  // Ignored signals stay ignored across execve, so the test runner's own dispositions are cleared
  // before the launch's are applied.
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  for (int sig : launch.ignored_signals) ::sigaction(sig, &ign, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  for (int sig : launch.blocked_signals) sigaddset(&mask, sig);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);

  for (const auto& [resource, limit] : launch.limits)
    if (::setrlimit(resource, &limit) != 0) ::_exit(202);
  if (launch.before_exec) launch.before_exec();
  ::execve(emulated() ? emulator().c_str() : launch.path.c_str(), argv, envp);
  ::_exit(203);
}

pid_t spawn(const Launch& launch) {
  // Everything execve needs is built before fork: the child only copies
  // descriptors, sets limits and signals, and execs.
  auto as_arg = [](const std::string& s) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): execve never writes its strings
    return const_cast<char*>(s.c_str());
  };
  std::vector<char*> argv, envp;
  // The 5 covers the emulator, -cpu, its value, the path and the closing null. The arrays hold
  // pointers only, so the strings behind them must outlive the execve.
  argv.reserve(launch.args.size() + launch.emulator_args.size() + 5);
  envp.reserve(launch.env.size() + 1);
  // An emulator always gives its guest an argv[0]: argc 0 cannot be emulated.
  if (emulated() && launch.empty_argv) {
    errno = EINVAL;
    die("argc 0 under an emulator");
  }
  if (emulated()) {
    argv.push_back(as_arg(emulator()));
    // Before any other option: the processor the machine's baseline names.
    static const std::string cpu_option = "-cpu";
    if (!emulator_cpu().empty()) {
      argv.push_back(as_arg(cpu_option));
      argv.push_back(as_arg(emulator_cpu()));
    }
    for (const auto& a : launch.emulator_args) argv.push_back(as_arg(a));
  }
  if (!launch.empty_argv) {
    argv.push_back(as_arg(launch.path));
    for (const auto& a : launch.args) argv.push_back(as_arg(a));
  }
  argv.push_back(nullptr);
  for (const auto& e : launch.env) envp.push_back(as_arg(e));
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) die("fork");
  // exec_child never returns, so only the parent goes on to return the pid.
  if (pid == 0) exec_child(launch, argv.data(), envp.data());
  return pid;
}

bool Outcome::exited_zero() const {
  return !timed_out && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Outcome::describe() const {
  if (timed_out) return "hung and was killed";
  if (WIFSIGNALED(status)) return std::string("killed by signal ") + ::strsignal(WTERMSIG(status));
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  return "ended oddly: " + std::to_string(status);
}

Outcome wait_for(pid_t pid, int seconds) {
  Outcome outcome;
  // One that has already ended is not held to the deadline (which may be 0).
  if (::waitpid(pid, &outcome.status, WNOHANG) == pid) return outcome;
  const Deadline deadline(pid, seconds);
  while (::waitpid(pid, &outcome.status, 0) != pid)
    if (errno != EINTR) die("waitpid");
  outcome.timed_out = deadline.expired();
  return outcome;
}

struct Deadline::State {
  std::mutex mutex;
  std::condition_variable cancelled;
  bool done = false;
  std::atomic<bool> expired = false;
  std::thread watcher;
};

Deadline::Deadline(pid_t pid, int seconds) : state_(std::make_unique<State>()) {
  state_->watcher = std::thread([state = state_.get(), pid, seconds] {
    std::unique_lock lock(state->mutex);
    // The predicate is tested before sleeping and after each wake-up, so a cancellation that comes
    // early is still seen; false means the time ran out.
    if (!state->cancelled.wait_for(lock, std::chrono::seconds(seconds),
                                   [state] { return state->done; })) {
      // Set before the kill, so that a waiter woken by the child's death already finds it true.
      state->expired = true;
      ::kill(pid, SIGKILL);
    }
  });
}

Deadline::~Deadline() {
  {
    const std::lock_guard lock(state_->mutex);
    // Changed under the mutex, or the notification could fall between the watcher's test and its
    // sleep and be lost.
    state_->done = true;
  }
  state_->cancelled.notify_all();
  // The watcher uses State through a raw pointer, so it must finish before state_ is freed.
  state_->watcher.join();
}

bool Deadline::expired() const { return state_->expired; }

}  // namespace test
