# SPDX-License-Identifier: MIT
# As on x86-64: indirect-branch tracking is not enforced for user programs
# and would add endbr32 pads and a .note.gnu.property
# (-fcf-protection=none), and no frame is large enough for stack-clash
# probes to guard.  Debian's i686 GCC keeps a frame pointer even at -Os,
# which only adds a push and a pop to every function (-fomit-frame-pointer,
# in the optimised builds).  They go on GCC's link line too, where -flto
# compiles again.
set(greeting_arch_codegen_options -fcf-protection=none -fno-stack-clash-protection
  $<$<NOT:$<CONFIG:Debug>>:-fomit-frame-pointer>)
