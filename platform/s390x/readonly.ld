/* SPDX-License-Identifier: MIT */
/* Clang keeps TLS offsets, which need relocating at link time, in
   .data.rel.ro; with nothing to protect at run time that would be a writable
   segment of its own.  READONLY keeps the output section read-only (its
   inputs are marked writable, which would otherwise make the program's one
   segment writable too), beside .rodata. */
SECTIONS {
  .data.rel.ro (READONLY) : { *(.data.rel.ro .data.rel.ro.*) }
}
INSERT AFTER .rodata;
