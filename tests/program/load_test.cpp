// SPDX-License-Identifier: MIT
// Many runs at once: every one of them must behave exactly as a lone run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "streams.h"

namespace test {
namespace {

TEST(Load, ManyRunsSixtyFourAtOnceEachWithItsOwnPipes) {
  // Emulated runs cost ten times as much.
  const int runs = emulated() ? 2000 : 10000;
  constexpr int at_once = 64;
  struct InFlight {
    int number;  // cppcheck-suppress unusedStructMember ; read through the map's iterator
    Pipe out, err;
    std::chrono::steady_clock::time_point deadline;
  };
  auto in = dev_null();
  std::map<pid_t, InFlight> running;
  int started = 0;
  std::string problem;  // the first bad run stops the test
  while (problem.empty() && (started < runs || !running.empty())) {
    while (started < runs && static_cast<int>(running.size()) < at_once) {
      InFlight f{started, make_pipe(), make_pipe(),
                 std::chrono::steady_clock::now() + std::chrono::seconds(child_deadline_seconds)};
      Launch launch;
      launch.fds[0] = in->child_fd();
      launch.fds[1] = f.out.write.get();
      launch.fds[2] = f.err.write.get();
      const pid_t pid = spawn(launch);
      f.out.write.reset();
      f.err.write.reset();
      running.emplace(pid, std::move(f));
      ++started;
    }
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, WNOHANG);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // None has ended: a run past its deadline is hung, and ends the test.
      const auto now = std::chrono::steady_clock::now();
      for (const auto& [child, f] : running)
        if (now > f.deadline) problem = "run " + std::to_string(f.number) + " hung";
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      continue;
    }
    auto it = running.find(pid);
    ASSERT_NE(it, running.end());
    Outcome outcome;
    outcome.status = status;
    const std::string err = read_all(it->second.err.read.get());
    const std::string out = read_all(it->second.out.read.get());
    if (!outcome.exited_zero() || err != greeting_line || !out.empty())
      problem.append("run ")
          .append(std::to_string(it->second.number))
          .append(" ")
          .append(outcome.describe())
          .append(", stderr \"")
          .append(err)
          .append("\", stdout \"")
          .append(out)
          .append("\"");
    running.erase(it);
  }
  for (const auto& [child, f] : running) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  EXPECT_EQ(problem, "") << "after " << started << " of " << runs << " runs started";
}

TEST(Load, TwoHundredConcurrentRunsShareOneStderrPipe) {
  constexpr int runs = 200;
  auto in = dev_null(), out = dev_null();
  Pipe shared = make_pipe();
  // The children wait at this gate until all of them exist, then exec at once.
  Pipe gate = make_pipe();
  std::vector<pid_t> pids;
  for (int i = 0; i < runs; ++i) {
    Launch launch;
    launch.fds[0] = in->child_fd();
    launch.fds[1] = out->child_fd();
    launch.fds[2] = shared.write.get();
    const int gate_fd = gate.read.get();
    const int gate_writer = gate.write.get();
    launch.before_exec = [gate_fd, gate_writer] {
      ::close(gate_writer);
      char c;
      while (::read(gate_fd, &c, 1) > 0) {
      }
    };
    pids.push_back(spawn(launch));
  }
  gate.write.reset();
  shared.write.reset();
  // 2,600 bytes fit in the pipe, so nobody blocks before everyone is done.
  // One deadline for them all, so that hung runs cost it once, not each.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(child_deadline_seconds);
  int failures = 0;
  for (pid_t pid : pids) {
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(
        deadline - std::chrono::steady_clock::now());
    // Past the deadline, each remaining run is killed at once.
    const Outcome outcome = wait_for(pid, static_cast<int>(std::max<long>(left.count(), 0)));
    if (!outcome.exited_zero()) ++failures;
  }
  const std::string all = read_all(shared.read.get());
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(all.size(), 13u * runs);
  // Each 12-byte text is one write, which a pipe never tears; line ends of
  // other processes may fall between texts, but not inside one.
  std::string rest;
  int texts = 0;
  for (std::size_t i = 0; i < all.size();) {
    if (all.compare(i, 12, "Hello World!") == 0) {
      ++texts;
      i += 12;
    } else {
      rest += all[i++];
    }
  }
  EXPECT_EQ(texts, runs);
  EXPECT_EQ(rest, std::string(runs, '\n'));
}

}  // namespace
}  // namespace test
