// SPDX-License-Identifier: MIT
#include "platform/print.h"

namespace {
// The greeting text without a terminating zero: 12 bytes, handed over with
// their length.
constexpr char greeting_text[] = {'H', 'e', 'l', 'l', 'o', ' ', 'W', 'o', 'r', 'l', 'd', '!'};
}  // namespace

void main() {
  platform::print_lock();
  platform::print_text(greeting_text, sizeof greeting_text);
  platform::print_line_end();
  platform::print_unlock();
}
