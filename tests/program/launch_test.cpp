// SPDX-License-Identifier: MIT
// The built executable under the launch set-ups users actually give it: odd
// streams on 0, 1 and 2, odd arguments, a file-size limit.  Whatever the
// set-up, the run ends with status 0 (never by a signal), standard output
// receives nothing, standard input is left alone, and standard error gets the
// greeting line wherever it can take it.  Where a stream cannot be read
// back, the calls the run makes show it: both writes were made to 2 and met
// the failure the set-up gives them, and nothing touched 0 or 1.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "child.h"
#include "streams.h"
#include "tracer.h"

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
  // What the text's write and the line end's write return: a negative errno
  // is the failure the set-up makes them meet.
  std::vector<long> write_results = {12, 1};
};

// Both writes fail with `error`.
std::vector<long> both_fail(long error) { return {-error, -error}; }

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
    {.name = "stderr_closed", .err = closed, .write_results = both_fail(EBADF)},
    {.name = "stderr_pipe_reader_gone", .err = pipe_reader_gone, .write_results = both_fail(EPIPE)},
    {.name = "stderr_socket_peer_closed",
     .err = socket_peer_closed,
     .write_results = both_fail(EPIPE)},
    {.name = "stderr_dev_full", .err = dev_full, .write_results = both_fail(ENOSPC)},
    {.name = "stderr_read_only",
     .err = read_only_file,
     .expected_err = "",
     .write_results = both_fail(EBADF)},
    {.name = "stderr_full_nonblocking_pipe",
     .err = full_nonblocking_pipe,
     .expected_err = "",
     .write_results = both_fail(EAGAIN)},
    {.name = "stderr_regular_file", .err = regular_file},
    {.name = "stderr_terminal", .err = terminal},
    {.name = "stderr_file_at_size_limit_0",
     .err = regular_file,
     .file_size_limit = 0,
     .expected_err = "",
     .write_results = both_fail(EFBIG)},
    // The text is cut to the limit and not retried; the line end then fails.
    {.name = "stderr_file_size_limit_5",
     .err = regular_file,
     .file_size_limit = 5,
     .expected_err = "Hello",
     .write_results = {5, -EFBIG}},
    {.name = "stderr_file_size_limit_12",
     .err = regular_file,
     .file_size_limit = 12,
     .expected_err = "Hello World!",
     .write_results = {12, -EFBIG}},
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
    {.name = "all_streams_closed",
     .in = closed,
     .out = closed,
     .err = closed,
     .write_results = both_fail(EBADF)},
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
  // Observed, since a stream that cannot be read back shows nothing of a
  // write that was never attempted, nor of a write to descriptor 1 or a
  // read of descriptor 0.
  const Observed seen = observe(launch, [&s] { s.started(); });
  ASSERT_EQ(seen.error, "") << seen.dump();

  EXPECT_TRUE(seen.outcome.exited_zero()) << seen.outcome.describe();
  const std::vector<StreamCall> expected_writes = {{"write", 2, 12, c.write_results.at(0)},
                                                   {"write", 2, 1, c.write_results.at(1)}};
  EXPECT_EQ(seen.on(2), expected_writes) << "the writes to standard error:\n" << seen.dump();
  EXPECT_EQ(seen.on(1), std::vector<StreamCall>{}) << "standard output was used:\n" << seen.dump();
  EXPECT_EQ(seen.on(0), std::vector<StreamCall>{}) << "standard input was used:\n" << seen.dump();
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
