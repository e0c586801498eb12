// SPDX-License-Identifier: MIT
// The exact system calls of a run, read with ptrace, and the run's behaviour
// when the kernel refuses or shortens some of them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child.h"
#include "elf_image.h"
#include "streams.h"
#include "tracer.h"

namespace test {
namespace {

constexpr std::uint64_t sig_ign = 1;

std::string dump(const Trace& t) {
  std::string s;
  for (const auto& c : t.calls) s += "  " + describe(c) + "\n";
  return s;
}

// A launch with standard error on a pipe the test reads.
struct TracedRun {
  Trace trace;
  std::string err_bytes;

  explicit TracedRun(const FaultPlan& plan = nullptr, std::vector<std::string> args = {},
                     const TraceOptions& options = {}) {
    const Streams s;
    Launch launch;
    launch.args = std::move(args);
    s.attach(launch);
    trace = test::trace(launch, plan, options);
    s.started();
    err_bytes = *s.err->written();
  }
  std::vector<long> numbers() const { return trace.numbers(); }
};

// ptrace would see the emulator's calls, not the program's: under emulation
// the emulator's own log stands in (EmulatedSystemCalls below).
constexpr const char* traced_natively_only = "ptrace sees the emulator's system calls";

class SystemCalls : public testing::Test {
 protected:
  void SetUp() override { SKIP_UNDER_EMULATION(traced_natively_only); }
};

void expect_ignored(const SystemCall& call, int signal) {
  EXPECT_EQ(call.args[0], static_cast<std::uint64_t>(signal));
  ASSERT_GE(call.given_bytes.size(), 8u);
  // The handler is the action's first word, of the program's word size.
  std::uint64_t handler = 0;
  std::memcpy(&handler, call.given_bytes.data(), target::word_size);
  EXPECT_EQ(handler, sig_ign) << "signal " << signal << " is not set to SIG_IGN";
  EXPECT_EQ(call.args[2], 0u) << "the old action is not wanted";
  EXPECT_EQ(call.args[3], 8u) << "the kernel's signal mask is 8 bytes";
}

TEST_F(SystemCalls, ARunMakesExactlyTheseCallsInOrder) {
  TracedRun traced;
  ASSERT_EQ(traced.trace.error, "");
  ASSERT_EQ(traced.numbers(), usual_calls) << dump(traced.trace);
  const auto& c = traced.trace.calls;
  if (target::compat) {
    EXPECT_NE(c[0].args[0], 0u) << "set_thread_area needs a descriptor";
  } else {
    EXPECT_EQ(c[0].args[0], static_cast<std::uint64_t>(arch_set_fs));
    EXPECT_NE(c[0].args[1], 0u);
  }
  EXPECT_EQ(c[0].result, 0);
  expect_ignored(c[1], SIGPIPE);
  expect_ignored(c[2], SIGXFSZ);
  EXPECT_EQ(c[3].args[0], 2u);
  EXPECT_EQ(c[3].args[2], 12u);
  EXPECT_EQ(c[3].data, "Hello World!");
  EXPECT_EQ(c[4].args[0], 2u);
  EXPECT_EQ(c[4].args[2], 1u);
  EXPECT_EQ(c[4].data, "\n");
  EXPECT_EQ(c[5].args[0], 0u);
  EXPECT_FALSE(c[5].returned);
  EXPECT_TRUE(traced.trace.outcome.exited_zero()) << traced.trace.outcome.describe();
  EXPECT_EQ(traced.err_bytes, greeting_line);
}

// Where the program keeps its print lock's hold count, relative to the
// thread pointer: its one thread-local variable, in the TLS block that ends
// at the thread pointer (x86-64's variant II).
std::int64_t hold_count_offset() {
  const ElfImage image(greeting_path());
  const auto hold = image.symbol("hold_count");
  EXPECT_TRUE(hold.has_value()) << "no hold_count symbol: is the executable stripped?";
  for (const auto& p : image.segments)
    if (p.p_type == PT_TLS && hold) {
      const std::uint64_t align = p.p_align > 1 ? p.p_align : 1;
      const std::uint64_t size = (p.p_memsz + align - 1) & ~(align - 1);
      return static_cast<std::int64_t>(hold->st_value) - static_cast<std::int64_t>(size);
    }
  ADD_FAILURE() << "no TLS segment";
  return 0;
}

TEST_F(SystemCalls, EveryWriteIsMadeWithThePrintLockHeld) {
  TraceOptions options;
  options.hold_count_offset = hold_count_offset();
  TracedRun traced(nullptr, {}, options);
  ASSERT_EQ(traced.numbers(), usual_calls) << dump(traced.trace);
  for (const auto& c : traced.trace.calls)
    if (c.number == target::write) {
      ASSERT_TRUE(c.lock_word && c.hold_count) << "could not read the lock at " << describe(c);
      EXPECT_NE(*c.lock_word, 0u) << "the print mutex is free at " << describe(c);
      // The text is written under main's hold; the line end under its own
      // nested one as well.
      EXPECT_EQ(*c.hold_count, c.data == "\n" ? 2u : 1u) << "hold count at " << describe(c);
    }
}

TEST_F(SystemCalls, ArgumentsChangeNothing) {
  TracedRun plain;
  TracedRun with_args(nullptr, std::vector<std::string>(300, std::string(200, 'a')));
  ASSERT_EQ(plain.numbers(), with_args.numbers());
  EXPECT_TRUE(with_args.trace.outcome.exited_zero());
  EXPECT_EQ(with_args.err_bytes, greeting_line);
}

// A refused or shortened call changes nothing that follows: the line end is
// still written exactly once, nothing is retried, and the status stays 0.
struct FaultCase {
  const char* name;
  long number;
  int index;  // which call of that number
  Fault fault;
  std::string expected_err;
  std::vector<long> expected_calls;
};

// A refused signal set-up falls back to blocking the two signals.
const std::vector<long> calls_with_fallback = {
    target::thread_call, target::rt_sigaction, target::rt_sigaction, target::rt_sigprocmask,
    target::write,       target::write,        target::exit_group};

const FaultCase fault_cases[] = {
    {"first_write_eio", target::write, 0, {Fault::fail, EIO}, "\n", usual_calls},
    {"first_write_eagain", target::write, 0, {Fault::fail, EAGAIN}, "\n", usual_calls},
    {"first_write_eintr", target::write, 0, {Fault::fail, EINTR}, "\n", usual_calls},
    {"first_write_cut_to_5", target::write, 0, {Fault::cut_short, 5}, "Hello\n", usual_calls},
    {"first_write_cut_to_0", target::write, 0, {Fault::cut_short, 0}, "\n", usual_calls},
    {"second_write_epipe", target::write, 1, {Fault::fail, EPIPE}, "Hello World!", usual_calls},
    {"sigpipe_refused",
     target::rt_sigaction,
     0,
     {Fault::fail, EPERM},
     greeting_line,
     calls_with_fallback},
    {"sigxfsz_refused",
     target::rt_sigaction,
     1,
     {Fault::fail, EPERM},
     greeting_line,
     calls_with_fallback},
    // Without a thread pointer nothing that uses the print lock can run: the
    // process ends at once, having written nothing.
    {"thread_pointer_refused",
     target::thread_call,
     0,
     {Fault::fail, EPERM},
     "",
     {target::thread_call, target::exit_group}},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SystemCallFaults : public testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override { SKIP_UNDER_EMULATION(traced_natively_only); }
};

TEST_P(SystemCallFaults, RunGoesOnUnchanged) {
  const FaultCase& fc = GetParam();
  TracedRun traced([&](const SystemCall& call, int index) {
    return call.number == fc.number && index == fc.index ? fc.fault : Fault{};
  });
  ASSERT_EQ(traced.trace.error, "");
  EXPECT_EQ(traced.numbers(), fc.expected_calls) << dump(traced.trace);
  EXPECT_EQ(traced.err_bytes, fc.expected_err);
  if (fc.number == target::thread_call) {
    ASSERT_TRUE(WIFEXITED(traced.trace.outcome.status)) << traced.trace.outcome.describe();
    EXPECT_EQ(WEXITSTATUS(traced.trace.outcome.status), 127);
  } else {
    EXPECT_TRUE(traced.trace.outcome.exited_zero()) << traced.trace.outcome.describe();
  }
  for (const auto& c : traced.trace.calls)
    if (c.number == target::write) {
      EXPECT_EQ(c.args[0], 2u) << "a write to another descriptor than 2";
    }
}

TEST_F(SystemCalls, TheFallbackBlocksExactlyTheTwoWriteSignals) {
  TracedRun traced([](const SystemCall& call, int) {
    return call.number == target::rt_sigaction ? Fault{Fault::fail, EPERM} : Fault{};
  });
  ASSERT_EQ(traced.numbers(), calls_with_fallback) << dump(traced.trace);
  const SystemCall& mask = traced.trace.calls[3];
  EXPECT_EQ(mask.args[0], static_cast<std::uint64_t>(SIG_BLOCK));
  EXPECT_EQ(mask.args[3], 8u);
  EXPECT_EQ(mask.args[2], 0u);
  ASSERT_EQ(mask.given_bytes.size(), 8u);
  std::uint64_t set;
  std::memcpy(&set, mask.given_bytes.data(), 8);
  EXPECT_EQ(set, (1u << (SIGPIPE - 1)) | (1u << (SIGXFSZ - 1)));
}

// The calls of a run as the emulator logs them (-strace -D FILE: without
// -D the log would land in the guest's standard error), addresses left out.
std::vector<std::string> emulated_calls(std::vector<std::string> args) {
  TempFile log;
  const Streams s{dev_null(), dev_null(), dev_null()};
  Launch launch;
  launch.emulator_args = {"-strace", "-D", log.path};
  launch.args = std::move(args);
  s.attach(launch);
  const Outcome outcome = wait_for(spawn(launch));
  EXPECT_TRUE(outcome.exited_zero()) << outcome.describe();
  std::vector<std::string> calls;
  std::istringstream lines(log.contents());
  const std::regex pid("^[0-9]+ "), address("0x[0-9a-f]+");
  for (std::string line; std::getline(lines, line);)
    if (!line.empty())
      calls.push_back(std::regex_replace(std::regex_replace(line, pid, ""), address, "@"));
  return calls;
}

// On machines where the thread pointer is a register the program sets
// itself, a run makes no call for it; where only the kernel can set it
// (the machine table's THREAD_CALL), that call comes first.
TEST(EmulatedSystemCalls, ARunMakesExactlyTheseCallsInOrder) {
  if (!emulated()) GTEST_SKIP() << "runs natively: the traced tests above see the calls";
  std::vector<std::string> expected = {"rt_sigaction(SIGPIPE,@,NULL) = 0",
                                       "rt_sigaction(SIGXFSZ,@,NULL) = 0", "write(2,@,12) = 12",
                                       "write(2,@,1) = 1", "exit_group(0)"};
  const std::string thread_call = thread_pointer_call();
  if (!thread_call.empty()) expected.insert(expected.begin(), thread_call + "(@) = 0");
  EXPECT_EQ(emulated_calls({}), expected);
  EXPECT_EQ(emulated_calls(std::vector<std::string>(300, std::string(200, 'a'))), expected)
      << "arguments changed the calls";
}

INSTANTIATE_TEST_SUITE_P(Injected, SystemCallFaults, testing::ValuesIn(fault_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
