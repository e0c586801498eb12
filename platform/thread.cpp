// SPDX-License-Identifier: MIT
#include "thread.h"

#include "print.h"
#include "syscall.h"

namespace platform {

namespace {

struct ElfHeader {
  unsigned char ident[16];
  std::uint16_t type, machine;
  std::uint32_t version;
  std::uint64_t entry, phoff, shoff;
  std::uint32_t flags;
  std::uint16_t ehsize, phentsize, phnum, shentsize, shnum, shstrndx;
};

struct ProgramHeader {
  std::uint32_t type, flags;
  std::uint64_t offset, vaddr, paddr, filesz, memsz, align;
};

constexpr std::uint32_t pt_tls = 7;
constexpr int arch_set_fs = 0x1002;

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

  auto* tp = reinterpret_cast<unsigned char*>(&thread.tcb);
  if (tls != nullptr) {
    // The linker resolves TLS offsets against the segment size rounded up to
    // its alignment, so the block must start exactly that far below tp.
    const std::uint64_t align = tls->align > 1 ? tls->align : 1;
    const std::uint64_t size = (tls->memsz + align - 1) & ~(align - 1);
    if (align > MainThread::tls_max_align || size > MainThread::tls_capacity) return false;
    unsigned char* block = tp - size;
    // The block is stack memory holding whatever was there, so .tbss is
    // zeroed here, a word at a time down from tp (tp is 64-byte aligned, and
    // the words below the block are spare room in the buffer).
    for (auto* word = reinterpret_cast<std::uint64_t*>(tp);
         word > reinterpret_cast<std::uint64_t*>(block);)
      *--word = 0;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the image's address, as the linker placed it
    const auto* image = reinterpret_cast<const unsigned char*>(tls->vaddr);
    for (std::uint64_t i = 0; i < tls->filesz; ++i) block[i] = image[i];
  }
  // Only the fields anyone reads are set: the canary slot may hold any value
  // as long as it stays the same.
  thread.tcb.self = &thread.tcb;
  thread.tcb.print_mutex = &thread.print_mutex;
  return system_call(sys::arch_prctl, arch_set_fs, tp) == 0;
}

Mutex& print_mutex() {
  Mutex* mutex;  // cppcheck-suppress constVariable ; handed out for locking, so not const
  asm("mov %%fs:8, %0" : "=r"(mutex));
  return *mutex;
}

}  // namespace platform
