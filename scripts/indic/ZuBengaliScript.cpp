/*
 * Splits Bengali text into clusters and writes each one out in the order the font's features
 * expect. Parsing fills fNodes and the matra fields, ClassifyConsonants then picks fBase and
 * leaves the consonants before it on the fHead list, and GenerateReorderedSequenceCV emits from
 * those fields, so it needs both steps done first. Letter classes, matra positions and below- or
 * post-base forms come from tables, but whether a khanda ta joins the base is found by running a
 * trial substitution in the font.
 */
#include "scripts/indic/ZuBengaliScript.h"

#include "composer/CalyraFont.h"
#include "composer/CalyraFontOT.h"
#include "composer/CalyraImpl.h"
#include "scripts/indic/ZuIndicTables.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuOTFeatureInfo.h"

using namespace zuindic;

namespace {
constexpr unsigned int kTa = 0x09A4, kYa = 0x09AF, kBa = 0x09AC, kKhandaTa = 0x09CE,
                       kVirama = 0x09CD, kZWNJ = 0x200C;

// The AU length mark has no split row.
constexpr LoneMatra kBengaliLone[1] = {{0x09D7, kMatraPost}};

// Glyph 0 counts as present; a null info or a negative id means missing.
bool HasGlyph(const CodeInfo* info) { return info && info->GetNominalGlyphID() >= 0; }
}  // namespace

short ZuBengaliScript::GetIndicLetterCategory(int offset) { return CategoryOf(kBengaliLetterCategories, offset); }

unsigned int ZuBengaliScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  return SplitPart(kBengaliSplit, blockBase, matra, part, kBengaliLone, 1);
}

// Bit 0 of a form matrix entry marks a below-base form and bit 1 a post-base form, so one entry
// can answer yes to both tests.
bool ZuBengaliScript::IsBelowConsonant(unsigned int offset) {
  return (FormOf(kBengaliFormMatrix, offset) & 1) != 0;
}

bool ZuBengaliScript::IsPostConsonant(unsigned int offset) {
  return (FormOf(kBengaliFormMatrix, offset) & 2) != 0;
}

// With a nukta 0x09A1 becomes 0x09DC, but a letter without a composed form comes back unchanged,
// so an unchanged result does not prove that there was no nukta.
unsigned int ZuBengaliScript::AddNukta(unsigned int ch, bool nukta) {
  if (!nukta) return ch;
  if (ch == 0x09A1) return 0x09DC;
  if (ch == 0x09A2) return 0x09DD;
  if (ch == 0x09AF) return 0x09DF;
  return ch;
}

bool ZuBengaliScript::PostTest(int node) { return IsPostConsonant(Offset(node, true)); }

// A nukta rules out the below-base form, whatever the matrix says; PostTest has no such condition.
bool ZuBengaliScript::BelowTest(int node) {
  return IsBelowConsonant(Offset(node, true), (fNodes[node].fFlags & kNodeNukta) != 0);
}

int ZuBengaliScript::ParseAksara(int index) {
  unsigned int ch = 0;
  unsigned short t = 0;
  fBlockBase = 0;
  if (!GetIndicCharType(index, ch, t) || !(t & kIndicVirama))
    return ZuIndicScript::ParseAksara(index);
  // A virama before YA or BA (after a cluster that a joiner ended) makes
  // that consonant's post- or below-base form without a half form.
  int end = ZuIndicScript::ParseAksara(index);  // resets the cluster: nothing parsed
  unsigned int next = 0;
  unsigned short nt = 0;
  // Rounds the virama down to its block of 128 characters: 0x09CD gives 0x0980.
  fBlockBase = ch & 0xFF80;
  // If another character follows, or no node can be made, the result of the plain parse stands.
  if (!GetIndicCharType(index + 1, next, nt) || (next != kYa && next != kBa)) return end;
  int n = NewNode(next);
  if (n < 0) return end;
  IndicNode& node = fNodes[n];
  node.fFlags = kNodeVirama;
  node.fFlags2 = kNode2NoHalf;
  if (next == kYa)
    node.fPost = 1;
  else
    node.fBelow = 1;
  fClusterKind = kIndicClusterLive;
  int i = index + 2;
  if (!GetIndicCharType(i, ch, t) || !(t & 0x3261)) return i;
  // A second virama is not consumed: the returned index points at it.
  if (t & kIndicVirama) return i;
  return ParseAfterConsonants(i, ch, t);
}

