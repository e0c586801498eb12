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
# The toolchain file is read more than once in a configuration, so the
# options below are set whole each time, never appended to.
set(greeting_clang_link)
set(greeting_clang_c_includes)
set(greeting_clang_cxx_includes)
# Under a row's FLAGS (n32 from the mips64 triple) Clang looks for the
# linker by the ABI's own triple, which Debian has no binutils for, and
# would run the host's ld: the cross binutils' folder comes first.
if(greeting_FLAGS_${GREETING_MACHINE})
  set(greeting_clang_link -B/usr/${greeting_cross_triple}/bin)
endif()
# Clang 14 takes the first GCC installation it finds among a family's
# triples, and a multilib of its own choice: mipsel's for mipsisa32r6el,
# whose start files and C library are release 2's, and n64's for big-endian
# n32.  Where its choice is not the GCC cross compiler's own, GCC's folders
# come first: its libraries and start files, the C library's, and the C++
# headers of its multilib (size_t and ptrdiff_t differ between n32 and n64).
set(greeting_gcc ${greeting_cross_triple}-gcc ${greeting_FLAGS_${GREETING_MACHINE}})
execute_process(COMMAND ${greeting_gcc} -print-libgcc-file-name
  OUTPUT_VARIABLE greeting_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE greeting_no_gcc)
execute_process(COMMAND clang --target=${greeting_cross_triple} ${greeting_FLAGS_${GREETING_MACHINE}}
  -v -E -x c /dev/null OUTPUT_QUIET ERROR_VARIABLE greeting_clang_choice)
if(greeting_no_gcc EQUAL 0 AND greeting_clang_choice MATCHES "Selected GCC installation: ([^\n]*)")
  set(greeting_clang_gcc ${CMAKE_MATCH_1})
  if(greeting_clang_choice MATCHES "Selected multilib: ([^;\n]*)")
    string(APPEND greeting_clang_gcc /${CMAKE_MATCH_1})
  endif()
  get_filename_component(greeting_gcc_dir ${greeting_libgcc} DIRECTORY)
  file(REAL_PATH ${greeting_gcc_dir} greeting_gcc_dir)
  file(REAL_PATH ${greeting_clang_gcc} greeting_clang_gcc)
  if(NOT greeting_clang_gcc STREQUAL greeting_gcc_dir)
    execute_process(COMMAND ${greeting_gcc} -print-file-name=crt1.o
      OUTPUT_VARIABLE greeting_crt1 OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(greeting_libc_dir ${greeting_crt1} DIRECTORY)
    file(REAL_PATH ${greeting_libc_dir} greeting_libc_dir)
    execute_process(COMMAND ${greeting_gcc} -print-multi-directory
      OUTPUT_VARIABLE greeting_multilib OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${greeting_gcc} -dumpversion
      OUTPUT_VARIABLE greeting_gcc_version OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(greeting_cxx_dir /usr/${greeting_cross_triple}/include/c++/${greeting_gcc_version})
    set(greeting_clang_link -B/usr/${greeting_cross_triple}/bin -B${greeting_gcc_dir}
      -L${greeting_gcc_dir} -B${greeting_libc_dir} -L${greeting_libc_dir})
    set(greeting_clang_c_includes -isystem /usr/${greeting_cross_triple}/include)
    set(greeting_clang_cxx_includes -isystem ${greeting_cxx_dir} -isystem
      ${greeting_cxx_dir}/${greeting_cross_triple}/${greeting_multilib})
  endif()
endif()
list(JOIN greeting_clang_link " " CMAKE_EXE_LINKER_FLAGS_INIT)
foreach(language C CXX ASM)
  set(greeting_clang_flags ${greeting_FLAGS_${GREETING_MACHINE}})
  if(language STREQUAL "CXX")
    list(APPEND greeting_clang_flags ${greeting_clang_cxx_includes})
  endif()
  list(APPEND greeting_clang_flags ${greeting_clang_c_includes})
  list(JOIN greeting_clang_flags " " CMAKE_${language}_FLAGS_INIT)
endforeach()
