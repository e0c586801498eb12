// SPDX-License-Identifier: MIT
// The program's system calls as the kernel numbers them for it, where the
// host's kernel runs it itself: the host's own table for an x86-64 program,
// the 32-bit one for an i686 program on an x86-64 kernel.  ptrace and
// seccomp see those numbers, and the architecture seccomp reports.  Under
// an emulator the tests that read them are skipped.
#pragma once

#include <linux/audit.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace test::target {

// The program's word and pointer size, from the machine table.
inline constexpr std::size_t word_size = GREETING_POINTER_SIZE;
inline constexpr bool compat = word_size == 4;

struct Calls {
  long write, rt_sigaction, rt_sigprocmask, exit_group;
  // The call that installs the thread pointer, which a run makes first:
  // arch_prctl(ARCH_SET_FS, tp), or set_thread_area(&descriptor) with the
  // base in the descriptor's second word.
  long thread_call;
  std::uint32_t audit_arch;
};

// The 32-bit table's numbers are spelled out: its header (asm/unistd_32.h)
// would redefine the host's __NR_ macros, which <sys/syscall.h> and the
// tests' own calls use.
inline constexpr Calls i386_calls = {4, 174, 175, 252, 243, AUDIT_ARCH_I386};
inline constexpr Calls x86_64_calls = {SYS_write,      SYS_rt_sigaction, SYS_rt_sigprocmask,
                                       SYS_exit_group, SYS_arch_prctl,   AUDIT_ARCH_X86_64};

inline constexpr Calls calls = compat ? i386_calls : x86_64_calls;

inline constexpr long write = calls.write, rt_sigaction = calls.rt_sigaction,
                      rt_sigprocmask = calls.rt_sigprocmask, exit_group = calls.exit_group,
                      thread_call = calls.thread_call;

// The calls that read or write a descriptor's contents, by name and number.
struct StreamCallName {
  long number;
  const char* name;
};
inline constexpr StreamCallName i386_stream_calls[] = {
    {3, "read"},       {4, "write"},    {145, "readv"},   {146, "writev"},  {180, "pread64"},
    {181, "pwrite64"}, {333, "preadv"}, {334, "pwritev"}, {378, "preadv2"}, {379, "pwritev2"}};
inline constexpr StreamCallName x86_64_stream_calls[] = {
    {SYS_read, "read"},        {SYS_write, "write"},     {SYS_readv, "readv"},
    {SYS_writev, "writev"},    {SYS_pread64, "pread64"}, {SYS_pwrite64, "pwrite64"},
    {SYS_preadv, "preadv"},    {SYS_pwritev, "pwritev"}, {SYS_preadv2, "preadv2"},
    {SYS_pwritev2, "pwritev2"}};
static_assert(std::size(i386_stream_calls) == std::size(x86_64_stream_calls));
inline constexpr const auto& stream_calls = compat ? i386_stream_calls : x86_64_stream_calls;

}  // namespace test::target
