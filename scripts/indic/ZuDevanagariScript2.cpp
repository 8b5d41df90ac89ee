/*
 * Shapes one Devanagari cluster per Parse call by moving nodes between queues and applying font
 * features on the way. Characters go from fInputQueue to fClusterQueue; reph and post-base parts
 * wait in their own queues while SplitBase finds the base group, then everything is joined again
 * in visual order and moved to fOutputQueue. A failure during this is only noted, in the node pool
 * or in fFailed, and Parse turns it into an error and -1 at the end. The working queues are reset
 * before and after each cluster, so no state passes through them.
 */
#include "scripts/indic/ZuDevanagariScript2.h"

#include "composer/CalyraImpl.h"
#include "scripts/sea/ZuSyllableGroup.h"
#include "zuvari/ZuSubstitutionLog.h"

using namespace IndicProcessor;

namespace {

constexpr unsigned int kRa = 0x0930;
constexpr unsigned int kDottedCircle = 0x25CC;

// Both ends are inclusive, so a single offset is written twice, as in 0x4D, 0x4D for the virama.
struct ClassRange {
  uint8_t fFirst, fLast;
  uint32_t fClass;
};

// The block's classes by offset range.
constexpr ClassRange kRanges[] = {
    {0x00, 0x00, kDev2Other},          {0x01, 0x02, kDev2Candrabindu},
    {0x03, 0x03, kDev2Visarga},        {0x04, 0x04, kDev2Other},
    {0x05, 0x14, kDev2IndependentVowel}, {0x15, 0x18, kDev2Consonant},
    {0x19, 0x19, kDev2BoundingConsonant}, {0x1A, 0x1E, kDev2Consonant},
    {0x1F, 0x22, kDev2BoundingConsonant}, {0x23, 0x25, kDev2Consonant},
    {0x26, 0x26, kDev2BoundingConsonant}, {0x27, 0x39, kDev2Consonant},
    {0x3A, 0x3B, kDev2Other},          {0x3C, 0x3C, kDev2Nukta},
    {0x3D, 0x3D, kDev2Sign},           {0x3E, 0x3E, kDev2PostBaseVowel},
    {0x3F, 0x3F, kDev2PreBaseVowel},   {0x40, 0x40, kDev2PostBaseVowel},
    {0x41, 0x44, kDev2BelowBaseVowel}, {0x45, 0x48, kDev2AboveBaseVowel},
    {0x49, 0x4C, kDev2PostBaseVowel},  {0x4D, 0x4D, kDev2Virama},
    {0x4E, 0x4F, kDev2Other},          {0x50, 0x50, kDev2Sign},
    {0x51, 0x51, kDev2StressAbove},    {0x52, 0x52, kDev2StressBelow},
    {0x53, 0x54, kDev2StressAbove},    {0x55, 0x57, kDev2Other},
    {0x58, 0x5F, kDev2Consonant},      {0x60, 0x61, kDev2IndependentVowel},
    {0x62, 0x63, kDev2AboveBaseVowel}, {0x64, 0x65, kDev2Sign},
    {0x66, 0x6F, kDev2Digit},          {0x70, 0x70, kDev2Sign},
    {0x71, 0x7A, kDev2Other},          {0x7B, 0x7E, kDev2Consonant},
    {0x7F, 0x7F, kDev2Outside},
};

struct ClassTable {
  uint32_t fEntries[128];
};

// Spreads the ranges over one entry per offset at compile time. An offset in no range would stay
// 0, and a range beyond 0x7F would not compile, because kClasses is constexpr.
constexpr ClassTable BuildClasses() {
  ClassTable t{};
  for (const ClassRange& r : kRanges)
    for (int o = r.fFirst; o <= r.fLast; ++o) t.fEntries[o] = r.fClass;
  return t;
}
constexpr ClassTable kClasses = BuildClasses();

bool IsVirama(const Node* n) { return n->GetClass() == kDev2Virama; }
bool IsNukta(const Node* n) { return n->GetClass() == kDev2Nukta; }

}  // namespace

