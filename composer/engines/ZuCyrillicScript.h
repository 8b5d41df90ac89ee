// The Cyrillic engine: the base engine's behaviour for a bicameral script.
#pragma once

#include "composer/CalyraScript.h"

class ZuCyrillicScript : public ZuScript {
 public:
  explicit ZuCyrillicScript(CalyraImpl* composer) : ZuScript(composer) {}
  ~ZuCyrillicScript() override = default;

  const char* GetScriptName() const override;
  ZuScriptCode GetScriptID() const override;
  int Init() override;
  void Reset() override {}
  const char* GetOTScriptTag() const override;
};

IZuScript* MakeZuCyrillicScript(CalyraImpl* composer);
