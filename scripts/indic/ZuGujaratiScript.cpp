#include "scripts/indic/ZuGujaratiScript.h"

#include "scripts/indic/ZuIndicTables.h"

using namespace zuindic;

short ZuGujaratiScript::GetIndicLetterCategory(int offset) {
  return offset >= 0 && offset < 128 ? short(kGujaratiLetterCategories[offset]) : 0;
}

unsigned int ZuGujaratiScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  const uint32_t* row = MatraRow(kGujaratiSplit, blockBase, matra);
  return row && part >= 0 && part < 5 ? row[part] : 0;
}

void ZuGujaratiScript::GenerateReorderedSequenceCV(int& basePosition) {
  EmitPart(fMatraPre);
  GenerateTailFirst(fHead);
  EmitHeadVirama();
  basePosition = Size();
  GenerateNode(fBase, true);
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
