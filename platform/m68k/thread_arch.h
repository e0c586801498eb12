// SPDX-License-Identifier: MIT
// The thread pointer on m68k is a value the kernel keeps for the thread
// (set_thread_area), which a debugger reads; the ABI reads it through a
// call, __m68k_read_tp, that GCC emits for every thread-local access and the
// C library makes a get_thread_area system call.  Here the start-up also
// keeps it in a5, which no code may use otherwise (-ffixed-a5,
// machine.cmake), and __m68k_read_tp (start.S) copies a5: one register move
// per access instead of a trip into the kernel.
// Thread-local storage follows variant I with mips's bias: the TLS block
// starts 0x7000 bytes below the register's value, so that signed 16-bit
// offsets reach 32 KiB of it, and the thread control block lies below the
// block.  Here, as on the other machines, the thread pointer is where the
// block starts; only the register holds it plus the bias.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../syscall.h"

namespace platform::arch {

inline constexpr std::ptrdiff_t tls_bias = 0x7000;

inline constexpr bool tls_below_thread_pointer = false;
inline constexpr std::size_t tls_gap = 0;
// Below the block, one word: the print mutex's address.
inline constexpr std::size_t tcb_below = sizeof(void*), tcb_above = 0;
inline constexpr std::ptrdiff_t print_mutex_slot = -static_cast<std::ptrdiff_t>(sizeof(void*));

inline void fill_thread_control_block(unsigned char* /*tp*/) {}

// The kernel's copy first, so that a5 holds the value a debugger sees.
inline bool set_thread_pointer(unsigned char* tp) {
  if (system_call(sys::set_thread_area, tp + tls_bias) != 0) return false;
  asm volatile("move.l %0, %%a5" : : "g"(tp + tls_bias) : "memory");
  return true;
}

// a5's value, the kernel's copy as the compiled code reads it.
inline unsigned char* thread_register() {
  unsigned char* value;
  asm("move.l %%a5, %0" : "=g"(value));
  return value;
}

inline unsigned char* thread_pointer() { return thread_register() - tls_bias; }

// A word below or in the block, one load from a5: the offset less the bias
// fits the load's signed 16 bits.
template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  static_assert(offset - tls_bias >= -32768, "beyond a load's reach of the register");
  std::uintptr_t word;
  asm("move.l %c1(%%a5), %0" : "=d"(word) : "i"(offset - tls_bias));
  return word;
}

}  // namespace platform::arch
