# SPDX-License-Identifier: MIT
# GNU ld would give small data a writable segment of its own.  Clang's
# link-time code generation does not learn the ABI and extensions from the
# objects, and would mark the executable soft-float without compressed
# instructions; -Wl, would split the feature list's commas.
set(greeting_arch_compile_options -msmall-data-limit=0)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(greeting_arch_link_options "SHELL:-Xlinker --plugin-opt=-target-abi=lp64d"
    "SHELL:-Xlinker --plugin-opt=-mattr=+m,+a,+f,+d,+c")
endif()
