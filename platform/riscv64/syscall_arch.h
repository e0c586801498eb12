// SPDX-License-Identifier: MIT
// System calls on Linux riscv64: the generic table's numbers and the
// instruction riscv32 shares (syscall_instruction.h).
#pragma once

#include "../generic/syscall_numbers.h"
#include "syscall_instruction.h"
