// SPDX-License-Identifier: MIT
// The main thread's thread pointer and thread-local storage, x86-64 variant
// II: the TLS block lies just below the thread pointer, and the thread
// control block starts at it with a pointer to itself (read back as %fs:0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "mutex.h"

namespace platform {

struct ThreadControlBlock {
  ThreadControlBlock* self;    // %fs:0, which compiled TLS access code loads
  Mutex* print_mutex;          // %fs:8, the process's one print mutex
  std::uintptr_t reserved[3];  // unused: keeps the canary at the offset compilers expect
  std::uintptr_t stack_guard;  // %fs:0x28, where compilers keep the stack canary
};
static_assert(offsetof(ThreadControlBlock, print_mutex) == 8);
static_assert(offsetof(ThreadControlBlock, stack_guard) == 0x28);

// Everything the main thread needs, in one object that the start-up keeps in
// its own never-returning frame: the kernel has already filled the stack page
// it lands on, so start-up and the first print touch no page of their own.
struct MainThread {
  static constexpr std::size_t tls_capacity = 256;
  static constexpr std::size_t tls_max_align = 64;
  alignas(tls_max_align) unsigned char tls[tls_capacity];
  ThreadControlBlock tcb;  // the thread pointer: the end of tls, suitably aligned
  Mutex print_mutex;
};
static_assert(offsetof(MainThread, tcb) == MainThread::tls_capacity &&
                  MainThread::tls_capacity % MainThread::tls_max_align == 0,
              "the thread pointer must be the end of the buffer, aligned for any TLS block");

// Lays out this executable's TLS image below the thread pointer and installs
// the thread pointer.  False if the image does not fit or the kernel refuses:
// no code that touches thread-local storage may run after that.
bool set_up_main_thread(MainThread& thread);

}  // namespace platform
