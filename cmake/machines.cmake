# SPDX-License-Identifier: MIT
# The machines greeting runs on, one row each: our folder name under
# platform/ (also CMAKE_SYSTEM_PROCESSOR), the GNU triple of its cross
# compilers, its names in Debian, OCI and RPM (a row without one has no
# package of that format, or no platform in the image), its ELF e_machine,
# and the qemu user-mode emulator that runs its programs on another machine;
# then the
# budgets the tests hold an optimised build to, GCC's and Clang's: the
# installed program's bytes, and the instructions of one run (callgrind's
# count natively, qemu's log under emulation).  A row without QEMU is a
# machine qemu's user mode cannot run: its programs run under its kernel
# alone (below), and the tests that would run them here report Skipped.
# RPM, where RPM has no name for the machine, is left out, and so is the
# .rpm.  THREAD_CALL, where a machine
# has one, is the system call with which only the kernel can set its thread
# pointer, which a run makes first; THREAD_READ, where the program reads
# the thread pointer from a copy of its own, the call that reads the
# kernel's (a debugger's view), which a probe holds to the copy.  POINTER is the size of a pointer in
# bytes, 8 unless the row says 4.  FLAGS, where the machine's compilers
# default to another ABI of the same family (n32, s390's 31 bits, sparc's
# V8+), are the options that choose its own, given to every compile and
# link, CMake's checks of the compilers too.
# ELF_FLAGS, where e_flags says how a program was built, is a mask and the
# value the program's e_flags must have under it, and the ELF ABI version
# where it is not 0.  OCI_VARIANTS, where OCI
# names the machine's processors by variant, lists the variants its one
# program serves, each a platform of the image of its own (OCI/VARIANT, as
# arm/v7).
# QEMU_CPUS, where the emulator's default processor would accept more than
# the machine's baseline, names the processors the tests emulate: the whole
# suite on the first, the programs that run the product on each other.  The
# boots under the machine's real kernel (tests/kernel) take KERNEL, Debian's
# kernel metapackage for DEB (or METAPACKAGE:ARCHITECTURE, where the kernel
# is another architecture's, as a 64-bit kernel runs a 32-bit ABI), or
# "source:NAME" for the kernel tests/kernel/NAME.config builds from
# Debian's linux-source-6.1, which several rows may share; SYSTEM, qemu's
# system-mode emulator (and, after "=", its package); BOOT, its machine
# options, which give any firmware a serial port of its own and may name
# files beside the kernel as @KERNEL_DIR@; CONSOLE, the kernel's console there; and APPEND, any further
# options for the kernel's command line.  Every row has the first four: each
# machine boots.  FOLDER, where a machine shares code with another, lists
# the folders under platform/ (and tests/platform/fixtures/) its code comes
# from, the first one's files shadowing the next's: byte-order twins name one
# folder, and an ABI of its own names its folder before the one it shares the
# rest with.  NO_C_LIBRARY marks a machine Debian has no C library for,
# whose hosted thread programs cannot be built.  LIBRARIES names what the compiler's own library must bring to
# the link, where the compiler calls helpers of its own.  FLAGS, where the
# triple's compilers make code for several machines, are the compile
# options that choose this one, in every language and on the link.  The
# toolchain files and the build read this table; nothing else lists the
# machines.
set(greeting_machines)
macro(greeting_machine name)
  cmake_parse_arguments(greeting_row "NO_C_LIBRARY"
    "TRIPLE;DEB;OCI;RPM;ELF;QEMU;THREAD_CALL;THREAD_READ;POINTER;KERNEL;SYSTEM;CONSOLE"
    "FLAGS;ELF_FLAGS;OCI_VARIANTS;QEMU_CPUS;RUNS_ON;BYTES;STEPS;BOOT;FOLDER;APPEND;LIBRARIES" ${ARGN})
  list(APPEND greeting_machines ${name})
  foreach(field KERNEL SYSTEM CONSOLE BOOT)
    if(NOT greeting_row_${field})
      message(FATAL_ERROR "cmake/machines.cmake: ${name}'s row has no ${field}: every machine boots under a kernel of its own")
    endif()
  endforeach()
  if(NOT greeting_row_POINTER)
    set(greeting_row_POINTER 8)
  endif()
  if(NOT greeting_row_FOLDER)
    set(greeting_row_FOLDER ${name})
  endif()
  set(greeting_NO_C_LIBRARY_${name} ${greeting_row_NO_C_LIBRARY})
  foreach(field TRIPLE FLAGS DEB OCI OCI_VARIANTS RPM ELF ELF_FLAGS QEMU QEMU_CPUS THREAD_CALL THREAD_READ POINTER RUNS_ON BYTES
    STEPS KERNEL SYSTEM CONSOLE BOOT FOLDER APPEND LIBRARIES)
    set(greeting_${field}_${name} ${greeting_row_${field}})
  endforeach()
  # The machine's platforms in the image, by OCI's names: the architecture,
  # or one ARCHITECTURE/VARIANT for each variant.
  set(greeting_PLATFORMS_${name})
  foreach(variant IN LISTS greeting_row_OCI_VARIANTS)
    list(APPEND greeting_PLATFORMS_${name} ${greeting_row_OCI}/${variant})
  endforeach()
  if(NOT greeting_PLATFORMS_${name})
    set(greeting_PLATFORMS_${name} ${greeting_row_OCI})
  endif()
