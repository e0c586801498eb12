// SPDX-License-Identifier: MIT
// The built executable under the launch set-ups users actually give it: odd
// streams on 0, 1 and 2, odd arguments, a file-size limit.  Whatever the
// set-up, the run ends with status 0 (never by a signal), standard output
// receives nothing, standard input is left alone, and standard error gets the
// greeting line wherever it can take it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.h"
#include "streams.h"

namespace test {
namespace {

struct LaunchCase {
  const char* name;
  StreamFactory in = dev_null;
  StreamFactory out = pipe_to_parent;
  StreamFactory err = pipe_to_parent;
  std::vector<std::string> args = {};
  bool empty_argv = false;
  long file_size_limit = -1;  // RLIMIT_FSIZE, where set
  std::string expected_err = greeting_line;
};

std::vector<std::string> many_arguments() {
  std::vector<std::string> args;
  args.reserve(2001);
  for (int i = 0; i < 2000; ++i) args.push_back("--argument-" + std::to_string(i));
  args.emplace_back("");
  return args;
}

const LaunchCase cases[] = {
    {.name = "plain"},
    // Standard error in every state that can make a write fail.
    {.name = "stderr_closed", .err = closed},
    {.name = "stderr_pipe_reader_gone", .err = pipe_reader_gone},
    {.name = "stderr_socket_peer_closed", .err = socket_peer_closed},
    {.name = "stderr_dev_full", .err = dev_full},
    {.name = "stderr_read_only", .err = read_only_file, .expected_err = ""},
    {.name = "stderr_full_nonblocking_pipe", .err = full_nonblocking_pipe, .expected_err = ""},
    {.name = "stderr_regular_file", .err = regular_file},
    {.name = "stderr_terminal", .err = terminal},
    {.name = "stderr_file_at_size_limit_0",
     .err = regular_file,
     .file_size_limit = 0,
     .expected_err = ""},
    // The text is cut to the limit and not retried; the line end then fails.
    {.name = "stderr_file_size_limit_5",
     .err = regular_file,
     .file_size_limit = 5,
     .expected_err = "Hello"},
    {.name = "stderr_file_size_limit_12",
     .err = regular_file,
     .file_size_limit = 12,
     .expected_err = "Hello World!"},
    // Standard input is never read, whatever it is.
    {.name = "stdin_terminal", .in = terminal},
    {.name = "stdin_endless", .in = dev_zero},
    {.name = "stdin_never_delivering_pipe", .in = pipe_never_delivering},
    {.name = "stdin_regular_file", .in = input_file_at_offset},
    {.name = "stdin_closed", .in = closed},
    // Standard output is never written.
    {.name = "stdout_closed", .out = closed},
    {.name = "stdout_dev_full", .out = dev_full},
    {.name = "stdout_regular_file", .out = regular_file},
    // Arguments are ignored.
    {.name = "many_arguments", .args = many_arguments()},
    {.name = "very_long_argument", .args = {std::string(120000, 'x')}},
    {.name = "options_that_look_real", .args = {"--help", "--version", "-", "--", "-x"}},
    {.name = "argc_zero", .empty_argv = true},
    {.name = "all_streams_closed", .in = closed, .out = closed, .err = closed},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class LaunchTest : public testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchTest, ExitsZeroAndWritesOnlyTheGreeting) {
  const LaunchCase& c = GetParam();
  if (c.empty_argv) SKIP_UNDER_EMULATION("the emulator always gives its guest an argv[0]");
  const Streams s{c.in(), c.out(), c.err()};
  Launch launch;
  launch.args = c.args;
  launch.empty_argv = c.empty_argv;
  s.attach(launch);
  if (c.file_size_limit >= 0) {
    const auto limit = static_cast<rlim_t>(c.file_size_limit);
    launch.limits.push_back({RLIMIT_FSIZE, {limit, limit}});
  }
  const pid_t pid = spawn(launch);
  s.started();
  const Outcome outcome = wait_for(pid);

  EXPECT_TRUE(outcome.exited_zero()) << outcome.describe();
  if (auto bytes = s.err->written()) {
    EXPECT_EQ(*bytes, c.expected_err);
  }
  if (auto bytes = s.out->written()) {
    EXPECT_EQ(*bytes, "") << "standard output was written";
  }
  EXPECT_EQ(s.in->problem(), "");
}

INSTANTIATE_TEST_SUITE_P(Setups, LaunchTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
