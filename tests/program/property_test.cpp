// SPDX-License-Identifier: MIT
// Random launch environments, with faults combined the way odd containers,
// CI runners and shells combine them.  Seeded and bounded: a failure prints
// the seed and case number, and GREETING_PROPERTY_SEED / GREETING_PROPERTY_CASE
// replay it.  GREETING_PROPERTY_RUNS sets how many cases are tried.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child.h"
#include "streams.h"
#include "tracer.h"

namespace test {
namespace {

enum class Output {
  closed,
  null,
  full,
  pipe,
  reader_gone,
  peer_closed,
  read_only,
  full_pipe,
  file,
  tty
};
enum class Input { closed, null, endless, silent_pipe, file, tty };

const char* name(Output o) {
  static const char* names[] = {"closed",      "/dev/null",   "/dev/full", "pipe",
                                "reader-gone", "peer-closed", "read-only", "full-nonblocking-pipe",
                                "file",        "terminal"};
  return names[static_cast<int>(o)];
}
const char* name(Input i) {
  static const char* names[] = {"closed",      "/dev/null", "/dev/zero",
                                "silent-pipe", "file",      "terminal"};
  return names[static_cast<int>(i)];
}

std::unique_ptr<Stream> make(Output o) {
  constexpr StreamFactory factories[] = {closed,           dev_null,
                                         dev_full,         pipe_to_parent,
                                         pipe_reader_gone, socket_peer_closed,
                                         read_only_file,   full_nonblocking_pipe,
                                         regular_file,     terminal};
  return factories[static_cast<int>(o)]();
}
std::unique_ptr<Stream> make(Input i) {
  constexpr StreamFactory factories[] = {
      closed, dev_null, dev_zero, pipe_never_delivering, input_file_at_offset, terminal};
  return factories[static_cast<int>(i)]();
}

struct Case {
  std::vector<std::string> args, env;
  bool empty_argv = false;
  Input in{};
  Output out{}, err{};
  bool out_is_err = false;  // 2>&1 the other way round: one stream for both
  std::vector<int> blocked, ignored;
  std::vector<std::pair<int, rlimit>> limits;
  long file_size_limit = -1;

