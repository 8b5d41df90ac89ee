#include "scripts/indic/ZuOriyaScript.h"

#include "scripts/indic/ZuIndicTables.h"

using namespace zuindic;

short ZuOriyaScript::GetIndicLetterCategory(int offset) {
  return offset >= 0 && offset < 128 ? short(kOriyaLetterCategories[offset]) : 0;
}

unsigned int ZuOriyaScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  if (part < 0 || part >= 5) return 0;
  if (const uint32_t* row = MatraRow(kOriyaSplit, blockBase, matra)) return row[part];
  if (matra == 0x0B56) return part == kMatraAbove ? matra : 0;
  if (matra == 0x0B57) return part == kMatraPost ? matra : 0;
  return 0;
}

bool ZuOriyaScript::IsBelowConsonant(unsigned int offset) {
  return (FormOf(kOriyaFormMatrix, offset) & 1) != 0;
}

bool ZuOriyaScript::IsPostConsonant(unsigned int offset) {
  return (FormOf(kOriyaFormMatrix, offset) & 2) != 0 || offset == 0x5F;
}

unsigned int ZuOriyaScript::AddNukta(unsigned int ch, bool nukta) {
  if (!nukta) return ch;
  if (ch == 0x0B21) return 0x0B5C;
  if (ch == 0x0B22) return 0x0B5D;
  return ch;
}

void ZuOriyaScript::GenerateReorderedSequenceCV(int& basePosition) {
  EmitPart(fMatraPre);
  GenerateTailFirst(fHead);
  EmitHeadVirama();
  basePosition = Size();
  GenerateNode(fBase, true);
  EmitPart(fMatraAbove);
  EmitPart(fMatraBelow);
  GenerateHeadFirst(fPostList);
  if (fHasReph) EmitReph();
  EmitPart(fMatraPost);
  GenerateHeadFirst(fBelowList);
  EmitPart(fVowelModifier);
  EmitPart(fMatraExtra);
  EmitPart(fVisarga);
  EmitPart(fStressMark);
}

void ZuOriyaScript::AddFeaturesAfter(int outputIndex, bool wordStart) {
  ZuIndicScript::AddFeaturesAfter(outputIndex, wordStart);
  int last = outputIndex + Size() - 1;
  FeatureAfter(gTAG_blwf, outputIndex, last);
  FeatureAfter(gTAG_pstf, outputIndex, last);
}

IZuScript* MakeZuOriyaScript(CalyraImpl* composer) { return new ZuOriyaScript(composer); }
