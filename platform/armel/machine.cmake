# SPDX-License-Identifier: MIT
# ARMv5TE, soft float, ARM code: Debian's armel baseline, GCC's default
# there; Clang's default for the triple is ARMv4T, which lacks blx and the
# kernel helpers' calling convention; the link needs none of these, which
# each object's bitcode carries (platform/armhf/machine.cmake).  The
# run-time functions the compilers call on this core are in start.S.
# lld's unwind index is about a hundred bytes that nothing reads.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(greeting_arch_compile_options -march=armv5te -marm -mfloat-abi=soft)
  set(greeting_arch_link_options -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/../armhf/no_unwind_index.ld)
endif()
