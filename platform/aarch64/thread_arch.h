// SPDX-License-Identifier: MIT
// The thread pointer on aarch64 is the register tpidr_el0, which user code
// sets itself: no system call, nothing to refuse.  Thread-local storage
// follows variant I: a 16-byte thread control block starts at the thread
// pointer, and the TLS block follows it at the control block's size rounded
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
  asm volatile("msr tpidr_el0, %0" : : "r"(tp) : "memory");
  return true;
}

inline unsigned char* thread_pointer() {
  unsigned char* tp;
  asm("mrs %0, tpidr_el0" : "=r"(tp));
  return tp;
}

template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  return *reinterpret_cast<const std::uintptr_t*>(thread_pointer() + offset);
}

}  // namespace platform::arch
