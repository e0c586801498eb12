# SPDX-License-Identifier: MIT
# o32, big- and little-endian alike.  Debian's compilers make
# position-independent code by default: calls through t9 and a global offset
# table, which is writable and needs gp set up.  -mno-abicalls makes plain
# absolute code and -G0 keeps small data out of gp-relative sections.  The
# common options reach C++ alone, and an object assembled as PIC (start.S)
# would bring the offset table back, so the assembler gets -mno-abicalls
# here, with -fno-pie, which it requires.
set(greeting_arch_compile_options -mno-abicalls -G0)
add_compile_options("$<$<COMPILE_LANGUAGE:ASM>:-mno-abicalls;-fno-pie>")
# The sections n64's build drops are o32's too (mips64el's no_abi_sections.ld).
set(greeting_arch_link_options -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/../mips64el/no_abi_sections.ld)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # lld gives every o32 executable an offset table in a writable .got, used
  # or not; GNU ld makes one only for code that needs it.  Clang's link-time
  # code generation learns the options above from neither the objects nor
  # the linker, so the plugin gets them too, in the optimised builds that
  # load it.
  set(greeting_clang_linker bfd)
  list(APPEND greeting_arch_link_options "$<$<NOT:$<CONFIG:Debug>>:-Wl,-plugin-opt=-mattr=+noabicalls;-Wl,-plugin-opt=-mips-ssection-threshold=0>")
endif()
