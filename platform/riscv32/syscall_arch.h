// SPDX-License-Identifier: MIT
// System calls on Linux riscv32: the generic table, without the calls of
// 32-bit time, so futex is futex_time64's number; the instruction and its
// registers are riscv64's (riscv64/syscall_instruction.h).
#pragma once

#include "../riscv64/syscall_instruction.h"

namespace platform {

namespace sys {
inline constexpr long write = 64;
inline constexpr long rt_sigaction = 134;
inline constexpr long rt_sigprocmask = 135;
// The lock passes no timeout, so the timespec's width does not matter here.
inline constexpr long futex = 422;
inline constexpr long exit_group = 94;
}  // namespace sys

}  // namespace platform
