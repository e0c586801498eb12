// SPDX-License-Identifier: MIT
// The thread pointer on ppc64le and ppc64 is the register r13, which user code sets
// itself: no system call, nothing to refuse.  Thread-local storage follows
// variant I, with the ABI's bias (ELFv2's and ELFv1's alike): r13 points 0x7000 bytes past the
// start of the TLS block, so that one signed 16-bit displacement reaches
// 64 KiB of it, and the linker resolves TLS offsets against that biased
// value.  The thread control block lies below the block.  The pointer this
// file hands the common code is the block's start, r13 less the bias, so
// that the common code sees variant I without a gap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::arch {

inline constexpr bool tls_below_thread_pointer = false;
inline constexpr std::size_t tls_gap = 0;
// Below the block, one word: the print mutex's address.
inline constexpr std::size_t tcb_below = 8, tcb_above = 0;
inline constexpr std::ptrdiff_t print_mutex_slot = -8;
// What r13 holds beyond the TLS block's start.
inline constexpr std::ptrdiff_t tp_bias = 0x7000;

inline void fill_thread_control_block(unsigned char* /*tp*/) {}

// NOLINTNEXTLINE(readability-non-const-parameter): code writes the block through r13
inline bool set_thread_pointer(unsigned char* tp) {
  asm volatile("addi 13, %0, %1" : : "b"(tp), "i"(tp_bias) : "r13", "memory");
  return true;
}

template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  std::uintptr_t word;
  asm("ld %0, %1(13)" : "=r"(word) : "i"(offset - tp_bias));
  return word;
}

inline unsigned char* thread_pointer() {
  unsigned char* tp;
  asm("addi %0, 13, %1" : "=r"(tp) : "i"(-tp_bias));
  return tp;
}

}  // namespace platform::arch
