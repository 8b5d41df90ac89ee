// The Thaana engine: the base engine's behaviour, marks fitted to the base's box.
#pragma once

#include "composer/CalyraScript.h"

class ZuThaanaScript : public ZuScript {
 public:
  explicit ZuThaanaScript(CalyraImpl* composer) : ZuScript(composer) {}
  ~ZuThaanaScript() override = default;

  const char* GetScriptName() const override;
  ZuScriptCode GetScriptID() const override;
  int Init() override;
  void Reset() override {}
  const char* GetOTScriptTag() const override;
};

IZuScript* MakeZuThaanaScript(CalyraImpl* composer);