// ZU_ROW(0x08) stands for entries 8 to 15, so the sixteen rows fill all 128 places.
const uint32_t ZuDevanagariScript2::gIndicLetterCategories[128] = {
#define ZU_ROW(o) kClasses.fEntries[o], kClasses.fEntries[o + 1], kClasses.fEntries[o + 2], \
                  kClasses.fEntries[o + 3], kClasses.fEntries[o + 4], kClasses.fEntries[o + 5], \
                  kClasses.fEntries[o + 6], kClasses.fEntries[o + 7]
    ZU_ROW(0x00), ZU_ROW(0x08), ZU_ROW(0x10), ZU_ROW(0x18), ZU_ROW(0x20), ZU_ROW(0x28),
    ZU_ROW(0x30), ZU_ROW(0x38), ZU_ROW(0x40), ZU_ROW(0x48), ZU_ROW(0x50), ZU_ROW(0x58),
    ZU_ROW(0x60), ZU_ROW(0x68), ZU_ROW(0x70), ZU_ROW(0x78),
#undef ZU_ROW
};

int ZuDevanagariScript2::Init() {
  ZuIndicScript::Init();
  SetFeature(NoUserMarkOffsets, true);
  return 0;
}

// The joiners lie outside the block and must be tested before the range check. 0x094D reads entry
// 0x4D, the virama.
int ZuDevanagariScript2::GetCharType(unsigned int ch) {
  if (ch == 0x200D) return kZWJClass;
  if (ch == 0x200C) return kZWNJClass;
  if (ch < 0x0900 || ch >= 0x097F) return kDev2Outside;
  return int(gIndicLetterCategories[ch - 0x0900]);
}

bool ZuDevanagariScript2::IsBoundingConsonant(Node* n) {
  return n && n->GetClass() == kDev2BoundingConsonant;
}

bool ZuDevanagariScript2::HasQueues() const {
  return fNodePool && fInputQueue && fOutputQueue && fClusterQueue && fPreBaseQueue &&
         fRephQueue && fPostBaseQueue;
}

// Asks the font whether consonant, virama and consonant become one glyph. On success only k
// changes, taking the new glyph; h and c are left for the caller to free. False can also mean that
// a copy could not be made.
bool ZuDevanagariScript2::Conjuct(Node* k, Node* h, Node* c) {
  if (!k || !h || !c || !fNodePool) return false;
  // The probe works on copies: a queue frees what it holds, and these
  // nodes belong to the cluster.
  InternalQueue probe(this, fNodePool);
  for (Node* original : {k, h, c}) {
    Node* copy = fNodePool->AllocNode();
    if (!copy) return false;
    copy->SetUnicode(original->GetUnicode());
    copy->SetGlyphID(original->GetGlyphID());
    copy->Reset(original->GetClass());
    copy->AddFeatures(Bit(kCjct));
    probe.PushBack(copy);
  }
  probe.ApplyFeatures(Bit(kCjct));
  // Only one glyph for all three is a conjunct; anything else leaves the
  // cluster as it was.
  if (probe.Length() != 1) return false;
  k->SetGlyphID(probe.Front()->GetGlyphID());
  return true;
}

// The consonant loop: consonants with their nukta and virama, joiners after
// them; closed when the last consonant has no virama. false: no node could
// be made.
bool ZuDevanagariScript2::ParseConsonants(bool& closed, bool& reph, bool& finalRa, int& count) {
  InputQueue& in = *fInputQueue;
  InternalQueue& cl = *fClusterQueue;
  while (!closed && IsConsonant(in.Front()->GetClass())) {
    // A cluster ends at a fixed length, so that its group fits the log.
    if (in.PulledCount() >= kMaxClusterLength - 2) break;
    Node* consonant = in.PullFront();
    cl.PushBack(consonant);
    ++count;
    Node* nukta = IsNukta(in.Front()) ? in.PullFront() : nullptr;
    Node* virama = IsVirama(in.Front()) ? in.PullFront() : nullptr;
    // KA, virama, TA closes at TA. After a final virama closed stays false.
    closed = virama == nullptr;
    Node* joiner = nullptr;
    int next = in.Front()->GetClass();
    if (next == kZWJClass) {
      joiner = in.PullFront();
      // A ZWJ asks for the half form, so the virama trades "blwf" for "half".
      if (virama) {
        virama->RemoveFeatures(Bit(kBlwf));
        virama->AddFeatures(Bit(kHalf));
      }
      reph = finalRa = false;
    } else if (next == kZWNJClass) {
      joiner = in.PullFront();
      // A ZWNJ takes away the features that would join the virama to its neighbours, and the loop
      // ends once the joiner is queued.
      if (virama) virama->RemoveFeatures(Bit(kAkhn) | Bit(kBlwf) | Bit(kHalf));
      reph = finalRa = false;
    } else {
      // finalRa is set anew each round and so describes the last consonant, while reph can only be
      // set by the first. KA, virama, RA gives finalRa; RA, virama, KA gives reph. A joiner in any
      // round clears both.
      finalRa = consonant->GetUnicode() == kRa && !nukta;
      if (finalRa && virama && count == 1) reph = true;
    }
    if (nukta) cl.PushBack(nukta);
    if (virama) cl.PushBack(virama);
    if (joiner) {
      cl.PushBack(joiner);
      if (joiner->GetClass() == kZWNJClass) break;
    }
  }
  return !fNodePool->Failed();
}

