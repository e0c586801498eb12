# SPDX-License-Identifier: MIT
# The machine the product is built for.  Its folder under platform/ holds the
# system-call instruction and numbers, _start, the thread pointer and the TLS
# variant; the build puts that folder on the include path, and nothing else
# in the code asks which machine it is on.
set(greeting_architectures x86_64 aarch64 riscv64)
set(greeting_deb_x86_64 amd64)
set(greeting_deb_aarch64 arm64)
set(greeting_deb_riscv64 riscv64)
set(greeting_elf_x86_64 62)
set(greeting_elf_aarch64 183)
set(greeting_elf_riscv64 243)
# The GNU triple: the cross tools' prefix, and /usr/<triple> for the
# machine's C library and kernel headers.
set(greeting_triple_x86_64 x86_64-linux-gnu)
set(greeting_triple_aarch64 aarch64-linux-gnu)
set(greeting_triple_riscv64 riscv64-linux-gnu)
# The print lock's atomics as the disassembly shows them, for the test that
# they keep their order (tests/lock_order.sh): what ends an atomic
# read-modify-write, and what, since the one before, makes it acquire (in
# the lock) or release (in the unlock).  Each is an extended regular
# expression over "mnemonic operands".  x86-64 has no row: its locked
# instructions order everything, so a weakened order shows only to the
# tsan preset.
set(greeting_rmw_end_aarch64 "^(stl?xr|cas[al]*|swp[al]*|ld(add|clr|set|eor)[al]*) ")
set(greeting_acquire_aarch64 "^(ldaxr|casa|casal|swpa|swpal|ld(add|clr|set|eor)al?) ")
set(greeting_release_aarch64 "^(stlxr|casa?l|swpa?l|ld(add|clr|set|eor)a?l) ")
set(greeting_rmw_end_riscv64 "^(sc|amo[a-z]+)\\.[wd]")
set(greeting_acquire_riscv64 "^(lr|sc|amo[a-z]+)\\.[wd]\\.aq")
set(greeting_release_riscv64 "^(sc|amo[a-z]+)\\.[wd]\\.(aq)?rl|^fence [iorw]+,[io]*w")

# Sets <prefix>_ARCH (our folder name), <prefix>_DEB_ARCH (Debian's name),
# <prefix>_ELF_MACHINE (e_machine) and <prefix>_TRIPLE for a
# CMAKE_SYSTEM_PROCESSOR value, or
# stops the configuration for a machine we do not support.
function(greeting_architecture processor pointer_size prefix)
  string(TOLOWER "${processor}" arch)
  if(arch STREQUAL "amd64")
    set(arch x86_64)
  elseif(arch STREQUAL "arm64")
    set(arch aarch64)
  endif()
  if(NOT arch IN_LIST greeting_architectures OR NOT pointer_size EQUAL 8)
    message(FATAL_ERROR "greeting runs on x86_64, aarch64 and riscv64 Linux; "
      "this build is for ${processor} (${pointer_size}-byte pointers)")
  endif()
  set(${prefix}_ARCH ${arch} PARENT_SCOPE)
  set(${prefix}_DEB_ARCH ${greeting_deb_${arch}} PARENT_SCOPE)
  set(${prefix}_ELF_MACHINE ${greeting_elf_${arch}} PARENT_SCOPE)
  set(${prefix}_TRIPLE ${greeting_triple_${arch}} PARENT_SCOPE)
endfunction()

greeting_architecture("${CMAKE_SYSTEM_PROCESSOR}" "${CMAKE_SIZEOF_VOID_P}" GREETING)

# What each machine's compilers need beyond the common flags.
# - aarch64: both compilers default to calling out-of-line helpers for
#   atomics, which live in a library this program does not link.
# - riscv64: GNU ld would give small data a writable segment of its own.
#   Clang's link-time code generation does not learn the ABI and extensions
#   from the objects, and would mark the executable soft-float without
#   compressed instructions; -Wl, would split the feature list's commas.
set(greeting_arch_compile_options)
set(greeting_arch_link_options)
if(GREETING_ARCH STREQUAL "aarch64")
  set(greeting_arch_compile_options -mno-outline-atomics)
elseif(GREETING_ARCH STREQUAL "riscv64")
  set(greeting_arch_compile_options -msmall-data-limit=0)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(greeting_arch_link_options "SHELL:-Xlinker --plugin-opt=-target-abi=lp64d"
      "SHELL:-Xlinker --plugin-opt=-mattr=+m,+a,+f,+d,+c")
  endif()
endif()
