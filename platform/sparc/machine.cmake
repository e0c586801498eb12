# SPDX-License-Identifier: MIT
# What sparc64 needs, sparc needs too (its machine.cmake says why).  LLVM
# marks its link-time code as plain SPARC (e_machine 2) even where it holds
# V9 instructions, and GNU ld gives the program the highest machine of its
# objects: start.S through GNU as is marked V8+ (SPARC32PLUS, 18), so Clang
# hands its assembly to GNU as.
include(${CMAKE_CURRENT_LIST_DIR}/../sparc64/machine.cmake)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("$<$<COMPILE_LANGUAGE:ASM>:-fno-integrated-as>")
endif()
