// The cluster model of the Indic engines: one cluster is parsed into
// consonant nodes and modifier slots, the consonants are classified around
// a base, a reordered code-point sequence with feature ranges is generated,
// and the sequence becomes nominal glyphs to which the run font applies the
// features; the composer's log gets one group for the cluster.
#include <cstring>

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "scripts/indic/ZuIndicScript.h"
#include "scripts/sea/ZuSyllableGroup.h"
#include "zuvari/ZuOTFeatureInfo.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {
constexpr unsigned int kZWJ = 0x200D, kZWNJ = 0x200C;
// What may follow a consonant (and its nukta); what may follow a nukta, or
// a ZWJ after a consonant; the modifiers.
constexpr uint16_t kAfterConsonant = 0x3669, kAfterNukta = 0x3261, kModifiers = 0x3041;
// The classification passes share one step budget.
constexpr int kStepBudget = 32767;
}  // namespace

// Returns the index after the cluster, or -1 on failure. The order is fixed: parsing fills the
// nodes and slots, classification picks the base, generation writes the sequence and feature
// ranges, and ReorderSequence turns them into glyphs.
int ZuIndicScript::GetNextClusterNominalGlyphs(int index, int outIndex) {
  CalyraImpl* c = fShaper;
  if (!c) return -1;
  // The node model has its own parser.
  if (GetScriptID() == 9 && std::strcmp(GetOTScriptTag(), "dev2") == 0) {
    int next = Parse(index);
    return next == index ? ZuScript::GetNextClusterNominalGlyphs(index, outIndex) : next;
  }
  // The sequence and both feature sets are members kept between calls, so ranges left from the
  // last cluster would be applied to this one.
  fSequence.Resize(0);
  fFeaturesBefore.Clear();
  fFeaturesAfter.Clear();
  fFailed = false;
  fOutputStart = outIndex;
  int basePosition = -1;
  if (index == 0) fWordStart = true;
  bool wordStart = fWordStart;
  int next = ParseAksara(index);
  switch (fClusterKind) {
    case kIndicClusterLive:
      ClassifyConsonants();
      ClassifyMatra();
      GenerateReorderedSequenceCV(basePosition);
      break;
    case kIndicClusterDead:
      ClassifyConsonants();
      GenerateReorderedSequenceC();
      break;
    case kIndicClusterVowel:
      GenerateReorderedSequenceV();
      break;
    case kIndicClusterLoneMatra:
      ClassifyMatra();
      GenerateFakedMatra();
      break;
    default:
      break;
  }
  if (fClusterKind != kIndicClusterNone) AddFeaturesAfter(outIndex, wordStart);
  // Emit, Feature and NewNode report a failed allocation through fFailed alone, so it is tested
  // here once, before a glyph of the cluster is appended.
  if (fFailed) {
    c->FailFromEngine(kZuErrNoMemory);
    return -1;
  }
  // Nothing was parsed or nothing was generated, so the base class handles the character.
  if (next == index || fSequence.Size() == 0)
    return ZuScript::GetNextClusterNominalGlyphs(index, outIndex);
  ReorderSequence(index, outIndex, basePosition, next);
  return fFailed ? -1 : next;
}

// Returns the index of the first character not taken. ok says that ch and type already hold a
// modifier at i. Modifiers of different classes may follow in any order; a stress mark ends the
// run, and a second modifier of a filled class stays unread and is left for the next cluster.
int ZuIndicScript::ParseModifiers(int i, unsigned int ch, unsigned short type, bool ok) {
  if (!ok) return i;
  while (type & (kIndicVowelModifier | kIndicOtherModifier | kIndicVisarga)) {
    if (!StoreModifier(ch, type)) return i;
    ++i;
    if (!GetIndicCharType(i, ch, type) || !(type & kModifiers)) return i;
  }
  if (type & kIndicStressMark) {
    fStressMark = ch;
    ++i;
  }
  return i;
}