// The base and the consonants kept before it; a conjunct-bounding
// consonant ends the base group.
void ZuDevanagariScript2::SplitBase(bool finalRa) {
  // Leaves the base group in fClusterQueue and the consonants before it in fPreBaseQueue. The
  // split needs a consonant and a virama directly before the base; without them the cluster is put
  // back as it was.
  InternalQueue& cl = *fClusterQueue;
  InternalQueue& pre = *fPreBaseQueue;
  Node* base = cl.PullBack();
  // An empty queue answers with the sentinel node, not null, and that node must not be pushed.
  if (base->GetClass() == kSentinelClass) return;
  cl.MoveToBack(pre);
  if (pre.IsEmpty() || !IsVirama(pre.Last())) {
    pre.MoveToBack(cl);
    cl.PushBack(base);
    return;
  }
  Node* h = pre.PullBack();
  Node* k = pre.PullBack();
  if (k->GetClass() == kSentinelClass) {
    pre.PushBack(h);
    pre.MoveToBack(cl);
    cl.PushBack(base);
    return;
  }
  // The test is made on the consonant before an RA when there is one.
  Node* tested = k;
  if (k->GetUnicode() == kRa && !pre.IsEmpty()) {
    tested = pre.Last();
    if (IsVirama(tested)) tested = tested->GetPrev();
  }
  // A virama belongs with the consonant before it. If the move stops at a bounding consonant, that
  // consonant's virama has already gone to the front of the cluster and must return.
  auto giveBackLeadingVirama = [&] {
    if (!cl.IsEmpty() && IsVirama(cl.Front())) pre.PushBack(cl.PullFront());
  };
  // TTA, virama, KA, virama, TA: KA is not bounding, so KA, virama, TA form the base group, and
  // TTA with its virama stays in the pre-base queue.
  if (!IsBoundingConsonant(tested)) {
    cl.PushBack(k);
    cl.PushBack(h);
    cl.PushBack(base);
    pre.MoveToFrontUntil(cl, &IsBoundingConsonant);
    giveBackLeadingVirama();
    return;
  }
  // A bounding consonant joins the base only as a real conjunct. TTA, virama, KA without one
  // leaves TTA and virama before the base KA. With finalRa set the font is not asked.
  if (finalRa || !Conjuct(k, h, base)) {
    pre.PushBack(k);
    pre.PushBack(h);
    cl.PushBack(base);
    return;
  }
  // k holds the conjunct; the virama and the base went into it.
  fNodePool->FreeNode(h);
  fNodePool->FreeNode(base);
  cl.PushBack(k);
  pre.MoveToFrontUntil(cl, &IsBoundingConsonant);
  giveBackLeadingVirama();
}

