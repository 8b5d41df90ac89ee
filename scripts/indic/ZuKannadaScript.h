// The Kannada engine: reph, and up to three consonants at the end of a
// cluster take their below-base forms; the consonant before them is the
// base and any earlier ones come first, in text order. ZWJ may follow a
// consonant directly. The vocalic R signs and the AI length mark go after
// the below-base consonants, and so does a below vowel sign.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuKannadaScript : public ZuIndicScript {
 public:
  explicit ZuKannadaScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Kannada"; }
  ZuScriptCode GetScriptID() const override { return 16; }
  const char* GetOTScriptTag() const override { return "knda"; }
  bool IsCharCompatible(short& runScript, unsigned int ch) const override {
    return ZuIndicCharCompatible(runScript, ch, GetScriptID());
  }

  short GetIndicLetterCategory(int offset) override;
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  bool ScriptHasReph() override { return true; }
  bool IsBelowConsonant(unsigned int offset) override { return true; }
  bool NeedsReordering() override {
    return fMatraPost == 0x0CC3 || fMatraPost == 0x0CC4 || fMatraPost == 0x0CD5;
  }
  void ClassifyConsonants() override;
  int GenerateReorderedSequenceC() override;
  void GenerateReorderedSequenceCV(int& basePosition) override;

  // The most consonants that take below-base forms.
  static constexpr int kMaxBelowBase = 3;
};

IZuScript* MakeZuKannadaScript(CalyraImpl* composer);
