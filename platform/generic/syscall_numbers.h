// SPDX-License-Identifier: MIT
// The call numbers of the kernel's generic table (asm-generic/unistd.h),
// which aarch64 and riscv64 both use; x86-64 has a table of its own.
#pragma once

namespace platform {

namespace sys {
inline constexpr long write = 64;
inline constexpr long rt_sigaction = 134;
inline constexpr long rt_sigprocmask = 135;
inline constexpr long futex = 98;
inline constexpr long exit_group = 94;
}  // namespace sys

}  // namespace platform
