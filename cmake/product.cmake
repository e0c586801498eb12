# SPDX-License-Identifier: MIT
# The product, built for the machine this build's compilers make code for:
# the program, its documents and packages, and the start-up probes.

# How every program without a C library is compiled and linked.  These come
# after CMAKE_<LANG>_FLAGS and CMAKE_EXE_LINKER_FLAGS on the command line, so
# they win over a distribution's hardening flags where those would break the
# start-up:
# - the stack canary lives in thread-local storage, which does not exist
#   while the start-up runs (-fno-stack-protector);
# - a PIE would have to relocate itself before it could run (-fno-pie,
#   -no-pie);
# - there is no writable data for RELRO to protect, and -z relro would only
#   add a segment (-z norelro); with no dynamic linker there is nothing to
#   bind now or later (-z lazy undoes -z now);
# - nothing unwinds, and there are no exceptions or RTTI.
# -fno-ident and the unwind-table flags go on GCC's link line too: with -flto
# the compiler runs again there and would otherwise add its banner (.comment)
# and, under a distribution's -g, an .eh_frame.  lld writes its own .comment,
# which llvm-strip removes; Clang takes none of these at link time.
add_library(greeting_freestanding INTERFACE)
target_compile_options(greeting_freestanding INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-ffreestanding -fno-exceptions -fno-rtti -fno-stack-protector
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-ident
  $<$<STREQUAL:${GREETING_ARCH},x86_64>:-fcf-protection=none> -fno-pie -ffunction-sections
  -fdata-sections -Wall -Wextra
  "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=" "-ffile-prefix-map=${CMAKE_BINARY_DIR}/="
  ${greeting_optimise} ${greeting_arch_compile_options}>)
target_include_directories(greeting_freestanding INTERFACE
  ${CMAKE_SOURCE_DIR}/platform/${GREETING_ARCH})
target_link_options(greeting_freestanding INTERFACE
  ${greeting_optimise} $<$<CXX_COMPILER_ID:GNU>:-fno-ident -fno-asynchronous-unwind-tables -fno-unwind-tables -no-pie> -static -nostdlib
  -Wl,--gc-sections -Wl,--build-id=none -Wl,-z,noexecstack -Wl,-z,norelro -Wl,-z,lazy
  $<$<CXX_COMPILER_ID:GNU>:-Wl,-z,noseparate-code>
  $<$<CXX_COMPILER_ID:Clang>:-fuse-ld=lld -Wl,--no-rosegment> ${greeting_arch_link_options})

add_library(greeting_platform OBJECT
  platform/${GREETING_ARCH}/start.S
  platform/entry.cpp
  platform/memory.cpp
  platform/print.cpp
  platform/signals.cpp
  platform/thread.cpp)
target_link_libraries(greeting_platform PUBLIC greeting_freestanding)

add_executable(greeting main.cpp)
target_link_libraries(greeting PRIVATE greeting_platform)

include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)

install(TARGETS greeting RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

include(${CMAKE_CURRENT_LIST_DIR}/../packaging.cmake)
if(NOT CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/image.cmake)
endif()

# The benchmark times real start-ups against an x86-64 floor.
if(GREETING_ARCH STREQUAL "x86_64")
  add_subdirectory(bench)
endif()

if(BUILD_TESTING OR GREETING_BUILD_PROBES)
  add_subdirectory(tests/fixtures)
endif()

# What the tests run: this build's own product and probes, natively.
set(greeting_under_test $<TARGET_FILE:greeting>)
set(greeting_product_dir ${CMAKE_BINARY_DIR})
set(greeting_test_arch ${GREETING_ARCH})
set(greeting_test_elf_machine ${GREETING_ELF_MACHINE})
set(greeting_test_triple ${GREETING_TRIPLE})
set(greeting_test_compiler ${CMAKE_CXX_COMPILER_ID})
set(greeting_test_depends greeting ${greeting_probes})
set(greeting_probe_dir ${CMAKE_BINARY_DIR}/tests/fixtures)
set(greeting_emulator)
set(greeting_configure_args -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
  -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
