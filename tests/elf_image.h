// SPDX-License-Identifier: MIT
// An executable's ELF header and program headers, read from its file.
#pragma once

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test {

struct ElfImage {
  std::string bytes;
  Elf64_Ehdr header{};
  std::vector<Elf64_Phdr> segments;

  explicit ElfImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (!read_at(0, header)) return;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr p{};
      if (!read_at(header.e_phoff + i * header.e_phentsize, p)) break;
      segments.push_back(p);
    }
  }

  int count(Elf64_Word type) const {
    int n = 0;
    for (const auto& p : segments) n += p.p_type == type ? 1 : 0;
    return n;
  }

 private:
  template <typename T>
  bool read_at(std::size_t at, T& out) const {
    if (at + sizeof out > bytes.size()) return false;
    std::memcpy(&out, bytes.data() + at, sizeof out);
    return true;
  }
};

}  // namespace test
