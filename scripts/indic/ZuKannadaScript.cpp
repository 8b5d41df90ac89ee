/*
 * Orders a Kannada cluster: ClassifyConsonants splits its consonants among fHead, fBase and
 * fBelowList, and one of the two generators then reads those lists to append code points to the
 * shared sequence.
 */
#include "scripts/indic/ZuKannadaScript.h"

#include "scripts/indic/ZuIndicSouthTables.h"

using namespace zuindic;

short ZuKannadaScript::GetIndicLetterCategory(int offset) {
  return CategoryOf(kKannadaLetterCategories, offset);
}

unsigned int ZuKannadaScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  return SplitPart(kKannadaSplit, blockBase, matra, part);
}

void ZuKannadaScript::ClassifyConsonants() {
  if (fHead < 0) return;
  // Read before the loop, since moving consonants to the below list changes fHead.
  const bool lastVirama = (fNodes[fHead].fFlags & kNodeVirama) != 0;
  // Of five plain consonants, the last three go below, the second becomes the base and the first
  // stays in fHead's list; a lone consonant has no predecessor and is kept as base.
  for (int k = 0; k < kMaxBelowBase; ++k) {
    int pred = fNodes[fHead].fNext;
    if (pred < 0 || (fNodes[pred].fFlags & kNodeVattu)) break;
    MoveLastTo(fBelowList, false);
  }
  SetBase(lastVirama);
}

int ZuKannadaScript::GenerateReorderedSequenceC() {
  if (fBase < 0) return -1;
  // The consonants before the base come first, so that none is lost.
  GenerateTailFirst(fHead);
  int basePosition = Size();
  GenerateNode(fBase, true);
  GenerateHeadFirst(fBelowList);
  EmitStoredVirama();
  if (fHasReph) EmitReph();
  return basePosition;
}

void ZuKannadaScript::GenerateReorderedSequenceCV(int& basePosition) {
  GenerateTailFirst(fHead);
  basePosition = Size();
  GenerateNode(fBase, true);
  // These post signs wait until the below-base consonants are out; another post part goes before
  // them.
  const bool reorder = NeedsReordering();
  EmitPart(fMatraAbove);
  if (!reorder) EmitPart(fMatraPost);
  GenerateHeadFirst(fBelowList);
  // The vocalic L signs are below parts; they follow the below-base forms.
  EmitPart(fMatraBelow);
  if (reorder) EmitPart(fMatraPost);
  EmitPart(fMatraExtra);
  if (fHasReph) EmitReph();
  EmitPart(fVisarga);
}

IZuScript* MakeZuKannadaScript(CalyraImpl* composer) { return new ZuKannadaScript(composer); }
