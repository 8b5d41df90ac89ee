/*
 * Feeds the Gurmukhi tables and consonant tests to the shared classifier, then writes the live
 * cluster around the base it chose.
 */
#include "scripts/indic/ZuGurmukhiScript.h"

#include "scripts/indic/ZuIndicTables.h"

using namespace zuindic;

short ZuGurmukhiScript::GetIndicLetterCategory(int offset) { return CategoryOf(kGurmukhiLetterCategories, offset); }

unsigned int ZuGurmukhiScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  return SplitPart(kGurmukhiSplit, blockBase, matra, part);
}

// The nukta flag is passed on as well, because a consonant with a nukta must stay a full letter
// and not join the post-base list.
bool ZuGurmukhiScript::PostTest(int node) {
  return IsPostConsonant(Offset(node, true), (fNodes[node].fFlags & kNodeNukta) != 0);
}

bool ZuGurmukhiScript::BelowTest(int node) {
  return IsBelowConsonant(Offset(node, true), (fNodes[node].fFlags & kNodeNukta) != 0);
}

// basePosition counts from the sequence start; the two-pass output needs it to find the base glyph
// again.
void ZuGurmukhiScript::GenerateReorderedSequenceCV(int& basePosition) {
  basePosition = GeneratePreBaseAndBase();
  GenerateHeadFirst(fBelowList);
  GenerateHeadFirst(fPostList);
  EmitPart(fMatraBelow);
  EmitPart(fMatraAbove);
  EmitPart(fMatraPost);
  EmitPart(fVowelModifier);
  EmitPart(fVisarga);
}

IZuScript* MakeZuGurmukhiScript(CalyraImpl* composer) { return new ZuGurmukhiScript(composer); }
