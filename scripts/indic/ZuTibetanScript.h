// The Tibetan engine: a cluster is a stack, a consonant (a two-part one as
// its two parts) and the subjoined consonants under it, then at most one
// vowel sign (U+0F71 with U+0F72 or U+0F74 read as their compounds). There
// are no virama clusters. "locl" goes over the whole run, "ccmp" over each
// cluster with the other features.
#pragma once

#include "scripts/indic/ZuIndicScript.h"

class ZuTibetanScript : public ZuIndicScript {
 public:
  explicit ZuTibetanScript(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Tibetan"; }
  ZuScriptCode GetScriptID() const override { return 26; }
  const char* GetOTScriptTag() const override { return "tibt"; }

  // The whole block U+0F00..U+0FFE reads one table.
  bool BlockCategory(unsigned int ch, unsigned short& category) override;
  short GetIndicLetterCategory(int offset) override;
  // U+0F80 stands above; U+0F81 is U+0F71 below and U+0F80 above.
  unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) override;
  bool ScriptHasReph() override { return true; }
  bool IsBelowConsonant(unsigned int offset) override { return true; }
  int ParseAksara(int index) override;
  void ClassifyConsonants() override;
  void GenerateReorderedSequenceCV(int& basePosition) override;
  void AddFeaturesAfter(int outputIndex, bool wordStart) override;
  // Only "locl" over the run.
  void ApplyCanonicalNormalizationFeatures() override;
  // "abvm" and "blwm" as the other Indic engines, then "mark" and "mkmk",
  // where current Tibetan fonts keep their vowel-sign and stack-mark
  // positioning.
  void SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const override;

  // The two parts of a two-part consonant: false for any other.
  static bool IsTwoPartConsonant(unsigned int ch, unsigned int& first, unsigned int& second);

 private:
  // Appends a node for ch at the end of the stack; false when it failed.
  bool AppendToStack(unsigned int ch, bool below);
  int fStackEnd = -1;
};

IZuScript* MakeZuTibetanScript(CalyraImpl* composer);
