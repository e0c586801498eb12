/* SPDX-License-Identifier: MIT */
/* The C library's headers, which the compiler's C++ headers read, come from
   riscv64's tree, which has no rv32 ABI's file of stubs; the program calls
   none of the C library's functions, so it needs none. */
