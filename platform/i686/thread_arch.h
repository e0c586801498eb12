// SPDX-License-Identifier: MIT
// The thread pointer on i686 is the base of the segment that %gs selects: the
// kernel installs a descriptor in the thread's table (set_thread_area), and
// %gs is then loaded with its selector.  Thread-local storage follows variant
// II: the TLS block ends at the thread pointer, and the thread control block
// starts there with a pointer to itself, which compiled code loads (%gs:0)
// to find TLS addresses.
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
// stack canary (%gs:0x14), so that the layout is the one they expect.
inline constexpr std::size_t tcb_below = 0, tcb_above = 0x18;
inline constexpr std::ptrdiff_t print_mutex_slot = 4;

inline void fill_thread_control_block(unsigned char* tp) {
  *reinterpret_cast<unsigned char**>(tp) = tp;
}

// The kernel's struct user_desc, the flags as the word its bit-fields make.
struct SegmentDescriptor {
  std::uint32_t entry;
  std::uint32_t base;
  std::uint32_t limit;
  std::uint32_t flags;
};

inline bool set_thread_pointer(unsigned char* tp) {
  // A 32-bit segment counted in pages, usable, whose limit of 0xfffff pages
  // spans the whole 4 GiB, so that the negative offsets of variant II wrap
  // around to the block below the base.  Entry -1 asks the kernel for a free
  // one, which it writes back.
  constexpr std::uint32_t seg_32bit = 1, limit_in_pages = 1 << 4, useable = 1 << 6;
  SegmentDescriptor descriptor{~std::uint32_t{0},
                               static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tp)),
                               0xfffff, seg_32bit | limit_in_pages | useable};
  if (system_call(sys::set_thread_area, &descriptor) != 0) return false;
  // The selector: the entry in the global table (bit 2 clear) at user
  // privilege (3).
  const std::uint32_t selector = descriptor.entry << 3 | 3;
  asm volatile("movw %w0, %%gs" : : "r"(selector) : "memory");
  return true;
}

// A word of the running thread's control block, one instruction.
template <std::ptrdiff_t offset>
inline std::uintptr_t thread_word() {
  std::uintptr_t word;
  asm("movl %%gs:%c1, %0" : "=r"(word) : "i"(offset));
  return word;
}

// The thread pointer itself, read back through the control block's self
// pointer.
inline unsigned char* thread_pointer() {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the word is the thread pointer itself
  return reinterpret_cast<unsigned char*>(thread_word<0>());
}

}  // namespace platform::arch
