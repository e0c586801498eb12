// SPDX-License-Identifier: MIT
// The thread pointer on s390 (31-bit) is the access register a0 alone, which
// user code sets itself: no system call, nothing to refuse.  Thread-local
// storage follows variant II, as on s390x: the TLS block ends at the thread
// pointer, and the thread control block starts there; compiled code adds
// TLS offsets (negative) to the thread pointer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::arch {

// Variant II: the block lies below the thread pointer.
inline constexpr bool tls_below_thread_pointer = true;
inline constexpr std::size_t tls_gap = 0;
// The control block above the thread pointer: the self pointer, the print
// mutex's address, three unused words, and the slot where GCC keeps the
// stack canary (0x14 past the thread pointer), so that the layout is the one
// compilers expect.
inline constexpr std::size_t tcb_below = 0, tcb_above = 0x18;
inline constexpr std::ptrdiff_t print_mutex_slot = 4;

// The self pointer is also what set_thread_pointer loads a0 from.
inline void fill_thread_control_block(unsigned char* tp) {
  *reinterpret_cast<unsigned char**>(tp) = tp;
}

// lam loads a0 from the self pointer; the input operand orders it after the
// store.  a1 is left alone: only s390x's 64-bit pointer needs a second half.
// NOLINTNEXTLINE(readability-non-const-parameter): every machine's signature
inline bool set_thread_pointer(unsigned char* tp) {
  asm volatile("lam %%a0, %%a0, %0"
               :
               : "Q"(*reinterpret_cast<unsigned char* const*>(tp))
               : "memory");
  return true;
}

// The thread pointer, read from a0 as compilers do.
inline unsigned char* thread_pointer() {
  std::uintptr_t tp;
  asm("ear %0, %%a0" : "=r"(tp));
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the register holds the thread pointer
  return reinterpret_cast<unsigned char*>(tp);
}

template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  return *reinterpret_cast<const std::uintptr_t*>(thread_pointer() + offset);
}

}  // namespace platform::arch
