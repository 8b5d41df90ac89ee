/*
 * Gives the base engine the Cyrillic name, code and tag, and marks the script as having letter
 * case.
 */
#include "composer/engines/ZuCyrillicScript.h"

const char* ZuCyrillicScript::GetScriptName() const { return "Cyrillic"; }
ZuScriptCode ZuCyrillicScript::GetScriptID() const { return 7; }
const char* ZuCyrillicScript::GetOTScriptTag() const { return "cyrl"; }

int ZuCyrillicScript::Init() {
  ZuScript::Init();
  // Set after the base Init, which therefore cannot undo it.
  SetFeature(HasLetterCase, true);
  return 0;
}

IZuScript* MakeZuCyrillicScript(CalyraImpl* composer) {
  return new ZuCyrillicScript(composer);
}
