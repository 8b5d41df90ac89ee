// The Gurmukhi engine: no reph and no vattu; RA, VA and HA below the base,
// YA after it (not in their nukta forms). Its glyphs get two feature
// passes, and between them the pre-base matra moves to just before the
// base glyph.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuGurmukhiScript : public ZuIndicScript {
 public:
  explicit ZuGurmukhiScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Gurmukhi"; }
  ZuScriptCode GetScriptID() const override { return 10; }
  const char* GetOTScriptTag() const override { return "guru"; }
  bool IsCharCompatible(short& runScript, unsigned int ch) const override {
    return ZuIndicCharCompatible(runScript, ch, GetScriptID());
  }

  short GetIndicLetterCategory(int offset) override;
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  bool IsBelowConsonant(unsigned int offset) override {
    return offset == 0x30 || offset == 0x35 || offset == 0x39;
  }
  bool IsPostConsonant(unsigned int offset) override { return offset == 0x2F; }
  // False when a nukta follows, else the one-argument test.
  bool IsBelowConsonant(unsigned int offset, bool nukta) {
    return !nukta && IsBelowConsonant(offset);
  }
  bool IsPostConsonant(unsigned int offset, bool nukta) { return !nukta && IsPostConsonant(offset); }
  bool PostTest(int node) override;
  bool BelowTest(int node) override;
  void GenerateReorderedSequenceCV(int& basePosition) override;
  void ReorderSequence(int index, int outputIndex, int basePosition, int next) override {
    ReorderSequenceTwoPass(index, outputIndex, basePosition, next);
  }
};

IZuScript* MakeZuGurmukhiScript(CalyraImpl* composer);