// Pulls at most one vowel sign, one modifier and one stress mark, in that order, and places them
// around the base. Each step puts nodes at an end of the cluster, so the order of the calls is the
// visual order.
void ZuDevanagariScript2::PlaceVowelsAndReph(bool closed) {
  InputQueue& in = *fInputQueue;
  InternalQueue& cl = *fClusterQueue;
  InternalQueue& pre = *fPreBaseQueue;
  InternalQueue& rp = *fRephQueue;
  auto rephAndPre = [&] {
    // The reph goes behind the pre-base group if there is one, otherwise behind the cluster as
    // built so far.
    rp.MoveToBack(pre.IsEmpty() ? cl : pre);
    pre.MoveToFront(cl);
  };
  if (!closed) {
    rephAndPre();
    return;
  }
  Node* vowel = IsDependantVowel(in.Front()->GetClass()) ? in.PullFront() : nullptr;
  Node* modifier = IsVowelModifier(in.Front()->GetClass()) ? in.PullFront() : nullptr;
  Node* stress = IsStressMark(in.Front()->GetClass()) ? in.PullFront() : nullptr;
  int v = vowel ? vowel->GetClass() : 0;
  int s = stress ? stress->GetClass() : 0;
  if (v == kDev2BelowBaseVowel) cl.PushBack(vowel);
  // Done before the pre-base group returns to the front, so the sign lands between that group and
  // the base: TTA, virama, then the sign, then KA.
  if (v == kDev2PreBaseVowel) cl.PushFront(vowel);
  if (s == kDev2StressBelow) cl.PushBack(stress);
  if (v == kDev2AboveBaseVowel || v == kDev2PostBaseVowel) cl.PushBack(vowel);
  rephAndPre();
  if (modifier && modifier->GetClass() == kDev2Candrabindu) cl.PushBack(modifier);
  if (s == kDev2StressAbove) cl.PushBack(stress);
  if (modifier && modifier->GetClass() == kDev2Visarga) cl.PushBack(modifier);
}

void ZuDevanagariScript2::ApplyClusterFeatures() {
  InternalQueue& cl = *fClusterQueue;
  // One feature per pass, each working on the glyphs the last one left, so "akhn" gets its choice
  // before "half" or "cjct" can use up the same glyphs. The presentation features then run
  // together.
  for (IndicFeatureBit b : {kAkhn, kRphf, kRkrf, kBlwf, kHalf, kCjct}) cl.ApplyFeatures(Bit(b));
  cl.ApplyFeatures(Bit(kPres) | Bit(kAbvs) | Bit(kBlws) | Bit(kPsts) | Bit(kHaln));
}

void ZuDevanagariScript2::Emit(int outputIndex, int records) {
  CalyraImpl* c = fShaper;
  InternalQueue& cl = *fClusterQueue;
  cl.MoveToBack(*fOutputQueue);
  // Both counts are read after the move, so out includes the whole cluster.
  int in = fInputQueue->PulledCount();
  int out = fOutputQueue->PushedCount();
  if (fNodePool->Failed()) return;
  // One record and one character type per input character.
  ResizeInputRecords(records + in);
  if (fFailed) return;
  // One character to one glyph needs no group. KA, virama, TA as one conjunct has in = 3 and out =
  // 1 and is recorded.
  if ((in > 1 || out != 1) &&
      RecordSyllableGroup(c->GetLog(), in, outputIndex, out) != 0)
    fFailed = true;
}

