// The first Devanagari engine: reph and vattu, no below- or post-base
// consonants; the last consonant is always the base.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuDevanagariScript : public ZuIndicScript {
 public:
  explicit ZuDevanagariScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Devanagari"; }
  ZuScriptCode GetScriptID() const override { return 9; }
  const char* GetOTScriptTag() const override { return "deva"; }
  // The Indic flags, and the user's mark offsets do not apply.
  int Init() override;

  short GetIndicLetterCategory(int offset) override;
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  bool ScriptHasReph() override { return true; }
  bool ScriptHasVattu() override { return true; }
  unsigned int AddNukta(unsigned int ch, bool nukta) override;
  void ClassifyConsonants() override;
  void GenerateReorderedSequenceCV(int& basePosition) override;
};

IZuScript* MakeZuDevanagariScript(CalyraImpl* composer);
