/*
 * Gives the base engine the Latin identity under code 0, which is also what GetCharScript answers
 * when its query fails.
 */
#include "composer/engines/ZuRomanScript.h"

const char* ZuRomanScript::GetScriptName() const { return "Roman"; }
ZuScriptCode ZuRomanScript::GetScriptID() const { return 0; }
const char* ZuRomanScript::GetOTScriptTag() const { return "latn"; }

int ZuRomanScript::Init() {
  ZuScript::Init();
  SetFeature(HasLetterCase, true);
  return 0;
}

IZuScript* MakeZuRomanScript(CalyraImpl* composer) {
  return new ZuRomanScript(composer);
}