endmacro()

# Budgets, each one small step above the measurement (16 bytes, and 2 % of
# the instructions rounded up), so that a lost option shows: a budget is a
# regression check, not a ceiling.  Measured: x86-64 1,272 / 1,360 bytes
# (lld adds a PT_PHDR header) and 148 / 149 instructions; aarch64 1,328 /
# 1,504 and 154 / 172; riscv64 1,368 / 1,432 and 149 / 176; ppc64le 1,632 /
# 1,768 and 194 / 200; s390x 1,464 / 1,752 and 168 / 143; mips64el 1,568 /
# 1,680 and 196 / 217, mips64 1,552 / 1,680 and 191 / 217 (GNU ld for both;
# mips64el's assembler adds a sync before every ll, 16 bytes, and mipsel's
# likewise); i686 1,016 / 1,092 and 174 / 183.
greeting_machine(x86_64  TRIPLE x86_64-linux-gnu  DEB amd64   OCI amd64   RPM x86_64  ELF 62  QEMU qemu-x86_64
  BYTES 1288 1376 STEPS 151 152
  KERNEL linux-image-amd64 SYSTEM qemu-system-x86_64=qemu-system-x86 CONSOLE ttyS1
  BOOT -accel tcg -cpu max -M q35 -serial null -serial stdio APPEND no_timer_check)
greeting_machine(aarch64 TRIPLE aarch64-linux-gnu DEB arm64   OCI arm64   RPM aarch64 ELF 183 QEMU qemu-aarch64
  BYTES 1344 1520 STEPS 158 176
  KERNEL linux-image-arm64 SYSTEM qemu-system-aarch64=qemu-system-arm CONSOLE ttyAMA0
  BOOT -M virt -cpu cortex-a57 -serial stdio)
greeting_machine(riscv64 TRIPLE riscv64-linux-gnu DEB riscv64 OCI riscv64 RPM riscv64 ELF 243 QEMU qemu-riscv64
  BYTES 1384 1448 STEPS 152 180
  KERNEL source:riscv64-virt SYSTEM qemu-system-riscv64=qemu-system-misc CONSOLE ttyS0
  BOOT -M virt -serial stdio)
# riscv32 is built by the riscv64 compilers with FLAGS (rv32imac, ilp32: no
# floating point) and boots under riscv64's kernel, whose COMPAT runs 32-bit
# programs.  Its call table lacks the calls of 32-bit time (futex is
# futex_time64's number), and its thread pointer's word is 4 bytes; it
# shares riscv64's instruction, registers and start-up.  Debian, RPM and OCI
# have no name for it: its package is the tarball alone.  It measured
# 1,040 / 1,148 bytes and 145 / 176 instructions.
greeting_machine(riscv32 TRIPLE riscv64-linux-gnu FLAGS -march=rv32imac -mabi=ilp32 ELF 243
  ELF_FLAGS 0x1f 0x1 QEMU qemu-riscv32
  FOLDER riscv32 riscv64 POINTER 4 NO_C_LIBRARY BYTES 1056 1164 STEPS 148 180
  KERNEL source:riscv64-virt SYSTEM qemu-system-riscv64=qemu-system-misc CONSOLE ttyS0
  BOOT -M virt -serial stdio)
greeting_machine(ppc64le TRIPLE powerpc64le-linux-gnu DEB ppc64el OCI ppc64le RPM ppc64le ELF 21 QEMU qemu-ppc64le
  BYTES 1648 1784 STEPS 198 204
  KERNEL linux-image-powerpc64le SYSTEM qemu-system-ppc64=qemu-system-ppc CONSOLE hvc1
  BOOT -M pseries -cpu power9 -chardev null,id=firmware -device spapr-vty,chardev=firmware
    -chardev stdio,id=console -device spapr-vty,chardev=console)
greeting_machine(s390x   TRIPLE s390x-linux-gnu   DEB s390x   OCI s390x   RPM s390x   ELF 22  QEMU qemu-s390x
  BYTES 1480 1768 STEPS 172 146
  KERNEL linux-image-s390x SYSTEM qemu-system-s390x=qemu-system-misc CONSOLE ttysclp0
  BOOT -M s390-ccw-virtio -serial stdio)
