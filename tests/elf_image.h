// SPDX-License-Identifier: MIT
// An executable's ELF header and program headers, read from its file.
#pragma once

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Loads the whole executable into memory once and answers from that copy. The constructor gathers
// the program headers that count() scans, while symbol() walks the section headers anew on each
// call. Headers and symbols are copied out through read_at, which refuses one that would run past
// the end.
struct ElfImage {
  std::string bytes;
  Elf64_Ehdr header{};
  std::vector<Elf64_Phdr> segments;

  explicit ElfImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    // If the file is missing or too short, the header stays zeroed, so its counts are 0 and later
    // queries find nothing.
    if (!read_at(0, header)) return;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
      Elf64_Phdr p{};
      if (!read_at(header.e_phoff + i * header.e_phentsize, p)) break;
      segments.push_back(p);
    }
  }

  // The first symbol whose name contains `part`, from the symbol table of
  // an unstripped executable.
  std::optional<Elf64_Sym> symbol(std::string_view part) const {
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
      Elf64_Shdr table{}, names{};
      // A symbol table's sh_link is the index of the section holding its names.
      if (!read_at(header.e_shoff + i * header.e_shentsize, table) || table.sh_type != SHT_SYMTAB ||
          !read_at(header.e_shoff + std::size_t{table.sh_link} * header.e_shentsize, names))
        continue;
      for (std::size_t at = table.sh_offset;
           at + sizeof(Elf64_Sym) <= table.sh_offset + table.sh_size; at += sizeof(Elf64_Sym)) {
        Elf64_Sym sym{};
        if (!read_at(at, sym) || names.sh_offset + sym.st_name >= bytes.size()) continue;
        // c_str() ends in a null, which bounds a name the file leaves unterminated.
        const std::string_view name(bytes.c_str() + names.sh_offset + sym.st_name);
        if (name.find(part) != std::string_view::npos) return sym;
      }
    }
    return std::nullopt;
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
    // Copied, not cast, because a file offset need not be aligned for T.
    std::memcpy(&out, bytes.data() + at, sizeof out);
    return true;
  }
};

}  // namespace test
