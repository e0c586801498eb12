// SPDX-License-Identifier: MIT
// The print facility's lock under real threads, in an ordinary program built
// from the same sources.  Standard error is a pipe the test drains.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/print.h"
#include "child.h"

namespace test {
namespace {

// Puts a pipe on descriptor 2 for the fixture's lifetime and collects
// everything written to it.
class CapturedStderr : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = Fd(::dup(2));
    Pipe p = make_pipe();
    ::dup2(p.write.get(), 2);
    reader_ = std::thread([fd = std::move(p.read), this] { captured_ = read_all(fd.get()); });
  }
  // Restores descriptor 2 and returns what arrived.
  std::string finish() {
    ::dup2(saved_.get(), 2);
    if (reader_.joinable()) reader_.join();
    return captured_;
  }
  void TearDown() override { finish(); }

 private:
  Fd saved_;
  std::thread reader_;
  std::string captured_;
};

// Fails the whole run instead of hanging if `done` does not come in time:
// a lost wake-up would otherwise leave threads parked for ever.
class Watchdog {
 public:
  explicit Watchdog(const char* what, int seconds = 60)
      : thread_([this, what, seconds] {
          std::unique_lock lock(m_);
          if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            (void)std::fprintf(stdout, "watchdog: %s did not finish: a lost wake-up?\n", what);
            (void)std::fflush(stdout);
            std::_Exit(1);
          }
        }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  Watchdog(Watchdog&&) = delete;
  Watchdog& operator=(Watchdog&&) = delete;
  ~Watchdog() {
    {
      std::lock_guard lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

TEST_F(CapturedStderr, EveryLineArrivesWholeFromManyThreads) {
  constexpr int threads = 8, lines = 400;
  {
    Watchdog dog("printing threads");
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([t] {
        const std::string head = "thread " + std::to_string(t);
        const std::string tail = " says hello";
        for (int i = 0; i < lines; ++i) {
          // Three writes per line: without the lock they would interleave.
          platform::print_lock();
          platform::print_text(head.data(), head.size());
          platform::print_text(tail.data(), tail.size());
          platform::print_line_end();
          platform::print_unlock();
        }
      });
    for (auto& th : pool) th.join();
  }
  const std::string all = finish();
  std::map<std::string, int> seen;
  std::size_t start = 0;
  for (std::size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
    ++seen[all.substr(start, nl - start)];
  EXPECT_EQ(start, all.size()) << "output does not end with a line end";
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(threads)) << "torn lines were written";
  for (int t = 0; t < threads; ++t)
    EXPECT_EQ(seen["thread " + std::to_string(t) + " says hello"], lines);
}

// Whether thread `tid` of this process sleeps in the kernel on a futex
// (state S in /proc/self/task/<tid>/stat, and a wait channel naming a futex
// wherever the kernel names it: it reads "0" where it hides the name).
bool waits_on_futex(pid_t tid) {
  const std::string task = "/proc/self/task/" + std::to_string(tid);
  std::ifstream stat_file(task + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(stat_file)), {});
  const auto paren = stat.rfind(')');
  if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'S')
    return false;
  std::ifstream wchan_file(task + "/wchan");
  std::string wchan;
  std::getline(wchan_file, wchan);
  return wchan.empty() || wchan == "0" || wchan.find("futex") != std::string::npos;
}

// Another thread's way to the print lock, as the thread under test sees
// it: the other thread says when it is about to take the lock, so that from
// then on, sleeping on a futex means waiting for it.  No sleep of a chosen
// length stands in for it, so a thread that starts late changes nothing.
class Approach {
 public:
  // Called by the other thread just before it takes the lock.
  void arrive() { tid_ = ::gettid(); }
  // Waits until the other thread either waits in the kernel for the lock or
  // has got past it (`past`); says whether it got past.
  template <typename Past>
  bool got_past(Past past) const {
    while (tid_ == 0) std::this_thread::yield();
    while (!past()) {
      if (waits_on_futex(tid_)) return past();
      std::this_thread::yield();
    }
    return true;
  }

 private:
  std::atomic<pid_t> tid_ = 0;
};

// Another thread that takes the print lock once, as soon as it can.
class Contender {
 public:
  Contender()
      : thread_([this] {
          approach_.arrive();
          platform::print_lock();
          took_ = true;
          platform::print_unlock();
        }) {}
  Contender(const Contender&) = delete;
  Contender& operator=(const Contender&) = delete;
  Contender(Contender&&) = delete;
  Contender& operator=(Contender&&) = delete;
  ~Contender() { join(); }
  // Whether it takes the lock now, rather than waiting for it in the kernel.
  bool takes_it_now() {
    return approach_.got_past([this] { return took_.load(); });
  }
  bool took_once_done() {
    join();
    return took_;
  }

