// SPDX-License-Identifier: MIT
// Preloaded into the emulator when the tests read its system-call log: a
// file the emulator opens for itself, the log first of all, would take the
// lowest free descriptor, which in a launch with 0, 1 or 2 closed is one of
// the program's own streams, so its writes would land in the log instead of
// failing.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): its names are reserved
extern "C" FILE* fopen64(const char* path, const char* mode) {
  using Open = FILE* (*)(const char*, const char*);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's result is a function
  static const auto next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "fopen64"));
  FILE* file = next(path, mode);
  if (file == nullptr || ::fileno(file) > 2) return file;
  const int moved = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 3);
  (void)std::fclose(file);
  return moved < 0 ? nullptr : ::fdopen(moved, mode);
}
