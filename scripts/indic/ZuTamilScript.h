// The Tamil engine: no reph, no vattu and no below- or post-base forms, so
// the last consonant is the base. Its glyphs get two feature passes, and
// between them the pre-base vowel sign moves to just before the base glyph.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuTamilScript : public ZuIndicScript {
 public:
  explicit ZuTamilScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Tamil"; }
  ZuScriptCode GetScriptID() const override { return 14; }
  const char* GetOTScriptTag() const override { return "taml"; }
  bool IsCharCompatible(short& runScript, unsigned int ch) const override {
    return ZuIndicCharCompatible(runScript, ch, GetScriptID());
  }

  short GetIndicLetterCategory(int offset) override;
  // The AU length mark, without a split row, stands after the base.
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  void GenerateReorderedSequenceCV(int& basePosition) override;
  void ReorderSequence(int index, int outputIndex, int basePosition, int next) override {
    ReorderSequenceTwoPass(index, outputIndex, basePosition, next);
  }
};

IZuScript* MakeZuTamilScript(CalyraImpl* composer);
