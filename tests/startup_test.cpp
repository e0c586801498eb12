// SPDX-License-Identifier: MIT
// The start-up code under programs other than the greeting: thread-local
// storage of several shapes, none at all, too much, and initialisers.
#include <gtest/gtest.h>

#include <string>

#include "child.h"
#include "elf_image.h"
#include "streams.h"

namespace test {
namespace {

// Runs small probe programs through the child launcher and judges the start-up code by what each
// leaves behind: how it ended and what it wrote to its two output pipes. The tests share
// run_probe, which waits for the probe to end and gathers all three into a ProbeResult. Each test
// then compares them with what the probe should print, or with silence where it must be refused.
struct ProbeResult {
  Outcome outcome;
  std::string out, err;
};

ProbeResult run_probe(const std::string& path) {
  const Streams s{dev_null(), pipe_to_parent(), pipe_to_parent()};
  Launch launch;
  launch.path = path;
  s.attach(launch);
  const pid_t pid = spawn(launch);
  s.started();
  ProbeResult r;
  r.outcome = wait_for(pid);
  r.out = *s.out->written();
  r.err = *s.err->written();
  return r;
}

TEST(StartUp, LaysOutThreadLocalStorageAsCompiledCodeExpects) {
  auto r = run_probe(TLS_PROBE);
  EXPECT_TRUE(r.outcome.exited_zero()) << r.outcome.describe();
  EXPECT_EQ(r.out, "ok\n");
}

TEST(StartUp, RunsAProgramWithoutThreadLocalStorage) {
  ASSERT_EQ(ElfImage(NO_TLS_PROBE).count(PT_TLS), 0) << "the fixture should have no TLS segment";
  auto r = run_probe(NO_TLS_PROBE);
  EXPECT_TRUE(r.outcome.exited_zero()) << r.outcome.describe();
  EXPECT_EQ(r.out, "ok\n");
}

TEST(StartUp, RefusesToRunWhenThreadLocalStorageDoesNotFit) {
  auto r = run_probe(TLS_TOO_BIG_PROBE);
  // An ASSERT, since WEXITSTATUS means something only for a child that exited by itself.
  ASSERT_TRUE(WIFEXITED(r.outcome.status)) << r.outcome.describe();
  EXPECT_EQ(WEXITSTATUS(r.outcome.status), 127);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(StartUp, RunsInitialisersInOrderBeforeMain) {
  auto r = run_probe(INIT_PROBE);
  EXPECT_TRUE(r.outcome.exited_zero()) << r.outcome.describe();
  // One exact string checks both the order and that each stage ran just once.
  EXPECT_EQ(r.out, "preinit\ninit\nmain\n");
}

}  // namespace
}  // namespace test
