#include "composer/engines/ZuUnknownScript.h"

const char* ZuUnknownScript::GetScriptName() const { return "unknown"; }
ZuScriptCode ZuUnknownScript::GetScriptID() const { return -1; }

// Characters without a script get the base engine's flags.
int ZuUnknownScript::Init() {
  ZuScript::Init();
  return 0;
}

IZuScript* MakeZuUnknownScript(CalyraImpl* composer) {
  return new ZuUnknownScript(composer);
}
