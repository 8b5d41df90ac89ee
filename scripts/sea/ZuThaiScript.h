// The Thai engine: the syllables of the South-East Asian base, and, in
// fonts without OpenType mark positioning for Thai, the private-use
// variants of the marks (lowered, shifted left, or both) and of the two
// consonants with a descender that a lower vowel meets.
#pragma once

#include "scripts/sea/ZuSouthEastAsianScript.h"

class ZuThaiScript : public ZuSouthEastAsianScript {
 public:
  explicit ZuThaiScript(CalyraImpl* composer) : ZuSouthEastAsianScript(composer) {}
  ~ZuThaiScript() override = default;

  const char* GetScriptName() const override { return "Thai"; }
  ZuScriptCode GetScriptID() const override { return 21; }
  const char* GetOTScriptTag() const override { return "thai"; }

  void AdjustConsonant(unsigned int& consonant, unsigned int mark) override;
  unsigned int GetNikhahit(unsigned int consonant) override;
  unsigned int GetVariant(unsigned int consonant, unsigned int mark,
                          bool& upperTaken) override;
  unsigned int GetUnicodePage() const override { return 0x0E00; }
  SouthEastAsianCharType GetLetterCategory(int offset) override;
  unsigned int GetMarkVariant(unsigned int mark, int column) const override;

  // U+0E31..U+0E4D: lowered, shifted left, lowered and shifted left.
  static const uint16_t fThaiVariants[29][3];

 private:
  // Whether the run font positions Thai marks with its own tables.
  bool FontPositionsMarks() const;
  // The variant when the run font has a glyph for it, else the mark.
  unsigned int Available(unsigned int variant, unsigned int mark) const;
};

IZuScript* MakeZuThaiScript(CalyraImpl* composer);
