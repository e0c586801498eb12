# SPDX-License-Identifier: MIT
# lld 14 cannot tell a sparc64 object from LLVM's bitcode, so Clang's builds
# link with GNU ld, which runs Clang's link-time code generation through
# LLVM's gold plugin.
set(greeting_clang_linker bfd)