# The mips rows' e_flags: the architecture (0xf0000000), the ABI (o32's
# 0x1000, n32's 0x20; n64 has no bit), the NaN encoding (0x400) and the
# position-independent calling convention (0x6), which a program of plain
# absolute code must not claim: with it GNU ld marks the program as needing
# a dynamic loader's conventions (ABI version 1).  Release 6's o32 is the
# 64-bit floating-point registers' o32, ABI version 3.
set(greeting_mips_flags 0xf000f426)
set(greeting_mips_n64 0x80000000)   # mips64r2, n64
set(greeting_mips_o32 0x70001000)   # mips32r2, o32
set(greeting_mips_n32 0x80000020)   # mips64r2, n32
set(greeting_mips_o32r6 0x90001400) # mips32r6, o32, NaN2008
set(greeting_mips_n64r6 0xa0000400) # mips64r6, n64, NaN2008
greeting_machine(mips64el TRIPLE mips64el-linux-gnuabi64 DEB mips64el OCI mips64le RPM mips64el ELF 8 QEMU qemu-mips64el
  ELF_FLAGS ${greeting_mips_flags} ${greeting_mips_n64}
  THREAD_CALL set_thread_area BYTES 1584 1696 STEPS 200 222
  KERNEL linux-image-5kc-malta SYSTEM qemu-system-mips64el=qemu-system-mips CONSOLE ttyS0
  BOOT -M malta -cpu 5KEc -serial stdio)
# mipsel measured 1,352 / 1,464 bytes and 196 / 224 instructions, mips
# 1,336 / 1,464 and 191 / 224.
# mips64 is mips64el's twin, big-endian, and shares its folder; mipsel and
# mips share the o32 folder, mipsel's (Debian's release architecture, as
# mips64el is), which comes before mips64el's for what o32 has of its own
# (the call numbers, registers and start-up) and takes the rest from it.
greeting_machine(mips64 TRIPLE mips64-linux-gnuabi64 DEB mips64 OCI mips64 RPM mips64 ELF 8 QEMU qemu-mips64
  ELF_FLAGS ${greeting_mips_flags} ${greeting_mips_n64}
  FOLDER mips64el THREAD_CALL set_thread_area BYTES 1568 1696 STEPS 195 222
  KERNEL source:mips-malta SYSTEM qemu-system-mips64=qemu-system-mips CONSOLE ttyS0
  BOOT -M malta -cpu MIPS64R2-generic -serial stdio)
greeting_machine(mipsel TRIPLE mipsel-linux-gnu DEB mipsel OCI mipsle RPM mipsel ELF 8 QEMU qemu-mipsel
  ELF_FLAGS ${greeting_mips_flags} ${greeting_mips_o32}
  FOLDER mipsel mips64el POINTER 4 THREAD_CALL set_thread_area BYTES 1368 1480 STEPS 200 229
  KERNEL linux-image-4kc-malta SYSTEM qemu-system-mipsel=qemu-system-mips CONSOLE ttyS0
  BOOT -M malta -serial stdio)
greeting_machine(mips   TRIPLE mips-linux-gnu DEB mips OCI mips RPM mips ELF 8 QEMU qemu-mips
  ELF_FLAGS ${greeting_mips_flags} ${greeting_mips_o32}
  FOLDER mipsel mips64el POINTER 4 THREAD_CALL set_thread_area BYTES 1352 1480 STEPS 195 229
  KERNEL source:mips-malta SYSTEM qemu-system-mips64=qemu-system-mips CONSOLE ttyS0
  BOOT -M malta -cpu MIPS64R2-generic -serial stdio)
# n32 is n64's ABI with 32-bit pointers and longs, built by the mips64
# compilers with FLAGS: its call numbers (6000 plus the index) are its own,
# and it shares the rest with n64, registers, signal layout and thread
# pointer.  mipsn32el boots under Debian's mips64el kernel, which runs n32;
# mipsn32 under the source kernel mips64 and mips share.  Neither has a
# name in RPM or OCI.  mipsn32el measured 1,352 / 1,460 bytes and 195 / 217
# instructions, mipsn32 1,336 / 1,460 and 190 / 217.
greeting_machine(mipsn32el TRIPLE mips64el-linux-gnuabi64 FLAGS -mabi=n32 DEB mipsn32el ELF 8
  ELF_FLAGS ${greeting_mips_flags} ${greeting_mips_n32} QEMU qemu-mipsn32el
  FOLDER mipsn32el mips64el POINTER 4 THREAD_CALL set_thread_area BYTES 1368 1476 STEPS 199 222
  KERNEL linux-image-5kc-malta:mips64el SYSTEM qemu-system-mips64el=qemu-system-mips CONSOLE ttyS0
  BOOT -M malta -cpu 5KEc -serial stdio)
greeting_machine(mipsn32 TRIPLE mips64-linux-gnuabi64 FLAGS -mabi=n32 DEB mipsn32 ELF 8
  ELF_FLAGS ${greeting_mips_flags} ${greeting_mips_n32} QEMU qemu-mipsn32
  FOLDER mipsn32el mips64el POINTER 4 THREAD_CALL set_thread_area BYTES 1352 1476 STEPS 194 222
  KERNEL source:mips-malta SYSTEM qemu-system-mips64=qemu-system-mips CONSOLE ttyS0
  BOOT -M malta -cpu MIPS64R2-generic -serial stdio)
