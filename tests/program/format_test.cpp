// SPDX-License-Identifier: MIT
// The executable's format: a static, non-PIE program with nothing for a
// dynamic loader to do, no memory both writable and executable, and a stack
// that is not executable.
#include <gtest/gtest.h>

#include "child.h"
#include "elf_image.h"

namespace test {
namespace {

TEST(Format, IsAStaticExecutableForItsMachine) {
  ElfImage image(greeting_path());
  ASSERT_GE(image.bytes.size(), pointer_size() == 8 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr));
  EXPECT_EQ(image.bytes.compare(0, 4, "\177ELF"), 0);
  EXPECT_EQ(image.header.e_ident[EI_CLASS], pointer_size() == 8 ? ELFCLASS64 : ELFCLASS32);
  // The build's machine (EM_X86_64, EM_AARCH64 or EM_RISCV), given as a
  // number: the host's <elf.h> need not know the others.
  EXPECT_EQ(image.header.e_machine, elf_machine());
  EXPECT_EQ(image.header.e_type, ET_EXEC) << "a PIE would have to relocate itself";
  EXPECT_EQ(image.count(PT_INTERP), 0) << "no program interpreter";
  EXPECT_EQ(image.count(PT_DYNAMIC), 0) << "no dynamic section";
}

TEST(Format, HeaderFlagsNameTheMachinesAbiAndPlainCode) {
  // Where e_flags tells the ABI and calling convention (mips: n32 or o32,
  // the NaN encoding, position-independent calls), the row fixes the bits
  // that must hold; a program that claims the PIC convention also carries
  // ABI version 1, which nothing of a static program needs (release 6's
  // o32 has 3, for its 64-bit floating-point registers).
  if (elf_flags_mask() == 0) GTEST_SKIP() << "the machine table fixes no e_flags for this machine";
  ElfImage image(greeting_path());
  EXPECT_EQ(image.header.e_flags & elf_flags_mask(), elf_flags())
      << std::hex << "e_flags 0x" << image.header.e_flags << " under the mask 0x"
      << elf_flags_mask();
  EXPECT_EQ(image.header.e_ident[EI_ABIVERSION], elf_abi_version())
      << "an ABI version for a dynamic loader";
}

TEST(Format, OneReadAndExecuteSegmentAndNothingWritable) {
  // Headers, code and read-only data share one page-aligned segment; a
  // writable one would cost the run a page of its own (and a distribution's
  // -z relro would add one).
  ElfImage image(greeting_path());
  ASSERT_FALSE(image.segments.empty());
  EXPECT_EQ(image.count(PT_LOAD), 1);
  EXPECT_EQ(image.count(PT_GNU_RELRO), 0);
  // The value is processor-specific: on ARM it is the unwind index, which
  // a program without exceptions never reads.
  if (image.header.e_machine == EM_ARM) {
    EXPECT_EQ(image.count(PT_ARM_EXIDX), 0) << "an unwind index header";
  }
  for (const auto& p : image.segments)
    if (p.p_type == PT_LOAD) {
      EXPECT_EQ(p.p_flags, static_cast<Elf64_Word>(PF_R | PF_X))
          << "segment at 0x" << std::hex << p.p_vaddr << " has flags " << p.p_flags;
    }
}

TEST(Format, StackIsNotExecutable) {
  // Without PT_GNU_STACK the kernel would make the stack executable.
  ElfImage image(greeting_path());
  ASSERT_EQ(image.count(PT_GNU_STACK), 1);
  for (const auto& p : image.segments)
    if (p.p_type == PT_GNU_STACK) {
      EXPECT_EQ(p.p_flags & PF_X, 0u);
    }
}

}  // namespace
}  // namespace test
