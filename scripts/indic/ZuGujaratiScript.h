// The Gujarati engine: reph and vattu, RA below the base.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

// Tells the shared cluster code how Gujarati behaves: the parser may turn an initial RA and virama
// into a reph, and TakeVattus folds a later RA into the consonant before it. Offset 0x30 is RA,
// U+0AB0 in the block at U+0A80, the one consonant taken below the base.
class ZuGujaratiScript : public ZuIndicScript {
 public:
  explicit ZuGujaratiScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Gujarati"; }
  ZuScriptCode GetScriptID() const override { return 11; }
  const char* GetOTScriptTag() const override { return "gujr"; }
  bool IsCharCompatible(short& runScript, unsigned int ch) const override {
    return ZuIndicCharCompatible(runScript, ch, GetScriptID());
  }

  short GetIndicLetterCategory(int offset) override;
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  bool ScriptHasReph() override { return true; }
  bool ScriptHasVattu() override { return true; }
  bool IsBelowConsonant(unsigned int offset) override { return offset == 0x30; }
  void GenerateReorderedSequenceCV(int& basePosition) override;
};

IZuScript* MakeZuGujaratiScript(CalyraImpl* composer);
