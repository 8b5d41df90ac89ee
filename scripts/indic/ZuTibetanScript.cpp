/*
 * Reads a Tibetan stack from top to bottom and emits it in that same order, followed by its vowel
 * sign parts. ParseAksara builds a linked list of nodes through AppendToStack, ClassifyConsonants
 * makes the top one the base, and GenerateReorderedSequenceCV walks the links from there. Features
 * are added per cluster, apart from one pass that covers the whole run.
 */
#include "scripts/indic/ZuTibetanScript.h"

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "scripts/indic/ZuIndicSouthTables.h"
#include "zuvari/ZuOTFeatureInfo.h"

using namespace zuindic;

namespace {
const ZuOTTag kLocl = ZuMakeOTTag("locl");
const ZuOTTag kCcmp = ZuMakeOTTag("ccmp");
const ZuOTTag kTibetanMarkTags[4] = {ZuMakeOTTag("abvm"), ZuMakeOTTag("blwm"),
                                     ZuMakeOTTag("mark"), ZuMakeOTTag("mkmk")};
}  // namespace

bool ZuTibetanScript::BlockCategory(unsigned int ch, unsigned short& category) {
  if (ch < 0x0F00 || ch > 0x0FFE) return false;
  fBlockBase = 0x0F00;
  category = uint16_t(TibetanCategoryOf(int(ch - 0x0F00)));
  // A zero category inside the block gives the same answer as a character outside it.
  return category != 0;
}

short ZuTibetanScript::GetIndicLetterCategory(int offset) { return TibetanCategoryOf(offset); }

unsigned int ZuTibetanScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  if (matra == 0x0F80) return part == kMatraAbove ? 0x0F80 : 0;
  // The canonical decomposition of U+0F81.
  if (matra == 0x0F81) return part == kMatraBelow ? 0x0F71 : part == kMatraAbove ? 0x0F80 : 0;
  return SplitPart(kTibetanSplit, blockBase, matra, part);
}

// U+0F43, for example, yields U+0F42 and the subjoined U+0FB7; for any other character both
// outputs are left untouched.
bool ZuTibetanScript::IsTwoPartConsonant(unsigned int ch, unsigned int& first,
                                         unsigned int& second) {
  switch (ch) {
    case 0x0F43: first = 0x0F42; second = 0x0FB7; return true;
    case 0x0F4D: first = 0x0F4C; second = 0x0FB7; return true;
    case 0x0F52: first = 0x0F51; second = 0x0FB7; return true;
    case 0x0F57: first = 0x0F56; second = 0x0FB7; return true;
    case 0x0F5C: first = 0x0F5B; second = 0x0FB7; return true;
    case 0x0F69: first = 0x0F40; second = 0x0FB5; return true;
    default: return false;
  }
}

// Nodes are linked at the tail, so fHead stays on the top letter and fStackEnd moves down. The old
// end must be linked before fStackEnd is overwritten, or the chain breaks.
bool ZuTibetanScript::AppendToStack(unsigned int ch, bool below) {
  IndicNode node{ch, 0, uint8_t(below ? 1 : 0), 0, -1, 0};
  if (fNodes.Append(node) != 0) {
    fFailed = true;
    return false;
  }
  int n = fNodes.Size() - 1;
  if (fStackEnd >= 0) fNodes[fStackEnd].fNext = n;
  if (fHead < 0) fHead = n;
  fStackEnd = n;
  return true;
}

int ZuTibetanScript::ParseAksara(int index) {
  ResetCluster(index);
  // A leftover index from the previous cluster would make AppendToStack link from the wrong node.
  fStackEnd = -1;
  int i = index;
  unsigned int ch = 0;
  unsigned short t = 0;
  if (!GetIndicCharType(i, ch, t)) return i;
  if (t & kIndicMatra) {
    fClusterKind = kIndicClusterLoneMatra;
    fMatra = ch;
    return i + 1;
  }
  if (!(t & kIndicConsonant)) return i;
  unsigned int first = 0, second = 0;
  // The second part is tried only when the first was stored. On failure i still equals index, so
  // no character has been consumed.
  bool stacked = IsTwoPartConsonant(ch, first, second)
                     ? AppendToStack(first, false) && AppendToStack(second, true)
                     : AppendToStack(ch, false);
  if (!stacked) return i;
  fClusterKind = kIndicClusterLive;
  ++i;
  bool ok = GetIndicCharType(i, ch, t);
  // A stack ends at the framework's cluster bound; the rest of the
  // subjoined letters are shaped one by one.
  while (ok && (t & kIndicSubjoined) && i - fClusterStart < kMaxClusterLength) {
    if (!AppendToStack(ch, true)) return i;
    ++i;
    ok = GetIndicCharType(i, ch, t);
  }
  if (!ok || !(t & kIndicMatra)) return i;
  fMatra = ch;
  ++i;
  // For U+0F71 U+0F74 fMatra becomes U+0F75 and both characters are consumed. Any other vowel sign
  // here is not consumed and is left for the next call, where it forms a lone-matra cluster.
  if (fMatra == 0x0F71 && GetIndicCharType(i, ch, t) && (t & kIndicMatra)) {
    if (ch == 0x0F74) {
      fMatra = 0x0F75;
      ++i;
    } else if (ch == 0x0F72) {
      fMatra = 0x0F73;
      ++i;
    }
  }
  return i;
}

void ZuTibetanScript::ClassifyConsonants() {
  if (fHead < 0) return;
  fBase = fHead;
  // The base keeps its fNext link, because the generator reaches the subjoined letters through it.
  fHead = fNodes[fBase].fNext;
}

void ZuTibetanScript::GenerateReorderedSequenceCV(int& basePosition) {
  if (fBase < 0) return;
  basePosition = Size();
  int n = fBase;
  // The k count limits the walk to the number of nodes, so it ends even if the links formed a
  // ring.
  for (int k = 0; n >= 0 && k < fNodes.Size(); ++k) {
    ZuIndicScript::GenerateNode(n, n == fBase);
    n = fNodes[n].fNext;
  }
  EmitPart(fMatraBelow);
  EmitPart(fMatraAbove);
}

void ZuTibetanScript::AddFeaturesAfter(int outputIndex, bool wordStart) {
  ZuIndicScript::AddFeaturesAfter(outputIndex, wordStart);
  FeatureAfter(kCcmp, outputIndex, outputIndex + Size() - 1);
}

void ZuTibetanScript::SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const {
  info.fTags = kTibetanMarkTags;
  info.fCount = 4;
}

void ZuTibetanScript::ApplyCanonicalNormalizationFeatures() {
  CalyraImpl* c = fShaper;
  CalyraFont* font = c ? c->GetCalyraFont() : nullptr;
  int start = c ? c->CurrentRunStart() : 0, count = c ? c->CurrentRunCount() : 0;
  if (!font || count <= 0) return;
  CalyraFeatureSet features;
  // The last position is inclusive: a run of 5 from 10 covers 10 to 14. If the feature cannot be
  // added, nothing is applied.
  if (features.Add(int(kLocl), kZuOTChoiceDefault, start, start + count - 1) != 0) return;
  font->ApplyFeatures(c, features, c->GetLog());
}

IZuScript* MakeZuTibetanScript(CalyraImpl* composer) { return new ZuTibetanScript(composer); }
