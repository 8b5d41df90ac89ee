// The Malayalam engines. Both have a vattu (a RA after a virama carried by
// the consonant before it), LA below the base and YA, RA, VA after it, and
// two feature passes with the pre-base vowel sign moved to just before the
// base glyph between them. The first version writes a carried RA as RA +
// virama before its consonant ("pstf", "vatu") and every consonant before
// its virama; the second, for fonts whose "mlm2" script has "pref", writes
// the carried RA as virama + RA ("pref") and a below- or post-base
// consonant after its virama.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuMalayalamScript : public ZuIndicScript {
 public:
  explicit ZuMalayalamScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Malayalam"; }
  ZuScriptCode GetScriptID() const override { return 17; }
  const char* GetOTScriptTag() const override { return "mlym"; }
  bool IsCharCompatible(short& runScript, unsigned int ch) const override {
    return ZuIndicCharCompatible(runScript, ch, GetScriptID());
  }

  short GetIndicLetterCategory(int offset) override;
  // The AU length mark, without a split row, stands after the base.
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  bool ScriptHasVattu() override { return true; }
  bool IsBelowConsonant(unsigned int offset) override;
  bool IsPostConsonant(unsigned int offset) override;
  int GenerateNode(int node, bool isBase) override;
  int GenerateReorderedSequenceC() override;
  void GenerateReorderedSequenceCV(int& basePosition) override;
  void ReorderSequence(int index, int outputIndex, int basePosition, int next) override {
    ReorderSequenceTwoPass(index, outputIndex, basePosition, next);
  }

 protected:
  // The features of a node whose consonant part runs from start to last
  // and whose virama (-1: none) is at virama.
  void NodeFeatures(int node, bool isBase, int start, int virama);
};

class ZuMalayalamScript2 : public ZuMalayalamScript {
 public:
  explicit ZuMalayalamScript2(CalyraImpl* composer) : ZuMalayalamScript(composer) {}

  const char* GetOTScriptTag() const override { return "mlm2"; }
  int GenerateNode(int node, bool isBase) override;
};

IZuScript* MakeZuMalayalamScript(CalyraImpl* composer);
IZuScript* MakeZuMalayalamScript2(CalyraImpl* composer);
