// SPDX-License-Identifier: MIT
// System calls on Linux mipsn32el and mipsn32, n32 ABI: the call numbers,
// n32's own table; the instruction and its registers are n64's
// (mips64el/syscall_instruction.h).
#pragma once

#include "../mips64el/syscall_instruction.h"

namespace platform {

// The n32 table: 6000 plus the call's index.  futex is the 32-bit time's,
// as n32's struct timespec is.
namespace sys {
inline constexpr long write = 6001;
inline constexpr long rt_sigaction = 6013;
inline constexpr long rt_sigprocmask = 6014;
inline constexpr long futex = 6194;
inline constexpr long exit_group = 6205;
inline constexpr long set_thread_area = 6246;
}  // namespace sys

}  // namespace platform
