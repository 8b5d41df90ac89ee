#include "scripts/indic/ZuOriyaScript2.h"

int ZuOriyaScript2::GenerateNode(int n, bool isBase) {
  const IndicNode node = fNodes[n];
  if (node.fPost) {
    // The new tag's lookups expect the virama before a post-base form.
    int virama = Emit(Virama());
    Emit(node.fCode);
    Feature(gTAG_pstf, Out(virama), Out(virama + 1));
    return virama;
  }
  // The base rules without the vattu: no consonant carries one here.
  return ZuIndicScript::GenerateNode(n, isBase);
}

void ZuOriyaScript2::GenerateReorderedSequenceCV(int& basePosition) {
  basePosition = GeneratePreBaseAndBase();
  EmitPart(fMatraAbove);
  EmitPart(fMatraBelow);
  if (fHasReph) EmitReph();
  GenerateHeadFirst(fPostList);
  EmitPart(fMatraPost);
  GenerateHeadFirst(fBelowList);
  EmitPart(fVowelModifier);
  EmitPart(fVisarga);
  EmitPart(fMatraExtra);
  EmitPart(fStressMark);
}

IZuScript* MakeZuOriyaScript2(CalyraImpl* composer) { return new ZuOriyaScript2(composer); }
