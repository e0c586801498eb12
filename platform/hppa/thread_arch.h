// SPDX-License-Identifier: MIT
// The thread pointer on hppa is control register 27, which user code reads
// (`mfctl %cr27`) and only the kernel writes, through the gateway page's
// entry at 0xe0, with the value in r26.  Thread-local storage follows
// variant I: an 8-byte thread control block starts at the thread pointer
// and the TLS block follows it, at 8 rounded up to the block's alignment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::arch {

inline constexpr bool tls_below_thread_pointer = false;
inline constexpr std::size_t tls_gap = 8;
// The control block's two words are the C library's to use; with no dynamic
// loader the second holds the print mutex's address.
inline constexpr std::size_t tcb_below = 0, tcb_above = 8;
inline constexpr std::ptrdiff_t print_mutex_slot = 4;

inline void fill_thread_control_block(unsigned char* /*tp*/) {}

// The gateway's branch writes its return address to r31; the entry keeps
// every other register.
inline bool set_thread_pointer(unsigned char* tp) {
  register unsigned char* r26 asm("r26") = tp;
  asm volatile("ble 0xe0(%%sr2, %%r0)\n\tnop" : "+r"(r26) : : "r31", "memory");
  return true;
}

inline unsigned char* thread_pointer() {
  unsigned char* tp;
  asm("mfctl %%cr27, %0" : "=r"(tp));
  return tp;
}

template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  return *reinterpret_cast<const std::uintptr_t*>(thread_pointer() + offset);
}

}  // namespace platform::arch
