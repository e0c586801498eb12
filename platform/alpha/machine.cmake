# SPDX-License-Identifier: MIT
# No writable segment takes four steps on alpha.  Without -msmall-text every
# call goes through the offset table, which GNU ld makes writable; without
# -G0 small constants go to .sdata, writable too.  readonly.ld puts what is
# left of the table, the few addresses start.S loads, beside .rodata, and
# drops the .eh_frame that GNU as makes from every .ent/.frame, which nothing
# reads.
set(greeting_arch_codegen_options -msmall-text -G0)
add_compile_options("$<$<COMPILE_LANGUAGE:ASM>:-G0>")
set(greeting_arch_link_options -Wl,-T,${CMAKE_CURRENT_LIST_DIR}/readonly.ld)
# Debian 12's static C library for alpha makes programs that die before
# main, a bare puts among them, so the boots have no contention probe here.
set(greeting_static_programs_fail "Debian 12's static C library for alpha makes programs that die before main (a bare puts among them)")
