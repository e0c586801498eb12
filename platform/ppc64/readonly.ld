/* SPDX-License-Identifier: MIT */
/* The function descriptors (.opd) hold code addresses and the TOC base, all
   fixed at link time in a static program, yet GNU ld's default script puts
   them among the writable data, in a segment of their own.  READONLY keeps
   them read-only (their inputs are marked writable), after .rodata in the
   program's one segment.  They keep their own section: objdump reads .opd to
   name each function's code (.lock_mutex), which the disassembly checks
   need. */
SECTIONS {
  .opd (READONLY) : { KEEP(*(.opd)) }
}
INSERT AFTER .rodata;
