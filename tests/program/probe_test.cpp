// SPDX-License-Identifier: MIT
// Probes built like the program, without a C library, that check from the
// inside what the ptrace tests see from the outside, so that they mean the
// same under an emulator: every system call's answer, the print mutex's word
// at each write, and thread-local storage laid out over a stack dirtied
// before the real _start runs.  Each writes "ok" or one line per failed
// check to standard output.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

#include "child.h"
#include "streams.h"

namespace test {
namespace {

struct ProbeCase {
  const char* name;
  const char* probe;  // cppcheck-suppress unusedStructMember ; read through GetParam()
  const char* err;    // cppcheck-suppress unusedStructMember ; what standard error receives
  int status;         // cppcheck-suppress unusedStructMember ; the exit status it ends with
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

class Probe : public testing::TestWithParam<ProbeCase> {};

TEST_P(Probe, ChecksPassInsideTheProgram) {
  const ProbeCase& c = GetParam();
  const Streams s{dev_null(), pipe_to_parent(), pipe_to_parent()};
  Launch launch;
  launch.path = probe_path(c.probe);
  s.attach(launch);
  const pid_t pid = spawn(launch);
  s.started();
  const Outcome outcome = wait_for(pid);
  const std::string out = *s.out->written();
  ASSERT_FALSE(outcome.timed_out) << outcome.describe();
  ASSERT_TRUE(WIFEXITED(outcome.status)) << outcome.describe() << "\n" << out;
  EXPECT_EQ(WEXITSTATUS(outcome.status), c.status);
  EXPECT_EQ(out, "ok\n");
  EXPECT_EQ(*s.err->written(), c.err);
}

const ProbeCase probe_cases[] = {
    // Ends with exit_group(3), so the status shows that call's argument.
    {"every_system_call_answers_as_the_kernel_should", "syscall_probe", "written\n", 3},
    {"the_print_mutex_is_held_at_each_write", "lock_probe", "Hello World!\n", 0},
    {"thread_local_storage_over_a_dirty_stack", "tls_probe_dirty", "", 0},
    {"thread_local_storage_aligned_to_16_over_a_dirty_stack", "tls_small_probe_dirty", "\n", 0},
    // The program's own TLS alone: its hold count and the mutex beside it.
    {"the_print_mutex_is_held_at_each_write_over_a_dirty_stack", "lock_probe_dirty",
     "Hello World!\n", 0},
    // Shapes at the start-up's boundaries (StartUp.BoundaryProbesHaveTheirShapes).
    {"one_word_of_thread_local_storage_over_a_dirty_stack", "tls_word_probe_dirty", "\n", 0},
    {"thread_local_storage_filling_the_block_over_a_dirty_stack", "tls_full_probe_dirty", "", 0},
};

INSTANTIATE_TEST_SUITE_P(BuiltLikeTheProgram, Probe, testing::ValuesIn(probe_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
