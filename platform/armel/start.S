// SPDX-License-Identifier: MIT
// Process entry on armel is armhf's, in ARM code here, with the run-time
// functions the compilers call on this core beside it (atomics.S).
#include "../armhf/start.S"
#include "atomics.S"
