// SPDX-License-Identifier: MIT
// The thread pointer on alpha is the PALcode's unique value for the thread,
// which user code writes with `call_pal wruniq` (0x9f, the value in a0) and
// reads with `call_pal rduniq` (0x9e, into v0), no system call either way.
// Thread-local storage follows variant I: a 16-byte thread control block
// starts at the thread pointer and the TLS block follows it, at 16 rounded
// up to the block's alignment, where the linker resolves TLS offsets from.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::arch {

inline constexpr bool tls_below_thread_pointer = false;
inline constexpr std::size_t tls_gap = 16;
// The control block's two words are the C library's to use; with no dynamic
// loader the second holds the print mutex's address.
inline constexpr std::size_t tcb_below = 0, tcb_above = 16;
inline constexpr std::ptrdiff_t print_mutex_slot = 8;

inline void fill_thread_control_block(unsigned char* /*tp*/) {}

inline bool set_thread_pointer(unsigned char* tp) {
  register unsigned char* a0 asm("$16") = tp;
  asm volatile("call_pal 0x9f" : : "r"(a0) : "memory");
  return true;
}

// What compiled code reads for thread-local variables.
inline unsigned char* thread_pointer() {
  register unsigned char* v0 asm("$0");
  asm("call_pal 0x9e" : "=r"(v0));
  return v0;
}

template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  return *reinterpret_cast<const std::uintptr_t*>(thread_pointer() + offset);
}

}  // namespace platform::arch