int ZuDevanagariScript2::Parse(int index) {
  CalyraImpl* c = fShaper;
  if (!c) return -1;
  if (!HasQueues() && gZuIndicNodeModel.fCreateQueues) gZuIndicNodeModel.fCreateQueues(*this);
  if (!HasQueues()) {
    c->FailFromEngine(kZuErrNoMemory);
    return -1;
  }
  InputQueue& in = *fInputQueue;
  OutputQueue& out = *fOutputQueue;
  InternalQueue& cl = *fClusterQueue;
  fFailed = false;
  fNodePool->ClearFailure();
  // Both sizes are taken before the cluster adds anything, because Emit counts from them.
  const int outputIndex = c->GetNumStrikes();
  const int records = c->GetJustificationDataVector().Size();
  fNodePool->SetDefaultFeatures(kDefaultFeatures);
  in.Reset();
  out.Reset();
  cl.Reset();
  fPostBaseQueue->Reset();
  fPreBaseQueue->Reset();
  fRephQueue->Reset();
  in.Init(index);
  int first = in.Front()->GetClass();

  if (IsConsonant(first) || IsDependantVowel(first)) {
    bool closed = false, reph = false, finalRa = false;
    int count = 0;
    if (IsDependantVowel(first)) {
      // A vowel sign without a consonant sits on a dotted circle.
      cl.PushBack(kDottedCircle);
      // The sign itself is still in the input; closed lets PlaceVowelsAndReph pull it onto the
      // circle.
      closed = true;
    } else {
      ParseConsonants(closed, reph, finalRa, count);
    }
    // A lone RA has no base to carry a reph. The first two nodes are RA and virama for certain,
    // since a nukta or joiner rules reph out. The count drops by one, so in RA, virama, RA the
    // second RA becomes the base and is not taken as post-base below.
    if (reph && count > 1) {
      Node* ra = cl.PullFront();
      ra->AddFeatures(Bit(kRphf));
      ra->RemoveFeatures(Bit(kHalf));
      fRephQueue->PushBack(ra);
      Node* virama = cl.PullFront();
      virama->AddFeatures(Bit(kRphf));
      fRephQueue->PushBack(virama);
      --count;
    }
    // KA, virama, RA: the loop moves RA to the post-base queue, and the next step puts the virama
    // in front of it, leaving KA as the base.
    if (finalRa && count > 1) {
      while (!cl.IsEmpty()) {
        Node* n = cl.PullBack();
        n->RemoveFeatures(Bit(kHalf));
        fPostBaseQueue->PushFront(n);
        if (n->GetClass() == kDev2Consonant) break;
      }
    }
    if (!cl.IsEmpty() && IsVirama(cl.Last())) {
      Node* virama = cl.PullBack();
      virama->RemoveFeatures(Bit(kHalf));
      fPostBaseQueue->PushFront(virama);
    }
    // Must come before SplitBase: a nukta that joins is then part of its consonant, which puts the
    // virama directly behind it, and Conjuct copies the glyph with the nukta.
    cl.ApplyFeatures(Bit(kNukt));
    SplitBase(finalRa);
    fPostBaseQueue->MoveToBack(cl);
    PlaceVowelsAndReph(closed);
    ApplyClusterFeatures();
    Emit(outputIndex, records);
  } else if ((first & 0xFFFFF) == kDev2IndependentVowel) {
    // These characters need no reordering and go straight from input to output. A class that no
    // branch takes pulls nothing.
    out.PushBack(in.PullFront());
    if (IsVowelModifier(in.Front()->GetClass())) out.PushBack(in.PullFront());
    if (IsStressMark(in.Front()->GetClass())) out.PushBack(in.PullFront());
  } else if (IsNativeChar(first)) {
    out.PushBack(in.PullFront());
  }
  // Read before in.Reset, while the input queue still holds its position.
  int next = in.GetCurrentIndex();
  if (fNodePool->Failed() || fFailed) {
    c->FailFromEngine(kZuErrNoMemory);
    next = -1;
  }
  // Nothing stays allocated between clusters.
  in.Reset();
  cl.Reset();
  fPostBaseQueue->Reset();
  fPreBaseQueue->Reset();
  fRephQueue->Reset();
  return next;
}

IZuScript* MakeZuDevanagariScript2(CalyraImpl* composer) {
  return new ZuDevanagariScript2(composer);
}

// Makes only what is missing, the pool first because each queue is given it. After a failure the
// parts already made stay, and a later call adds the rest.
int CreateIndicQueues(ZuIndicScript& e) {
  if (!e.fNodePool) e.fNodePool = new NodePool;
  if (!e.fNodePool) return kZuErrNoMemory;
  if (!e.fInputQueue) e.fInputQueue = new InputQueue(&e, e.fNodePool);
  if (!e.fOutputQueue) e.fOutputQueue = new OutputQueue(&e, e.fNodePool);
  if (!e.fClusterQueue) e.fClusterQueue = new InternalQueue(&e, e.fNodePool);
  if (!e.fRephQueue) e.fRephQueue = new InternalQueue(&e, e.fNodePool);
  if (!e.fPreBaseQueue) e.fPreBaseQueue = new InternalQueue(&e, e.fNodePool);
  if (!e.fPostBaseQueue) e.fPostBaseQueue = new InternalQueue(&e, e.fNodePool);
  bool all = e.fInputQueue && e.fOutputQueue && e.fClusterQueue && e.fRephQueue &&
             e.fPreBaseQueue && e.fPostBaseQueue;
  return all ? 0 : kZuErrNoMemory;
}

// The queues go before the pool their nodes come from. The cleared pointers let CreateIndicQueues
// build everything again and make a second call harmless.
void DeleteIndicQueues(ZuIndicScript& e) {
  delete e.fInputQueue;
  delete e.fOutputQueue;
  delete e.fClusterQueue;
  delete e.fRephQueue;
  delete e.fPostBaseQueue;
  delete e.fPreBaseQueue;
  delete e.fNodePool;
  e.fInputQueue = nullptr;
  e.fOutputQueue = nullptr;
  e.fClusterQueue = nullptr;
  e.fRephQueue = nullptr;
  e.fPostBaseQueue = nullptr;
  e.fPreBaseQueue = nullptr;
  e.fNodePool = nullptr;
}
