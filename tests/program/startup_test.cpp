// SPDX-License-Identifier: MIT
// The start-up code under programs other than the greeting: thread-local
// storage of several shapes, none at all, too much, and initialisers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "child.h"
#include "elf_image.h"
#include "streams.h"
#include "tracer.h"

namespace test {
namespace {

struct ProbeResult {
  Outcome outcome;
  std::string out, err;
};

ProbeResult run_probe(const std::string& path, StreamFactory err = pipe_to_parent) {
  const Streams s{dev_null(), pipe_to_parent(), err()};
  Launch launch;
  launch.path = path;
  s.attach(launch);
  const pid_t pid = spawn(launch);
  s.started();
  ProbeResult r;
  r.outcome = wait_for(pid);
  r.out = *s.out->written();
  if (auto bytes = s.err->written()) r.err = *bytes;
  return r;
}

TEST(StartUp, LaysOutThreadLocalStorageAsCompiledCodeExpects) {
  auto r = run_probe(probe_path("tls_probe"));
  EXPECT_TRUE(r.outcome.exited_zero()) << r.outcome.describe();
  EXPECT_EQ(r.out, "ok\n");
}

TEST(StartUp, ThreadLocalZeroDataIsZeroWhateverTheStackHeld) {
  // The kernel hands over fresh zero pages below the stack pointer, where
  // the start-up keeps the TLS block; filled with 0xAA first, they show
  // whether the start-up clears what it must.
  SKIP_UNDER_EMULATION("ptrace would fill the emulator's stack, not the program's");
  const Streams s{dev_null(), pipe_to_parent(), pipe_to_parent()};
  Launch launch;
  launch.path = probe_path("tls_probe");
  s.attach(launch);
  TraceOptions options;
  options.dirty_stack_bytes = std::size_t{16} * 1024;
  const Trace t = trace(launch, nullptr, options);
  s.started();
  ASSERT_EQ(t.error, "");
  EXPECT_TRUE(t.outcome.exited_zero()) << t.outcome.describe();
  EXPECT_EQ(*s.out->written(), "ok\n");
}

TEST(StartUp, RunsAProgramWithoutThreadLocalStorage) {
  ASSERT_EQ(ElfImage(probe_path("no_tls_probe")).count(PT_TLS), 0)
      << "the fixture should have no TLS segment";
  auto r = run_probe(probe_path("no_tls_probe"));
  EXPECT_TRUE(r.outcome.exited_zero()) << r.outcome.describe();
  EXPECT_EQ(r.out, "ok\n");
}

// Thread-local storage the start-up cannot place: the program must not run
// at all, and writes nothing.
struct RefusedCase {
  const char* name;
  const char* probe;  // cppcheck-suppress unusedStructMember ; read through GetParam()
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedStartUp : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedStartUp, EndsWithStatus127AndWritesNothing) {
  auto r = run_probe(probe_path(GetParam().probe));
  ASSERT_TRUE(WIFEXITED(r.outcome.status)) << r.outcome.describe();
  EXPECT_EQ(WEXITSTATUS(r.outcome.status), 127);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

const RefusedCase refused_cases[] = {
    {"too_big", "tls_too_big_probe"},
    {"aligned_beyond_64", "tls_overaligned_probe"},
    {"one_byte_beyond_the_block", "tls_full_plus_one_probe_dirty"},
};

INSTANTIATE_TEST_SUITE_P(ThreadLocalStorage, RefusedStartUp, testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The probes at the start-up's boundaries test them only while their TLS
// segments keep these shapes, which a compiler or linker could change.
TEST(StartUp, BoundaryProbesHaveTheirShapes) {
  struct Shape {
    const char* probe;
    std::uint64_t memsz, align;
    bool initialised;
  };
  const Shape shapes[] = {
      // The print lock's hold count beside the probe's word: two words.
      {"tls_word_probe_dirty", 8, 4, true},
      {"tls_full_probe_dirty", 256, 1, true},
      {"tls_full_plus_one_probe_dirty", 257, 1, true},
  };
  for (const Shape& shape : shapes) {
    const ElfImage image(probe_path(shape.probe));
    ASSERT_EQ(image.count(PT_TLS), 1) << shape.probe;
    for (const auto& segment : image.segments) {
      if (segment.p_type != PT_TLS) continue;
      EXPECT_EQ(segment.p_memsz, shape.memsz) << shape.probe;
      EXPECT_EQ(segment.p_align > 1 ? segment.p_align : 1, shape.align) << shape.probe;
      EXPECT_EQ(segment.p_filesz > 0, shape.initialised) << shape.probe;
    }
  }
}

TEST(StartUp, RunsInitialisersInOrderBeforeMainWithSignalsAlreadySet) {
  // The first initialiser writes to a pipe whose reader has gone: SIGPIPE
  // must already be ignored then.
  auto r = run_probe(probe_path("init_probe"), pipe_reader_gone);
  EXPECT_TRUE(r.outcome.exited_zero()) << r.outcome.describe();
  EXPECT_EQ(r.out, "preinit\ninit\nmain\n");
}

}  // namespace
}  // namespace test
