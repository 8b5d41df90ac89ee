/*
 * Chooses the last consonant as base and writes the cluster around it in a fixed order.
 * ClassifyConsonants must run before GenerateReorderedSequenceCV, which reads the base and the
 * matra fields.
 */
#include "scripts/indic/ZuDevanagariScript.h"

#include "scripts/indic/ZuIndicTables.h"

using namespace zuindic;

int ZuDevanagariScript::Init() {
  ZuIndicScript::Init();
  SetFeature(NoUserMarkOffsets, true);
  return 0;
}

short ZuDevanagariScript::GetIndicLetterCategory(int offset) { return CategoryOf(kDevanagariLetterCategories, offset); }

unsigned int ZuDevanagariScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  return SplitPart(kDevanagariSplit, blockBase, matra, part);
}

unsigned int ZuDevanagariScript::AddNukta(unsigned int ch, bool nukta) {
  // The range check keeps the table index within 0 to 0x3F; a zero entry there means no variant,
  // and ch is returned.
  if (!nukta || ch < 0x0900 || ch >= 0x0940) return ch;
  uint32_t variant = kDevanagariNuktaVariants[ch - 0x0900];
  return variant ? variant : ch;
}

void ZuDevanagariScript::ClassifyConsonants() {
  if (fHead < 0) return;
  // The RA after a virama is the vattu of the consonant before it, which
  // takes the RA's virama as its own.
  TakeVattus(false);
  // Read after TakeVattus, which can change the virama flag of the consonant at fHead.
  SetBase((fNodes[fHead].fFlags & kNodeVirama) != 0);
}

void ZuDevanagariScript::GenerateReorderedSequenceCV(int& basePosition) {
  basePosition = GeneratePreBaseAndBase();
  EmitPart(fMatraBelow);
  EmitPart(fOtherModifier);
  EmitPart(fMatraAbove);
  EmitPart(fMatraPost);
  // The reph comes after the vowel signs but before the modifier, stress mark and visarga.
  if (fHasReph) EmitReph();
  EmitPart(fVowelModifier);
  EmitPart(fStressMark);
  EmitPart(fVisarga);
  EmitPart(fMatraExtra);
}

IZuScript* MakeZuDevanagariScript(CalyraImpl* composer) {
  return new ZuDevanagariScript(composer);
}