# Release 6, little-endian: o32 (mipsisa32r6el) and n64 (mipsisa64r6el),
# with o32's and n64's folders, and one release-6 kernel built for both.
# Their programs carry the NaN2008 flag, which a release-2 processor
# refuses; qemu's user mode picks a release-6 processor from the flags
# itself, and the boots name the I6400.  Neither has an OCI name.
# mipsisa32r6el measured 1,272 / 1,408 bytes and 171 / 217 instructions,
# mipsisa64r6el 1,488 / 1,624 and 171 / 209.
greeting_machine(mipsisa32r6el TRIPLE mipsisa32r6el-linux-gnu DEB mipsr6el RPM mipsr6el ELF 8
  ELF_FLAGS ${greeting_mips_flags} ${greeting_mips_o32r6} 3 QEMU qemu-mipsel
  FOLDER mipsel mips64el POINTER 4 THREAD_CALL set_thread_area BYTES 1288 1424 STEPS 175 222
  KERNEL source:mips-r6-malta SYSTEM qemu-system-mips64el=qemu-system-mips CONSOLE ttyS0
  BOOT -M malta -cpu I6400 -serial stdio)
greeting_machine(mipsisa64r6el TRIPLE mipsisa64r6el-linux-gnuabi64 DEB mips64r6el RPM mips64r6el ELF 8
  ELF_FLAGS ${greeting_mips_flags} ${greeting_mips_n64r6} QEMU qemu-mips64el
  FOLDER mips64el THREAD_CALL set_thread_area BYTES 1504 1640 STEPS 175 214
  KERNEL source:mips-r6-malta SYSTEM qemu-system-mips64el=qemu-system-mips CONSOLE ttyS0
  BOOT -M malta -cpu I6400 -serial stdio)
greeting_machine(i686    TRIPLE i686-linux-gnu    DEB i386    OCI 386     RPM i686    ELF 3   QEMU qemu-i386
  POINTER 4 THREAD_CALL set_thread_area RUNS_ON x86_64 BYTES 1032 1108 STEPS 178 187
  KERNEL linux-image-686 SYSTEM qemu-system-i386=qemu-system-x86 CONSOLE ttyS1
  BOOT -accel tcg -cpu max -M pc -serial null -serial stdio APPEND no_timer_check)
# ppc64 is ELFv1, big-endian: its start-up and probes' entry are its own
# (the kernel enters through a function descriptor); it shares ppc64le's
# system calls and thread pointer.  ppc, 32-bit, shares the system calls
# alone.  One 64-bit kernel with 32-bit compatibility boots both.  ppc64
# measured 1,824 / 2,000 bytes (its function descriptors, doc/design.md) and
# 192 / 200 instructions; ppc 1,340 / 1,512 and 186 / 214.
greeting_machine(ppc64   TRIPLE powerpc64-linux-gnu DEB ppc64 OCI ppc64  RPM ppc64   ELF 21  QEMU qemu-ppc64
  FOLDER ppc64 ppc64le BYTES 1840 2016 STEPS 196 204
  KERNEL source:ppc-pseries SYSTEM qemu-system-ppc64=qemu-system-ppc CONSOLE hvc1
  BOOT -M pseries -cpu power9 -chardev null,id=firmware -device spapr-vty,chardev=firmware
    -chardev stdio,id=console -device spapr-vty,chardev=console)
greeting_machine(ppc     TRIPLE powerpc-linux-gnu DEB powerpc RPM ppc   ELF 20  QEMU qemu-ppc
  FOLDER ppc ppc64le POINTER 4 LIBRARIES gcc BYTES 1356 1528 STEPS 190 219
  KERNEL source:ppc-pseries SYSTEM qemu-system-ppc64=qemu-system-ppc CONSOLE hvc1
  BOOT -M pseries -cpu power9 -chardev null,id=firmware -device spapr-vty,chardev=firmware
    -chardev stdio,id=console -device spapr-vty,chardev=console)
# x32 is x86-64's ABI with 32-bit pointers: its own call numbers, and the
# rest (start-up, thread pointer) from x86-64's folder.  qemu has no x32
# user mode, and Debian's amd64 kernel runs x32 only when booted with
# syscall.x32=y, so its programs run under that kernel alone.  s390 is 31-bit
# ESA/390, built by s390x's compiler with -m31 (Clang 14 has no such
# target): its own start-up and thread pointer, s390x's calls; qemu has no
# 31-bit user mode either, and s390x's kernel runs it through COMPAT.
# With no user mode to count in, their instructions were counted once under
# their kernels, from qemu's one-instruction log filtered to the program's
# pages (and, on s390, to the problem state): x32 measured 1,020 / 1,080
# bytes (GNU ld for both) and 151-152 / 148 instructions; s390 1,168 bytes and
# 178 instructions, GCC's alone.
greeting_machine(x32     TRIPLE x86_64-linux-gnux32 DEB x32 ELF 62
  FOLDER x32 x86_64 POINTER 4 BYTES 1036 1096 STEPS 155 151
  KERNEL linux-image-amd64:amd64 SYSTEM qemu-system-x86_64=qemu-system-x86 CONSOLE ttyS1
  BOOT -accel tcg -cpu max -M q35 -serial null -serial stdio APPEND no_timer_check syscall.x32=y)
