// The applier's walk over the glyphs, its lookup loop and nested lookups.
#include "ot/OTApplier.h"

#include <algorithm>

namespace zuhost::ot {

namespace {

// One set per thread, so that calls on different threads share no buffers and need no lock.
thread_local ApplierScratch gScratch;

}  // namespace

ScratchHold::ScratchHold() : fS(&gScratch), fOwn(false) {
  if (fS->busy) {
    fS = new ApplierScratch;
    fOwn = true;
  }
  fS->busy = true;
}

ScratchHold::~ScratchHold() {
  // The flag is cleared before the delete, because fS may be the very record that is about to go.
  fS->busy = false;
  if (fOwn) delete fS;
}

// ---- the skipping iterator ----

bool GlyphSkipper::Ignored(const Glyph& g) const {
  // A glyph without one of these three classes, such as class 0, is never ignored. For marks the
  // tests have a precedence: ignoring all marks wins over the filtering set, and the set wins over
  // the attachment class.
  switch (g.cls) {
    case kClassBase: return fFlag & kIgnoreBase;
    case kClassLigature: return fFlag & kIgnoreLigatures;
    case kClassMark: {
      if (fFlag & kIgnoreMarks) return true;
      if (fFlag & kUseMarkFilteringSet)
        return !MarkGlyphSets{fA.fL.MarkGlyphSets()}.Contains(fA.fMarkSet, g.gid);
      // The flag's high byte names the one attachment class to keep: with flag 0x0200 a mark of
      // class 2 is seen and a mark of class 1 is skipped. Zero filters nothing.
      uint16_t type = fFlag >> 8;
      if (type) return ClassDef{fA.fL.MarkAttachClassDef()}.Of(g.gid) != type;
      return false;
    }
    default: return false;
  }
}

int GlyphSkipper::Next(int i, bool input) const {
  const GlyphBuf& buf = fA.fBuf;
  for (int j = i + 1; j < int(buf.size()); ++j) {
    if (buf[size_t(j)].gid >= 0 && Ignored(buf[size_t(j)])) continue;
    // The first glyph not ignored decides: if it lies outside the ranges the search fails, rather
    // than matching a later glyph across the gap.
    if (input && !fA.InRange(j)) return -1;
    return j;
  }
  return -1;
}

int GlyphSkipper::Prev(int i) const {
  const GlyphBuf& buf = fA.fBuf;
  for (int j = i - 1; j >= 0; --j) {
    if (buf[size_t(j)].gid >= 0 && Ignored(buf[size_t(j)])) continue;
    return j;
  }
  return -1;
}

int GlyphSkipper::PrevBase(int i) const {
  const GlyphBuf& buf = fA.fBuf;
  int j = i - 1;
  while (j >= 0 && (buf[size_t(j)].cls == kClassMark || buf[size_t(j)].gid < 0)) --j;
  return j;
}

// ---- the applier ----

Applier::Applier(const Layout& layout, const Span& table, bool gpos, ApplierScratch& scratch)
    : fS(scratch),
      fBuf(scratch.buf),
      fRanges(scratch.ranges),
      fChoices(scratch.choices),
      fEvents(scratch.events),
      fL(layout),
      fTable{table},
      fGPOS(gpos),
      fLookups(fTable.Lookups()),
      fFeatures(scratch.features) {
  fLookupCount = fLookups.Count();
  // The scratch still holds what the last call left. Load resets fBuf, but fRanges is left alone
  // here, and Run needs one entry in it for each requested feature.
  fEvents.clear();
  fFeatures.clear();
}

void Applier::Load(const ZuRealGlyphPoint* glyphs, int count) {
  fBuf.resize(size_t(count));
  for (int i = 0; i < count; ++i) {
    Glyph& g = fBuf[size_t(i)];
    g = Glyph{};
    g.gid = glyphs[i].fGlyphID;
    g.cls = g.gid >= 0 ? fL.GlyphClass(g.gid) : 0;
    g.xAdv = g.gid >= 0 ? fL.Advance(g.gid) : 0;
  }
  // Limits grow with the text so that a font cannot expand or loop without end: 10 glyphs give a
  // length of 576 and a budget of 8832 nested lookups.
  fMaxLen = size_t(count) * 32 + 256;
  fBudget = long(count) * 64 + 8192;
  fWork = (long long)(count) * (1 << 18) + (1 << 22);
}

void Applier::Run(const _t_ZuOTFeatureInfo& info) {
  uint32_t script = FontTagOfString(info.fScriptTag ? info.fScriptTag : "DFLT");
  uint32_t language = info.fLanguageTag ? FontTagOfString(info.fLanguageTag) : kdflt;
  LangSys langSys = FindLangSys(fTable, script, language);
  std::vector<LookupRef>& refs = fS.refs;
  refs.clear();
  for (int k = 0; k < info.fCount; ++k) {
    // An inverted range covers no glyph, so the feature adds no lookups.
    if (fRanges[size_t(k)].first > fRanges[size_t(k)].last) continue;
    FeatureTable feature = FindFeature(fTable, langSys, FontTagOf(info.fTags[k]));
    uint32_t n = feature.LookupCount();
    for (uint32_t i = 0; i < n; ++i) {
      uint16_t lookup = feature.LookupIndex(i);
      if (lookup < fLookupCount) refs.push_back({lookup, k});
    }
  }
  // Lookups run in the order of their indices, not of the features. If feature 0 lists lookups 4
  // and 1 and feature 1 lists 1, then lookup 1 runs once for both features and lookup 4 follows
  // for feature 0. The stable sort keeps features in request order, which decides the answer of
  // FeatureAt where ranges overlap.
  std::stable_sort(refs.begin(), refs.end(),
                   [](const LookupRef& a, const LookupRef& b) { return a.lookup < b.lookup; });
  size_t i = 0;
  while (i < refs.size()) {
    size_t j = i;
    fFeatures.clear();
    while (j < refs.size() && refs[j].lookup == refs[i].lookup) {
      if (std::find(fFeatures.begin(), fFeatures.end(), refs[j].feature) == fFeatures.end())
        fFeatures.push_back(refs[j].feature);
      ++j;
    }
    RunLookup(refs[i].lookup);
    i = j;
  }
}

int Applier::FeatureAt(int i) const {
  for (int f : fFeatures) {
    const Range& r = fRanges[size_t(f)];
    if (i >= r.first && i <= r.last) return f;
  }
  return -1;
}

int Applier::RangesFirst() const {
  // With no running feature this stays at the buffer's size while RangesLast gives -1, so the
  // loops in RunLookup do not start.
  int first = int(fBuf.size());
  for (int f : fFeatures) first = std::min(first, std::max(fRanges[size_t(f)].first, 0));
  return first;
}

int Applier::RangesLast() const {
  int last = -1;
  for (int f : fFeatures) last = std::max(last, fRanges[size_t(f)].last);
  return std::min(last, int(fBuf.size()) - 1);
}

// Keeps the inclusive ranges on the same text. When glyph 5 becomes three, range 2..5 grows to
// 2..7 and range 6..8 moves to 8..10. When glyph 3 is removed, range 3..3 becomes 3..2, which is
// empty.
void Applier::OnReplace(int i, int n) {
  int d = n - 1;
  for (Range& r : fRanges) {
    if (r.first > i) r.first += d;
    if (r.last >= i) r.last += d;
    if (d < 0 && r.last < r.first - 1) r.last = r.first - 1;
  }
}

void Applier::Remove(int p) {
  fBuf.erase(size_t(p));
  OnReplace(p, 0);
}

void Applier::SetGlyph(int i, int32_t gid) {
  Glyph& g = fBuf[size_t(i)];
  g.gid = gid;
  g.cls = fL.GlyphClass(gid);
  g.xAdv = fL.Advance(gid);
}

Applier::LookupInfo Applier::GetLookup(uint16_t index) const {
  LookupInfo li;
  // The empty result has no subtables, so a bad index from the font matches nothing.
  if (index >= fLookupCount) return li;
  li.table = fLookups.Lookup(index);
  li.type = li.table.Type();
  li.flag = li.table.Flag();
  li.subCount = li.table.SubtableCount();
  if (li.flag & kUseMarkFilteringSet) li.markSet = li.table.MarkFilteringSet();
  return li;
}

Span Applier::Subtable(const LookupInfo& li, uint32_t k, uint16_t* type) const {
  Span st = li.table.Subtable(k);
  *type = li.type;
  // Extension lookups are type 9 in GPOS and 7 in GSUB. They are unwrapped here, so callers see
  // the real type; an extension pointing to another extension yields an empty span.
  uint16_t ext = fGPOS ? 9 : 7;
  if (li.type == ext) {
    ExtensionSubtable e{st};
    if (!e.Valid()) return Span();
    *type = e.Type();
    if (*type == ext) return Span();
    return e.Subtable();
  }
  return st;
}

void Applier::RunLookup(uint16_t index) {
  LookupInfo li = GetLookup(index);
  fFlag = li.flag;
  fMarkSet = li.markSet;
  fNesting = 0;
  uint16_t firstType = 0;
  if (li.subCount) Subtable(li, 0, &firstType);
  const std::vector<uint64_t>* starts = fL.StartSet(fGPOS, index);
  // The first subtable's unwrapped type sets the direction for the whole lookup. Going backwards,
  // the glyphs after i have already been substituted when i is tried.
  if (!fGPOS && firstType == 8) {
    // Reverse chaining: from the end to the start, one glyph for one.
    for (int i = RangesLast(), first = RangesFirst(); i >= first; --i) {
      const Glyph& g = fBuf[size_t(i)];
      if (g.gid < 0 || !Layout::InSet(starts, g.gid) || !InRange(i) || Ignored(g)) continue;
      for (uint32_t k = 0; k < li.subCount && --fWork >= 0; ++k) {
        uint16_t type;
        Span st = Subtable(li, k, &type);
        if (type == 8 && ReverseChain(st, i)) break;
      }
    }
    return;
  }
  // Substitutions move the ranges' ends; the last is read again each step.
  int i = RangesFirst();
  while (i <= RangesLast()) {
    const Glyph& g = fBuf[size_t(i)];
    if (g.gid < 0 || !Layout::InSet(starts, g.gid) || !InRange(i) || Ignored(g)) {
      ++i;
      continue;
    }
    int next = i + 1;
    size_t before = fBuf.size();
    if (ApplyAt(li, i, &next)) {
      // A deletion leaves another glyph at i, to be looked at next.
      if (next <= i && fBuf.size() >= before) next = i + 1;
      i = std::max(next, 0);
    } else {
      ++i;
    }
  }
}

bool Applier::ApplyAt(const LookupInfo& li, int i, int* next) {
  for (uint32_t k = 0; k < li.subCount; ++k) {
    // Each subtable tried costs one unit. Once the work is spent nothing more applies, and the
    // walk runs out with the glyphs as they stand.
    if (--fWork < 0) return false;
    uint16_t type;
    Span st = Subtable(li, k, &type);
    if (st.Empty()) continue;
    bool done = fGPOS ? PosSubtable(type, st, i, next) : SubstSubtable(type, st, i, next);
    // The first subtable that applies ends the lookup at this glyph.
    if (done) return true;
  }
  return false;
}

void Applier::ApplyNested(uint16_t index, int i) {
  if (fNesting >= kMaxNesting || fBudget <= 0 || i < 0 || i >= int(fBuf.size())) return;
  --fBudget;
  LookupInfo li = GetLookup(index);
  if (li.table.Empty()) return;
  // The outer rule goes on matching with its own flag and mark set, so both are put back
  // afterwards. fFeatures is not changed: nested input is still held to the ranges of the outer
  // lookup's features.
  uint16_t savedFlag = fFlag, savedSet = fMarkSet;
  fFlag = li.flag;
  fMarkSet = li.markSet;
  ++fNesting;
  int next = i + 1;
  if (fBuf[size_t(i)].gid >= 0) ApplyAt(li, i, &next);
  --fNesting;
  fFlag = savedFlag;
  fMarkSet = savedSet;
}

}  // namespace zuhost::ot
