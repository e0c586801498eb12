// SPDX-License-Identifier: MIT
// The thread pointer on arm is the kernel's TLS value, which only the kernel
// sets (the arm-private set_tls) and which ARMv6K and later cores let user
// code read from coprocessor 15's user read-only thread register.
// Thread-local storage follows variant I: an 8-byte thread control block
// starts at the thread pointer and the TLS block follows it, at 8 rounded up
// to the block's alignment, where the linker resolves TLS offsets from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../syscall.h"

namespace platform::arch {

inline constexpr bool tls_below_thread_pointer = false;
inline constexpr std::size_t tls_gap = 8;
// The control block's two words are the C library's to use; with no dynamic
// loader the second holds the print mutex's address.
inline constexpr std::size_t tcb_below = 0, tcb_above = 8;
inline constexpr std::ptrdiff_t print_mutex_slot = 4;

inline void fill_thread_control_block(unsigned char* /*tp*/) {}

inline bool set_thread_pointer(unsigned char* tp) { return system_call(sys::set_tls, tp) == 0; }

// What the compiler itself emits for thread-local variables: the coprocessor
// read on armhf, a call to __aeabi_read_tp on armel.
inline unsigned char* thread_pointer() {
  return static_cast<unsigned char*>(__builtin_thread_pointer());
}

template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  return *reinterpret_cast<const std::uintptr_t*>(thread_pointer() + offset);
}

}  // namespace platform::arch
