// The layer for Unicode-encoded fonts that the library shapes itself:
// characters through the host's Unicode encoding, Arabic forms from the
// character database's presentation forms, ligatures from decompositions,
// substitutes for a few punctuation characters, faked glyphs for missing
// combining diacritics, and the mark classes of known combining marks.
#pragma once

#include "composer/CalyraFont.h"

// Combining marks whose glyphs a Unicode font marks at Init.
struct ZuUnicodeMarkRange {
  uint16_t fFirst;
  uint16_t fLast;
  uint16_t fClass;  // ZuGlyphClass
};
extern const ZuUnicodeMarkRange gUnicodeMarks[30];

// Family names of symbol and dingbat fonts (the symbol-font flag).
extern const char* const gSymbolFontFamilies[6];

class CalyraFontUC : public CalyraFont {
 public:
  CalyraFontUC(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
               ZuAllocPool* glyphInfoNodes);
  ~CalyraFontUC() override;

  int Init(ZuFontDict* dict) override;
  using CalyraFont::FillAllographs;
  void FillAllographs(CodeInfo* record) override;
  int* GetLigTable(int type, short script, unsigned short language,
                   int& count) override;

  bool AlternateMapping(CodeInfo* record, unsigned int ch);
  bool FakeCombiningMarkGlyphs(CodeInfo* record, unsigned int ch);
  void PrefetchMarkGlyphs();
  bool IsSymbolFont() const { return fSymbolFont; }

 protected:
  // The glyph of one code point through the Unicode encoding; the missing
  // glyph when the host fails.
  int MapUnicode(unsigned int ch);
  // Builds a set's table (under the font mutex).
  void BuildLigTable(CalyraLigSet* set);
  // Registers the library's ligature sets (under the font mutex); false when
  // memory runs out.
  bool RegisterLigatureSets();

  uint8_t fSymbolFont = false;
};
