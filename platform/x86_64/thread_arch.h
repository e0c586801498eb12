// SPDX-License-Identifier: MIT
// The thread pointer on x86-64 is the base of %fs, which only the kernel can
// set (arch_prctl).  Thread-local storage follows variant II: the TLS block
// ends at the thread pointer, and the thread control block starts there with
// a pointer to itself, which compiled code loads (%fs:0) to find TLS
// addresses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../syscall.h"

namespace platform::arch {

// Variant II: the block lies below the thread pointer.
inline constexpr bool tls_below_thread_pointer = true;
inline constexpr std::size_t tls_gap = 0;
// The control block above the thread pointer: the self pointer, the print
// mutex's address, three unused words, and the slot where compilers keep the
// stack canary (%fs:0x28), so that the layout is the one they expect.
inline constexpr std::size_t tcb_below = 0, tcb_above = 0x30;
inline constexpr std::ptrdiff_t print_mutex_slot = 8;

inline void fill_thread_control_block(unsigned char* tp) {
  *reinterpret_cast<unsigned char**>(tp) = tp;
}

inline bool set_thread_pointer(unsigned char* tp) {
  constexpr int arch_set_fs = 0x1002;
  return system_call(sys::arch_prctl, arch_set_fs, tp) == 0;
}

// A word of the running thread's control block, one instruction.
template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  std::uintptr_t word;
  asm("mov %%fs:%c1, %0" : "=r"(word) : "i"(offset));
  return word;
}

// The thread pointer itself, read back through the control block's self
// pointer.
inline unsigned char* thread_pointer() {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the word is the thread pointer itself
  return reinterpret_cast<unsigned char*>(thread_word<0>());
}

}  // namespace platform::arch
