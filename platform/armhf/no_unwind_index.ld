/* SPDX-License-Identifier: MIT */
/* lld gives every arm program an unwind index (.ARM.exidx) and a header for
   it, even with unwind tables off; nothing here unwinds.  INSERT keeps lld's
   default layout for everything else. */
SECTIONS { /DISCARD/ : { *(.ARM.exidx*) } } INSERT AFTER .text;
