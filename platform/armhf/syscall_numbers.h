// SPDX-License-Identifier: MIT
// The call numbers of Linux on arm, EABI, which armhf and armel share.
#pragma once

namespace platform {

namespace sys {
inline constexpr long write = 4;
inline constexpr long rt_sigaction = 174;
inline constexpr long rt_sigprocmask = 175;
// The call with 32-bit times, not futex_time64 (422): the lock never passes
// a timeout, so the time type is moot, and 240 is in every arm kernel and in
// every container engine's system-call filter, where 422 needs Linux 5.1 and
// a newer filter.  A kernel built without the 32-bit time calls answers
// ENOSYS; a waiter then spins on the word instead of sleeping, slower but
// still correct.
inline constexpr long futex = 240;
inline constexpr long exit_group = 248;
// The arm-private calls start at 0xf0000; this one sets the thread pointer,
// which user code then reads from coprocessor 15 or the kernel's helper.
inline constexpr long set_tls = 0xf0005;
}  // namespace sys

}  // namespace platform
