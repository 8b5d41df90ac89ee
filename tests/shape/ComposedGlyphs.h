// A line the library composed (tools/ZuShapeLine) in the corpus's glyph
// form: glyph names through the host, offsets and advances in font units at
// the line's size, each offset taken from the pen with the glyph's own y.
// For the programs that link both the corpus and the line composer.
#pragma once

#include <cmath>
#include <vector>

#include "ShapeCorpus.h"
#include "ZuShapeLine.h"

namespace shapetest {

inline std::vector<Glyph> ComposedGlyphs(zushape::Session& session,
                                         const zushape::ShapedLine& shaped) {
  std::vector<Glyph> out;
  for (const zushape::ShapedGlyph& g : shaped.glyphs) {
    float scale = float(zushape::UnitsPerEm(g.font)) / shaped.size;
    auto units = [scale](float v) { return int(std::lround(double(v) * scale)); };
    out.push_back({zushape::GlyphName(session.Access(), g.font, g.glyph), g.cluster, units(g.dx),
                   units(g.dy + g.y), units(g.ax), 0});
  }
  return out;
}

}  // namespace shapetest
