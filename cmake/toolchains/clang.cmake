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