bool ZuIndicScript::StoreModifier(unsigned int ch, unsigned short type) {
  uint32_t* slot = (type & kIndicVowelModifier)   ? &fVowelModifier
                   : (type & kIndicOtherModifier) ? &fOtherModifier
                                                  : &fVisarga;
  // A second one of the class would replace a consumed character.
  if (*slot) return false;
  *slot = ch;
  return true;
}

// A zero block base lets the first Indic character choose the block, and it also makes
// GetIndicCharType refuse a joiner as the start of a cluster.
void ZuIndicScript::ResetCluster(int index) {
  fHead = fBase = fPostList = fBelowList = -1;
  fMatra = fMatraPre = fMatraBelow = fMatraAbove = fMatraPost = fMatraExtra = 0;
  fVowelModifier = fOtherModifier = fVisarga = fStressMark = 0;
  fIndependentVowel = 0;
  fHasReph = false;
  fBlockBase = 0;
  fNodes.Resize(0);
  fClusterKind = kIndicClusterNone;
  fClusterStart = index;
}

// Returns index unchanged, with the kind left at none, when the character cannot start a cluster.
// A lone matra takes no modifiers with it.
int ZuIndicScript::ParseAksara(int index) {
  ResetCluster(index);
  int i = index;
  unsigned int ch = 0;
  unsigned short t = 0;
  if (!GetIndicCharType(i, ch, t)) return i;
  if (t & kIndicConsonant) return ParseConsonants(i, ch, t);
  if (t & kIndicIndependentVowel) {
    fClusterKind = kIndicClusterVowel;
    fIndependentVowel = ch;
    ++i;
    bool ok = GetIndicCharType(i, ch, t) && (t & kModifiers);
    return ParseModifiers(i, ch, t, ok);
  }
  if (t & kIndicMatra) {
    fClusterKind = kIndicClusterLoneMatra;
    fMatra = ch;
    return i + 1;
  }
  return i;
}

// Each round reads one consonant with its joiner, nukta and virama, and the loop repeats while a
// virama leads to another consonant. Nodes are linked backwards: for KA, virama, SSA the head is
// SSA (node 1) and its fNext is KA (node 0).
int ZuIndicScript::ParseConsonants(int i, unsigned int ch, unsigned short t) {
  const int code = GetScriptID();
  for (;;) {
    // ch is a consonant at i.
    bool reph = false;
    // An RA with virama becomes a reph once a second consonant follows it. For RA, virama, KA,
    // node 0 changes from RA to KA and fHasReph remembers the RA, which EmitReph writes later. A
    // nukta or ZWNJ prevents this, and so does a ZWJ for script codes 9 and 16.
    if (fHead == 0 && fNodes.Size() == 1 && !fHasReph && ScriptHasReph()) {
      const IndicNode& first = fNodes[0];
      reph = IsIndicRa(first.fCode) && (first.fFlags & kNodeVirama) &&
             !(first.fFlags & (kNodeNukta | kNodeZWNJ)) &&
             !((code == 9 || code == 16) && (first.fFlags & kNodeZWJ));
    }
    if (reph) {
      fHasReph = true;
      fNodes[0].fCode = ch;
      fNodes[0].fFlags &= uint8_t(~kNodeVirama);
    } else if (NewNode(ch) < 0) {
      return i;
    }
    if (!TakeConsonant(i)) return i;
    ++i;
    fClusterKind = kIndicClusterLive;
    IndicNode& node = fNodes[fHead];
    node.fFlags &= uint8_t(~kNodeVattuCandidate);
    // An RA after another consonant may fold into it. The predecessor must not be a candidate
    // itself, so of two such RAs in a row the second stays a consonant.
    if (fHead != 0 && IsIndicRa(node.fCode) && !(node.fFlags & (kNodeZWJ | kNodeZWNJ)) &&
        ScriptHasVattu() && !(fNodes[node.fNext].fFlags & kNodeVattuCandidate))
      node.fFlags |= kNodeVattuCandidate;

    if (!GetIndicCharType(i, ch, t) || !(t & kAfterConsonant)) return i;
    if (t & kIndicJoiner) {
      int end = JoinerAfterConsonant(i, ch);
      if (end >= 0) return end;
      // Parsing goes on with the character after the joiner.
      if (!GetIndicCharType(i, ch, t) || !(t & kAfterNukta)) return i;
    }
    if (t & kIndicNukta) {
      // An RA with a nukta loses its candidate mark, so TakeVattus leaves it in the list as a
      // consonant of its own.
      fNodes[fHead].fFlags = uint8_t((fNodes[fHead].fFlags | kNodeNukta) & ~kNodeVattuCandidate);
      ++i;
      if (!GetIndicCharType(i, ch, t) || !(t & kAfterNukta)) return i;
    }
    if (!(t & kIndicVirama)) break;
    int end = ParseAfterVirama(i, ch, t);
    if (end >= 0) return end;
  }
  return ParseAfterConsonants(i, ch, t);
}

