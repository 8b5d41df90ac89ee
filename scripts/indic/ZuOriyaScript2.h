// The second Oriya engine, for fonts whose "ory2" script has "haln": the
// tables of the first one, no below-base consonants, only YYA after the
// base, generated as virama then consonant.
#pragma once

#include "scripts/indic/ZuOriyaScript.h"

class ZuOriyaScript2 : public ZuOriyaScript {
 public:
  explicit ZuOriyaScript2(CalyraImpl* composer) : ZuOriyaScript(composer) {}

  const char* GetOTScriptTag() const override { return "ory2"; }

  bool IsBelowConsonant(unsigned int offset) override { return false; }
  bool IsPostConsonant(unsigned int offset) override { return offset == 0x5F; }
  int GenerateNode(int node, bool isBase) override;
  void GenerateReorderedSequenceCV(int& basePosition) override;
};

IZuScript* MakeZuOriyaScript2(CalyraImpl* composer);
