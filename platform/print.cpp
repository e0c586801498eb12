// SPDX-License-Identifier: MIT
#include "print.h"

#include "syscall.h"

namespace platform {

namespace {
// constinit: zero in the TLS image, so no code runs to initialise it.
constinit thread_local unsigned hold_count = 0;
constexpr int standard_error = 2;
constexpr char line_feed = '\n';
}  // namespace

void print_lock() {
  if (hold_count++ == 0) print_mutex().lock();
}

void print_unlock() {
  // An unlock without a matching lock must not release a mutex this thread
  // does not hold.
  if (hold_count == 0) return;
  if (--hold_count == 0) print_mutex().unlock();
}

void print_text(const char* text, std::size_t length) {
  system_call(sys::write, standard_error, text, length);
}

void print_line_end() {
  print_lock();
  system_call(sys::write, standard_error, &line_feed, 1);
  print_unlock();
}

}  // namespace platform
