// The Sinhala engine. A repaya (RAYANNA + AL-LAKUNA + ZWJ before a
// consonant) takes the place of a reph and is written after the base with
// "rphf"; AL-LAKUNA is the virama, and ZWJ after it asks for the touching
// form instead of the conjunct ("akhn"). The last consonant is the base.
// Clusters that end in AL-LAKUNA have their own generator, so that the
// repaya and a final ZWJ are kept.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuSinhaleseScript : public ZuIndicScript {
 public:
  explicit ZuSinhaleseScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Sinhalese"; }
  ZuScriptCode GetScriptID() const override { return 18; }
  const char* GetOTScriptTag() const override { return "sinh"; }

  short GetIndicLetterCategory(int offset) override;
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  bool ScriptHasReph() override { return true; }
  int ParseAksara(int index) override;
  void ClassifyConsonants() override;
  int GenerateNode(int node, bool isBase) override;
  int GenerateReorderedSequenceC() override;
  void GenerateReorderedSequenceCV(int& basePosition) override;
  void AddFeaturesAfter(int outputIndex, bool wordStart) override;

 private:
  unsigned int AlLakuna() const { return fBlockBase + 0x4A; }
  unsigned int Rayanna() const { return fBlockBase + 0x3B; }
  // RAYANNA, AL-LAKUNA and ZWJ with "rphf" over four positions from the
  // first (the font call clips it to the cluster).
  void EmitRepaya();
};

IZuScript* MakeZuSinhaleseScript(CalyraImpl* composer);
