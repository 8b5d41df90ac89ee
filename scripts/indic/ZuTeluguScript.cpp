/*
 * Writes Telugu clusters as a base followed by its below-base consonants, with the vowel signs or
 * the virama placed around them. Both generators ask BaseMakesConjunct, which reads fBase and
 * fBelowList, so the consonants must be classified before either runs.
 */
#include "scripts/indic/ZuTeluguScript.h"

#include "scripts/indic/ZuIndicSouthTables.h"

using namespace zuindic;

namespace {
constexpr uint32_t kKa = 0x0C15, kSsa = 0x0C37, kJa = 0x0C1C;
}  // namespace

short ZuTeluguScript::GetIndicLetterCategory(int offset) {
  return CategoryOf(kTeluguLetterCategories, offset);
}

unsigned int ZuTeluguScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  return SplitPart(kTeluguSplit, blockBase, matra, part);
}

bool ZuTeluguScript::BaseMakesConjunct() const {
  if (fBase < 0 || fBelowList < 0) return false;
  uint32_t base = fNodes[fBase].fCode, below = fNodes[fBelowList].fCode;
  return (base == kKa && below == kSsa) || (base == kSsa && below == kJa);
}

int ZuTeluguScript::GenerateReorderedSequenceC() {
  if (fBase < 0) return -1;
  IndicNode& base = fNodes[fBase];
  // The flag is stored in the node because GenerateNode is handed just its index.
  if (!(base.fFlags & kNodeZWJ)) base.fFlags |= kNodeZWNJ;
  GenerateTailFirst(fHead);
  EmitHeadVirama();
  int basePosition = Size();
  GenerateNode(fBase, true);
  bool belowFirst = BaseMakesConjunct() ||
                    (fBelowList >= 0 && TeluguBelowFirst(fNodes[fBelowList].fCode));
  // For KA + SSA the below-base list goes out first and the stored virama after it.
  if (belowFirst) {
    GenerateHeadFirst(fBelowList);
    EmitStoredVirama();
  } else {
    EmitStoredVirama();
    GenerateHeadFirst(fBelowList);
  }
  return basePosition;
}

void ZuTeluguScript::GenerateReorderedSequenceCV(int& basePosition) {
  basePosition = GeneratePreBaseAndBase();
  const bool reorder = NeedsReordering();
  if (BaseMakesConjunct()) {
    EmitPart(fMatraAbove);
    GenerateNode(fBelowList, false);
    // The range ends at the glyph emitted last, so it takes in an above sign standing between the
    // two consonants.
    Feature(gTAG_akhn, Out(basePosition), Out(Size() - 1));
    EmitPart(fMatraBelow);
    if (!reorder) EmitPart(fMatraPost);
    // The first below-base consonant is already out, so the list resumes at its successor.
    GenerateHeadFirst(fNodes[fBelowList].fNext);
  } else {
    EmitPart(fMatraAbove);
    EmitPart(fMatraBelow);
    if (!reorder) EmitPart(fMatraPost);
    GenerateHeadFirst(fBelowList);
  }
  // With fMatraPost 0x0C43 both earlier calls are skipped and the sign is emitted here, once.
  if (reorder) EmitPart(fMatraPost);
  EmitPart(fVisarga);
}

IZuScript* MakeZuTeluguScript(CalyraImpl* composer) { return new ZuTeluguScript(composer); }