greeting_machine(s390    TRIPLE s390x-linux-gnu DEB s390 RPM s390 ELF 22 FLAGS -m31
  FOLDER s390 s390x POINTER 4 BYTES 1184 STEPS 182
  KERNEL linux-image-s390x:s390x SYSTEM qemu-system-s390x=qemu-system-misc CONSOLE ttysclp0
  BOOT -M s390-ccw-virtio -serial stdio)
# armhf measured 1,052 / 1,188 bytes and 170 / 205 instructions; armel
# 1,436 / 1,576 and 231 / 249 (its atomics and thread pointer are calls to
# the kernel's helpers, whose instructions the log counts too).  One armel
# program serves the image's arm/v5 and arm/v6.  Debian ships armel kernels
# only for boards qemu does not emulate (marvell) or on which it oopses
# before init runs (rpi on raspi0), so armel's is built, for versatilepb.
greeting_machine(armhf   TRIPLE arm-linux-gnueabihf DEB armhf OCI arm OCI_VARIANTS v7 RPM armv7hl ELF 40
  QEMU qemu-arm QEMU_CPUS cortex-a7 POINTER 4 BYTES 1068 1204 STEPS 174 210
  KERNEL linux-image-armmp SYSTEM qemu-system-arm CONSOLE ttyAMA0
  BOOT -M virt -cpu cortex-a15 -serial stdio)
greeting_machine(armel   TRIPLE arm-linux-gnueabi DEB armel OCI arm OCI_VARIANTS v5 v6 RPM armv5tel ELF 40
  QEMU qemu-arm QEMU_CPUS arm926 arm1176 POINTER 4 BYTES 1452 1592 STEPS 236 254
  KERNEL source:armel-versatile SYSTEM qemu-system-arm CONSOLE ttyAMA0
  BOOT -M versatilepb -cpu arm926 -dtb @KERNEL_DIR@/versatile-pb.dtb -serial stdio)
# m68k (68020 and up) is GCC's alone, so its budgets are GCC's alone:
# Clang 14's back end fails on thread-local storage, and lld has no m68k.
# It measured 968 bytes and 181 instructions.  OCI names no m68k platform,
# so its program is in no image; Debian 12 ships no m68k kernel.
greeting_machine(m68k    TRIPLE m68k-linux-gnu    DEB m68k    RPM m68k    ELF 4   QEMU qemu-m68k
  POINTER 4 THREAD_CALL set_thread_area THREAD_READ get_thread_area BYTES 984 STEPS 185
  KERNEL source:m68k-virt SYSTEM qemu-system-m68k=qemu-system-misc CONSOLE ttyGF0
  BOOT -M virt -serial stdio)
# alpha is GCC's alone too (Clang 14 has no alpha back end), and OCI names
# no alpha platform.  It measured 1,664 bytes and 212 instructions.  Its
# thread pointer is the PALcode's to set, with no system call.
greeting_machine(alpha   TRIPLE alpha-linux-gnu   DEB alpha   RPM alpha   ELF 36902 QEMU qemu-alpha
  BYTES 1680 STEPS 217
  KERNEL source:alpha-clipper SYSTEM qemu-system-alpha=qemu-system-misc CONSOLE ttyS0
  BOOT -M clipper -serial stdio)
# hppa (32-bit) is GCC's alone, and has no OCI platform; Debian 12's rpm
# names no hppa, so the row has no RPM and the machine no .rpm.  Its
# indirect calls go through libgcc's $$dyncall.  It measured 1,508 bytes
# and 259 instructions.
greeting_machine(hppa    TRIPLE hppa-linux-gnu    DEB hppa    ELF 15  QEMU qemu-hppa
  POINTER 4 LIBRARIES gcc BYTES 1524 STEPS 265
  KERNEL source:hppa-b160l SYSTEM qemu-system-hppa=qemu-system-misc CONSOLE ttyS0
  BOOT -M hppa -serial stdio)

# sparc64 boots a sun4u kernel built from source (Debian 12 has no sparc64
# kernel of its release), whose restart, patched, powers qemu's machine off.
# Measured: 1,664 / 2,008 bytes and 205 / 252 instructions (each call's asm
# moves its own arguments, platform/sparc64/syscall_arch.h says why).  OCI
# names no sparc platform, so the image has none.
greeting_machine(sparc64 TRIPLE sparc64-linux-gnu DEB sparc64 RPM sparc64 ELF 43 QEMU qemu-sparc64
  BYTES 1680 2024 STEPS 210 258
  KERNEL source:sparc64-sun4u SYSTEM qemu-system-sparc64=qemu-system-sparc CONSOLE ttyS0
  BOOT -M sun4u -serial stdio)

