// SPDX-License-Identifier: MIT
// The thread pointer on riscv64 is the register tp, which user code sets
// itself: no system call, nothing to refuse.  Thread-local storage follows
// variant I with no gap: the TLS block starts at the thread pointer, and the
// thread control block lies below it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::arch {

inline constexpr bool tls_below_thread_pointer = false;
inline constexpr std::size_t tls_gap = 0;
// Below the thread pointer, one word: the print mutex's address.
inline constexpr std::size_t tcb_below = 8, tcb_above = 0;
inline constexpr std::ptrdiff_t print_mutex_slot = -8;

inline void fill_thread_control_block(unsigned char* /*tp*/) {}

inline bool set_thread_pointer(unsigned char* tp) {
  asm volatile("mv tp, %0" : : "r"(tp) : "memory");
  return true;
}

template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  std::uintptr_t word;
  asm("ld %0, %1(tp)" : "=r"(word) : "i"(offset));
  return word;
}

inline unsigned char* thread_pointer() {
  unsigned char* tp;
  asm("mv %0, tp" : "=r"(tp));
  return tp;
}

}  // namespace platform::arch