  std::string describe() const {
    std::ostringstream s;
    std::size_t bytes = 0;
    for (const auto& a : args) bytes += a.size();
    s << (empty_argv ? "argc 0" : std::to_string(args.size()) + " args") << " (" << bytes
      << " bytes), " << env.size() << " env vars; stdin " << name(in) << ", stdout "
      << (out_is_err ? "same as stderr" : name(out)) << ", stderr " << name(err) << "; "
      << blocked.size() << " signals blocked, " << ignored.size() << " ignored;";
    for (const auto& [resource, limit] : limits) {
      s << (resource == RLIMIT_NOFILE  ? " NOFILE="
            : resource == RLIMIT_STACK ? " STACK="
            : resource == RLIMIT_AS    ? " AS="
                                       : " FSIZE=");
      if (limit.rlim_cur == RLIM_INFINITY) {
        s << "unlimited";
      } else {
        s << limit.rlim_cur;
      }
    }
    return s.str();
  }
};

constexpr rlim_t unlimited = RLIM_INFINITY;

Case generate(std::mt19937_64& rng) {
  auto chance = [&](double p) { return std::uniform_real_distribution<>(0, 1)(rng) < p; };
  auto pick = [&]<typename T>(std::initializer_list<T> options) {
    const std::vector<T> v(options);
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
  };
  auto upto = [&](long n) { return std::uniform_int_distribution<long>(0, n)(rng); };
  // Strings of arbitrary non-zero bytes; the total stays well inside what
  // execve takes under the smallest stack limit chosen below.
  std::size_t budget = std::size_t{96} * 1024;
  auto text = [&](long max_length) {
    std::string s(std::min(static_cast<std::size_t>(upto(max_length)), budget), ' ');
    for (auto& c : s) c = static_cast<char>(1 + upto(254));
    budget -= s.size();
    return s;
  };
  auto strings = [&] {
    const long count = pick({0L, upto(5), upto(100), upto(3000)});
    std::vector<std::string> v;
    for (long i = 0; i < count && budget > 64; ++i)
      v.push_back(chance(0.05) ? "" : text(chance(0.02) ? 40000 : 24));
    return v;
  };

  // Under an emulator, the launches the emulator itself cannot make are left
  // out: it always gives its guest an argv[0], and it cannot load its own
  // libraries with 3 descriptors or fewer, or reserve the guest's memory
  // under any address-space limit tried (256 MiB included).
  const bool native = !emulated();
  Case c;
  c.empty_argv = native && chance(0.1);
  if (!c.empty_argv) c.args = strings();
  c.env = strings();
  for (auto& e : c.env) {
    std::string variable = "V";
    variable += e;
    variable += e.size() % 2 ? "=x" : "=";
    e = std::move(variable);
  }
  c.in = static_cast<Input>(upto(5));
  c.out = static_cast<Output>(upto(9));
  c.err = static_cast<Output>(upto(9));
  c.out_is_err = chance(0.15);
  if (chance(0.5))
    for (int sig = 1; sig < SIGRTMAX; ++sig)
      if (sig != SIGKILL && sig != SIGSTOP && chance(0.3)) c.blocked.push_back(sig);
  if (chance(0.5))
    for (int sig = 1; sig < 32; ++sig)
      if (sig != SIGKILL && sig != SIGSTOP && chance(0.3)) c.ignored.push_back(sig);
  auto limit = [&](int resource, rlim_t value) { c.limits.push_back({resource, {value, value}}); };
  if (chance(0.3))
    limit(RLIMIT_NOFILE, native ? pick({rlim_t{0}, rlim_t{1}, rlim_t{3}, rlim_t{16}, rlim_t{1024}})
                                : pick({rlim_t{16}, rlim_t{1024}}));
  if (chance(0.3))
    limit(RLIMIT_STACK, pick({rlim_t{512} << 10, rlim_t{1} << 20, rlim_t{8} << 20, unlimited}));
  if (chance(0.3))
    limit(RLIMIT_AS, native
                         ? pick({rlim_t{4} << 20, rlim_t{16} << 20, rlim_t{256} << 20, unlimited})
                         : unlimited);
  if (chance(0.4)) {
    c.file_size_limit = pick({0L, 1L + upto(12), 13L, 100L});
    limit(RLIMIT_FSIZE, static_cast<rlim_t>(c.file_size_limit));
  }
  return c;
}

// What standard error must hold afterwards, where it can be read back.
std::string expected_err(const Case& c) {
  switch (c.err) {
    case Output::read_only:
    case Output::full_pipe:
      return "";
    case Output::file:
      if (c.file_size_limit >= 0)
        return greeting_line.substr(0, static_cast<std::size_t>(c.file_size_limit));
      return greeting_line;
    default:
      return greeting_line;
  }
}

// Every run makes the same calls, whatever its environment, and writes the
// text and the line end to 2 once each.
bool is_the_usual_run(const Trace& t) {
  if (t.numbers() != usual_calls) return false;
  const auto& calls = t.calls;
  return calls[3].args[0] == 2 && calls[3].data == "Hello World!" && calls[4].args[0] == 2 &&
         calls[4].data == "\n" && calls[5].args[0] == 0;
}

// What the emulator's log shows of the same: the text and the line end
// written to 2 once each, whatever became of them, and no read or write of
// another descriptor.
bool is_the_usual_io(const Observed& seen) {
  const auto& io = seen.stream_calls;
  return io.size() == 2 && io[0].name == "write" && io[0].fd == 2 && io[0].length == 12 &&
         io[1].name == "write" && io[1].fd == 2 && io[1].length == 1;
}

// Runs one case; an empty result means every invariant held.  `hung`: the
// run was killed at its deadline.
std::string check(const Case& c, bool& hung) {
  const Streams s{make(c.in), make(c.out), make(c.err)};
  Launch launch;
  launch.args = c.args;
  launch.empty_argv = c.empty_argv;
  launch.env = c.env;
  s.attach(launch);
  if (c.out_is_err) launch.fds[1] = launch.fds[2];
  launch.blocked_signals = c.blocked;
  launch.ignored_signals = c.ignored;
  launch.limits = c.limits;
  // Traced, so that a retried or extra write shows even where the bytes
  // that arrive would look the same (a short write at a file-size limit).
  // Under an emulator ptrace would see the emulator's calls: its own log
  // shows the reads and writes instead.
  Trace t;
  Observed seen;
  if (emulated()) {
    seen = observe(launch, [&s] { s.started(); });
    t.outcome = seen.outcome;
    t.error = seen.error;
  } else {
    t = trace(launch);
    s.started();
  }
  const Outcome& outcome = t.outcome;
  hung = outcome.timed_out;
  std::string problems = t.error;
  if (!outcome.exited_zero()) problems += outcome.describe() + "; ";
  if (!emulated() && !is_the_usual_run(t)) {
    problems += "system calls:";
    for (const auto& call : t.calls) problems.append(" ").append(describe(call)).append(";");
  }
  if (emulated() && !is_the_usual_io(seen)) problems += "reads and writes:\n" + seen.dump();
  if (auto bytes = s.err->written(); bytes && *bytes != expected_err(c))
    problems += "stderr got \"" + *bytes + "\"; ";
  if (!c.out_is_err)
    if (auto bytes = s.out->written(); bytes && !bytes->empty())
      problems += "stdout got \"" + *bytes + "\"; ";
  problems += s.in->problem();
  return problems;
}

// A count from the environment, or `fallback` where it is unset.  Anything
// but a whole number is refused: read as 0 it would quietly run no case.
std::optional<std::uint64_t> env_number(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr) return fallback;
  char* end = nullptr;
  errno = 0;
  const std::uint64_t n = std::strtoull(v, &end, 10);
  if (*v < '0' || *v > '9' || *end != 0 || errno != 0) return std::nullopt;
  return n;
}

TEST(RandomLaunches, HoldEveryInvariant) {
  const auto seed = env_number("GREETING_PROPERTY_SEED", 20261222);
  // Emulated runs cost ten times as much.
  const auto runs = env_number("GREETING_PROPERTY_RUNS", emulated() ? 600 : 3000);
  const auto only = env_number("GREETING_PROPERTY_CASE", ~0ULL);
  ASSERT_TRUE(seed) << "GREETING_PROPERTY_SEED is not a number";
  ASSERT_TRUE(runs) << "GREETING_PROPERTY_RUNS is not a number";
  ASSERT_TRUE(only) << "GREETING_PROPERTY_CASE is not a number";
  ASSERT_GT(*runs, 0u) << "GREETING_PROPERTY_RUNS=0 would check nothing";
  const bool replay = *only != ~0ULL;
  ASSERT_TRUE(!replay || *only < *runs)
      << "GREETING_PROPERTY_CASE=" << *only << " is beyond the " << *runs << " cases run";
  const std::uint64_t first = replay ? *only : 0, end = replay ? *only + 1 : *runs;
  std::uint64_t checked = 0;
  int failures = 0;
  for (std::uint64_t i = first; i < end && failures < 10; ++i) {
    // Each case has its own generator, so one case replays on its own.
    std::mt19937_64 rng(*seed ^ (0x9e3779b97f4a7c15ULL * (i + 1)));
    const Case c = generate(rng);
    bool hung = false;
    const std::string problems = check(c, hung);
    ++checked;
    if (!problems.empty()) {
      ++failures;
      ADD_FAILURE() << "replay with GREETING_PROPERTY_SEED=" << *seed
                    << " GREETING_PROPERTY_CASE=" << i << "\n  " << c.describe() << "\n  "
                    << problems;
      // A hung run costs its whole deadline: one is enough to stop at.
      if (hung) break;
    }
  }
  // Failures end the loop early; otherwise every case asked for was run.
  if (failures == 0) {
    EXPECT_EQ(checked, end - first) << "cases checked";
  }
}

}  // namespace
}  // namespace test