# sparc is 32-bit V8+ (-m32 -mcpu=ultrasparc: V8, Clang's 32-bit default,
# has no cas), from sparc64's compilers, and shares sparc64's folder but for
# its start-up; the sparc64 kernel runs it through COMPAT, since a 32-bit
# sun4m kernel has no cas and takes plain SPARC programs alone.  Measured:
# 1,460 / 1,576 bytes and 213 / 223 instructions.
greeting_machine(sparc   TRIPLE sparc64-linux-gnu FLAGS -m32 -mcpu=ultrasparc DEB sparc RPM sparcv9
  ELF 18 QEMU qemu-sparc32plus FOLDER sparc sparc64 POINTER 4 BYTES 1476 1592 STEPS 218 228
  KERNEL source:sparc64-sun4u SYSTEM qemu-system-sparc64=qemu-system-sparc CONSOLE ttyS0
  BOOT -M sun4u -serial stdio)

# The print lock's atomics as the disassembly shows them, for the test that
# they keep their order (tests/platform/lock_order.sh): what ends an atomic
# read-modify-write, and what, since the one before, makes it acquire (in
# the lock) or release (in the unlock).  Each is an extended regular
# expression over "mnemonic operands"; "after:" marks a fence that follows
# the read-modify-write, before the next one starts (greeting_rmw_start).
# x86-64, i686 and s390x have no row (greeting_total_order): their atomic
# instructions order everything, so a weakened order shows only to the tsan
# preset; nor has m68k, whose kernel runs one processor, in order, and whose
# compilers emit no fence.  Any other machine without a row fails to
# configure: the check cannot read it yet.
set(greeting_total_order x86_64 x32 i686 s390x s390 m68k)
set(greeting_rmw_end_aarch64 "^(stl?xr|cas[al]*|swp[al]*|ld(add|clr|set|eor)[al]*) ")
set(greeting_acquire_aarch64 "^(ldaxr|casa|casal|swpa|swpal|ld(add|clr|set|eor)al?) ")
set(greeting_release_aarch64 "^(stlxr|casa?l|swpa?l|ld(add|clr|set|eor)a?l) ")
set(greeting_rmw_end_riscv64 "^(sc|amo[a-z]+)\\.[wd]")
set(greeting_acquire_riscv64 "^(lr|sc|amo[a-z]+)\\.[wd]\\.aq")
set(greeting_release_riscv64 "^(sc|amo[a-z]+)\\.[wd]\\.(aq)?rl|^fence [iorw]+,[io]*w")
# riscv32's atomics are riscv64's word-sized ones.
foreach(field rmw_end acquire release)
  set(greeting_${field}_riscv32 "${greeting_${field}_riscv64}")
endforeach()
# An "after:" fence is looked for along the paths the code takes from the
# read-modify-write, so the machine also says which instructions branch
# (greeting_branch, both ways), jump (greeting_jump, one way), and leave the
# function by a return or a call (greeting_leave), and whether a branch has
# a delay slot (and which branches have none, greeting_no_delay).
set(greeting_rmw_end_ppc64le "^stwcx\\. ")
set(greeting_rmw_start_ppc64le "^lwarx ")
set(greeting_acquire_ppc64le "after:^(isync|lwsync|sync)( |$)")
set(greeting_release_ppc64le "^(lwsync|sync)( |$)")
set(greeting_branch_ppc64le "^b(eq|ne|lt|gt|le|ge|ns|so|dnz|dz)[-+]? ")
set(greeting_jump_ppc64le "^b ")
set(greeting_leave_ppc64le "^(bl |bctrl?$|b[a-z]*lr[-+]?( |$))")
set(greeting_delay_slots_ppc64le 0)
# ppc64 and ppc have ppc64le's instructions, ppc's in their 32-bit forms.
foreach(twin ppc64 ppc)
  foreach(field rmw_end rmw_start acquire release branch jump leave delay_slots)
    set(greeting_${field}_${twin} "${greeting_${field}_ppc64le}")
  endforeach()
