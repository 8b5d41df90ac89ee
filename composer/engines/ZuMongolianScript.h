// The Mongolian engine: the base engine's behaviour, marks fitted to the base's box.
#pragma once

#include "composer/CalyraScript.h"

class ZuMongolianScript : public ZuScript {
 public:
  explicit ZuMongolianScript(CalyraImpl* composer) : ZuScript(composer) {}
  ~ZuMongolianScript() override = default;

  const char* GetScriptName() const override;
  ZuScriptCode GetScriptID() const override;
  int Init() override;
  void Reset() override {}
  const char* GetOTScriptTag() const override;
};

IZuScript* MakeZuMongolianScript(CalyraImpl* composer);
