# SPDX-License-Identifier: MIT
# What both toolchain files share: the machine from GREETING_MACHINE and its
# row of the machine table.
include(${CMAKE_CURRENT_LIST_DIR}/../machines.cmake)
set(GREETING_MACHINE "" CACHE STRING "Machine to cross-build for: ${greeting_machines}")
if(NOT GREETING_MACHINE IN_LIST greeting_machines)
  message(FATAL_ERROR "set GREETING_MACHINE to one of: ${greeting_machines}")
endif()
# The compilers' own checks run in fresh projects that must see it too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GREETING_MACHINE)
set(greeting_cross_triple ${greeting_TRIPLE_${GREETING_MACHINE}})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${GREETING_MACHINE})
set(CMAKE_CROSSCOMPILING_EMULATOR ${greeting_QEMU_${GREETING_MACHINE}})
# The product links no library; the compilers' own checks need not either.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# The row's FLAGS choose the machine among its triple's: they reach every
# language from the first, since CMake checks the pointer size as it
# identifies the compilers, and the link too, through the compile flags.
# Set, not appended: CMake reads a toolchain file more than once.
if(greeting_FLAGS_${GREETING_MACHINE})
  list(JOIN greeting_FLAGS_${GREETING_MACHINE} " " greeting_cross_flags)
  foreach(lang C CXX ASM)
    set(CMAKE_${lang}_FLAGS_INIT "${greeting_cross_flags}")
  endforeach()
endif()