endforeach()
# Debian's little-endian MIPS assemblers (mips64el's and mipsel's) bracket
# every ll/sc with sync whatever the order asked, one before the ll and one
# on every path out (the Loongson-3 workaround), so with GCC, whose code goes
# through them, a relaxed and an acquire read-modify-write look alike there,
# and so do a relaxed and a release one.  The compilers emit only the fences
# the order asks for: GCC's builds for the big-endian mips64 and mips, whose
# assemblers add none, and Clang's everywhere (its own assembler) show the
# difference.
set(greeting_rmw_end_mips64el "^sc ")
set(greeting_rmw_start_mips64el "^ll ")
set(greeting_acquire_mips64el "after:^sync( |$)")
set(greeting_release_mips64el "^sync( |$)")
set(greeting_branch_mips64el "^(beq|bne|beqz|bnez|bgez|bgtz|blez|bltz)l? ")
set(greeting_jump_mips64el "^(b|j) ")
set(greeting_leave_mips64el "^(jr|jalr?|bal) ")
set(greeting_delay_slots_mips64el 1)
foreach(twin mips64 mipsel mips mipsn32el mipsn32 mipsisa32r6el mipsisa64r6el)
  foreach(field rmw_end rmw_start acquire release branch jump leave delay_slots)
    set(greeting_${field}_${twin} "${greeting_${field}_mips64el}")
  endforeach()
endforeach()
# Release 6 adds compact branches and jumps, which have no delay slot
# (greeting_no_delay): bc, balc, jrc, jic, jialc and the conditional b*c.
foreach(twin mipsisa32r6el mipsisa64r6el)
  set(greeting_branch_${twin}
    "${greeting_branch_mips64el}|^b(eq|ne|lt|ge|ltu|geu|eqz|nez|lez|gez|gtz|ltz|ov|nv)c ")
  set(greeting_jump_${twin} "^(b|j|bc) ")
  set(greeting_leave_${twin} "^(jr|jalr?|bal|jrc|jic|jialc|jalrc|balc) ")
  set(greeting_no_delay_${twin} "^(b[a-z]*c|jrc|jic|jialc|jalrc) ")
endforeach()

# armhf's exclusive pair, with dmb before the release's and after the
# acquire's.  armel has no such instructions: its atomics are calls to the
# kernel's compare-and-swap helper, which orders everything, through the
# functions in its atomics.S.  What ends a read-modify-write there is the
# call through r3 into the kernel's page, and what orders it is that the
# address called is the compare-and-swap's (0xffff0fff - 63); the barrier
# helper is called through ip.  Each path through those functions must call
# one of the helpers (greeting_helper: the barrier on the way out where
# nothing was stored), and each compare-and-swap is followed by the branch
# that makes it again where the helper did not store (greeting_retry, carry
# clear); their paths follow ARM's branches, as armhf's do.
set(greeting_rmw_end_armhf "^strex ")
set(greeting_rmw_start_armhf "^ldrex ")
set(greeting_acquire_armhf "after:^dmb( |$)")
set(greeting_release_armhf "^dmb( |$)")
set(greeting_arm_conditions "(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)")
set(greeting_branch_armhf "^(b${greeting_arm_conditions}(\\.[nw])?|cbn?z) ")
set(greeting_jump_armhf "^b(\\.[nw])? ")
# A return or call under a condition (popne in an IT block, bxeq) leaves on
# the path where the condition holds; ble and its kin are branches.
set(greeting_leave_armhf "^(bx${greeting_arm_conditions}? |blx?${greeting_arm_conditions}?(\\.[nw])? |pop${greeting_arm_conditions}?(\\.w)? .*pc|ldm.*pc)")
set(greeting_delay_slots_armhf 0)
set(greeting_rmw_end_armel "^blx r3$")
set(greeting_acquire_armel "^sub r3, r3, #63")
set(greeting_release_armel "^sub r3, r3, #63")
set(greeting_branch_armel "${greeting_branch_armhf}")
set(greeting_jump_armel "${greeting_jump_armhf}")
set(greeting_leave_armel "^(bx[a-z]* |blx?[a-z]* |pop[a-z]* .*pc|ldm.*pc)")
set(greeting_delay_slots_armel 0)
set(greeting_helper_armel "^blx (r3|ip)$")
set(greeting_retry_armel "^bcc ")
# Linux runs sparc64's and sparc's user code in total store order, where an
# atomic instruction (cas, swap, ldstub) is itself both acquire and release
# and no membar is needed: GCC emits none and Clang a full one, which does
# no harm.  What the check can still catch is a lock or unlock that is no
# atomic instruction at all.
set(greeting_rmw_end_sparc64 "^(casx?a?|swapa?|ldstuba?) ")
set(greeting_acquire_sparc64 "${greeting_rmw_end_sparc64}")
set(greeting_release_sparc64 "${greeting_rmw_end_sparc64}")
foreach(field rmw_end acquire release)
  set(greeting_${field}_sparc "${greeting_${field}_sparc64}")
endforeach()

# The compilers whose position-independent code is wrong in a machine's
# hosted programs (the print lock's thread tests, tests/platform/threads),
# which are then built without PIE: Clang 14's for sparc64 passes write an
# address left unrelocated, which fails with EFAULT.
set(greeting_hosted_no_pie_sparc64 Clang)

