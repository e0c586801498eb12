// SPDX-License-Identifier: MIT
// The print lock contended by the threads of one process under a machine's
// own kernel, whose futexes qemu's user mode only forwards to the host's: an
// ordinary program built from the print facility's sources, linked
// statically so that the launch init can run it from a bare initramfs.
// First, threads that find the lock held must sleep in the kernel's futex
// wait, which the kernel itself counts, and the unlock must wake every one
// of them; then many threads print many lines of three writes each, and
// every line must arrive whole, each as often as it was printed.  Standard
// error is a pipe the probe drains itself; its verdict goes to standard
// output, "ok" or one line saying what went wrong, within a deadline of its
// own, so that a lost wake-up fails the case instead of hanging the boot.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/print.h"

namespace {

// Generous beside the second or so the probe takes on a quiet host: a busy
// one's emulation may be many times slower.
constexpr long deadline_seconds = 90;
// What the probe is doing, for the deadline's message.
std::atomic<const char*> stage = "starting";

void say(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(1, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void at_deadline(int /*signal*/) {
  // Only async-signal-safe calls here: the threads may be stuck anywhere.
  constexpr char head[] = "FAIL: no verdict within the deadline, while ";
  (void)!::write(1, head, sizeof head - 1);
  const char* what = stage.load();
  std::size_t n = 0;
  while (what[n] != 0) ++n;
  (void)!::write(1, what, n);
  (void)!::write(1, "\n", 1);
  ::_exit(1);
}

// How many threads sleep in the kernel on the print mutex's word: a requeue
// from the word onto itself that wakes none leaves every sleeper where it
// was and returns their count.  Through the C library, which passes a fifth
// argument on every machine (o32's goes on the stack).
long sleepers() {
  auto* word = reinterpret_cast<std::uint32_t*>(&platform::print_mutex());
  const long n = ::syscall(SYS_futex, word, long{FUTEX_REQUEUE_PRIVATE}, 0L, long{INT_MAX}, word);
  return n < 0 ? 0 : n;
}

void print_line(const std::string& head, const std::string& tail) {
  platform::print_lock();
  platform::print_text(head.data(), head.size());
  platform::print_text(tail.data(), tail.size());
  platform::print_line_end();
  platform::print_unlock();
}

// Threads that come to the lock while this one holds it must all reach the
// kernel's wait, and none may get past it, before the unlock; a lock that
// keeps nobody out or lets them spin shows here, and a release that wakes
// nobody leaves them asleep until the deadline.  Returns the failure, or "".
std::string parked_threads_are_woken(int waiters) {
  stage = "waiting for the parked threads to sleep in the kernel";
  std::atomic<int> finished = 0;
  platform::print_lock();
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(waiters));
  for (int t = 0; t < waiters; ++t)
    pool.emplace_back([&finished] {
      print_line("parked", " thread woken");
      ++finished;
    });
  long asleep = 0;
  while ((asleep = sleepers()) < waiters && finished == 0) std::this_thread::yield();
  const int early = finished;
  stage = "joining the parked threads after the unlock: a lost wake-up?";
  platform::print_unlock();
  for (auto& thread : pool) thread.join();
  if (early != 0) return std::to_string(early) + " parked threads got past the held lock";
  if (asleep != waiters)
    return std::to_string(asleep) + " of " + std::to_string(waiters) +
           " parked threads slept in the kernel";
  return "";
}

// Enough lines to fill the pipe many times over, so that holders block in
// write and the others queue at the lock.
void print_many_lines(int threads, int lines) {
  stage = "printing from many threads";
  const std::string tail(64, '.');
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([t, lines, &tail] {
      const std::string head = "thread " + std::to_string(t) + " ";
      for (int i = 0; i < lines; ++i) print_line(head, tail);
    });
  for (auto& thread : pool) thread.join();
}

}  // namespace

int main() {
  // A kernel without interval timers would leave the probe no deadline.
  const itimerval deadline{{0, 0}, {deadline_seconds, 0}};
  if (std::signal(SIGALRM, at_deadline) == SIG_ERR ||
      ::setitimer(ITIMER_REAL, &deadline, nullptr) != 0) {
    say("FAIL: no deadline: the timer could not be set\n");
    return 1;
  }
  constexpr int waiters = 4, threads = 6, lines = 300;

  // Standard error becomes a pipe, drained by a thread of its own.
  int fds[2];
  if (::pipe(fds) != 0) {
    say("FAIL: pipe\n");
    return 1;
  }
  const int saved = ::dup(2);
  ::dup2(fds[1], 2);
  ::close(fds[1]);
  std::string all;
  std::thread reader([fd = fds[0], &all] {
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
      all.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
  });

  const std::string parked = parked_threads_are_woken(waiters);
  print_many_lines(threads, lines);
  // The pipe's last writer goes, and the reader sees its end.
  ::dup2(saved, 2);
  ::close(saved);
  stage = "reading back the lines";
  reader.join();

  std::map<std::string, int> seen;
  std::size_t start = 0;
  for (std::size_t end = 0; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
    ++seen[all.substr(start, end - start)];
  std::map<std::string, int> want{{"parked thread woken", waiters}};
  for (int t = 0; t < threads; ++t)
    want["thread " + std::to_string(t) + " " + std::string(64, '.')] = lines;
  std::string failure = parked;
  if (failure.empty() && start != all.size()) failure = "the output does not end with a line end";
  if (failure.empty() && seen != want) {
    std::size_t torn = 0;
    for (const auto& [line, count] : seen)
      if (!want.contains(line)) torn += static_cast<std::size_t>(count);
    failure = std::to_string(torn) + " torn lines, " + std::to_string(seen.size()) +
              " different lines where " + std::to_string(want.size()) + " were printed";
  }
  say(failure.empty() ? "ok\n" : "FAIL: " + failure + "\n");
  return failure.empty() ? 0 : 1;
}
