/*
 * Writes Myanmar clusters by putting a stacker after each consonant that carries a virama. The two
 * sequence methods emit the fHead list, then the base through GenerateNode, and need the nodes and
 * fBlockBase set beforehand.
 */
#include "scripts/indic/ZuBurmeseScript.h"

#include "scripts/indic/ZuIndicSouthTables.h"
#include "zuvari/ZuOTFeatureInfo.h"

using namespace zuindic;

namespace {
const ZuOTTag kBurmeseMarkTags[1] = {ZuMakeOTTag("kern")};
}  // namespace

void ZuBurmeseScript::SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const {
  info.fTags = kBurmeseMarkTags;
  info.fCount = 1;
}

short ZuBurmeseScript::GetIndicLetterCategory(int offset) {
  return CategoryOf(kMyanmarLetterCategories, offset);
}

unsigned int ZuBurmeseScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  return SplitPart(kMyanmarSplit, blockBase, matra, part);
}

int ZuBurmeseScript::GenerateNode(int n, bool isBase) {
  // A copy, so the flags tested after Emit are those the node had on entry.
  const IndicNode node = fNodes[n];
  int start = Emit(node.fCode);
  if (node.fFlags & kNodeVirama) {
    Emit(Stacker());
    if (node.fFlags & kNodeZWJ) EmitZWJ();
  }
  return start;
}

int ZuBurmeseScript::GenerateReorderedSequenceC() {
  // Without a base nothing is emitted and -1 is returned as its position.
  if (fBase < 0) return -1;
  PrepareDeadBase();
  GenerateTailFirst(fHead);
  int basePosition = Size();
  GenerateNode(fBase, true);
  // GenerateNode tests only kNodeVirama, so a virama recorded as moved in fFlags2 gets its stacker
  // here.
  if (fNodes[fBase].fFlags2 & kNode2MovedVirama) Emit(Stacker());
  return basePosition;
}

void ZuBurmeseScript::GenerateReorderedSequenceCV(int& basePosition) {
  GenerateTailFirst(fHead);
  basePosition = Size();
  GenerateNode(fBase, true);
  EmitPart(fMatraBelow);
  EmitPart(fMatraAbove);
  EmitPart(fMatraPost);
}

IZuScript* MakeZuBurmeseScript(CalyraImpl* composer) { return new ZuBurmeseScript(composer); }
