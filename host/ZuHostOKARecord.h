// One output record of an external Arabic engine: every byte zero (the
// engine's own bytes and the flags too) but for the fields given. Defined
// in the header so that the tests' scripted engine, which does not link the
// host, builds its records the same way as the host's sample engine.
#pragma once

#include <cstdint>
#include <cstring>

#include "zuvari/Zuvari.h"

namespace zuhost {

// `source` >= 0 opens a cluster of `chars` characters and `glyphs` records,
// `hidden` of them showing no glyph; -1 continues the cluster.
inline ZuOKAOutputRecord OKARecord(int32_t code, int32_t source, int32_t chars, int32_t glyphs,
                                   int32_t hidden, float x, float y, float advance) {
  ZuOKAOutputRecord r;
  std::memset(&r, 0, sizeof r);
  r.fCode = code;
  r.fSource = source;
  r.fCharCount = chars;
  r.fGlyphCount = glyphs;
  r.fHiddenCount = hidden;
  r.fX = x;
  r.fY = y;
  r.fAdvance = advance;
  return r;
}

}  // namespace zuhost
