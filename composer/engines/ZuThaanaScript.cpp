/*
 * Gives the base engine the Thaana identity; Init adds mark fitting once the base Init has run, so
 * the flag stays set.
 */
#include "composer/engines/ZuThaanaScript.h"

const char* ZuThaanaScript::GetScriptName() const { return "Thaana"; }
ZuScriptCode ZuThaanaScript::GetScriptID() const { return 87; }
const char* ZuThaanaScript::GetOTScriptTag() const { return "thaa"; }

int ZuThaanaScript::Init() {
  ZuScript::Init();
  SetFeature(FitMarksToBase, true);
  return 0;
}

IZuScript* MakeZuThaanaScript(CalyraImpl* composer) {
  return new ZuThaanaScript(composer);
}