// Returns true in every case: a khanda ta without a glyph changes the node but does not reject the
// consonant.
bool ZuBengaliScript::TakeConsonant(int i) {
  IndicNode& node = fNodes[fHead];
  if (node.fCode != kKhandaTa) return true;
  unsigned int ch = kKhandaTa;
  float scale = 1.0f;
  if (!HasGlyph(fShaper->GetAdjustedCodeInfo(ch, fClusterStart, scale))) {
    // TA, virama and ZWJ in place of the missing glyph.
    node.fCode = kTa;
    node.fFlags |= kNodeVirama | kNodeZWJ;
  }
  return true;
}

// i arrives at the joiner and leaves one past it, while the result can be one further: a ZWJ at 5
// with a matra at 6 gives i = 6 and returns 7. A ZWNJ returns without looking at what follows.
int ZuBengaliScript::JoinerAfterConsonant(int& i, unsigned int joiner) {
  ++i;
  if (joiner == kZWNJ) return i;
  unsigned int ch = 0;
  unsigned short t = 0;
  if (GetIndicCharType(i, ch, t) && (t & kIndicMatra)) {
    // Consonant, ZWJ, matra: the consonant keeps its full form.
    fNodes[fHead].fFlags |= kNodeZWJ;
    fMatra = ch;
    return i + 1;
  }
  return i;
}

// The order matters: vattus are taken first, then the state of the last consonant is recorded,
// because the moves below can put another consonant at fHead. A ZWJ on node 0 turns both moves
// off, and a vattu turns off the post-base one.
void ZuBengaliScript::ClassifyConsonants() {
  if (fHead < 0) return;
  bool vattu = TakeVattus(true);
  const IndicNode& last = fNodes[fHead];
  unsigned int lastOffset = Offset(fHead, true);
  bool lastFormed = IsBelowConsonant(lastOffset) || IsPostConsonant(lastOffset) || last.fBelow ||
                    last.fPost;
  bool lastVirama = !lastFormed && ((last.fFlags & kNodeVirama) ||
                                    (last.fFlags2 & kNode2MovedVirama));
  int steps = 0;
  if (!(fNodes[0].fFlags & kNodeZWJ)) {
    if (!vattu) MovePostBase(steps);
    MoveBelowBase(steps);
  }
  const IndicNode& base = fNodes[fHead];
  unsigned int baseOffset = Offset(fHead, true);
  // Worked out before SetBase and put back on fBase after it. A virama with neither a ZWJ nor a
  // below- or post-base form is not restored here.
  bool keepVirama = (base.fFlags & kNodeVirama) &&
                    ((base.fFlags & kNodeZWJ) || base.fBelow || base.fPost ||
                     IsBelowConsonant(baseOffset) || IsPostConsonant(baseOffset));
  SetBase(lastVirama);
  if (keepVirama) fNodes[fBase].fFlags |= kNodeVirama;
  ClassifyBeforeBase();
}

// Only these seven letters are worth a trial in the font; all others answer false without one.
bool ZuBengaliScript::CanLigateWithKhandaTa(unsigned int ch) {
  switch (ch) {
    case 0x09A4:
    case 0x09A5:
    case 0x09A8:
    case 0x09AC:
    case 0x09AE:
    case 0x09B0:
    case 0x09B2:
      return TestKhandaTaLigature(ch);
    default:
      return false;
  }
}

