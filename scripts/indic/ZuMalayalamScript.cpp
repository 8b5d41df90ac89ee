/*
 * Builds the code-point sequence of a Malayalam cluster and records which feature covers which
 * output range. The two generators fix the order of the classified lists, while GenerateNode
 * appends one consonant's code points and hands its start and virama position to NodeFeatures. The
 * second engine replaces GenerateNode alone among the methods here, so both engines share the list
 * order and the feature rules.
 */
#include "scripts/indic/ZuMalayalamScript.h"

#include "composer/CalyraImpl.h"
#include "scripts/indic/ZuIndicSouthTables.h"

using namespace zuindic;

namespace {
// Offset 0x57 lies past the split rows, which cover 0x3E to 0x4C, so SplitPart falls back to this
// entry: the sign itself for the post column, 0 for the others.
constexpr LoneMatra kMalayalamLone[1] = {{0x0D57, kMatraPost}};
}  // namespace

short ZuMalayalamScript::GetIndicLetterCategory(int offset) {
  return CategoryOf(kMalayalamLetterCategories, offset);
}

unsigned int ZuMalayalamScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  return SplitPart(kMalayalamSplit, blockBase, matra, part, kMalayalamLone, 1);
}

bool ZuMalayalamScript::IsBelowConsonant(unsigned int offset) {
  return (FormOf(kMalayalamFormMatrix, offset) & 1) != 0;
}

bool ZuMalayalamScript::IsPostConsonant(unsigned int offset) {
  return (FormOf(kMalayalamFormMatrix, offset) & 2) != 0;
}

void ZuMalayalamScript::NodeFeatures(int n, bool isBase, int start, int virama) {
  const IndicNode& node = fNodes[n];
  if (virama < 0) {
    Feature(gTAG_akhn, Out(start), Out(Size() - 1));
    return;
  }
  // Taken before EmitZWJ, so a joiner falls inside "akhn" but outside "half" and "haln": a
  // consonant and virama at 0 and 1 with ZWJ at 2 give "half" and "haln" 0..1 and "akhn" 0..2.
  const int last = Size() - 1;
  if (!(node.fFlags & kNodeZWNJ)) {
    if (!node.fBelow && !node.fPost) Feature(gTAG_half, Out(start), Out(last));
    if (node.fBelow) Feature(gTAG_blwf, Out(start), Out(last));
    if (node.fPost) Feature(gTAG_pstf, Out(start), Out(last));
    // A ZWJ joins the part that "akhn" covers.
    if (node.fFlags & kNodeZWJ) EmitZWJ();
    Feature(gTAG_akhn, Out(start), Out(Size() - 1));
  }
  if (isBase) Feature(gTAG_akhn, fOutputStart, Out(virama));
  Feature(gTAG_haln, Out(start), Out(last));
}

int ZuMalayalamScript::GenerateNode(int n, bool isBase) {
  const IndicNode node = fNodes[n];
  // Taken before a carried RA is written, so the ranges NodeFeatures adds from start take in that
  // pair as well.
  int start = Size();
  if (node.fFlags & kNodeVattu) {
    int ra = Emit(Ra());
    int virama = Emit(Virama());
    Feature(gTAG_pstf, Out(ra), Out(virama));
    Feature(gTAG_vatu, fOutputStart, Out(virama));
  }
  Emit(node.fCode);
  if (node.fFlags & kNodeNukta) {
    int nukta = Emit(Nukta());
    Feature(gTAG_nukt, fOutputStart, Out(nukta) + 1);
  }
  int virama = (node.fFlags & kNodeVirama) ? Emit(Virama()) : -1;
  NodeFeatures(n, isBase, start, virama);
  return start;
}

int ZuMalayalamScript2::GenerateNode(int n, bool isBase) {
  const IndicNode node = fNodes[n];
  int start = Size();
  if (node.fFlags & kNodeVattu) {
    int virama = Emit(Virama());
    int ra = Emit(Ra());
    Feature(gTAG_pref, Out(virama), Out(ra));
  }
  int virama = -1;
  // A below- or post-base consonant follows its virama, so the virama position passed on is one
  // before the last, not the last itself.
  if ((node.fFlags & kNodeVirama) && (node.fBelow || node.fPost)) {
    virama = Emit(Virama());
    Emit(node.fCode);
  } else {
    Emit(node.fCode);
    if (node.fFlags & kNodeVirama) virama = Emit(Virama());
  }
  NodeFeatures(n, isBase, start, virama);
  return start;
}

int ZuMalayalamScript::GenerateReorderedSequenceC() {
  if (fBase < 0) return -1;
  GenerateTailFirst(fHead);
  // This virama must be out before Size() is read, or basePosition would point at it instead of
  // the base.
  EmitHeadVirama();
  int basePosition = Size();
  GenerateNode(fBase, true);
  GenerateHeadFirst(fBelowList);
  GenerateHeadFirst(fPostList);
  EmitStoredVirama();
  if (fNodes[fBase].fFlags & kNodeZWJ) {
    if (fShaper->GetZWJGlyph() >= 0) {
      int zwj = Emit(0x200D);
      Feature(gTAG_akhn, fOutputStart, Out(zwj));
    }
  }
  return basePosition;
}

void ZuMalayalamScript::GenerateReorderedSequenceCV(int& basePosition) {
  basePosition = GeneratePreBaseAndBase();
  GenerateHeadFirst(fBelowList);
  EmitPart(fMatraBelow);
  GenerateHeadFirst(fPostList);
  EmitPart(fMatraPost);
  EmitPart(fVisarga);
}

IZuScript* MakeZuMalayalamScript(CalyraImpl* composer) { return new ZuMalayalamScript(composer); }

IZuScript* MakeZuMalayalamScript2(CalyraImpl* composer) {
  return new ZuMalayalamScript2(composer);
}
