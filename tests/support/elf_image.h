// SPDX-License-Identifier: MIT
// An executable's ELF header and program headers, read from its file in the
// byte order and the class (ELF32 or ELF64) its header gives, whatever the
// host's.  ELF32's structures are widened to ELF64's as they are read, so
// that the tests read one layout.
#pragma once

#include <elf.h>

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Each ELF64 structure's ELF32 counterpart.
template <typename Wide>
struct Narrow;
template <>
struct Narrow<Elf64_Ehdr> {
  using type = Elf32_Ehdr;
};
template <>
struct Narrow<Elf64_Phdr> {
  using type = Elf32_Phdr;
};
template <>
struct Narrow<Elf64_Shdr> {
  using type = Elf32_Shdr;
};
template <>
struct Narrow<Elf64_Sym> {
  using type = Elf32_Sym;
};

struct ElfImage {
  std::string bytes;
  Elf64_Ehdr header{};
  std::vector<Elf64_Phdr> segments;

  explicit ElfImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < EI_NIDENT) return;
    // The identification bytes are single bytes, read the same either way:
    // they say how to read the rest, this header's own fields included.
    swapped_ =
        bytes[EI_DATA] != (std::endian::native == std::endian::big ? ELFDATA2MSB : ELFDATA2LSB);
    narrow_ = bytes[EI_CLASS] == ELFCLASS32;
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
    const std::size_t entry = narrow_ ? sizeof(Elf32_Sym) : sizeof(Elf64_Sym);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
      Elf64_Shdr table{}, names{};
      if (!read_at(header.e_shoff + i * header.e_shentsize, table) || table.sh_type != SHT_SYMTAB ||
          !read_at(header.e_shoff + std::size_t{table.sh_link} * header.e_shentsize, names))
        continue;
      for (std::size_t at = table.sh_offset; at + entry <= table.sh_offset + table.sh_size;
           at += entry) {
        Elf64_Sym sym{};
        if (!read_at(at, sym) || names.sh_offset + sym.st_name >= bytes.size()) continue;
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
  bool swapped_ = false;
  bool narrow_ = false;  // ELF32

  // Reads the structure of the file's class at `at` into ELF64's, in host order.
  template <typename T>
  bool read_at(std::size_t at, T& out) const {
    if (!narrow_) return read_raw(at, out);
    typename Narrow<T>::type in{};
    if (!read_raw(at, in)) return false;
    widen(in, out);
    return true;
  }

  template <typename T>
  bool read_raw(std::size_t at, T& out) const {
    if (at + sizeof out > bytes.size()) return false;
    std::memcpy(&out, bytes.data() + at, sizeof out);
    to_host(out);
    return true;
  }

  static void widen(const Elf32_Ehdr& in, Elf64_Ehdr& h) {
    std::memcpy(h.e_ident, in.e_ident, EI_NIDENT);
    h.e_type = in.e_type;
    h.e_machine = in.e_machine;
    h.e_version = in.e_version;
    h.e_entry = in.e_entry;
    h.e_phoff = in.e_phoff;
    h.e_shoff = in.e_shoff;
    h.e_flags = in.e_flags;
    h.e_ehsize = in.e_ehsize;
    h.e_phentsize = in.e_phentsize;
    h.e_phnum = in.e_phnum;
    h.e_shentsize = in.e_shentsize;
    h.e_shnum = in.e_shnum;
    h.e_shstrndx = in.e_shstrndx;
  }
  static void widen(const Elf32_Phdr& in, Elf64_Phdr& p) {
    p = {in.p_type,  in.p_flags,  in.p_offset, in.p_vaddr,
         in.p_paddr, in.p_filesz, in.p_memsz,  in.p_align};
  }
  static void widen(const Elf32_Shdr& in, Elf64_Shdr& s) {
    s = {in.sh_name, in.sh_type, in.sh_flags, in.sh_addr,      in.sh_offset,
         in.sh_size, in.sh_link, in.sh_info,  in.sh_addralign, in.sh_entsize};
  }
  static void widen(const Elf32_Sym& in, Elf64_Sym& s) {
    s = {in.st_name, in.st_info, in.st_other, in.st_shndx, in.st_value, in.st_size};
  }

  template <typename... Fields>
  void in_host_order(Fields&... fields) const {
    if (swapped_) ((fields = swap(fields)), ...);
  }
  template <typename T>
  static T swap(T v) {
    if constexpr (sizeof v == 8)
      return static_cast<T>(__builtin_bswap64(v));
    else if constexpr (sizeof v == 4)
      return static_cast<T>(__builtin_bswap32(v));
    else
      return static_cast<T>(__builtin_bswap16(v));
  }

  // Every multi-byte field of the structures read here; the two classes
  // name their fields alike, so one template serves each structure of both.
  template <typename Header>
  requires std::same_as<Header, Elf64_Ehdr> || std::same_as<Header, Elf32_Ehdr>
  void to_host(Header& h) const {
    in_host_order(h.e_type, h.e_machine, h.e_version, h.e_entry, h.e_phoff, h.e_shoff, h.e_flags,
                  h.e_ehsize, h.e_phentsize, h.e_phnum, h.e_shentsize, h.e_shnum, h.e_shstrndx);
  }
  template <typename Segment>
  requires std::same_as<Segment, Elf64_Phdr> || std::same_as<Segment, Elf32_Phdr>
  void to_host(Segment& p) const {
    in_host_order(p.p_type, p.p_flags, p.p_offset, p.p_vaddr, p.p_paddr, p.p_filesz, p.p_memsz,
                  p.p_align);
  }
  template <typename Section>
  requires std::same_as<Section, Elf64_Shdr> || std::same_as<Section, Elf32_Shdr>
  void to_host(Section& s) const {
    in_host_order(s.sh_name, s.sh_type, s.sh_flags, s.sh_addr, s.sh_offset, s.sh_size, s.sh_link,
                  s.sh_info, s.sh_addralign, s.sh_entsize);
  }
  template <typename Symbol>
  requires std::same_as<Symbol, Elf64_Sym> || std::same_as<Symbol, Elf32_Sym>
  void to_host(Symbol& s) const { in_host_order(s.st_name, s.st_shndx, s.st_value, s.st_size); }
};

}  // namespace test
