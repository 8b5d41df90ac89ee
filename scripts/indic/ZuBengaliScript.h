// The Bengali engine: reph (also from the RA with middle diagonal), vattu,
// BA and RA below the base and YA after it from the form matrix, clusters
// that start with virama + YA or BA, khanda ta, and "init" on the first
// cluster of a word.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuBengaliScript : public ZuIndicScript {
 public:
  explicit ZuBengaliScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Bengali"; }
  ZuScriptCode GetScriptID() const override { return 13; }
  const char* GetOTScriptTag() const override { return "beng"; }
  bool IsCharCompatible(short& runScript, unsigned int ch) const override {
    return ZuIndicCharCompatible(runScript, ch, GetScriptID());
  }

  short GetIndicLetterCategory(int offset) override;
  // The AU length mark outside the split rows stands after the base.
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  bool ScriptHasReph() override { return true; }
  bool ScriptHasVattu() override { return true; }
  bool IsBelowConsonant(unsigned int offset) override;
  bool IsPostConsonant(unsigned int offset) override;
  bool IsBelowConsonant(unsigned int offset, bool nukta) {
    return !nukta && IsBelowConsonant(offset);
  }
  bool IsIndicRa(unsigned int ch) override { return (ch & 0x7F) == 0x30 || (ch & 0x7F) == 0x70; }
  unsigned int AddNukta(unsigned int ch, bool nukta) override;
  int ParseAksara(int index) override;
  void ClassifyConsonants() override;
  void GenerateReorderedSequenceCV(int& basePosition) override;
  void AddFeaturesAfter(int outputIndex, bool wordStart) override;

  // Whether the font joins khanda ta (TA + virama) with ch.
  bool CanLigateWithKhandaTa(unsigned int ch);
  // TA, virama and ch through "half" and "pres": true when they become one
  // glyph. False without asking the host when a glyph is missing.
  bool TestKhandaTaLigature(unsigned int ch);

 protected:
  bool TakeConsonant(int i) override;
  int JoinerAfterConsonant(int& i, unsigned int joiner) override;
  bool EndsAfterViramaZWJ(int node) override { return fNodes[node].fCode == 0x09A4; }
  bool PostTest(int node) override;
  bool BelowTest(int node) override;
};

IZuScript* MakeZuBengaliScript(CalyraImpl* composer);
