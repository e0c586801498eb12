// SPDX-License-Identifier: MIT
// The thread pointer and thread-local storage of armel are armhf's; only the
// read differs: ARMv5 has no thread register, so both compilers call
// __aeabi_read_tp (start.S), which asks the kernel's helper.
#pragma once

#include "../armhf/thread_arch.h"