// Returns the index after the cluster, or -1 to go on, with i, ch and t then describing the next
// consonant. The cluster counts as dead until that consonant is taken, which sets it back to live.
int ZuIndicScript::ParseAfterVirama(int& i, unsigned int& ch, unsigned short& t) {
  fNodes[fHead].fFlags |= kNodeVirama;
  ++i;
  fClusterKind = kIndicClusterDead;
  if (!GetIndicCharType(i, ch, t) || !(t & (kIndicConsonant | kIndicJoiner))) return i;
  // The ZWNJ belongs to this cluster and ends it, even when a consonant follows.
  if (ch == kZWNJ) {
    fNodes[fHead].fFlags |= kNodeZWNJ;
    return i + 1;
  }
  if (ch == kZWJ) {
    fNodes[fHead].fFlags |= kNodeZWJ;
    ++i;
    if (EndsAfterViramaZWJ(fHead)) return i;
    if (!GetIndicCharType(i, ch, t) || !(t & kIndicConsonant)) return i;
  }
  // A cluster this long ends after its virama; the consonant starts the
  // next one.
  if (i - fClusterStart >= kMaxClusterLength) return i;
  return -1;
}

int ZuIndicScript::ParseAfterConsonants(int i, unsigned int ch, unsigned short t) {
  if (t & kIndicMatra) {
    fMatra = ch;
    ++i;
    bool ok = GetIndicCharType(i, ch, t) && (t & kModifiers);
    return ParseModifiers(i, ch, t, ok);
  }
  return ParseModifiers(i, ch, t, (t & kModifiers) != 0);
}

// Steps over the joiner in both cases, through the reference. The joiner ends the cluster, except
// that a ZWJ in script 16 returns -1 and parsing goes on.
int ZuIndicScript::JoinerAfterConsonant(int& i, unsigned int joiner) {
  ++i;
  if (GetScriptID() == 16 && joiner == kZWJ) {
    fNodes[fHead].fFlags |= kNodeZWJ;
    return -1;
  }
  return i;
}

// Splits the one matra into up to five placed parts. A part of zero means nothing to write, which
// EmitPart and GenerateFakedMatra skip.
void ZuIndicScript::ClassifyMatra() {
  fMatraPre = fMatraBelow = fMatraAbove = fMatraPost = fMatraExtra = 0;
  if (!fMatra) return;
  uint32_t* parts[5] = {&fMatraPre, &fMatraBelow, &fMatraAbove, &fMatraPost, &fMatraExtra};
  for (int k = 0; k < 5; ++k) *parts[k] = GetIndicMatraPosition(int(fBlockBase), int(fMatra), k);
}

