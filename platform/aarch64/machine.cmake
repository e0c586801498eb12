# SPDX-License-Identifier: MIT
# Both compilers default to calling out-of-line helpers for atomics, which
# live in a library this program does not link.
set(greeting_arch_compile_options -mno-outline-atomics)
