#include "scripts/indic/ZuGujaratiScript.h"

#include "scripts/indic/ZuIndicTables.h"

using namespace zuindic;

short ZuGujaratiScript::GetIndicLetterCategory(int offset) { return CategoryOf(kGujaratiLetterCategories, offset); }

unsigned int ZuGujaratiScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  return SplitPart(kGujaratiSplit, blockBase, matra, part);
}

void ZuGujaratiScript::GenerateReorderedSequenceCV(int& basePosition) {
  basePosition = GeneratePreBaseAndBase();
  // A below-base RA the vattu pass left (after a nukta or a joiner) keeps
  // its place under the base instead of being lost.
  GenerateHeadFirst(fBelowList);
  EmitPart(fMatraBelow);
  EmitPart(fMatraAbove);
  EmitPart(fMatraPost);
  if (fHasReph) EmitReph();
  EmitPart(fVowelModifier);
  EmitPart(fStressMark);
  EmitPart(fVisarga);
}

IZuScript* MakeZuGujaratiScript(CalyraImpl* composer) { return new ZuGujaratiScript(composer); }