# A machine whose kernel may change argument registers across a system call
# (ppc64's r4-r12) has its calls read from the disassembly, for arguments
# reused from before the last call (tests/platform/syscall_registers.sh): the system
# call and function call instructions, the mnemonics that write no register
# of their first operand, the number's register and the argument registers;
# the paths to each call follow the branches and jumps above, and end at a
# plain return or an indirect jump (greeting_syscall_end).
# The other machines' kernels keep every argument register, and are listed
# here: a machine in neither fails to configure its check.
set(greeting_argument_keeping_machines x86_64 x32 aarch64 riscv64 riscv32 s390x s390 mips64el mips64 mipsel mips
  mipsn32el mipsn32 mipsisa32r6el mipsisa64r6el i686 armhf armel m68k sparc64 sparc)
set(greeting_syscall_ppc64le "^sc$")
# A call through the count register (bctrl, and its conditional forms)
# changes the same registers as one by name.
set(greeting_call_ppc64le "^(bl |b[a-z]*ctrl[-+]?( |$)|blrl$)")
set(greeting_syscall_end_ppc64le "^(blr|bctr)$")
set(greeting_no_write_ppc64le "^(st|cmp|t[dw]|mt|b|dcb|icb)")
set(greeting_syscall_number_ppc64le r0)
set(greeting_syscall_arguments_ppc64le "r3 r4 r5 r6 r7 r8")
# ppc64's and ppc's kernels (ppc's through the 64-bit kernel's compatibility
# layer too) may change the same registers.
foreach(twin ppc64 ppc)
  foreach(field syscall call syscall_end no_write syscall_number syscall_arguments)
    set(greeting_${field}_${twin} "${greeting_${field}_ppc64le}")
  endforeach()
endforeach()

# alpha reorders loads and stores freely: GCC's load-locked/store-
# conditional pair takes an mb after the acquire's store and before the
# release's load.  Its kernel may change every argument register across
# callsys; its operate instructions write their last operand, its loads
# (and clr, and a store-conditional's flag) their first, and its one call
# table is named unistd_32.h, with unistd.h's getpid beside it.
set(greeting_rmw_end_alpha "^stl_c ")
set(greeting_rmw_start_alpha "^ldl_l ")
set(greeting_acquire_alpha "after:^mb$")
set(greeting_release_alpha "^mb$")
set(greeting_branch_alpha "^(beq|bne|blt|ble|bgt|bge|blbc|blbs) ")
set(greeting_jump_alpha "^br ")
set(greeting_leave_alpha "^(ret|jsr|bsr|jmp)( |$)")
set(greeting_delay_slots_alpha 0)
set(greeting_syscall_alpha "^callsys$")
set(greeting_call_alpha "^(bsr|jsr) ")
set(greeting_syscall_end_alpha "^(ret|jmp)( |$)")
set(greeting_no_write_alpha "^(st[bwlq]|stq_u|b[a-z]*)$")
set(greeting_first_written_alpha "^(ld[a-z_]*|clr|st[lq]_c)$")
set(greeting_syscall_number_alpha v0)
set(greeting_syscall_arguments_alpha "a0 a1 a2 a3 a4 a5")
set(greeting_call_headers_alpha unistd_32.h unistd.h)

# hppa's one atomic is the run-time compare-and-swap on the kernel's
# light-weight call (platform/hppa/atomics.S), which orders everything: as
# on armel, what ends a read-modify-write is the call into the gateway page
# (0xb0), what orders it that the call is the compare-and-swap (function 0
# in r20), and each is made again where the kernel's lock was busy
# (-EAGAIN, -0xb as objdump writes it); its branches have a delay slot.
# Its kernel may change the argument registers a call does not use; every
# instruction writes its last operand, and objdump writes constants in
# hexadecimal.
set(greeting_rmw_end_hppa "^be,l b0\\(sr2,r0\\)")
set(greeting_acquire_hppa "^ldi 0,r20$")
set(greeting_release_hppa "^ldi 0,r20$")
set(greeting_branch_hppa "^(cmpi?b|addi?b|movi?b|bb)[^ ]* ")
set(greeting_jump_hppa "^b(,n)? ")
set(greeting_leave_hppa "^(bv|bve|be|b,l|bl)[, ]")
set(greeting_delay_slots_hppa 1)
set(greeting_helper_hppa "^be,l b0\\(sr2,r0\\)")
set(greeting_retry_hppa "^cmpib,=,n -b,r21,")
set(greeting_syscall_hppa "^be,l 100\\(sr2,r0\\)")
set(greeting_call_hppa "^(b,l|be,l|bl|ble|bve,l) ")
set(greeting_syscall_end_hppa "^(bv|bve|be)(,n)? ")
set(greeting_no_write_hppa "^(st[bhw][a-z,]*|fst[a-z,]*|cmpi?b[^ ]*|b[a-z,]*|nop)$")
set(greeting_first_written_hppa "^$")
set(greeting_radix_hppa 16)
set(greeting_syscall_number_hppa r20)
set(greeting_syscall_arguments_hppa "r26 r25 r24 r23 r22 r21")
