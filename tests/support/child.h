// SPDX-License-Identifier: MIT
// Launching the built executable as a child process, with full control over
// what it inherits: descriptors 0-2, arguments, environment, resource limits,
// signal mask and dispositions.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// The path of the executable under test, fixed when the tests are built
// (tests/support/test_config.cpp); GREETING_EXECUTABLE in the environment overrides it.
const char* greeting_path();
// The path of one of the probes built like the program (tests/platform/fixtures).
std::string probe_path(const char* name);
// The machine under test: its ELF e_machine number and its pointer size in
// bytes, from the machine table.
int elf_machine();
// The bits of e_flags the machine table's ELF_FLAGS fixes, and their value
// (a mask of 0 where it fixes none).
unsigned long elf_flags_mask();
unsigned long elf_flags();
// The ELF ABI version it gives with them, 0 unless it says otherwise.
int elf_abi_version();
int pointer_size();
// The library preloaded into the emulator while its log is read (tracer.cpp).
const char* emulator_preload();

// The emulator that runs the programs under test when they are built for
// another machine; empty when they run natively.  spawn() starts every
// launch through it.
const std::string& emulator();
// The processor it emulates (-cpu), or empty for the emulator's default;
// GREETING_EMULATOR_CPU in the environment overrides the build's.
const std::string& emulator_cpu();
inline bool emulated() { return !emulator().empty(); }

// The system call with which the machine under test sets its thread pointer
// where only its kernel can (the machine table's THREAD_CALL); empty where
// the program sets the pointer itself.
const char* thread_pointer_call();

// Skips the current test where the emulator stands between the test and
// the program, with the reason the test cannot mean anything there.  A
// macro, since GTEST_SKIP must return from the test body itself.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): see above
#define SKIP_UNDER_EMULATION(why) \
  if (::test::emulated()) GTEST_SKIP() << "not under emulation: " << (why)

// The 13 bytes the program must write.
inline const std::string greeting_line = "Hello World!\n";

// An owned file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;
};
Pipe make_pipe(int flags = 0);

// Reads until end of file (all writers closed).
std::string read_all(int fd);
// A regular file in a fresh temporary folder, removed with the object.
struct TempFile {
  TempFile();
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile(TempFile&&) = delete;
  TempFile& operator=(TempFile&&) = delete;
  std::string path;
  std::string contents() const;
};

struct Launch {
  std::string path = greeting_path();
  // argv is the path followed by these, unless empty_argv.  Under an
  // emulator the emulator comes first, then the path and these.
  std::vector<std::string> args;
  bool empty_argv = false;                 // execve with argv == {NULL}: argc 0 (never emulated)
  std::vector<std::string> emulator_args;  // between the emulator and the path
  std::vector<std::string> env;
  // Descriptors the child gets as 0, 1 and 2; -1 leaves that one closed.
  int fds[3] = {-1, -1, -1};
  std::vector<std::pair<int, rlimit>> limits;
  std::vector<int> blocked_signals;  // the inherited mask
  std::vector<int> ignored_signals;  // inherited SIG_IGN dispositions
  // Runs in the child just before execve (after the set-up above).
  std::function<void()> before_exec;
};

// Forks and execs; the child starts with default SIGPIPE and SIGXFSZ (and
// every other signal), an empty mask unless asked otherwise, and no other
// descriptors than 0-2.  Returns the child's pid; errors abort the test run.
pid_t spawn(const Launch& launch);

struct Outcome {
  int status = 0;          // as from waitpid
  bool timed_out = false;  // killed by the hang guard
  bool exited_zero() const;
  std::string describe() const;
};

// How long any child run of the tests may take before it is killed and
// reported as hung: a guard against a test that would never end, not a
// timing measurement (a run takes milliseconds, emulated ones included).
inline constexpr int child_deadline_seconds = 20;

// Waits for the child; a child still running after `seconds` is killed and
// reported as hung.
Outcome wait_for(pid_t pid, int seconds = child_deadline_seconds);

// Kills the child with SIGKILL if it is still alive when `seconds` have
// passed, for waits that cannot poll (a tracer blocked in waitpid, say).
// Destroying the guard first cancels it.
class Deadline {
 public:
  explicit Deadline(pid_t pid, int seconds = child_deadline_seconds);
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  Deadline(Deadline&&) = delete;
  Deadline& operator=(Deadline&&) = delete;
  ~Deadline();
  bool expired() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

inline Outcome run(const Launch& launch) { return wait_for(spawn(launch)); }

}  // namespace test
