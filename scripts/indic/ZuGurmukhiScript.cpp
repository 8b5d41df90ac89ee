#include "scripts/indic/ZuGurmukhiScript.h"

#include "scripts/indic/ZuIndicTables.h"

using namespace zuindic;

short ZuGurmukhiScript::GetIndicLetterCategory(int offset) {
  return offset >= 0 && offset < 128 ? short(kGurmukhiLetterCategories[offset]) : 0;
}

unsigned int ZuGurmukhiScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  const uint32_t* row = MatraRow(kGurmukhiSplit, blockBase, matra);
  return row && part >= 0 && part < 5 ? row[part] : 0;
}

bool ZuGurmukhiScript::PostTest(int node) {
  return IsPostConsonant(Offset(node, true), (fNodes[node].fFlags & kNodeNukta) != 0);
}

bool ZuGurmukhiScript::BelowTest(int node) {
  return IsBelowConsonant(Offset(node, true), (fNodes[node].fFlags & kNodeNukta) != 0);
}

void ZuGurmukhiScript::GenerateReorderedSequenceCV(int& basePosition) {
  EmitPart(fMatraPre);
  GenerateTailFirst(fHead);
  EmitHeadVirama();
  basePosition = Size();
  GenerateNode(fBase, true);
  GenerateHeadFirst(fBelowList);
  GenerateHeadFirst(fPostList);
  EmitPart(fMatraBelow);
  EmitPart(fMatraAbove);
  EmitPart(fMatraPost);
  EmitPart(fVowelModifier);
  EmitPart(fVisarga);
}

IZuScript* MakeZuGurmukhiScript(CalyraImpl* composer) { return new ZuGurmukhiScript(composer); }
