/* SPDX-License-Identifier: MIT */
/* The function descriptors hold the code's addresses and the TOC base, all
   fixed at link time in a static program; GNU ld's default script places
   .opd among the writable data.  READONLY keeps it read-only (its inputs
   are marked writable), beside .rodata in the program's one segment. */
SECTIONS {
  .opd (READONLY) : { KEEP(*(.opd)) }
}
INSERT AFTER .rodata;
