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
# The options a machine's compilers need on every compile and link (the
# row's FLAGS), in the flags CMake's own checks use too: without them those
# would see the sibling's pointer size.
list(JOIN greeting_FLAGS_${GREETING_MACHINE} " " greeting_cross_flags)
foreach(language C CXX ASM)
  set(CMAKE_${language}_FLAGS_INIT "${greeting_cross_flags}")
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${greeting_cross_flags}")
