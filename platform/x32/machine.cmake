# SPDX-License-Identifier: MIT
# x32 shares x86-64's folder for everything but its calls, and its
# code-generation options too: indirect-branch tracking is not enforced for
# user programs and would add endbr64 pads and a .note.gnu.property
# (-fcf-protection=none), no frame is large enough for stack-clash probes
# to guard, and a frame pointer would only add a push and a pop to every
# function.  They go on GCC's link line too, where -flto compiles again.
set(greeting_arch_codegen_options -fcf-protection=none -fno-stack-clash-protection
  $<$<NOT:$<CONFIG:Debug>>:-fomit-frame-pointer>)
# lld 14 refuses x32's link-time objects, so Clang's builds link with GNU ld,
# which runs Clang's link-time code generation through LLVM's gold plugin.
set(greeting_clang_linker bfd)
