// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/scramble.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ot {
namespace {

// The key repeated: 64-byte blocks starting at key byte p (0, 1 or 2) are pattern[p..p+64),
// and three blocks cover a whole period of the key (192 = 3 * 64), so a run of the key is
// three blocks held in registers.
constexpr size_t kBlock = 64;
constexpr size_t kPeriod = 3 * kBlock;
struct Pattern {
  uint8_t bytes[kPeriod + kBlock];
  constexpr Pattern() : bytes() {
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = kScrambleKey[i % 3];
  }
};
constexpr Pattern kPattern;

typedef uint8_t Block __attribute__((vector_size(kBlock)));

// XOR of n bytes with the key, starting at key byte `phase`. The stores are aligned to the
// block: a store that straddles two cache lines costs about as much as two, and made the
// scramble half again as slow as a copy.
__attribute__((always_inline)) inline void XorRun(uint8_t* d, const uint8_t* s, size_t n, size_t phase) {
  size_t i = (kBlock - (reinterpret_cast<uintptr_t>(d) & (kBlock - 1))) & (kBlock - 1);
  if (i > n) i = n;
  for (size_t j = 0; j < i; ++j) d[j] = static_cast<uint8_t>(s[j] ^ kScrambleKey[(phase + j) % 3]);
  const size_t p = (phase + i) % 3;
  Block k0, k1, k2;
  std::memcpy(&k0, kPattern.bytes + p, kBlock);
  std::memcpy(&k1, kPattern.bytes + p + kBlock, kBlock);
  std::memcpy(&k2, kPattern.bytes + p + 2 * kBlock, kBlock);
  for (; i + kPeriod <= n; i += kPeriod) {
    Block a, b, c;
    std::memcpy(&a, s + i, kBlock);
    std::memcpy(&b, s + i + kBlock, kBlock);
    std::memcpy(&c, s + i + 2 * kBlock, kBlock);
    a ^= k0;
    b ^= k1;
    c ^= k2;
    std::memcpy(d + i, &a, kBlock);
    std::memcpy(d + i + kBlock, &b, kBlock);
    std::memcpy(d + i + 2 * kBlock, &c, kBlock);
  }
  for (; i < n; ++i) d[i] = static_cast<uint8_t>(s[i] ^ kScrambleKey[(phase + i) % 3]);
}

// XOR of a record of n bytes with the key from key byte 0: 32, 16 and 8 bytes at a time
// where it can, unaligned (a record is short and seldom starts on a block).
__attribute__((always_inline)) inline void XorRecord(uint8_t* d, const uint8_t* s, size_t n) {
  typedef uint8_t Half __attribute__((vector_size(32)));
  typedef uint8_t Quarter __attribute__((vector_size(16)));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const size_t p = i % 3;  // the pattern from key byte p
    Half a, k;
    std::memcpy(&a, s + i, 32);
    std::memcpy(&k, kPattern.bytes + p, 32);
    a ^= k;
    std::memcpy(d + i, &a, 32);
  }
  if (i + 16 <= n) {
    Quarter a, k;
    std::memcpy(&a, s + i, 16);
    std::memcpy(&k, kPattern.bytes + i % 3, 16);
    a ^= k;
    std::memcpy(d + i, &a, 16);
    i += 16;
  }
  if (i + 8 <= n) {
    uint64_t a, k;
    std::memcpy(&a, s + i, 8);
    std::memcpy(&k, kPattern.bytes + i % 3, 8);
    a ^= k;
    std::memcpy(d + i, &a, 8);
    i += 8;
  }
  for (; i < n; ++i) d[i] = static_cast<uint8_t>(s[i] ^ kScrambleKey[i % 3]);
}

}  // namespace

// Built for AVX-512, AVX2 and any x86-64; the loader picks the one the processor runs.
#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
void ScrambleRecords(uint8_t* destination, const uint8_t* source, int32_t count,
                     int32_t recordLength) {
  if (count <= 0 || recordLength < 1) return;
  const size_t total = static_cast<size_t>(count);
  const size_t length = static_cast<size_t>(recordLength);
  if (length % 3 == 0) {
    // Every record starts on key byte 0 anyway: the key simply repeats over the range.
    XorRun(destination, source, total, 0);
    return;
  }
  // Otherwise the key starts again at every record; the bytes after the last whole record
  // take the key as if they began one more record.
  for (size_t start = 0; start < total; start += length) {
    const size_t n = total - start < length ? total - start : length;
    if (n >= kPeriod + kBlock)
      XorRun(destination + start, source + start, n, 0);
    else
      XorRecord(destination + start, source + start, n);
  }
}

}  // namespace ot
