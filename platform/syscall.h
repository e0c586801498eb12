// SPDX-License-Identifier: MIT
// System calls on Linux, without a C library.  The architecture's folder
// supplies the instruction, its registers and the call numbers
// (syscall_arch.h); this is the one typed entry on top of them.
//
// A result in [-4095, -1] is a negated errno; there is no errno variable,
// because errno would live in thread-local storage that the start-up code
// runs without.
#pragma once

#include <cstdint>
#include <type_traits>

#include "syscall_arch.h"

namespace platform {

namespace detail {

template <typename T>
inline long to_word(T value) {
  if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
    return reinterpret_cast<long>(value);
  else
    return static_cast<long>(value);
}

}  // namespace detail

// Integers and pointers go in as machine words, and the raw kernel result
// comes back (negative errno on failure).
template <typename... Args>
requires(sizeof...(Args) <= 6) inline long system_call(long number, Args... args) {
  return arch::raw_system_call(number, detail::to_word(args)...);
}

[[noreturn]] inline void exit_group(int status) {
  system_call(sys::exit_group, status);
  __builtin_unreachable();
}

}  // namespace platform
