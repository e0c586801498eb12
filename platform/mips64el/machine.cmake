# SPDX-License-Identifier: MIT
# Debian's compilers make position-independent code by default: calls through
# t9 and a global offset table, which is writable and needs gp set up.
# -mno-abicalls makes plain absolute code and -G0 keeps small data out of
# gp-relative sections.  The common options reach C++ alone, and an object
# assembled as PIC (start.S) would bring the offset table back, so the
# assembler gets -mno-abicalls here, with -fno-pie, which it requires.
# -msym32 builds each address in two instructions instead of six, which
# needs the program below 2 GiB: it is linked at 0x400000 instead of
# 0x120000000.
set(greeting_arch_compile_options -mno-abicalls -G0)
add_compile_options("$<$<COMPILE_LANGUAGE:ASM>:-mno-abicalls;-fno-pie>")
set(greeting_arch_link_options -Wl,-Ttext-segment=0x400000
  -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/no_abi_sections.ld)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # lld gives every mips executable an offset table of two reserved words in
  # a writable segment, used or not; GNU ld makes one only for code that
  # needs it.  Clang's link-time code generation learns the options above
  # from neither the objects nor the linker, so the plugin gets them too, in
  # the optimised builds that load it.
  set(greeting_clang_linker bfd)
  list(APPEND greeting_arch_compile_options "SHELL:-Xclang -target-feature -Xclang +sym32")
  list(APPEND greeting_arch_link_options "$<$<NOT:$<CONFIG:Debug>>:-Wl,-plugin-opt=-mattr=+noabicalls;-Wl,-plugin-opt=-mattr=+sym32;-Wl,-plugin-opt=-mips-ssection-threshold=0>")
else()
  list(APPEND greeting_arch_compile_options -msym32)
  list(APPEND greeting_arch_link_options -msym32)
endif()
