// The usual Arabic substitutions applied in stages over the host's layout
// engine, as a shaping engine applies them: "rvrn"; "stch", "rtla",
// "rtlm"; "ccmp", "locl"; the joining forms, each glyph taking the form of
// the character it came from; "rlig"; "rclt", "calt"; "mset", "liga",
// "clig". The character of each glyph is kept from the substitutions the
// layout engine reports.
#pragma once

#include <cstdint>
#include <vector>

#include "ZuHostFontFile.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace zuhost {

// Per glyph, the character it came from, followed through the reported
// multiple substitutions and ligatures.
struct CharTracker {
  std::vector<int> charOf;
  std::vector<int> components;
  static int Proc(void* data, int index, int event, int count);
};

// Glyphs of text after the stages, with their characters; false when a
// stage fails or the reports lose step with the glyphs.
bool SubstituteArabic(const FontFile& font, const std::vector<uint32_t>& text,
                      std::vector<ZuRealGlyphPoint>* glyphs, std::vector<int>* charOf);

}  // namespace zuhost
