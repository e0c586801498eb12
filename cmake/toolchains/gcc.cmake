# SPDX-License-Identifier: MIT
# Cross-builds with Debian's GCC cross compilers (g++-<triple>) for the
# machine named by GREETING_MACHINE, a row of cmake/machines.cmake:
#   cmake --toolchain cmake/toolchains/gcc.cmake -DGREETING_MACHINE=aarch64 ...
# The machine's qemu user-mode emulator (qemu-user) runs what it makes.
include(${CMAKE_CURRENT_LIST_DIR}/cross_machine.cmake)
set(CMAKE_C_COMPILER ${greeting_cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${greeting_cross_triple}-g++)
