# SPDX-License-Identifier: MIT
# riscv64's options, for the ilp32 ABI with no floating point (the table's
# FLAGS choose rv32imac): GNU ld would give small data a writable segment of
# its own, and Clang's link-time code generation would otherwise mark the
# program with lp64d's ABI.  <atomic>'s waiting, which the lock never calls,
# names SYS_futex, which a table without the 32-bit time's calls lacks.
set(greeting_arch_compile_options -msmall-data-limit=0 -DSYS_futex=SYS_futex_time64)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(greeting_arch_link_options "SHELL:-Xlinker --plugin-opt=-target-abi=ilp32"
    "SHELL:-Xlinker --plugin-opt=-mattr=+m,+a,+c")
endif()