// Walks from the last consonant back to the first and folds each marked RA into the consonant
// before it. For KA, virama, RA the list shrinks to KA with kNodeVattu set and its virama cleared.
// The RA's own virama, if it had one, passes to the carrier, in fFlags2 or fFlags as the argument
// asks.
bool ZuIndicScript::TakeVattus(bool viramaIntoFlags2) {
  bool taken = false;
  int steps = 0;
  int prev = -1;
  for (int n = fHead; n >= 0 && steps < kStepBudget; ++steps) {
    IndicNode& node = fNodes[n];
    int pred = node.fNext;
    if ((node.fFlags & kNodeVattuCandidate) && pred >= 0) {
      // Unlink the RA; its predecessor carries it.
      if (prev < 0)
        fHead = pred;
      else
        fNodes[prev].fNext = pred;
      IndicNode& carrier = fNodes[pred];
      bool raVirama = (node.fFlags & kNodeVirama) != 0;
      carrier.fFlags = uint8_t((carrier.fFlags | kNodeVattu) & ~kNodeVirama);
      if (viramaIntoFlags2) {
        carrier.fFlags2 = uint8_t((carrier.fFlags2 & ~kNode2MovedVirama) |
                                  (raVirama ? kNode2MovedVirama : 0));
      } else if (raVirama) {
        carrier.fFlags |= kNodeVirama;
      }
      taken = true;
      // The walk goes on after the carrier.
      prev = pred;
      n = carrier.fNext;
      continue;
    }
    prev = n;
    n = pred;
  }
  return taken;
}

// Takes the last remaining consonant off the list as the base, so fHead must be valid; afterwards
// it is the consonant before the base, or -1. The virama leaves fFlags because it must be written
// after the below- and post-base forms, and kNode2MovedVirama keeps it until then.
void ZuIndicScript::SetBase(bool lastVirama) {
  int base = fHead;
  IndicNode& node = fNodes[base];
  node.fFlags &= uint8_t(~kNodeVirama);
  node.fFlags2 = uint8_t((node.fFlags2 & ~kNode2MovedVirama) | (lastVirama ? kNode2MovedVirama : 0));
  fBase = base;
  fHead = node.fNext;
  node.fNext = -1;
}

void ZuIndicScript::ClassifyBeforeBase() {
  // Consonants before the base that take post- or below-base forms under a
  // secondary base: the marks go on the one next to the base.
  const int next = fHead;
  if (next < 0) return;
  // Read before the loops, which set kNodeVirama on this same node. If they ran, the result ends
  // up in kNode2MovedVirama, from which EmitHeadVirama writes it.
  const bool ownVirama = (fNodes[next].fFlags & kNodeVirama) != 0;
  int n = next, steps = 0;
  bool ran = false;
  while (n >= 0 && fNodes[n].fNext >= 0 && steps++ < kStepBudget && PostTest(n)) {
    fNodes[next].fFlags |= kNodeVirama;
    fNodes[next].fPost = 1;
    ran = true;
    n = fNodes[n].fNext;
  }
  while (n >= 0 && fNodes[n].fNext >= 0 && steps++ < kStepBudget && BelowTest(n) &&
         !(fNodes[fNodes[n].fNext].fFlags & kNodeVattu)) {
    fNodes[next].fFlags |= kNodeVirama;
    fNodes[next].fBelow = 1;
    ran = true;
    n = fNodes[n].fNext;
  }
  if (!ran) return;
  if (n >= 0) fNodes[n].fFlags &= uint8_t(~kNodeVirama);
  IndicNode& head = fNodes[next];
  head.fFlags2 = uint8_t((head.fFlags2 & ~kNode2MovedVirama) | (ownVirama ? kNode2MovedVirama : 0));
}

bool ZuIndicScript::PostTest(int node) { return IsPostConsonant(Offset(node, false)); }

bool ZuIndicScript::BelowTest(int node) { return IsBelowConsonant(Offset(node, true)); }

