// The Latin engine: the base engine's behaviour for a bicameral script.
#pragma once

#include "composer/CalyraScript.h"

class ZuRomanScript : public ZuScript {
 public:
  explicit ZuRomanScript(CalyraImpl* composer) : ZuScript(composer) {}
  ~ZuRomanScript() override = default;

  const char* GetScriptName() const override;
  ZuScriptCode GetScriptID() const override;
  int Init() override;
  void Reset() override {}
  const char* GetOTScriptTag() const override;
};

IZuScript* MakeZuRomanScript(CalyraImpl* composer);
