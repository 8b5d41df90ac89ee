// The Greek engine: the base engine's behaviour for a bicameral script.
#pragma once

#include "composer/CalyraScript.h"

class ZuGreekScript : public ZuScript {
 public:
  explicit ZuGreekScript(CalyraImpl* composer) : ZuScript(composer) {}
  ~ZuGreekScript() override = default;

  const char* GetScriptName() const override;
  ZuScriptCode GetScriptID() const override;
  int Init() override;
  void Reset() override {}
  const char* GetOTScriptTag() const override;
};

IZuScript* MakeZuGreekScript(CalyraImpl* composer);
