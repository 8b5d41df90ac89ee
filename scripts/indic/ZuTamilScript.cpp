/*
 * Supplies the Tamil category and vowel-sign tables to the shared Indic engine and fixes the order
 * in which a cluster's parts follow the base.
 */
#include "scripts/indic/ZuTamilScript.h"

#include "scripts/indic/ZuIndicSouthTables.h"

using namespace zuindic;

namespace {
constexpr LoneMatra kTamilLone[1] = {{0x0BD7, kMatraPost}};
}  // namespace

short ZuTamilScript::GetIndicLetterCategory(int offset) {
  return CategoryOf(kTamilLetterCategories, offset);
}

unsigned int ZuTamilScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  // The final 1 is the length of kTamilLone and has to change with it.
  return SplitPart(kTamilSplit, blockBase, matra, part, kTamilLone, 1);
}

void ZuTamilScript::GenerateReorderedSequenceCV(int& basePosition) {
  basePosition = GeneratePreBaseAndBase();
  EmitPart(fMatraAbove);
  EmitPart(fMatraPost);
  EmitPart(fVisarga);
}

IZuScript* MakeZuTamilScript(CalyraImpl* composer) { return new ZuTamilScript(composer); }
