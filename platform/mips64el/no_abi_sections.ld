/* SPDX-License-Identifier: MIT */
/* Three sections that say which floating-point ABI and calling convention
   the objects were built for, read by nothing this program needs:
   .gnu.attributes, for the linker's own checks; the empty .mdebug.abi64 or
   .mdebug.abi32, for debuggers; and .MIPS.abiflags with its program header,
   from which the kernel would choose a floating-point mode, where without
   it the kernel takes the mode every program had before the header existed.
   The program uses no floating point, so any mode runs it.  Together they
   cost about 250 bytes: a program header, three section headers and their
   names. */
SECTIONS {
  /DISCARD/ : { *(.gnu.attributes) *(.mdebug.*) *(.MIPS.abiflags) }
}
INSERT AFTER .rodata;
