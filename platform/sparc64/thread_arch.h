// SPDX-License-Identifier: MIT
// The thread pointer on sparc64 and sparc is the register g7, which the ABI
// reserves for it and user code sets itself: no system call, nothing to
// refuse.  Thread-local storage follows variant II: the TLS block ends at
// the thread pointer, and compiled code adds TLS offsets (negative) to g7.
// The control block above it holds one word of ours.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::arch {

// Variant II: the block lies below the thread pointer.
inline constexpr bool tls_below_thread_pointer = true;
inline constexpr std::size_t tls_gap = 0;
// Above the thread pointer, one word: the print mutex's address.
inline constexpr std::size_t tcb_below = 0, tcb_above = sizeof(void*);
inline constexpr std::ptrdiff_t print_mutex_slot = 0;

inline void fill_thread_control_block(unsigned char* /*tp*/) {}

// NOLINTNEXTLINE(readability-non-const-parameter): code writes the block through g7
inline bool set_thread_pointer(unsigned char* tp) {
  asm volatile("mov %0, %%g7" : : "r"(tp) : "memory");
  return true;
}

inline unsigned char* thread_pointer() {
  unsigned char* tp;
  asm("mov %%g7, %0" : "=r"(tp));
  return tp;
}

// A word of the control block, one load from g7.
template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  std::uintptr_t word;
  if constexpr (sizeof(word) == 8) {
    asm("ldx [%%g7 + %1], %0" : "=r"(word) : "i"(offset));
  } else {
    asm("ld [%%g7 + %1], %0" : "=r"(word) : "i"(offset));
  }
  return word;
}

}  // namespace platform::arch
