// SPDX-License-Identifier: MIT
// The thread pointer on riscv32 is riscv64's register tp, set by user code
// alone, with variant I's TLS and no gap; the thread control block's word,
// the print mutex's address, is 4 bytes, and loaded with lw.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::arch {

inline constexpr bool tls_below_thread_pointer = false;
inline constexpr std::size_t tls_gap = 0;
// Below the thread pointer, one word: the print mutex's address.
inline constexpr std::size_t tcb_below = 4, tcb_above = 0;
inline constexpr std::ptrdiff_t print_mutex_slot = -4;

inline void fill_thread_control_block(unsigned char* /*tp*/) {}

inline bool set_thread_pointer(unsigned char* tp) {
  asm volatile("mv tp, %0" : : "r"(tp) : "memory");
  return true;
}

template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  std::uintptr_t word;
  asm("lw %0, %1(tp)" : "=r"(word) : "i"(offset));
  return word;
}

inline unsigned char* thread_pointer() {
  unsigned char* tp;
  asm("mv %0, tp" : "=r"(tp));
  return tp;
}

}  // namespace platform::arch
