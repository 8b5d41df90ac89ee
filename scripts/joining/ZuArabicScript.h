// The Arabic engine: joining forms, the punctuation an Arabic run keeps,
// and the kashida points the justifier prefers.
#pragma once

#include "scripts/joining/ZuCursiveScript.h"

class ZuArabicScript : public ZuCursiveScript {
 public:
  explicit ZuArabicScript(CalyraImpl* composer) : ZuCursiveScript(composer) {}
  ~ZuArabicScript() override = default;

  const char* GetScriptName() const override { return "Arabic"; }
  ZuScriptCode GetScriptID() const override { return 4; }
  const char* GetOTScriptTag() const override { return "arab"; }
  void Reset() override {}
  bool IsCharCompatible(short& runScript, unsigned int ch) const override;
  // Connections after seen become class 2, alif-like letters after kaf
  // class 3.
  void PrepareJustification(int start, int count) override;

  // Characters of other scripts that stay in an Arabic run.
  static bool UsedInArabic(unsigned int ch);
};

IZuScript* MakeZuArabicScript(CalyraImpl* composer);
