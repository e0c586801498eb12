// SPDX-License-Identifier: MIT
// The print lock as a memory barrier: threads update a plain, unsynchronised
// counter under it.  Only the lock's acquire and the unlock's release order
// those updates, so under ThreadSanitizer (the tsan preset) a lock or unlock
// weakened to relaxed order is reported as a data race on the counter, even
// on a machine whose own ordering would hide it; elsewhere the count itself
// is checked.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "../platform/print.h"

namespace platform {
// Where the product's start-up puts the print mutex is its own business; here
// it is an ordinary global.
Mutex& print_mutex() {
  static Mutex mutex;
  return mutex;
}
}  // namespace platform

namespace test {
namespace {

TEST(PrintLockOrder, APlainCounterUpdatedUnderTheLockLosesNothing) {
  constexpr int threads = 4;
  constexpr long rounds = 20000;
  long counter = 0;  // deliberately not atomic: the lock alone must order it
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&counter] {
      for (long i = 0; i < rounds; ++i) {
        platform::print_lock();
        // A read and a separate write, so that an update made without the
        // lock's exclusion is lost rather than merged.
        const long seen = counter;
        counter = seen + 1;
        platform::print_unlock();
      }
    });
  for (auto& th : pool) th.join();
  EXPECT_EQ(counter, threads * rounds);
}

}  // namespace
}  // namespace test
