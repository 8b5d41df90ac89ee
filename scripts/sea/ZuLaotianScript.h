// The Lao engine: the syllables of the South-East Asian base; marks are
// never replaced.
#pragma once

#include "scripts/sea/ZuSouthEastAsianScript.h"

class ZuLaotianScript : public ZuSouthEastAsianScript {
 public:
  explicit ZuLaotianScript(CalyraImpl* composer) : ZuSouthEastAsianScript(composer) {}
  ~ZuLaotianScript() override = default;

  const char* GetScriptName() const override { return "Laotian"; }
  ZuScriptCode GetScriptID() const override { return 22; }
  // OpenType script tags have four characters, so the trailing space belongs to it.
  const char* GetOTScriptTag() const override { return "lao "; }

  // The nonzero result also tells the base class to emit an extra glyph and record a group.
  unsigned int GetNikhahit(unsigned int consonant) override { return 0x0ECD; }
  unsigned int GetVariant(unsigned int consonant, unsigned int mark,
                          bool& upperTaken) override;
  // Compared with ch & 0xFF80, so the low seven bits must be clear: U+0EAB gives 0x0E80.
  unsigned int GetUnicodePage() const override { return 0x0E80; }
  SouthEastAsianCharType GetLetterCategory(int offset) override;
  unsigned int GetMarkVariant(unsigned int mark, int column) const override {
    return mark;
  }
};

IZuScript* MakeZuLaotianScript(CalyraImpl* composer);
