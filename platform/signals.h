// SPDX-License-Identifier: MIT
#pragma once

namespace platform {

// Ignores SIGPIPE and SIGXFSZ, so a write to a pipe without a reader or past
// the file-size limit fails with EPIPE or EFBIG instead of ending the process.
void ignore_write_signals();

}  // namespace platform
