// SPDX-License-Identifier: MIT
// What this configuration builds and how it runs it, in the one file whose
// compile line differs between configurations: the other test sources then
// compile alike in every configuration of a build type, and a compiler cache
// shares them.
#include <cstdlib>
#include <string>

#include "child.h"

namespace test {

const char* greeting_path() {
  const char* from_env = std::getenv("GREETING_EXECUTABLE");
  return from_env != nullptr ? from_env : GREETING_EXECUTABLE;
}

std::string probe_path(const char* name) { return std::string(GREETING_PROBE_DIR "/") + name; }

const char* thread_pointer_call() { return GREETING_THREAD_CALL; }

const char* emulator_preload() { return GREETING_EMULATOR_PRELOAD; }

int elf_machine() { return GREETING_ELF_MACHINE; }

unsigned long elf_flags_mask() { return GREETING_ELF_FLAGS_MASK; }

unsigned long elf_flags() { return GREETING_ELF_FLAGS; }

int elf_abi_version() { return GREETING_ELF_ABI_VERSION; }

int pointer_size() { return GREETING_POINTER_SIZE; }

const std::string& emulator() {
  static const std::string path = [] {
    const char* from_env = std::getenv("GREETING_EMULATOR");
    return std::string(from_env != nullptr ? from_env : GREETING_EMULATOR);
  }();
  return path;
}

const std::string& emulator_cpu() {
  static const std::string cpu = [] {
    const char* from_env = std::getenv("GREETING_EMULATOR_CPU");
    return std::string(from_env != nullptr ? from_env : GREETING_EMULATOR_CPU);
  }();
  return cpu;
}

}  // namespace test