// Leaves one base, the consonants before it in fHead, and the lists for below and after it. In
// Gurmukhi, KA, virama, RA moves RA to fBelowList and makes KA the base.
void ZuIndicScript::ClassifyConsonants() {
  if (fHead < 0) return;
  bool vattu = ScriptHasVattu() && TakeVattus(true);
  // Read after TakeVattus, which may have changed the head and moved the final RA's virama into
  // fFlags2, but before the moves below, which set viramas of their own.
  const IndicNode& last = fNodes[fHead];
  bool lastVirama = (last.fFlags & kNodeVirama) || (last.fFlags2 & kNode2MovedVirama);
  int steps = 0;
  if (!vattu) MovePostBase(steps);
  MoveBelowBase(steps);
  SetBase(lastVirama);
  ClassifyBeforeBase();
}

// Stops while one consonant is left, so there is a node for SetBase to take. Post-base consonants
// go first because they stand at the very end, behind the below-base ones.
void ZuIndicScript::MovePostBase(int& steps) {
  while (fNodes[fHead].fNext >= 0 && steps++ < kStepBudget && PostTest(fHead))
    MoveLastTo(fPostList, true);
}

// Also stops when the consonant before carries a folded RA, so that one does not have to carry a
// second form below it.
void ZuIndicScript::MoveBelowBase(int& steps) {
  while (fNodes[fHead].fNext >= 0 && steps++ < kStepBudget && BelowTest(fHead) &&
         !(fNodes[fNodes[fHead].fNext].fFlags & kNodeVattu))
    MoveLastTo(fBelowList, false);
}

// Consonants come off the end of the cluster and are pushed to the front of the list, so the list
// ends in text order, as GenerateHeadFirst needs. The virama is set because the form is written as
// consonant plus virama, the one SetBase takes from the base: KA, virama, RA becomes KA, RA,
// virama.
void ZuIndicScript::MoveLastTo(int32_t& list, bool post) {
  int n = fHead;
  IndicNode& node = fNodes[n];
  fHead = node.fNext;
  node.fNext = list;
  list = n;
  node.fFlags |= kNodeVirama;
  if (post)
    node.fPost = 1;
  else
    node.fBelow = 1;
}

// Writes one consonant with its nukta, folded RA, virama and ZWJ, adds the feature ranges over
// them, and returns the position of the consonant. In the base the folded RA comes before the
// virama, in other nodes after it.
int ZuIndicScript::GenerateNode(int n, bool isBase) {
  IndicNode& node = fNodes[n];
  int start = Emit(node.fCode);
  if (node.fFlags & kNodeNukta) {
    int nukta = Emit(Nukta());
    Feature(gTAG_nukt, fOutputStart, Out(nukta) + 1);
  }
  if ((node.fFlags & kNodeVattu) && isBase) {
    int ra = Emit(Ra());
    int virama = Emit(Virama());
    Feature(gTAG_blwf, Out(ra), Out(virama));
    Feature(gTAG_vatu, fOutputStart, Out(virama));
  }
  if (!(node.fFlags & kNodeVirama)) {
    Feature(gTAG_akhn, Out(start), Out(Size() - 1));
  } else {
    int virama = Emit(Virama());
    bool zwj = false;
    // After a ZWNJ the half, below-base and post-base features are withheld, which leaves the
    // visible halant form to haln.
    if (!(node.fFlags & kNodeZWNJ)) {
      // Every consonant up to the base may take a half form.
      if (!node.fBelow && !node.fPost && !(node.fFlags2 & kNode2NoHalf))
        Feature(gTAG_half, Out(start), Out(virama));
      if (node.fBelow) {
        Feature(gTAG_blwf, Out(start), Out(virama));
        if (GetScriptID() == 10) Feature(gTAG_vatu, Out(start), Out(virama));
      }
      if (node.fPost) Feature(gTAG_pstf, Out(start), Out(virama));
      Feature(gTAG_akhn, Out(start), Out(virama));
      zwj = (node.fFlags & kNodeZWJ) != 0;
    }
    // For the base this range starts at the cluster's first glyph, so an akhand ligature can also
    // take in consonants before the base.
    if (isBase) Feature(gTAG_akhn, fOutputStart, Out(virama));
    Feature(gTAG_haln, Out(start), Out(virama));
    // Written after the ranges are set, so they end at the virama and do not include the joiner.
    if (zwj) EmitZWJ();
  }
  if ((node.fFlags & kNodeVattu) && !isBase) {
    int ra = Emit(Ra());
    int virama = Emit(Virama());
    Feature(gTAG_blwf, Out(ra), Out(virama));
    Feature(gTAG_vatu, fOutputStart, Out(virama));
  }
  return start;
}