 private:
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  Approach approach_;
  std::atomic<bool> took_ = false;
  std::thread thread_;
};

TEST_F(CapturedStderr, NestedLockingByOneThreadThenAnotherThreadTakesIt) {
  Watchdog dog("nested locking");
  platform::print_lock();
  platform::print_lock();
  platform::print_lock();
  platform::print_text("a", 1);
  platform::print_line_end();  // takes and releases the lock itself, nested
  platform::print_unlock();
  platform::print_unlock();
  Contender other;
  EXPECT_FALSE(other.takes_it_now()) << "the lock was released before the last unlock";
  platform::print_unlock();
  EXPECT_TRUE(other.took_once_done());
  EXPECT_EQ(finish(), "a\n");
}

TEST_F(CapturedStderr, AnUnmatchedUnlockDoesNotReleaseAnotherThreadsHold) {
  Watchdog dog("unmatched unlock");
  std::atomic<bool> held = false, release = false;
  std::thread holder([&] {
    platform::print_lock();
    held = true;
    while (!release) std::this_thread::yield();
    platform::print_unlock();
  });
  while (!held) std::this_thread::yield();
  platform::print_unlock();  // this thread holds nothing
  Contender taker;
  EXPECT_FALSE(taker.takes_it_now()) << "a stray unlock released the holder's lock";
  release = true;
  holder.join();
  EXPECT_TRUE(taker.took_once_done());
}

TEST_F(CapturedStderr, AnUnmatchedUnlockChangesNothingForLaterLocks) {
  Watchdog dog("lock after an unmatched unlock");
  platform::print_unlock();  // this thread holds nothing
  platform::print_lock();
  Contender other;
  EXPECT_FALSE(other.takes_it_now()) << "the lock taken after a stray unlock kept nobody out";
  platform::print_unlock();
  EXPECT_TRUE(other.took_once_done());
}

TEST_F(CapturedStderr, ALineEndFromAThreadThatDoesNotHoldTheLockWaitsForTheHolder) {
  Watchdog dog("line end behind a holder");
  platform::print_lock();
  platform::print_text("a", 1);
  Approach approach;
  std::atomic<bool> done = false;
  std::thread other([&] {
    approach.arrive();
    platform::print_line_end();
    done = true;
  });
  // Until the other thread's line end waits for the lock, or, if it does not
  // take it, has landed between "a" and "b".
  EXPECT_FALSE(approach.got_past([&] { return done.load(); }))
      << "the line end did not wait for the lock's holder";
  platform::print_text("b", 1);
  platform::print_line_end();
  platform::print_unlock();
  other.join();
  EXPECT_EQ(finish(), "ab\n\n");
}

// Counts this process's threads asleep in the kernel (state S in
// /proc/self/task/*/stat).
int sleeping_threads() {
  int n = 0;
  DIR* dir = ::opendir("/proc/self/task");
  if (dir == nullptr) return 0;
  // cppcheck-suppress readdirCalled ; one thread reads this directory stream
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const auto paren = stat.rfind(')');
    if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S') ++n;
  }
  ::closedir(dir);
  return n;
}

TEST_F(CapturedStderr, EveryThreadParkedBehindAHeldLockIsReleased) {
  constexpr int waiters = 12;
  Watchdog dog("parked threads");
  const int asleep_before = sleeping_threads();
  std::atomic<int> finished = 0;
  platform::print_lock();
  std::vector<std::thread> pool;
  pool.reserve(waiters);
  for (int t = 0; t < waiters; ++t)
    pool.emplace_back([&] {
      platform::print_lock();
      platform::print_text("w", 1);
      platform::print_line_end();
      platform::print_unlock();
      ++finished;
    });
  // Let them all reach the kernel's futex wait before the lock is released,
  // so the release must wake them one after another.  Waiters that spin
  // instead of sleeping never all show as asleep.
  int asleep = sleeping_threads();
  for (int i = 0; i < 5000 && asleep < asleep_before + waiters; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    asleep = sleeping_threads();
  }
  EXPECT_EQ(finished, 0);
  platform::print_unlock();
  for (auto& th : pool) th.join();
  EXPECT_GE(asleep, asleep_before + waiters) << "the waiters did not all sleep in the kernel";
  EXPECT_EQ(finished, waiters);
  std::string expected;
  for (int i = 0; i < waiters; ++i) expected += "w\n";
  EXPECT_EQ(finish(), expected);
}

}  // namespace
}  // namespace test
