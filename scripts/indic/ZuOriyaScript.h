// The first Oriya engine: reph, below- and post-base forms from the form
// matrix (and YYA after the base), "blwf" and "pstf" over the whole
// cluster besides the generated ranges.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuOriyaScript : public ZuIndicScript {
 public:
  explicit ZuOriyaScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Oriya"; }
  ZuScriptCode GetScriptID() const override { return 12; }
  const char* GetOTScriptTag() const override { return "orya"; }
  bool IsCharCompatible(short& runScript, unsigned int ch) const override {
    return ZuIndicCharCompatible(runScript, ch, GetScriptID());
  }

  short GetIndicLetterCategory(int offset) override;
  // A one-part matra outside the split rows stands as itself: AI length
  // mark above, AU length mark after the base.
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  bool ScriptHasReph() override { return true; }
  bool IsBelowConsonant(unsigned int offset) override;
  bool IsPostConsonant(unsigned int offset) override;
  unsigned int AddNukta(unsigned int ch, bool nukta) override;
  void GenerateReorderedSequenceCV(int& basePosition) override;
  void AddFeaturesAfter(int outputIndex, bool wordStart) override;
};

IZuScript* MakeZuOriyaScript(CalyraImpl* composer);
