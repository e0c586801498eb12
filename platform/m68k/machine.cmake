# SPDX-License-Identifier: MIT
# a5 holds the thread pointer (thread_arch.h), so no code may take it for
# anything else; GCC's link line gets it too, where -flto compiles again.
set(greeting_arch_codegen_options -ffixed-a5)
