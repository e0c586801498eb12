// SPDX-License-Identifier: MIT
// A process-private futex mutex with three states: 0 free, 1 held, 2 held
// with (possibly) waiters.  Taking a free mutex and releasing one nobody
// waits for are a single atomic instruction each, with no system call.
#pragma once

#include <atomic>
#include <cstdint>

#include "syscall.h"

namespace platform {

class Mutex {
 public:
  constexpr Mutex() = default;
  ~Mutex() = default;
  // Waiters sleep on the word's address: a mutex never moves.
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  Mutex(Mutex&&) = delete;
  Mutex& operator=(Mutex&&) = delete;

  void lock() {
    std::uint32_t state = free;
    if (word_.compare_exchange_strong(state, held, std::memory_order_acquire,
                                      std::memory_order_relaxed))
      return;
    // Contended: mark the word "held with waiters" before sleeping, so the
    // holder's unlock knows a wake-up is owed; whoever takes the mutex on this
    // path leaves it at 2, which may cost one needless wake but never loses one.
    if (state != waited) state = word_.exchange(waited, std::memory_order_acquire);
    while (state != free) {
      futex(futex_wait_private, waited);
      state = word_.exchange(waited, std::memory_order_acquire);
    }
  }

  void unlock() {
    if (word_.exchange(free, std::memory_order_release) == waited) futex(futex_wake_private, 1);
  }

 private:
  static constexpr std::uint32_t free = 0, held = 1, waited = 2;
  // FUTEX_WAIT (0) and FUTEX_WAKE (1), with FUTEX_PRIVATE_FLAG (128): the
  // word is never shared with another process.
  static constexpr int futex_wait_private = 128, futex_wake_private = 129;

  void futex(int op, std::uint32_t value) {
    // The kernel compares the word itself: a wait on a word that is no longer
    // 2 returns at once (EAGAIN), which closes the race with unlock.
    system_call(sys::futex, reinterpret_cast<std::uint32_t*>(&word_), op, value, nullptr);
  }

  std::atomic<std::uint32_t> word_{free};
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
};

}  // namespace platform
