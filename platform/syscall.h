// System calls on Linux x86-64, without a C library.
//
// The kernel takes the call number in rax and up to six arguments in rdi,
// rsi, rdx, r10, r8 and r9; it returns the result in rax and clobbers rcx
// (return address) and r11 (saved flags).  A result in [-4095, -1] is a
// negated errno; there is no errno variable, because errno would live in
// thread-local storage that the start-up code runs without.
#pragma once

#include <cstdint>
#include <type_traits>

namespace platform {

namespace sys {
inline constexpr long write = 1;
inline constexpr long rt_sigaction = 13;
inline constexpr long rt_sigprocmask = 14;
inline constexpr long arch_prctl = 158;
inline constexpr long futex = 202;
inline constexpr long exit_group = 231;
}  // namespace sys

namespace detail {
template <typename T>
inline long to_word(T value) {
  if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
    return reinterpret_cast<long>(value);
  else
    return static_cast<long>(value);
}
}  // namespace detail

// One typed entry to the `syscall` instruction: integers and pointers go in
// as machine words, and the raw kernel result comes back (negative errno on
// failure).  Only the registers a call uses are loaded.
template <typename... Args>
requires(sizeof...(Args) <= 6) inline long system_call(long number, Args... args) {
  const long a[6] = {detail::to_word(args)...};
  constexpr auto count = sizeof...(Args);
  long result = number;
  // "memory": the kernel reads and writes through pointer arguments.
  if constexpr (count == 0) {
    asm volatile("syscall" : "+a"(result) : : "rcx", "r11", "memory");
  } else if constexpr (count == 1) {
    asm volatile("syscall" : "+a"(result) : "D"(a[0]) : "rcx", "r11", "memory");
  } else if constexpr (count == 2) {
    asm volatile("syscall" : "+a"(result) : "D"(a[0]), "S"(a[1]) : "rcx", "r11", "memory");
  } else if constexpr (count == 3) {
    asm volatile("syscall"
                 : "+a"(result)
                 : "D"(a[0]), "S"(a[1]), "d"(a[2])
                 : "rcx", "r11", "memory");
  } else {
    // cppcheck-suppress constStatement ; read by the asm below through its register
    register long r10 asm("r10") = a[3];
    if constexpr (count == 4) {
      asm volatile("syscall"
                   : "+a"(result)
                   : "D"(a[0]), "S"(a[1]), "d"(a[2]), "r"(r10)
                   : "rcx", "r11", "memory");
    } else {
      // cppcheck-suppress constStatement ; read by the asm below through its register
      register long r8 asm("r8") = a[4];
      // cppcheck-suppress constStatement ; read by the asm below through its register
      register long r9 asm("r9") = a[5];
      asm volatile("syscall"
                   : "+a"(result)
                   : "D"(a[0]), "S"(a[1]), "d"(a[2]), "r"(r10), "r"(r8), "r"(r9)
                   : "rcx", "r11", "memory");
    }
  }
  return result;
}

[[noreturn]] inline void exit_group(int status) {
  system_call(sys::exit_group, status);
  __builtin_unreachable();
}

}  // namespace platform
