// What every fuzz target shares: a reader that takes typed values from the
// front of the fuzzer's bytes (zeros once they run out), the library's
// start-up, and the check that stops a run on a broken promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ZuHostServices.h"
#include "zuvari/Zuvari.h"

namespace zufuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

  size_t Left() const { return fSize - fAt; }
  bool Empty() const { return fAt >= fSize; }

  uint8_t U8() { return fAt < fSize ? fData[fAt++] : 0; }
  uint16_t U16() { return uint16_t(U8() | U8() << 8); }
  uint32_t U32() { return uint32_t(U16()) | uint32_t(U16()) << 16; }
  // A value from 0 to n - 1 (n > 0).
  int Below(int n) { return int(U8() % unsigned(n)); }
  bool Bit() { return U8() & 1; }

  // The next n bytes (fewer when the input ends first).
  const uint8_t* Take(size_t n, size_t* got) {
    *got = n < Left() ? n : Left();
    const uint8_t* p = fData + fAt;
    fAt += *got;
    return p;
  }
  // A block written as a 32-bit length and its bytes.
  const uint8_t* Block(size_t* got) { return Take(U32(), got); }
  const uint8_t* Rest(size_t* got) { return Take(Left(), got); }

 private:
  const uint8_t* fData;
  size_t fSize;
  size_t fAt = 0;
};

// Starts the library once, as a host does, over malloc.
inline void Start() {
  static bool started = [] {
    ZuvariPreInitialize(zuhost::MallocHooks());
    return true;
  }();
  (void)started;
}

}  // namespace zufuzz

// A promise of the interface that an input broke: report it and abort, so
// that the fuzzer keeps the input.
#define ZU_FUZZ_CHECK(cond)                                                \
  do {                                                                     \
    if (!(cond)) {                                                         \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #cond);                                                 \
      std::abort();                                                        \
    }                                                                      \
  } while (0)
