/*
 * Gives the base engine the Mongolian identity and has marks fitted to their base.
 */
#include "composer/engines/ZuMongolianScript.h"

const char* ZuMongolianScript::GetScriptName() const { return "Mongolian"; }
ZuScriptCode ZuMongolianScript::GetScriptID() const { return 27; }
const char* ZuMongolianScript::GetOTScriptTag() const { return "mong"; }

int ZuMongolianScript::Init() {
  ZuScript::Init();
  // Comes after the base Init so that the base's own setup cannot override it.
  SetFeature(FitMarksToBase, true);
  return 0;
}

IZuScript* MakeZuMongolianScript(CalyraImpl* composer) {
  return new ZuMongolianScript(composer);
}
