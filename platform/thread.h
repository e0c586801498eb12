// SPDX-License-Identifier: MIT
// The main thread's thread pointer and thread-local storage.  Where the TLS
// block and the thread control block lie around the thread pointer is the
// architecture's (thread_arch.h); the arithmetic that places them is here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mutex.h"
#include "thread_arch.h"

namespace platform {

// n rounded up to a multiple of align, a power of two.
constexpr std::uintptr_t align_up(std::uintptr_t n, std::uintptr_t align) {
  return (n + align - 1) & ~(align - 1);
}

// Everything the main thread needs, in one object that the start-up keeps in
// its own never-returning frame: the kernel has already filled the stack page
// it lands on, so start-up and the first print touch no page of their own.
struct MainThread {
  static constexpr std::size_t tls_capacity = 256;
  static constexpr std::size_t tls_max_align = 64;
  // Room below and above the thread pointer, for the TLS block (below it in
  // variant II, after the gap above it in variant I) and the control block.
  static constexpr std::size_t room_below =
      align_up(arch::tls_below_thread_pointer ? tls_capacity : arch::tcb_below, tls_max_align);
  static constexpr std::size_t room_above =
      arch::tls_below_thread_pointer ? arch::tcb_above
                                     : align_up(arch::tls_gap, tls_max_align) + tls_capacity;

  // The thread pointer is room_below into the area, aligned for any block.
  alignas(tls_max_align) unsigned char area[room_below + room_above];
  Mutex print_mutex;

  unsigned char* thread_pointer() { return area + room_below; }
};
static_assert(MainThread::room_below % MainThread::tls_max_align == 0,
              "the thread pointer must be aligned for any TLS block");
static_assert(arch::tcb_above <= MainThread::room_above &&
              arch::tcb_below <= MainThread::room_below);

// Lays out this executable's TLS image around the thread pointer and
// installs the thread pointer.  False if the image does not fit or the
// kernel refuses: no code that touches thread-local storage may run after
// that.
bool set_up_main_thread(MainThread& thread);

}  // namespace platform
