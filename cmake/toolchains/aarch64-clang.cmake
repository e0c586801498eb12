# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Arm Linux with Clang and lld.  Clang finds the C++
# freestanding headers in Debian's GCC cross tree (libstdc++-12-dev-arm64-cross);
# binutils' strip mishandles lld's output, so llvm-strip strips it.
# qemu-aarch64 (qemu-user) runs what it makes.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_ASM_COMPILER_TARGET aarch64-linux-gnu)
find_program(CMAKE_STRIP NAMES llvm-strip llvm-strip-14 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
