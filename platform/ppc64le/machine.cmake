# SPDX-License-Identifier: MIT
# lld gives every ppc64 program a writable .got for the TOC base, which
# nothing reads, and with it a writable segment; GNU ld makes a .got only
# for entries code loads, so Clang's builds link with it too (running
# Clang's link-time code generation through LLVM's gold plugin).
set(greeting_clang_linker bfd)
# Unoptimised, Clang reaches a jump table through a TOC entry, which GNU ld
# puts in that same writable .got even once it has optimised the load away.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(greeting_arch_compile_options -fno-jump-tables)
endif()
# GCC follows every function with a traceback table for debuggers, and GNU
# ld adds unwind information for the stubs it generates; nothing reads
# either.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(greeting_arch_compile_options -mtraceback=no)
  set(greeting_arch_link_options -mtraceback=no)
endif()
list(APPEND greeting_arch_link_options -Wl,--no-ld-generated-unwind-info)
