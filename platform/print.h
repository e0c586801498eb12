// SPDX-License-Identifier: MIT
// The diagnostic print facility: unbuffered writes to standard error under
// one process-wide print lock that a thread may take again while it holds it.
#pragma once

#include <cstddef>

#include "mutex.h"

namespace platform {

// Takes the print lock; a thread that already holds it only counts one more.
void print_lock();
// Gives back one hold; the lock is released with the last.
void print_unlock();
// One write(2, text, length); its result is neither examined nor retried.
void print_text(const char* text, std::size_t length);
// One write of a single line feed, under the print lock.
void print_line_end();

// The process's one print mutex; the thread facility says where it lives.
Mutex& print_mutex();

}  // namespace platform
