// The legacy Arabic test font of the fake host, whose glyph for byte b is
// 1000 + b: every byte from 0x20 drawn, 0.5 em wide, as a letter box on the
// baseline; the mark bytes (madda and hamzas 42-45, vowels 6B-72)
// zero-width boxes above the letters.
#pragma once

#include <cstdint>

#include "ZuFakeHost.h"

namespace svrtest {

constexpr int B(int byte) { return 1000 + byte; }

inline zutest::FakeFont SvrFont(int16_t platform = 1) {
  zutest::FakeFont f;
  f.fFamily = f.fName = "Svr Test";
  f.fPlatform = platform;
  f.fNotDef = 0;
  f.fNumGlyphs = 300;
  for (int b = 0x20; b <= 0xFF; ++b) {
    f.fByteMap[uint8_t(b)] = B(b);
    f.fBoxes[B(b)] = {0.05f, -0.6f, 0.45f, 0.0f};
  }
  for (int b : {0x42, 0x43, 0x44, 0x45, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72}) {
    f.fWidths[B(b)] = 0;
    f.fBoxes[B(b)] = {-0.15f, -0.9f, 0.15f, -0.7f};
  }
  return f;
}

}  // namespace svrtest
