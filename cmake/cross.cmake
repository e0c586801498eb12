# SPDX-License-Identifier: MIT
# The product for another machine.  A sub-build with that machine's toolchain
# file makes the program, its packages and the start-up probes; this build,
# with the host's compilers, makes the tests, which start the foreign
# programs under the emulator.  A test that cannot mean anything under
# emulation says so and is skipped.
include(ExternalProject)

# The machine comes from the table through GREETING_MACHINE, which the
# toolchain file reads too; its pointer size is the one its row gives.
greeting_architecture("${GREETING_MACHINE}" "${greeting_POINTER_${GREETING_MACHINE}}" greeting_cross)
find_program(GREETING_EMULATOR ${greeting_cross_QEMU} REQUIRED)
set(greeting_cross_compiler GNU)
get_filename_component(greeting_toolchain_name "${GREETING_CROSS_TOOLCHAIN}" NAME_WE)
if(greeting_toolchain_name STREQUAL "clang")
  set(greeting_cross_compiler Clang)
endif()

set(greeting_product_dir ${CMAKE_BINARY_DIR}/product)
ExternalProject_Add(greeting_cross
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${greeting_product_dir}
  CMAKE_GENERATOR ${CMAKE_GENERATOR}
  CMAKE_ARGS --toolchain ${GREETING_CROSS_TOOLCHAIN} -DGREETING_MACHINE=${GREETING_MACHINE}
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    -DBUILD_TESTING=OFF -DGREETING_BUILD_PROBES=ON
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

# The print lock's thread tests, hosted programs for the other machine
# (tests/threads), with a GoogleTest built from its sources by the same
# compilers.
set(GREETING_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest's sources, built with the cross compilers for the thread tests")
set(greeting_thread_test_dir)
if(BUILD_TESTING AND EXISTS ${GREETING_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(greeting_thread_test_dir ${CMAKE_BINARY_DIR}/threads)
  ExternalProject_Add(greeting_cross_threads
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/threads
    BINARY_DIR ${greeting_thread_test_dir}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS --toolchain ${GREETING_CROSS_TOOLCHAIN} -DGREETING_MACHINE=${GREETING_MACHINE}
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
      -DGREETING_GOOGLETEST_SOURCE=${GREETING_GOOGLETEST_SOURCE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
endif()

set(greeting_under_test ${greeting_product_dir}/greeting)
set(greeting_test_arch ${greeting_cross_ARCH})
set(greeting_test_elf_machine ${greeting_cross_ELF_MACHINE})
set(greeting_test_rpm_arch ${greeting_cross_RPM_ARCH})
set(greeting_test_budget_bytes ${greeting_cross_BYTES})
set(greeting_test_budget_steps ${greeting_cross_STEPS})
set(greeting_test_triple ${greeting_cross_TRIPLE})
set(greeting_test_compiler ${greeting_cross_compiler})
set(greeting_test_depends greeting_cross)
set(greeting_probe_dir ${greeting_product_dir}/tests/fixtures)
set(greeting_emulator ${GREETING_EMULATOR})
set(greeting_emulator_cpus ${greeting_QEMU_CPUS_${GREETING_MACHINE}})
set(greeting_configure_args --toolchain ${GREETING_CROSS_TOOLCHAIN}
  -DGREETING_MACHINE=${GREETING_MACHINE})