bool ZuBengaliScript::TestKhandaTaLigature(unsigned int ch) {
  CalyraImpl* c = fShaper;
  CalyraFont* font = c ? c->GetCalyraFont() : nullptr;
  IZuFontAccess* access = c ? c->Access() : nullptr;
  if (!font || !access || !font->GetInstance()) return false;
  const unsigned int chars[3] = {kTa, kVirama, ch};
  ZuVector<ZuRealGlyphPoint>& strikes = c->GetTempStrikes(3);
  ZuVector<uint8_t>& attribs = c->GetTempChangeAttribs(3);
  if (strikes.Size() < 3 || attribs.Size() < 3) return false;
  for (int k = 0; k < 3; ++k) {
    CodeInfo* info = font->GetCodeInfo(chars[k]);
    int glyph = info ? info->GetNominalGlyphID() : -1;
    // A missing glyph cannot join: the host is not asked.
    if (glyph < 0) return false;
    strikes[k] = ZuRealGlyphPoint{glyph, 0, 0};
    attribs[k] = 0;
  }
  // The ranges pair up with the tags: "half" takes 0, 1 and "pres" takes 0, 2, so the range of
  // "half" leaves out ch at index 2.
  static const ZuOTTag kTags[2] = {ZuMakeOTTag("half"), ZuMakeOTTag("pres")};
  static const int32_t kRanges[4] = {0, 1, 0, 2};
  ZuOTCallbacks callbacks{nullptr, nullptr, nullptr, 0};
  _t_ZuOTFeatureInfo info{};
  info.fVersion = kZuOTFeatureInfoVersion;
  info.fFlags = kZuOTSubstitute;
  info.fTags = kTags;
  info.fCount = 2;
  info.fChangeAttribs = attribs.PeekArray();
  info.fRanges = kRanges;
  info.fScriptTag = GetOTScriptTag();
  info.fLanguageTag = CalyraFontOT::GetLanguageTag(c->CurrentLanguage());
  info.fCallbacks = &callbacks;
  // The call updates count in place: 1 means that all three glyphs joined, while 2 is a partial
  // join and counts as no.
  int count = 3, capacity = 3;
  int result = access->ZuApplyOTFeatures(font->GetInstance(), strikes.PeekArray(), &count,
                                         &capacity, &info, nullptr);
  return result == kZuOTOk && count == 1;
}

void ZuBengaliScript::GenerateReorderedSequenceCV(int& basePosition) {
  const int pre = fHead;
  const IndicNode& base = fNodes[fBase];
  const bool baseZWJ = (base.fFlags & kNodeZWJ) != 0;
  // fHead is the consonant next to the base, since GenerateTailFirst writes it last. A khanda ta
  // that does not join the base stays left of the pre-base matra: TA, virama, KA (0x0995) with
  // 0x09BF gives TA, virama, matra, KA. If it joins, the matra goes before the whole group.
  if (pre >= 0 && fNodes[pre].fCode == kTa && (fNodes[pre].fFlags & kNodeVirama) &&
      !CanLigateWithKhandaTa(base.fCode)) {
    GenerateTailFirst(fHead);
    EmitPart(fMatraPre);
  } else {
    EmitPart(fMatraPre);
    GenerateTailFirst(fHead);
  }
  EmitHeadVirama();
  // A ZWJ on the base puts the reph before it; otherwise the reph follows the below-base parts.
  // basePosition is read after this early reph so that it still points at the base.
  if (fHasReph && baseZWJ) EmitReph();
  basePosition = Size();
  GenerateNode(fBase, true);
  if (baseZWJ && fMatraBelow && fBelowList < 0) EmitZWJ();
  GenerateHeadFirst(fBelowList);
  EmitPart(fMatraBelow);
  if (fHasReph && !baseZWJ) EmitReph();
  GenerateHeadFirst(fPostList);
  EmitPart(fMatraPost);
  EmitPart(fVowelModifier);
  EmitPart(fVisarga);
}

void ZuBengaliScript::AddFeaturesAfter(int outputIndex, bool wordStart) {
  ZuIndicScript::AddFeaturesAfter(outputIndex, wordStart);
  if (!wordStart) return;
  FeatureAfter(gTAG_init, outputIndex, outputIndex + 1);
  // Cleared once "init" is set, so that the next cluster does not count as a word start.
  fWordStart = false;
}

IZuScript* MakeZuBengaliScript(CalyraImpl* composer) { return new ZuBengaliScript(composer); }
