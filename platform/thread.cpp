// SPDX-License-Identifier: MIT
#include "thread.h"

#include <type_traits>

#include "print.h"

namespace platform {

namespace {

// The ELF header and program header of this machine's word size, as the
// kernel and linker lay them out.  The header's fields keep their order in
// both classes, with addresses and offsets a word wide; the program header's
// flags move from second (ELF64, to pad the words after it) to seventh
// (ELF32).
using Word = std::uintptr_t;

struct ElfHeader {
  unsigned char ident[16];
  std::uint16_t type, machine;
  std::uint32_t version;
  Word entry, phoff, shoff;
  std::uint32_t flags;
  std::uint16_t ehsize, phentsize, phnum, shentsize, shnum, shstrndx;
};

// cppcheck reads only one of the two as ProgramHeader, and the other's
// members as unused.
struct ProgramHeader64 {
  std::uint32_t type, flags;
  // cppcheck-suppress unusedStructMember
  Word offset, vaddr, paddr, filesz, memsz, align;
};

struct ProgramHeader32 {
  std::uint32_t type;
  // cppcheck-suppress unusedStructMember
  Word offset, vaddr, paddr, filesz, memsz;
  std::uint32_t flags;
  // cppcheck-suppress unusedStructMember
  Word align;
};

using ProgramHeader = std::conditional_t<sizeof(Word) == 8, ProgramHeader64, ProgramHeader32>;
static_assert(sizeof(ProgramHeader) == (sizeof(Word) == 8 ? 56 : 32));

constexpr std::uint32_t pt_tls = 7;

}  // namespace

}  // namespace platform

// The linker places the ELF header at the start of the first loaded segment
// and names it, so the program headers are found at once instead of by
// walking past argv and envp to the auxiliary vector.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): linker-defined
extern "C" const platform::ElfHeader __ehdr_start __attribute__((visibility("hidden")));

namespace platform {

bool set_up_main_thread(MainThread& thread) {
  const auto* base = reinterpret_cast<const unsigned char*>(&__ehdr_start);
  const auto* headers = reinterpret_cast<const ProgramHeader*>(base + __ehdr_start.phoff);
  const ProgramHeader* tls = nullptr;
  for (unsigned i = 0; i < __ehdr_start.phnum && tls == nullptr; ++i)
    if (headers[i].type == pt_tls) tls = &headers[i];

  unsigned char* tp = thread.thread_pointer();
  if (tls != nullptr) {
    // The linker resolves TLS offsets against the segment size rounded up to
    // its alignment (variant II) or from the gap rounded up to it (variant
    // I), so the block must lie exactly there.
    const std::uintptr_t align = tls->align > 1 ? tls->align : 1;
    const std::uintptr_t size = align_up(tls->memsz, align);
    if (align > MainThread::tls_max_align || size > MainThread::tls_capacity) return false;
    unsigned char* block =
        arch::tls_below_thread_pointer ? tp - size : tp + align_up(arch::tls_gap, align);
    // The block is stack memory holding whatever was there, so .tbss is
    // zeroed here, a machine word at a time from the end that is a word boundary:
    // the thread pointer in variant II, the block's start in variant I.  The
    // words past the other end are spare room in the area.
    if constexpr (arch::tls_below_thread_pointer) {
      for (auto* word = reinterpret_cast<Word*>(tp); word > reinterpret_cast<Word*>(block);)
        *--word = 0;
    } else {
      for (auto* word = reinterpret_cast<Word*>(block);
           word < reinterpret_cast<Word*>(block + size);)
        *word++ = 0;
    }
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the image's address, as the linker placed it
    const auto* image = reinterpret_cast<const unsigned char*>(tls->vaddr);
    for (Word i = 0; i < tls->filesz; ++i) block[i] = image[i];
  }
  // Only the words anyone reads are set: the rest may hold any value.
  *reinterpret_cast<Mutex**>(tp + arch::print_mutex_slot) = &thread.print_mutex;
  arch::fill_thread_control_block(tp);
  return arch::set_thread_pointer(tp);
}

Mutex& print_mutex() {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the address the start-up stored
  return *reinterpret_cast<Mutex*>(arch::thread_word<arch::print_mutex_slot>());
}

}  // namespace platform
