# SPDX-License-Identifier: MIT
# The machine the product is built for.  Its folder under platform/ (or the
# folders its row names) holds the
# system-call instruction and numbers, _start, the thread pointer and the TLS
# variant, and what its compilers need beyond the common flags
# (machine.cmake); the build puts that folder on the include path, and
# nothing else in the code asks which machine it is on.
include(${CMAKE_CURRENT_LIST_DIR}/machines.cmake)

# Sets <prefix>_ARCH (our folder name), <prefix>_DEB_ARCH (Debian's name),
# <prefix>_OCI_ARCH, <prefix>_RPM_ARCH, <prefix>_ELF_MACHINE (e_machine),
# <prefix>_OCI_PLATFORMS (its platforms in the image, as arm/v7),
# <prefix>_FOLDERS (its folders under platform/, its own first),
# <prefix>_TRIPLE, <prefix>_QEMU (its emulator's name), and <prefix>_BYTES and
# <prefix>_STEPS (its budgets, GCC's and Clang's)
# for a CMAKE_SYSTEM_PROCESSOR value, or stops the configuration for a
# machine we do not support or a pointer size its row does not give.
function(greeting_architecture processor pointer_size prefix)
  string(TOLOWER "${processor}" arch)
  if(arch STREQUAL "amd64")
    set(arch x86_64)
  elseif(arch MATCHES "^i[3-6]86$")
    set(arch i686)
  elseif(arch STREQUAL "arm64")
    set(arch aarch64)
  endif()
  if(NOT arch IN_LIST greeting_machines OR NOT pointer_size EQUAL greeting_POINTER_${arch})
    list(JOIN greeting_machines ", " names)
    message(FATAL_ERROR "greeting runs on Linux on ${names}; "
      "this build is for ${processor} (${pointer_size}-byte pointers)")
  endif()
  set(${prefix}_ARCH ${arch} PARENT_SCOPE)
  foreach(field DEB OCI RPM)
    set(${prefix}_${field}_ARCH ${greeting_${field}_${arch}} PARENT_SCOPE)
  endforeach()
  set(${prefix}_OCI_PLATFORMS ${greeting_PLATFORMS_${arch}} PARENT_SCOPE)
  set(${prefix}_ELF_MACHINE ${greeting_ELF_${arch}} PARENT_SCOPE)
  set(${prefix}_FOLDERS ${greeting_FOLDER_${arch}} PARENT_SCOPE)
  set(${prefix}_TRIPLE ${greeting_TRIPLE_${arch}} PARENT_SCOPE)
  set(${prefix}_QEMU ${greeting_QEMU_${arch}} PARENT_SCOPE)
  set(${prefix}_BYTES ${greeting_BYTES_${arch}} PARENT_SCOPE)
  set(${prefix}_STEPS ${greeting_STEPS_${arch}} PARENT_SCOPE)
endfunction()

greeting_architecture("${CMAKE_SYSTEM_PROCESSOR}" "${CMAKE_SIZEOF_VOID_P}" GREETING)
# The machine's own folder, which holds its machine.cmake; its code's include
# path is its folders, then the generic one.
list(GET GREETING_FOLDERS 0 GREETING_FOLDER)
# The compiler's own libraries the machine's code calls into, by name.
set(GREETING_LIBRARIES ${greeting_LIBRARIES_${GREETING_ARCH}})

set(greeting_arch_compile_options)
set(greeting_arch_link_options)
# Options every program for the machine needs, the hosted thread programs'
# too (tests/platform/threads), where its kernel refuses what the compiler
# would otherwise emit.
set(greeting_arch_hosted_options)
# Code-generation options of the machine's own, which also reach GCC's link
# line, where -flto compiles again (cmake/product.cmake).
set(greeting_arch_codegen_options)
# Clang's builds link with lld, unless the machine's folder names another
# linker (GNU ld's bfd, for a machine lld cannot link for).
set(greeting_clang_linker lld)
include(${CMAKE_SOURCE_DIR}/platform/${GREETING_FOLDER}/machine.cmake OPTIONAL)

# The first of the machine's folders under ROOT that holds NAME, for a file
# an ABI may share with the one it takes the rest from (start.S).
function(greeting_machine_file variable root name)
  foreach(folder IN LISTS GREETING_FOLDERS)
    if(EXISTS ${root}/${folder}/${name})
      set(${variable} ${folder}/${name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "none of ${GREETING_ARCH}'s folders under ${root} (${GREETING_FOLDERS}) has ${name}")
endfunction()
