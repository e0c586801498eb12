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
# A machine with no emulator (the row names none) runs its programs natively
# where the host allows it, else under its own kernel alone (tests/kernel):
# greeting_runs_nowhere then says why the tests that run them here skip.
set(greeting_runs_nowhere)
if(greeting_cross_QEMU)
  find_program(GREETING_EMULATOR ${greeting_cross_QEMU})
endif()
if(greeting_cross_QEMU AND NOT GREETING_EMULATOR)
  # Name the route too: the package alone leaves the reader to find the rest.
  message(FATAL_ERROR "${greeting_cross_QEMU} not found: the ${GREETING_MACHINE} presets run their "
    "tests under it; install it with: bash tools/install-packages cross")
endif()
set(greeting_cross_compiler GNU)
get_filename_component(greeting_toolchain_name "${GREETING_CROSS_TOOLCHAIN}" NAME_WE)
if(greeting_toolchain_name STREQUAL "clang")
  set(greeting_cross_compiler Clang)
endif()

# Where the host's kernel may run the machine's programs itself (the table's
# RUNS_ON), a control program built by the same compilers and run once here
# decides: the kernel's support for them is a build option and a boot
# switch, which nothing short of running a program tells.
set(greeting_cross_native OFF)
string(TOLOWER "${CMAKE_HOST_SYSTEM_PROCESSOR}" greeting_host)
if(greeting_host STREQUAL "amd64")
  set(greeting_host x86_64)
endif()
if(greeting_host IN_LIST greeting_RUNS_ON_${GREETING_MACHINE})
  set(control ${CMAKE_BINARY_DIR}/native_control)
  file(WRITE ${control}.c "int main(void) { return 0; }\n")
  set(compiler ${greeting_cross_TRIPLE}-gcc)
  if(greeting_cross_compiler STREQUAL "Clang")
    set(compiler clang --target=${greeting_cross_TRIPLE})
  endif()
  execute_process(COMMAND ${compiler} -static -o ${control} ${control}.c
    RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
  set(ran "not built")
  if(built EQUAL 0)
    execute_process(COMMAND ${control} RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(ran STREQUAL "0")
    set(greeting_cross_native ON)
    message(STATUS "${GREETING_MACHINE}'s programs run natively here: the tests run them without ${greeting_cross_QEMU}")
  else()
    message(STATUS "${GREETING_MACHINE}'s control program does not run natively here (${ran}): ${greeting_cross_QEMU} runs the tests")
  endif()
endif()

if(NOT greeting_cross_QEMU AND NOT greeting_cross_native)
  set(greeting_runs_nowhere "qemu has no user mode for ${GREETING_MACHINE}: its programs run under its own kernel alone, in the boots labelled kernel")
  message(STATUS "${GREETING_MACHINE}: ${greeting_runs_nowhere}")
endif()

# The thread tests of a machine the host may run natively are linked
# statically: natively, the host's dynamic loader is not the machine's, and
# under qemu-i386 (7.2) a dynamically linked program hangs in its first
# thread, while a static one runs.  So are those of a machine that its
# row's FLAGS pick out of its triple's, whose C library is the triple's
# multilib one, where qemu's -L /usr/<triple> would find the triple's own
# loader instead.
set(greeting_threads_static OFF)
if(greeting_RUNS_ON_${GREETING_MACHINE} OR greeting_FLAGS_${GREETING_MACHINE})
  set(greeting_threads_static ON)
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

# The print lock's thread programs, hosted programs for the other machine
# (tests/platform/threads): the thread tests, with a GoogleTest built from its
# sources by the same compilers, and the contention probe of the boots.
set(GREETING_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest's sources, built with the cross compilers for the thread tests")
set(greeting_thread_test_dir)
set(greeting_contention_probe)
if(BUILD_TESTING)
  set(greeting_contention_probe ${CMAKE_BINARY_DIR}/threads/print_lock_contention_probe)
endif()
if(BUILD_TESTING AND greeting_NO_C_LIBRARY_${GREETING_MACHINE})
  # Neither the thread tests nor the boots' contention probe can be linked:
  # the note is the boots' reason to skip that case.
  file(WRITE ${greeting_contention_probe}.skip
    "Debian has no C library for ${GREETING_MACHINE}, which the contention probe links with")
elseif(BUILD_TESTING)
  # The thread tests only where something here runs them; the contention
  # probe for every machine, since its kernel's boots run it.
  if(NOT greeting_runs_nowhere AND EXISTS ${GREETING_GOOGLETEST_SOURCE}/CMakeLists.txt)
    set(greeting_thread_test_dir ${CMAKE_BINARY_DIR}/threads)
  endif()
  ExternalProject_Add(greeting_cross_threads
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/platform/threads
    BINARY_DIR ${CMAKE_BINARY_DIR}/threads
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS --toolchain ${GREETING_CROSS_TOOLCHAIN} -DGREETING_MACHINE=${GREETING_MACHINE}
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
      -DGREETING_GOOGLETEST_SOURCE=${GREETING_GOOGLETEST_SOURCE}
      -DGREETING_THREAD_TESTS=$<BOOL:${greeting_thread_test_dir}>
      -DGREETING_TEST_COMPILER_LAUNCHER=${GREETING_TEST_COMPILER_LAUNCHER}
      -DGREETING_THREADS_STATIC=${greeting_threads_static}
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
set(greeting_probe_dir ${greeting_product_dir}/tests/platform/fixtures)
# How the tests start the machine's programs: natively where the control
# program ran; else under the emulator, the thread tests with the machine's
# C library unless they are linked statically.
set(greeting_emulator ${GREETING_EMULATOR})
set(greeting_emulator_cpus ${greeting_QEMU_CPUS_${GREETING_MACHINE}})
# Under the emulator the thread tests run on the first of the processors the
# machine's row names.
set(greeting_thread_runner ${GREETING_EMULATOR})
if(greeting_emulator_cpus)
  list(GET greeting_emulator_cpus 0 greeting_first_cpu)
  list(APPEND greeting_thread_runner -cpu ${greeting_first_cpu})
endif()
if(NOT greeting_threads_static)
  list(APPEND greeting_thread_runner -L /usr/${greeting_cross_TRIPLE})
endif()
if(greeting_cross_native)
  set(greeting_emulator)
  set(greeting_thread_runner)
endif()
set(greeting_configure_args --toolchain ${GREETING_CROSS_TOOLCHAIN}
  -DGREETING_MACHINE=${GREETING_MACHINE})
