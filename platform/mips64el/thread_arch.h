// SPDX-License-Identifier: MIT
// The thread pointer on mips, under n64 and o32 alike, is the kernel's
// UserLocal value, which only the kernel sets (set_thread_area) and code
// reads with `rdhwr $3, $29`.
// Thread-local storage follows variant I with a bias: the TLS block starts
// 0x7000 bytes below the register's value, so that signed 16-bit offsets
// reach 32 KiB of it, and the thread control block lies below the block.
// Here, as on the other machines, the thread pointer is where the block
// starts; only the register holds it plus the bias.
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

inline bool set_thread_pointer(unsigned char* tp) {
  return system_call(sys::set_thread_area, tp + tls_bias) == 0;
}

// The register's value.  Compilers read it into v1 ($3) alone, the one
// register for which the kernel's fast emulation of rdhwr works on a
// processor without UserLocal.
inline unsigned char* thread_register() {
  register unsigned char* value asm("$3");
  asm("rdhwr %0, $29" : "=r"(value));
  return value;
}

inline unsigned char* thread_pointer() { return thread_register() - tls_bias; }

// A word below or in the block, one load from the register: the offset less
// the bias fits the load's signed 16 bits.
template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  static_assert(offset - tls_bias >= -32768, "beyond a load's reach of the register");
  std::uintptr_t word;
  if constexpr (sizeof(word) == 8) {
    asm("ld %0, %1(%2)" : "=r"(word) : "i"(offset - tls_bias), "r"(thread_register()));
  } else {
    asm("lw %0, %1(%2)" : "=r"(word) : "i"(offset - tls_bias), "r"(thread_register()));
  }
  return word;
}

}  // namespace platform::arch