void ZuIndicScript::GenerateHeadFirst(int n) {
  for (int steps = 0; n >= 0 && steps < kStepBudget; ++steps) {
    GenerateNode(n, false);
    n = fNodes[n].fNext;
  }
}

void ZuIndicScript::GenerateTailFirst(int n) {
  // The list links backwards: collect it, then generate in text order.
  int order[kMaxClusterLength + 1];
  int count = 0;
  // Each node but the last costs at least a consonant and a virama, so the cap on cluster length
  // keeps the count within the array.
  for (; n >= 0 && count <= kMaxClusterLength; n = fNodes[n].fNext) order[count++] = n;
  for (int k = count - 1; k >= 0; --k) GenerateNode(order[k], false);
}

void ZuIndicScript::EmitZWJ() {
  // Without a real ZWJ glyph the joiner gets no strike, and so no place in
  // the sequence that the ranges count.
  if (fShaper->GetZWJGlyph() >= 0) Emit(kZWJ);
}

// Writes the base's virama that SetBase put aside, once the below- and post-base forms are out.
void ZuIndicScript::EmitStoredVirama() {
  if (fBase >= 0 && (fNodes[fBase].fFlags2 & kNode2MovedVirama)) EmitHaln();
}

// Needed when the consonant before the base had its virama moved. KA, virama, RA, virama, TA gives
// KA, RA, virama from the node, a second virama from here, and then TA.
void ZuIndicScript::EmitHeadVirama() {
  if (fHead >= 0 && (fNodes[fHead].fFlags2 & kNode2MovedVirama)) EmitHaln();
}

void ZuIndicScript::PrepareDeadBase() {
  IndicNode& base = fNodes[fBase];
  // With a ZWJ the virama goes back into fFlags so that GenerateNode writes it with the half form
  // and the joiner. Its copy is cleared, or EmitStoredVirama would write it twice.
  if (base.fFlags & kNodeZWJ) {
    // An explicit half form.
    if (base.fFlags2 & kNode2MovedVirama) base.fFlags |= kNodeVirama;
    base.fFlags2 &= uint8_t(~kNode2MovedVirama);
  } else {
    base.fFlags |= kNodeZWNJ;
  }
}

// TA with a virama gives TA from the base node and then the stored virama with haln. The caller
// does not use the returned position, so its basePosition stays -1 and no matra is moved in a dead
// cluster.
int ZuIndicScript::GenerateReorderedSequenceC() {
  if (fBase < 0) return -1;
  PrepareDeadBase();
  GenerateTailFirst(fHead);
  EmitHeadVirama();
  int basePosition = Size();
  GenerateNode(fBase, true);
  GenerateHeadFirst(fBelowList);
  GenerateHeadFirst(fPostList);
  EmitStoredVirama();
  if (fHasReph) EmitReph();
  return basePosition;
}

void ZuIndicScript::GenerateReorderedSequenceV() {
  Emit(fIndependentVowel);
  for (uint32_t ch : {fVowelModifier, fOtherModifier, fVisarga, fStressMark})
    if (ch) Emit(ch);
}

