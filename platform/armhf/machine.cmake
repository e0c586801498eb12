# SPDX-License-Identifier: MIT
# ARMv7 with VFPv3-D16, hard-float calls, Thumb-2: Debian's armhf baseline
# and GCC's defaults there, which Clang has to be told, along with reading
# the thread pointer from the coprocessor (-mtp=cp15) instead of calling
# __aeabi_read_tp.  The link needs none of them: each object's bitcode
# carries its triple and its functions' processor and features, which
# Clang's link-time code generation follows.
# lld's unwind index is about a hundred bytes that nothing reads.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(greeting_arch_compile_options -march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard -mthumb
    -mtp=cp15)
  set(greeting_arch_link_options -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/no_unwind_index.ld)
endif()
