// The Syriac engine: the joining forms with the three further forms of
// Alaph, and the Arabic marks and punctuation a Syriac run keeps.
#pragma once

#include "scripts/joining/ZuCursiveScript.h"

class ZuSyriacScript : public ZuCursiveScript {
 public:
  explicit ZuSyriacScript(CalyraImpl* composer) : ZuCursiveScript(composer) {}
  ~ZuSyriacScript() override = default;

  const char* GetScriptName() const override { return "Syriac"; }
  ZuScriptCode GetScriptID() const override { return 86; }
  const char* GetOTScriptTag() const override { return "syrc"; }
  void Reset() override {}
  bool IsCharCompatible(short& runScript, unsigned int ch) const override;
  ZuOTTag CursivityFormToOTTag(int form) const override;
  // The joining forms, then Alaph's forms after a Syriac letter.
  void ComputeCursivity(int start, int count, unsigned short language) override;

  static bool UsedInSyriac(unsigned int ch);
  // "fin2", "fin3", "med2".
  static const ZuOTTag fCursivityTags[3];
  // Combining marks and punctuation of other blocks.
  static const unsigned int fCharsUsedInSyriac[18];
};

IZuScript* MakeZuSyriacScript(CalyraImpl* composer);
