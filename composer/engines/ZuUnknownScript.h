// The engine of characters without a script: the base engine's behaviour and flags under its own name and code (-1).
#pragma once

#include "composer/CalyraScript.h"

class ZuUnknownScript : public ZuScript {
 public:
  explicit ZuUnknownScript(CalyraImpl* composer) : ZuScript(composer) {}
  ~ZuUnknownScript() override = default;

  const char* GetScriptName() const override;
  ZuScriptCode GetScriptID() const override;
  int Init() override;
  void Reset() override {}
};

IZuScript* MakeZuUnknownScript(CalyraImpl* composer);
