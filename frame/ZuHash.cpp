/*
 * Computes 32-bit FNV-1 hashes of buffers and strings, multiplying before each XOR. The seed is
 * the starting value, so passing an earlier result continues that hash; null or empty input
 * returns the seed.
 */
#include "zuvari/ZuHashTable.h"

namespace {
constexpr unsigned int kFNVPrime = 0x01000193u;
}

unsigned int fnv_32_buf(const void* buffer, unsigned int length,
                        unsigned int seed) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  unsigned int hash = seed;
  for (unsigned int i = 0; bytes && i < length; ++i) {
    hash *= kFNVPrime;
    hash ^= bytes[i];
  }
  return hash;
}

unsigned int fnv_32_str(const char* string, unsigned int seed) {
  unsigned int hash = seed;
  if (!string) return hash;
  for (const auto* p = reinterpret_cast<const unsigned char*>(string); *p; ++p) {
    hash *= kFNVPrime;
    hash ^= *p;
  }
  return hash;
}
