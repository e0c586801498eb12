// SPDX-License-Identifier: MIT
// System calls on Linux mips64el and mips64, n64 ABI: the call numbers; the
// instruction and its registers are syscall_instruction.h's, which n32
// shares.
#pragma once

#include "syscall_instruction.h"

namespace platform {

// The n64 table: 5000 plus the call's index.
namespace sys {
inline constexpr long write = 5001;
inline constexpr long rt_sigaction = 5013;
inline constexpr long rt_sigprocmask = 5014;
inline constexpr long futex = 5194;
inline constexpr long exit_group = 5205;
inline constexpr long set_thread_area = 5242;
}  // namespace sys

}  // namespace platform
