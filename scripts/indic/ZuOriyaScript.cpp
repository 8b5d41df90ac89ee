/*
 * Answers the cluster model's questions about Oriya letters from tables, lays out the vowel parts,
 * reph and modifiers around the base, and adds two features to the after set.
 */
#include "scripts/indic/ZuOriyaScript.h"

#include "scripts/indic/ZuIndicTables.h"

using namespace zuindic;

namespace {
// The AI and AU length marks have no split row.
constexpr LoneMatra kOriyaLone[2] = {{0x0B56, kMatraAbove}, {0x0B57, kMatraPost}};
}  // namespace

short ZuOriyaScript::GetIndicLetterCategory(int offset) { return CategoryOf(kOriyaLetterCategories, offset); }

unsigned int ZuOriyaScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  return SplitPart(kOriyaSplit, blockBase, matra, part, kOriyaLone, 2);
}

bool ZuOriyaScript::IsBelowConsonant(unsigned int offset) {
  return (FormOf(kOriyaFormMatrix, offset) & 1) != 0;
}

// Offset 0x5F lies past the form matrix, which FormOf reads only up to 0x39, so it needs its own
// test.
bool ZuOriyaScript::IsPostConsonant(unsigned int offset) {
  return (FormOf(kOriyaFormMatrix, offset) & 2) != 0 || offset == 0x5F;
}

// With a nukta, two consonants become their single-code letters; another comes back unchanged, so
// the result does not show that it had one.
unsigned int ZuOriyaScript::AddNukta(unsigned int ch, bool nukta) {
  if (!nukta) return ch;
  if (ch == 0x0B21) return 0x0B5C;
  if (ch == 0x0B22) return 0x0B5D;
  return ch;
}

void ZuOriyaScript::GenerateReorderedSequenceCV(int& basePosition) {
  basePosition = GeneratePreBaseAndBase();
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
  // Both ranges span the whole sequence: four code points from output index 10 give 10..13.
  int last = outputIndex + Size() - 1;
  FeatureAfter(gTAG_blwf, outputIndex, last);
  FeatureAfter(gTAG_pstf, outputIndex, last);
}

IZuScript* MakeZuOriyaScript(CalyraImpl* composer) { return new ZuOriyaScript(composer); }