void ZuIndicScript::GenerateFakedMatra() {
  for (uint32_t part : {fMatraPre, fMatraBelow, fMatraAbove, fMatraPost, fMatraExtra})
    if (part) Emit(part);
}

// These ranges span the whole cluster: three code points at output 10 give 10 to 12. They are kept
// in their own set because the two-pass engines apply them after the matra has moved.
void ZuIndicScript::AddFeaturesAfter(int outputIndex, bool wordStart) {
  int last = outputIndex + Size() - 1;
  for (ZuOTTag tag : {gTAG_pres, gTAG_abvs, gTAG_blws, gTAG_psts}) FeatureAfter(tag, outputIndex, last);
}

// Cuts the justification records to n or grows them by repeating the last one. With no record to
// repeat, or a copy that adds none, it fails, since the loop would otherwise not end.
void ZuIndicScript::ResizeInputRecords(int n) {
  CalyraImpl* c = fShaper;
  c->CutInputRecords(n);
  while (c->GetJustificationDataVector().Size() < n) {
    int before = c->GetJustificationDataVector().Size();
    if (before == 0 || c->DuplicateLastInputRecord() != 0 ||
        c->GetJustificationDataVector().Size() == before) {
      fFailed = true;
      return;
    }
  }
}

// Narrows the current run to the cluster's glyphs while the font works. Start and count must be
// put back, because GetIndicCharType uses them to find the end of the text run.
void ZuIndicScript::ApplyClusterFeatures(CalyraFeatureSet& features, int outputIndex,
                                         int records, SubstitutionLog& scratch) {
  CalyraImpl* c = fShaper;
  CalyraFont* font = c->GetCalyraFont();
  if (!font || features.Count() == 0) return;
  int runStart = c->CurrentRunStart(), runCount = c->CurrentRunCount();
  c->SetCurrentRunStart(outputIndex);
  c->SetCurrentRunCount(c->GetNumStrikes() - outputIndex);
  // The font reads each glyph's own justification record.
  c->SetCurrentRunRecordStart(records);
  font->ApplyFeatures(c, features, scratch);
  c->SetCurrentRunRecordStart(-1);
  c->SetCurrentRunStart(runStart);
  c->SetCurrentRunCount(runCount);
}

int ZuIndicScript::AppendSequenceGlyphs(int index, bool& zwjAppended) {
  CalyraImpl* c = fShaper;
  zwjAppended = false;
  const int zwjGlyph = c->GetZWJGlyph();
  for (int k = 0; k < fSequence.Size(); ++k) {
    unsigned int ch = fSequence[k];
    float scale = 1.0f;
    // The lookup uses the cluster's first index for the whole sequence, since reordered code
    // points no longer match input positions. It may replace ch, so the result is stored back.
    CodeInfo* info = c->GetAdjustedCodeInfo(ch, index, scale);
    fSequence[k] = ch;
    if (ch == kZWJ && zwjGlyph >= 0) {
      if (c->AppendGlyph(zwjGlyph, 0, kCalyraCharNormal) != 0) return kZuErrNoMemory;
      zwjAppended = true;
      continue;
    }
    if (c->AppendNominalForm(info, scale, true) != 0) return kZuErrNoMemory;
  }
  return 0;
}

void ZuIndicScript::ReorderSequence(int index, int outputIndex, int basePosition, int next) {
  OutputCluster(index, outputIndex, basePosition, next, false);
}

void ZuIndicScript::ReorderSequenceTwoPass(int index, int outputIndex, int basePosition,
                                           int next) {
  OutputCluster(index, outputIndex, basePosition, next, true);
}

