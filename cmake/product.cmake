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
# - nothing unwinds, and there are no exceptions or RTTI (-fexceptions and
#   the unwind tables would bring back an .eh_frame as large as the code);
# - no function has a frame large enough for stack-clash probes to guard,
#   and a frame pointer would only add a push and a pop to every function
#   (-fno-stack-clash-protection, which Clang takes on x86-64 alone;
#   -fomit-frame-pointer, which also makes -mno-omit-leaf-frame-pointer moot,
#   where it is the compilers' own choice: optimised x86-64 builds, since
#   aarch64 and riscv64 keep their defaults);
# - x86-64's indirect-branch tracking is not enforced for user programs,
#   and would add endbr64 pads and a .note.gnu.property (-fcf-protection=none).
# These go on GCC's link line too, with the folder maps below: with -flto the
# compiler runs again there, after CMAKE_CXX_FLAGS, and would otherwise add
# its banner (.comment), the distribution's unwind tables and frame pointers,
# and the build folder as the link-time unit's DW_AT_comp_dir.  lld writes
# its own .comment, which cmake/lld_no_comment.ld discards; Clang takes none
# of these at link time.
set(greeting_codegen_options -fno-exceptions -fno-asynchronous-unwind-tables
  -fno-unwind-tables -fno-ident
  $<$<OR:$<CXX_COMPILER_ID:GNU>,$<STREQUAL:${GREETING_ARCH},x86_64>>:-fno-stack-clash-protection>
  $<$<STREQUAL:${GREETING_ARCH},x86_64>:-fcf-protection=none>
  $<$<AND:$<STREQUAL:${GREETING_ARCH},x86_64>,$<NOT:$<CONFIG:Debug>>>:-fomit-frame-pointer>
  ${greeting_arch_codegen_options})
# The debug information names the source and build folders relative to
# themselves, so that a build elsewhere gives the same bytes and the same
# build id: the folder itself is mapped as well as what lies under it, since
# it is each unit's DW_AT_comp_dir.  The build folder's map comes last, as
# the compilers try the last map first and the build folder may lie inside
# the source folder.  A distribution that maps its own folders keeps its map.
set(greeting_prefix_maps)
if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS} ${CMAKE_ASM_FLAGS}" MATCHES "-f(file|debug)-prefix-map=")
  set(greeting_prefix_maps "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
    "-ffile-prefix-map=${CMAKE_BINARY_DIR}=.")
endif()
add_library(greeting_freestanding INTERFACE)
target_compile_options(greeting_freestanding INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-ffreestanding -fno-rtti -fno-stack-protector
  ${greeting_codegen_options} -fno-pie -ffunction-sections
  -fdata-sections -Wall -Wextra ${greeting_optimise} ${greeting_arch_compile_options}>
  ${greeting_prefix_maps})
# The machine's folders come first, so that a file they have shadows the
# generic one of the same name.
list(TRANSFORM GREETING_FOLDERS PREPEND ${CMAKE_SOURCE_DIR}/platform/ OUTPUT_VARIABLE folders)
target_include_directories(greeting_freestanding INTERFACE
  ${folders} ${CMAKE_SOURCE_DIR}/platform/generic)

# A build-id note only on request: a distribution's debuginfo and dbgsym
# steps need one, and ask through their LDFLAGS (whose own --build-id then
# stands), or GREETING_BUILD_ID asks.  The note is a hash of the contents, so
# two builds still give the same bytes; without it the program stays within
# its size budget.
set(greeting_build_id_from_flags OFF)
if(CMAKE_EXE_LINKER_FLAGS MATCHES "--build-id" AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "--build-id=none")
  set(greeting_build_id_from_flags ON)
endif()
option(GREETING_BUILD_ID "Give the program a build-id note (on when LDFLAGS ask for one)"
  ${greeting_build_id_from_flags})
if(NOT GREETING_BUILD_ID)
  set(greeting_build_id -Wl,--build-id=none)
elseif(greeting_build_id_from_flags)
  set(greeting_build_id)
