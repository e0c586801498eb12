// SPDX-License-Identifier: MIT
// The print lock as a memory barrier: threads update a plain, unsynchronised
// counter under it.  Only the lock's acquire and the unlock's release order
// those updates, so under ThreadSanitizer (the tsan preset) a lock or unlock
// weakened to relaxed order is reported as a data race on the counter, even
// on a machine whose own ordering would hide it; elsewhere the count itself
// is checked.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "../../platform/print.h"

namespace test {
namespace {

// Ends the whole run if the threads have not all finished in time: a lost
// wake-up leaves them parked for ever, and join would wait with them.
void await(int& finished, int threads, std::mutex& m, std::condition_variable& done) {
  std::unique_lock lock(m);
  if (!done.wait_for(lock, std::chrono::seconds(60), [&] { return finished == threads; })) {
    (void)std::fprintf(stdout, "the counting threads did not finish: a lost wake-up?\n");
    (void)std::fflush(stdout);
    std::_Exit(1);
  }
}

TEST(PrintLockOrder, APlainCounterUpdatedUnderTheLockLosesNothing) {
  constexpr int threads = 4;
  constexpr long rounds = 20000;
  long counter = 0;  // deliberately not atomic: the lock alone must order it
  int finished = 0;
  std::mutex m;
  std::condition_variable done;
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (long i = 0; i < rounds; ++i) {
        platform::print_lock();
        // A read and a separate write, so that an update made without the
        // lock's exclusion is lost rather than merged.
        const long seen = counter;
        counter = seen + 1;
        platform::print_unlock();
      }
      const std::lock_guard lock(m);
      ++finished;
      done.notify_one();
    });
  await(finished, threads, m, done);
  for (auto& th : pool) th.join();
  EXPECT_EQ(counter, threads * rounds);
}

}  // namespace
}  // namespace test
