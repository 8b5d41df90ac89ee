// A sample external Arabic engine over the host's own OpenType layout
// engine, for hosts and tests that want the library's engine path on real
// fonts. It is off until told which fonts it takes; then the host's client
// settings hand its table to the library. It joins by the character
// database's joining types, applies the usual Arabic features right to
// left, and reports clusters in logical order from the substitutions the
// layout engine reports.
//
// Each output glyph is named by a code point of the Supplementary Private
// Use Area-A: U+F0000 + glyph ID (up to U+FFFFD), clear of the engine
// codes the library reads itself (U+E0FE..U+E3FF); the host's character map
// answers these codes for the engine's fonts. Spaces come out as space
// clusters of the word-space code U+E3FF.
//
// The library asks the engine to lay out the year sign and the end-of-ayah
// ring itself; a font that composes the signs in its own tables is then
// composed twice. That is the host's choice: hand such fonts to the engine
// or not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zuvari/ZuFontAccess.h"
#include "zuvari/Zuvari.h"

namespace zuhost {

constexpr uint32_t kEngineGlyphCodeFirst = 0xF0000;
constexpr uint32_t kEngineGlyphCodeLast = 0xFFFFD;

class HostArabicEngine {
 public:
  // The font files the engine takes (none: the engine is off). Set before
  // the library first asks for the engine: it asks once per process.
  static void SetFontFiles(const std::vector<std::string>& paths);
  // A font of the host's font access whose file the engine takes.
  static bool TakesFont(ZuFontDict* font);
  static bool IsOn();
  // Fills the library's engine table (88 words' worth): 1, or 0 when the
  // engine is off or the buffer too small.
  static int FillTable(void* buffer, int size);
};

}  // namespace zuhost