else()
  set(greeting_build_id -Wl,--build-id=sha1)
endif()

# GNU ld links GCC's builds, and Clang's where lld gives way to it.
set(greeting_lld $<AND:$<CXX_COMPILER_ID:Clang>,$<STREQUAL:${greeting_clang_linker},lld>>)
target_link_options(greeting_freestanding INTERFACE
  ${greeting_optimise} $<$<CXX_COMPILER_ID:GNU>:${greeting_codegen_options} ${greeting_prefix_maps} -no-pie>
  -static -nostdlib
  -Wl,--gc-sections ${greeting_build_id} -Wl,-z,noexecstack -Wl,-z,norelro -Wl,-z,lazy
  $<$<NOT:${greeting_lld}>:-Wl,-z,noseparate-code>
  $<$<CXX_COMPILER_ID:Clang>:-fuse-ld=${greeting_clang_linker}>
  $<${greeting_lld}:-Wl,--no-rosegment -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/lld_no_comment.ld>
  ${greeting_arch_link_options})
# After every object: the helpers the compiler's code calls on some machines
# (the table's LIBRARIES), from the compiler's own library folder.
target_link_libraries(greeting_freestanding INTERFACE ${GREETING_LIBRARIES})

greeting_machine_file(greeting_start ${CMAKE_SOURCE_DIR}/platform start.S)
add_library(greeting_platform OBJECT
  platform/${greeting_start}
  platform/entry.cpp
  platform/memory.cpp
  platform/print.cpp
  platform/signals.cpp
  platform/thread.cpp)
target_link_libraries(greeting_platform PUBLIC greeting_freestanding)

add_executable(greeting main.cpp)
target_link_libraries(greeting PRIVATE greeting_platform)
# The linker scripts, ours and the machine's, are inputs of the link: an edit
# to one must relink the program.
set(greeting_link_scripts ${CMAKE_CURRENT_LIST_DIR}/lld_no_comment.ld)
foreach(option IN LISTS greeting_arch_link_options)
  if(option MATCHES "^-Wl,-T,(.+)$")
    list(APPEND greeting_link_scripts ${CMAKE_MATCH_1})
  endif()
endforeach()
set_property(TARGET greeting APPEND PROPERTY LINK_DEPENDS ${greeting_link_scripts})

# The installed folders have the modes a package must give them whatever the
# builder's umask: 0002, the default where each user has a group, would
# otherwise make /usr group-writable in every package.  Files and the
# program have fixed modes of install()'s own.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(${CMAKE_CURRENT_LIST_DIR}/documents.cmake)

install(TARGETS greeting RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

include(${CMAKE_CURRENT_LIST_DIR}/../packaging.cmake)

# The program's SBOM and provenance, beside its packages
# (cmake/attestation.cmake), made again on every build, since the source
# commit they name can change with nothing to rebuild.  They record the
# settings that decide the program's bytes, each by name and never by a
# builder's folder.
set(GREETING_BUILDER_ID "urn:greeting:builder:local" CACHE STRING
  "The provenance's builder: the identity of whoever vouches for this build")
set(GREETING_SOURCE_SHA256 "" CACHE STRING
  "The source package's SHA-256, named as the provenance's source where the source is not a clean git checkout")
set(greeting_attestation_parameters CMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE})
get_filename_component(compiler_name "${CMAKE_CXX_COMPILER}" NAME)
list(APPEND greeting_attestation_parameters CMAKE_CXX_COMPILER=${compiler_name})
if(CMAKE_TOOLCHAIN_FILE)
  # A configure run again in the same tree keeps a relative path as it was
  # given: it names the file CMake itself read, from the build tree or else
  # the source tree, and so the same file as the first configure's full path.
  set(toolchain ${CMAKE_TOOLCHAIN_FILE})
  if(NOT IS_ABSOLUTE "${toolchain}")
    if(EXISTS ${CMAKE_BINARY_DIR}/${toolchain})
      set(toolchain ${CMAKE_BINARY_DIR}/${toolchain})
    else()
      set(toolchain ${CMAKE_SOURCE_DIR}/${toolchain})
    endif()
  endif()
  file(RELATIVE_PATH toolchain ${CMAKE_SOURCE_DIR} ${toolchain})
  list(APPEND greeting_attestation_parameters CMAKE_TOOLCHAIN_FILE=${toolchain})
