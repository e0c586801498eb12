/* SPDX-License-Identifier: MIT */
/* The offset table's output section made read-only: a static program's
   entries are fixed at link time, and its input sections, marked writable,
   would otherwise give the program a writable segment of its own.  The
   .eh_frame that GNU as makes from .ent and .frame is read by nothing. */
SECTIONS {
  .got (READONLY) : { *(.got) }
  /DISCARD/ : { *(.eh_frame) }
}
INSERT AFTER .rodata;
