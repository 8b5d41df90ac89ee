/*
 * Gives the base engine the Greek identity and letter case; the maker only constructs, so Init
 * must follow before the flag is set.
 */
#include "composer/engines/ZuGreekScript.h"

const char* ZuGreekScript::GetScriptName() const { return "Greek"; }
ZuScriptCode ZuGreekScript::GetScriptID() const { return 6; }
const char* ZuGreekScript::GetOTScriptTag() const { return "grek"; }

int ZuGreekScript::Init() {
  ZuScript::Init();
  SetFeature(HasLetterCase, true);
  return 0;
}

IZuScript* MakeZuGreekScript(CalyraImpl* composer) {
  return new ZuGreekScript(composer);
}