endif()
foreach(setting GREETING_MACHINE CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS GREETING_BUILD_ID)
  if(NOT "${${setting}}" STREQUAL "")
    list(APPEND greeting_attestation_parameters "${setting}=${${setting}}")
  endif()
endforeach()
# CMake knows no version of the assembler, which is the C compiler's driver.
get_filename_component(asm_name "${CMAKE_ASM_COMPILER}" NAME)
set(asm_version)
if(CMAKE_ASM_COMPILER STREQUAL CMAKE_C_COMPILER)
  set(asm_version ${CMAKE_C_COMPILER_VERSION})
endif()
# Named as the .tar.gz is.
set(greeting_attestation_prefix ${CMAKE_BINARY_DIR}/greeting-${PROJECT_VERSION}-Linux-${GREETING_ARCH})
string(REPLACE ";" "$<SEMICOLON>" greeting_attestation_parameters "${greeting_attestation_parameters}")
add_custom_target(attestations ALL
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:greeting> -DSTRIP=${CMAKE_STRIP}
    -DPREFIX=${greeting_attestation_prefix} -DVERSION=${PROJECT_VERSION} -DMACHINE=${GREETING_ARCH}
    -DEPOCH=${greeting_epoch} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSOURCE_SHA256=${GREETING_SOURCE_SHA256}
    -DBUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILDER_ID=${GREETING_BUILDER_ID} "-DDESCRIPTION=${PROJECT_DESCRIPTION}"
    -DCXX_NAME=${compiler_name} -DCXX_ID=${CMAKE_CXX_COMPILER_ID} -DCXX_VERSION=${CMAKE_CXX_COMPILER_VERSION}
    -DASM_NAME=${asm_name} -DASM_ID=${CMAKE_ASM_COMPILER_ID} -DASM_VERSION=${asm_version}
    "-DPARAMETERS=${greeting_attestation_parameters}"
    -P ${CMAKE_CURRENT_LIST_DIR}/attestation.cmake
  DEPENDS greeting
  BYPRODUCTS ${greeting_attestation_prefix}.spdx.json ${greeting_attestation_prefix}.provenance.json
  VERBATIM)
if(NOT CMAKE_CROSSCOMPILING)
  include(${CMAKE_CURRENT_LIST_DIR}/image.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/repository.cmake)
endif()

# The benchmark times real start-ups against an x86-64 floor.
if(GREETING_ARCH STREQUAL "x86_64")
  add_subdirectory(bench)
endif()

if(BUILD_TESTING OR GREETING_BUILD_PROBES)
  add_subdirectory(tests/platform/fixtures)
endif()

# What the tests run: this build's own product and probes, natively.
set(greeting_under_test $<TARGET_FILE:greeting>)
set(greeting_product_dir ${CMAKE_BINARY_DIR})
set(greeting_test_arch ${GREETING_ARCH})
set(greeting_test_elf_machine ${GREETING_ELF_MACHINE})
set(greeting_test_rpm_arch ${GREETING_RPM_ARCH})
set(greeting_test_budget_bytes ${GREETING_BYTES})
set(greeting_test_budget_steps ${GREETING_STEPS})
set(greeting_test_triple ${GREETING_TRIPLE})
set(greeting_test_compiler ${CMAKE_CXX_COMPILER_ID})
set(greeting_test_depends greeting ${greeting_probes})
set(greeting_probe_dir ${CMAKE_BINARY_DIR}/tests/platform/fixtures)
set(greeting_contention_probe ${CMAKE_BINARY_DIR}/tests/platform/print_lock_contention_probe)
set(greeting_emulator)
set(greeting_configure_args -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
  -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
