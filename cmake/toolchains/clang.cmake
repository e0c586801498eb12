# SPDX-License-Identifier: MIT
# Cross-builds with Clang and lld (or the linker the machine's folder names)
# for the machine named by GREETING_MACHINE, a row of cmake/machines.cmake:
#   cmake --toolchain cmake/toolchains/clang.cmake -DGREETING_MACHINE=aarch64 ...
# Clang finds the C++ freestanding headers in Debian's GCC cross tree
# (libstdc++-12-dev-<arch>-cross); binutils' strip mishandles lld's output, so
# llvm-strip strips it.  The machine's qemu user-mode emulator runs what it
# makes.
include(${CMAKE_CURRENT_LIST_DIR}/cross_machine.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${greeting_cross_triple})
set(CMAKE_CXX_COMPILER_TARGET ${greeting_cross_triple})
set(CMAKE_ASM_COMPILER_TARGET ${greeting_cross_triple})
find_program(CMAKE_STRIP NAMES llvm-strip llvm-strip-14 REQUIRED)
# Under a row's FLAGS (n32 from the mips64 triple) Clang looks for the
# linker by the ABI's own triple, which Debian has no binutils for, and
# would run the host's ld: the cross binutils' folder comes first.
if(greeting_FLAGS_${GREETING_MACHINE})
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-B/usr/${greeting_cross_triple}/bin")
endif()
# Clang 14 takes the big-endian mips64 GCC's n64 libraries for n32 (its
# multilib ".;@EB", where the little-endian one picks "n32"), so the hosted
# test programs would link n64's start files and libstdc++, and every C++
# source would read n64's C++ configuration (size_t, ptrdiff_t): GCC's n32
# folders come first.
if("-mabi=n32" IN_LIST greeting_FLAGS_${GREETING_MACHINE} AND greeting_cross_triple MATCHES "^mips64-")
  set(greeting_gcc_n32 /usr/lib/gcc-cross/${greeting_cross_triple}/12/n32)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -B${greeting_gcc_n32} -L${greeting_gcc_n32}")
  set(CMAKE_CXX_FLAGS_INIT
    "${CMAKE_CXX_FLAGS_INIT} -isystem /usr/${greeting_cross_triple}/include/c++/12/${greeting_cross_triple}/n32")
endif()