// Appends the nominal glyphs, applies the features in one or two passes, then makes the records
// and the log agree with the input again. Failure is left in fFailed for the caller.
void ZuIndicScript::OutputCluster(int index, int outputIndex, int basePosition, int next,
                                  bool twoPass) {
  CalyraImpl* c = fShaper;
  SubstitutionLog& log = c->GetLog();
  // Both counts are taken before glyphs are appended; they mark where this cluster's log entries
  // and records begin.
  const int logOutput = log.GetOutputCount();
  const int records = c->GetJustificationDataVector().Size();
  const int inputCount = next - index;
  bool zwj = false;
  if (AppendSequenceGlyphs(index, zwj) != 0) {
    fFailed = true;
    return;
  }
  const int strikes = c->GetNumStrikes();
  // Starts as a one-to-one map over the strikes, so that after the first pass it can tell where
  // the base glyph went. The composer's log gets the single group instead.
  SubstitutionLog scratch;
  scratch.SetInputCount(strikes);
  scratch.SetOutputCount(strikes);
  if (!twoPass) {
    ApplyClusterFeatures(GetFeatures(), outputIndex, records, scratch);
    if (zwj) {
      // Only the font's real ZWJ glyph goes; missing glyphs stay.
      const int zwjGlyph = c->GetZWJGlyph();
      ZuVector<ZuRealGlyphPoint>& out = c->GetStrikesVector();
      int w = outputIndex;
      for (int r = outputIndex; r < out.Size(); ++r)
        if (out[r].fGlyphID != zwjGlyph) out[w++] = out[r];
      out.Resize(w);
    }
  } else {
    ApplyClusterFeatures(GetFeaturesBefore(), outputIndex, records, scratch);
    // The records follow the glyphs of the first pass.
    ResizeInputRecords(records + (c->GetNumStrikes() - outputIndex));
    // basePosition counts within the sequence, so the output index is added: position 1 in a
    // cluster at strike 10 is strike 11.
    DoPreReordering(outputIndex, basePosition < 0 ? -1 : basePosition + outputIndex, scratch);
    ApplyClusterFeatures(GetFeaturesAfter(), outputIndex, records, scratch);
  }
  // One justification record and one character type per input character.
  ResizeInputRecords(records + inputCount);
  int outputCount = c->GetNumStrikes() - outputIndex;
  // Tail glyphs of nominal forms were logged as multiples on the way.
  int covered = inputCount + (log.GetOutputCount() - logOutput);
  // One character that gave one glyph, with no extra glyphs logged, needs no group.
  if (!fFailed && (covered > 1 || outputCount != 1) &&
      RecordSyllableGroup(log, covered, outputIndex, outputCount) != 0)
    fFailed = true;
  if (fFailed) c->FailFromEngine(kZuErrNoMemory);
}

// The pre-base matra counts in the returned position: matra, KA, virama, TA gives 3 for the base
// TA. SetBase must have run, since fBase is used as an index here.
int ZuIndicScript::GeneratePreBaseAndBase() {
  EmitPart(fMatraPre);
  GenerateTailFirst(fHead);
  EmitHeadVirama();
  int basePosition = Size();
  GenerateNode(fBase, true);
  return basePosition;
}

// Moves the matra from the cluster's first glyph to just before the base by swapping neighbours,
// which keeps the order of the glyphs it passes. With start 10 and the base now at 13, it swaps 10
// with 11 and 11 with 12 and ends at 12. Returns false when there is no such matra, no base
// position, or no room to move.
bool ZuIndicScript::DoPreReordering(int start, int baseInput, const SubstitutionLog& log) {
  if (!fMatraPre || baseInput < 0) return false;
  CalyraImpl* c = fShaper;
  I2OMapping m(baseInput, 0);
  log.InputToOutput(m, 0);
  int strikes = c->GetNumStrikes();
  int o = m.fOutput.fIndex;
  int limit = o < strikes - 1 ? o : strikes - 1;
  if (start < 0 || start >= strikes || limit - 1 <= start) return false;
  ZuRealGlyphPoint* s = c->GetStrikes();
  for (int p = start; p < limit - 1; ++p) {
    ZuRealGlyphPoint t = s[p];
    s[p] = s[p + 1];
    s[p + 1] = t;
  }
  return true;
}
