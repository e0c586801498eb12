# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Arm Linux with Debian's GCC cross compiler
# (g++-aarch64-linux-gnu); qemu-aarch64 (qemu-user) runs what it makes.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# The product links no library; the compilers' own checks need not either.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
