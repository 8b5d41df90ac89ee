// The Myanmar engine: the virama U+1039 stacks the consonant before it on
// the last consonant, the base; nothing but the four cluster-wide features
// is asked of the font, and marks are positioned through "kern". U+1080..
// U+109F read the table of U+1000..U+101F by offset, and a cluster never
// mixes the two blocks.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuBurmeseScript : public ZuIndicScript {
 public:
  explicit ZuBurmeseScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Myanmar"; }
  ZuScriptCode GetScriptID() const override { return 19; }
  const char* GetOTScriptTag() const override { return "mymr"; }
  bool IsCharCompatible(short& runScript, unsigned int ch) const override {
    return ZuIndicCharCompatible(runScript, ch, GetScriptID());
  }
  // "kern".
  void SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const override;

  short GetIndicLetterCategory(int offset) override;
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  int GenerateNode(int node, bool isBase) override;
  int GenerateReorderedSequenceC() override;
  void GenerateReorderedSequenceCV(int& basePosition) override;

 private:
  unsigned int Stacker() const { return fBlockBase + 0x39; }
};

IZuScript* MakeZuBurmeseScript(CalyraImpl* composer);
