// SPDX-License-Identifier: MIT
// The compiler may emit calls to these four even in freestanding code (for
// struct copies and zeroing), so the platform defines them.  Each loop holds
// an empty asm statement: without it the compiler recognises the loop as
// the very function being defined and turns it into a call to itself.
#include <cstddef>

extern "C" {

void* memcpy(void* dest, const void* src, std::size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  for (std::size_t i = 0; i < n; ++i) {
    d[i] = s[i];
    asm volatile("");
  }
  return dest;
}

void* memmove(void* dest, const void* src, std::size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  if (d < s) return memcpy(dest, src, n);
  while (n-- > 0) {
    d[n] = s[n];
    asm volatile("");
  }
  return dest;
}

void* memset(void* dest, int c, std::size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  for (std::size_t i = 0; i < n; ++i) {
    d[i] = static_cast<unsigned char>(c);
    asm volatile("");
  }
  return dest;
}

int memcmp(const void* a, const void* b, std::size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    asm volatile("");
  }
  return 0;
}
}
