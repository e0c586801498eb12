# SPDX-License-Identifier: MIT
# lld has no SystemZ support, so Clang's builds link with GNU ld, which runs
# Clang's link-time code generation through LLVM's gold plugin.
set(greeting_clang_linker bfd)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(greeting_arch_link_options -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/readonly.ld)
endif()
