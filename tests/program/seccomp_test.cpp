// SPDX-License-Identifier: MIT
// Runs under seccomp filters that refuse system calls, as container profiles
// do: the program still ends with status 0, and writes the whole line when
// only the signal set-up was refused.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "child.h"
#include "streams.h"
#include "tracer.h"

namespace test {
namespace {

struct Refusal {
  long number;
  int error;
};

// Installs a filter in the calling process that fails each listed call with
// its errno and allows everything else.
void install_filter(const std::vector<Refusal>& refusals) {
  std::vector<sock_filter> prog = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, target::calls.audit_arch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const auto& r : refusals) {
    prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(r.number), 0, 1));
    prog.push_back(BPF_STMT(BPF_RET | BPF_K,
                            SECCOMP_RET_ERRNO | (static_cast<__u32>(r.error) & SECCOMP_RET_DATA)));
  }
  prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog fprog{static_cast<unsigned short>(prog.size()), prog.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &fprog) != 0)
    ::_exit(204);
}

struct SeccompCase {
  const char* name;
  std::vector<Refusal> refused;
  StreamFactory err;
  std::string expected_err;  // where standard error can be read back
  // What the text's write and the line end's write return (none: no write
  // is made); a negative errno is the failure the case sets up.
  std::vector<long> write_results;
  int expected_status = 0;
};

const std::vector<long> both_written = {12, 1};
std::vector<long> both_fail(long error) { return {-error, -error}; }

const SeccompCase cases[] = {
    {"signal_setup_refused",
     {{target::rt_sigaction, EPERM}},
     pipe_to_parent,
     greeting_line,
     both_written},
    // Refused ignores fall back to blocking, so a dead reader still cannot
    // end the process with SIGPIPE, nor a file-size limit with SIGXFSZ.
    {"signal_setup_refused_reader_gone",
     {{target::rt_sigaction, EPERM}},
     pipe_reader_gone,
     "",
     both_fail(EPIPE)},
    {"signal_setup_refused_socket_peer_closed",
     {{target::rt_sigaction, EPERM}},
     socket_peer_closed,
     "",
     both_fail(EPIPE)},
    {"write_refused_eperm", {{target::write, EPERM}}, pipe_to_parent, "", both_fail(EPERM)},
    {"write_refused_enospc", {{target::write, ENOSPC}}, pipe_to_parent, "", both_fail(ENOSPC)},
    {"write_and_signals_refused",
     {{target::write, EPERM}, {target::rt_sigaction, EPERM}},
     pipe_to_parent,
     "",
     both_fail(EPERM)},
    {"mask_fallback_refused_too",
     {{target::rt_sigaction, EPERM}, {target::rt_sigprocmask, EPERM}},
     pipe_to_parent,
     greeting_line,
     both_written},
    // With no thread pointer nothing can run: status 127, nothing written.
    {"thread_pointer_refused", {{target::thread_call, EPERM}}, pipe_to_parent, "", {}, 127},
};

void PrintTo(const SeccompCase& c, std::ostream* os) { *os << c.name; }

class SeccompTest : public testing::TestWithParam<SeccompCase> {};

TEST_P(SeccompTest, RefusedCallsDoNotChangeTheOutcome) {
  SKIP_UNDER_EMULATION("a filter would judge the emulator's own system calls");
  const SeccompCase& c = GetParam();
  const Streams s{dev_null(), pipe_to_parent(), c.err()};
  Launch launch;
  s.attach(launch);
  const auto refused = c.refused;
  launch.before_exec = [refused] { install_filter(refused); };
  // Traced, since a refused write and one never attempted leave the same
  // empty stream behind.
  const Observed seen = observe(launch, [&s] { s.started(); });
  ASSERT_EQ(seen.error, "") << seen.dump();
  ASSERT_TRUE(WIFEXITED(seen.outcome.status)) << seen.outcome.describe();
  EXPECT_EQ(WEXITSTATUS(seen.outcome.status), c.expected_status) << seen.outcome.describe();
  std::vector<StreamCall> expected_writes;
  if (!c.write_results.empty())
    expected_writes = {{"write", 2, 12, c.write_results.at(0)},
                       {"write", 2, 1, c.write_results.at(1)}};
  EXPECT_EQ(seen.on(2), expected_writes) << "the writes to standard error:\n" << seen.dump();
  EXPECT_EQ(seen.on(1), std::vector<StreamCall>{}) << "standard output was used:\n" << seen.dump();
  EXPECT_EQ(seen.on(0), std::vector<StreamCall>{}) << "standard input was used:\n" << seen.dump();
  if (auto bytes = s.err->written()) {
    EXPECT_EQ(*bytes, c.expected_err);
  }
  EXPECT_EQ(*s.out->written(), "");
}

TEST(Seccomp, FileSizeLimitWithSignalSetupRefused) {
  SKIP_UNDER_EMULATION("a filter would judge the emulator's own system calls");
  const Streams s{dev_null(), dev_null(), regular_file()};
  Launch launch;
  s.attach(launch);
  launch.limits.push_back({RLIMIT_FSIZE, {4, 4}});
  launch.before_exec = [] { install_filter({{target::rt_sigaction, EPERM}}); };
  const Outcome outcome = wait_for(spawn(launch));
  EXPECT_TRUE(outcome.exited_zero()) << outcome.describe();
  EXPECT_EQ(*s.err->written(), "Hell");
}

INSTANTIATE_TEST_SUITE_P(Filters, SeccompTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
