/* SPDX-License-Identifier: MIT */
/* lld writes its own banner into .comment and has no switch against it, and
   binutils' strip keeps it: the section is dropped at link time instead, so
   the program carries none whichever strip tool installs it.  INSERT keeps
   lld's default layout for everything else. */
SECTIONS { /DISCARD/ : { *(.comment) } } INSERT AFTER .text;
