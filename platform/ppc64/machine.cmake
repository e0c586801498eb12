# SPDX-License-Identifier: MIT
# What ppc64le needs, ppc64 needs too (its machine.cmake says why).  ELFv1
# adds .opd, the function descriptors, which GNU ld puts in a writable
# segment of its own; readonly.ld keeps it in the program's one read-only
# segment.  Clang turns AltiVec on for this target, and a kernel built
# without it ends the process at the first vector instruction: the hosted
# contention probe that boots under it too.
include(${CMAKE_CURRENT_LIST_DIR}/../ppc64le/machine.cmake)
list(APPEND greeting_arch_link_options -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/readonly.ld)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND greeting_arch_compile_options -mno-altivec)
  set(greeting_arch_hosted_options -mno-altivec)
  list(APPEND greeting_arch_link_options "$<$<NOT:$<CONFIG:Debug>>:-Wl,-plugin-opt=-mattr=-altivec>")
endif()
