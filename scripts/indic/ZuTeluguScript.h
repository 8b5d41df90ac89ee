// The Telugu engine: every consonant after the first takes its below-base
// form, so the first consonant is the base. KA + SSA and SSA + JA make a
// conjunct of the base and the first below-base consonant; the vocalic R
// signs go after the below-base consonants.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuTeluguScript : public ZuIndicScript {
 public:
  explicit ZuTeluguScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Telugu"; }
  ZuScriptCode GetScriptID() const override { return 15; }
  const char* GetOTScriptTag() const override { return "telu"; }
  bool IsCharCompatible(short& runScript, unsigned int ch) const override {
    return ZuIndicCharCompatible(runScript, ch, GetScriptID());
  }

  short GetIndicLetterCategory(int offset) override;
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  bool IsBelowConsonant(unsigned int offset) override { return true; }
  // The post part is a vocalic R sign.
  bool NeedsReordering() override { return fMatraPost == 0x0C43 || fMatraPost == 0x0C44; }
  int GenerateReorderedSequenceC() override;
  void GenerateReorderedSequenceCV(int& basePosition) override;

 private:
  // The base and the first below-base consonant are KA + SSA or SSA + JA.
  bool BaseMakesConjunct() const;
};

IZuScript* MakeZuTeluguScript(CalyraImpl* composer);
