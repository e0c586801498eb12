// SPDX-License-Identifier: MIT
// The print facility's sources built as ordinary hosted code, for the thread
// tests: where the product's start-up puts the print mutex is its own
// business; here it is an ordinary global.
#include "../../platform/print.h"

namespace platform {

Mutex& print_mutex() {
  static Mutex mutex;
  return mutex;
}

}  // namespace platform
