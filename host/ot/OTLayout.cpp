// GSUB and GPOS application.
//
// The engine works on its own copy of the glyphs: substitutions are applied
// to the copy and their events collected, and only when the result fits the
// caller's capacity are the glyphs copied back and the events reported, so a
// call answering "array too small" changes nothing and calls no procedure.
//
// Each requested feature applies only over its own glyph range; the ranges
// are kept in step with the glyphs as substitutions change their count.
// Lookups run once each, in lookup-list order, over the union of the ranges
// of the requested features that reference them.
#include "ot/OTLayout.h"

#include <algorithm>
#include <cstring>

namespace zuhost::ot {

namespace {

constexpr uint32_t kDFLT = MakeTag('D', 'F', 'L', 'T');
constexpr uint32_t kdflt = MakeTag('d', 'f', 'l', 't');

// Lookup flags.
constexpr uint16_t kRightToLeft = 0x1;
constexpr uint16_t kIgnoreBase = 0x2;
constexpr uint16_t kIgnoreLigatures = 0x4;
constexpr uint16_t kIgnoreMarks = 0x8;
constexpr uint16_t kUseMarkFilteringSet = 0x10;

constexpr int kMaxNesting = 8;

enum GlyphClass : uint16_t { kClassNone = 0, kClassBase = 1, kClassLigature = 2, kClassMark = 3, kClassComponent = 4 };

enum AttachType : uint8_t { kAttachNone = 0, kAttachMarkOnBase = 1, kAttachMarkOnMark = 2, kAttachCursive = 3 };

struct Glyph {
  int32_t gid;
  uint16_t cls;
  uint8_t ligId;     // nonzero: part of (or a mark inside) a ligature
  uint8_t ligComp;   // for marks inside a ligature: the component they follow (1-based)
  uint8_t ligCount;  // for ligature glyphs: number of components
  uint8_t attach;
  int32_t chain;     // offset to the glyph this one is attached to
  int32_t xAdv, yAdv, xOff, yOff;
};

struct Range {
  int first, last;
};

// The glyph string of a call: a gap buffer whose gap follows the place of
// the last insertion or removal, so that ligatures and multiple
// substitutions, which happen near the lookup's current glyph, cost little
// however long the string is.
class GlyphBuf {
 public:
  size_t size() const { return fV.size() - fGapLen; }
  Glyph& operator[](size_t i) { return fV[i < fGapStart ? i : i + fGapLen]; }
  const Glyph& operator[](size_t i) const { return fV[i < fGapStart ? i : i + fGapLen]; }
  void resize(size_t n) {
    fV.assign(n, Glyph{});
    fGapStart = n;
    fGapLen = 0;
  }
  void erase(size_t p) {
    MoveGap(p);
    ++fGapLen;
  }
  void insert(size_t p, size_t n, const Glyph& g) {
    MoveGap(p);
    if (fGapLen < n) {
      size_t extra = std::max(n, size() / 2 + 16);
      fV.insert(fV.begin() + long(fGapStart), extra, Glyph{});
      fGapLen += extra;
    }
    std::fill(fV.begin() + long(fGapStart), fV.begin() + long(fGapStart + n), g);
    fGapStart += n;
    fGapLen -= n;
  }
  std::vector<Glyph> Take() {
    MoveGap(size());
    fV.resize(size());
    fGapLen = 0;
    return std::move(fV);
  }

 private:
  void MoveGap(size_t p) {
    if (p < fGapStart) {
      std::move_backward(fV.begin() + long(p), fV.begin() + long(fGapStart),
                         fV.begin() + long(fGapStart + fGapLen));
    } else if (p > fGapStart) {
      std::move(fV.begin() + long(fGapStart + fGapLen), fV.begin() + long(p + fGapLen),
                fV.begin() + long(fGapStart));
    }
    fGapStart = p;
  }
  std::vector<Glyph> fV;
  size_t fGapStart = 0, fGapLen = 0;
};

struct Event {
  int index, event, count;
};

// Where a language system lives: finds the LangSys table for script and
// language in a GSUB or GPOS table.
Span FindLangSys(const Span& table, uint32_t script, uint32_t language) {
  Span scripts = table.Sub16(4);
  uint32_t n = scripts.Count(0, 2, 6);
  Span chosen;
  const uint32_t candidates[3] = {script, kDFLT, kdflt};
  for (uint32_t want : candidates) {
    for (uint32_t i = 0; i < n; ++i) {
      if (scripts.Tag(2 + 6 * i) == want) {
        chosen = scripts.Sub16(2 + 6 * i + 4);
        break;
      }
    }
    if (!chosen.Empty()) break;
  }
  if (chosen.Empty()) return Span();
  if (language != kdflt && language != 0) {
    uint32_t m = chosen.Count(2, 4, 6);
    for (uint32_t i = 0; i < m; ++i)
      if (chosen.Tag(4 + 6 * i) == language) {
        Span ls = chosen.Sub16(4 + 6 * i + 4);
        if (!ls.Empty()) return ls;
      }
  }
  return chosen.Sub16(0);
}

// Feature table of a tag in a language system, or empty.
Span FindFeature(const Span& table, const Span& langSys, uint32_t tag) {
  if (langSys.Empty()) return Span();
  Span features = table.Sub16(6);
  uint32_t nf = features.Count(0, 2, 6);
  auto check = [&](uint16_t index) -> Span {
    if (index >= nf) return Span();
    if (features.Tag(2 + 6 * size_t(index)) != tag) return Span();
    return features.Sub16(2 + 6 * size_t(index) + 4);
  };
  uint16_t required = langSys.U16(2);
  if (required != 0xFFFF) {
    Span f = check(required);
    if (!f.Empty()) return f;
  }
  uint32_t n = langSys.Count(4, 6, 2);
  for (uint32_t i = 0; i < n; ++i) {
    Span f = check(langSys.U16(6 + 2 * i));
    if (!f.Empty()) return f;
  }
  return Span();
}

struct LookupRef {
  uint16_t lookup;
  int feature;  // index into the requested tags
};

class Applier {
 public:
  Applier(const Layout& layout, const Span& table, bool gpos)
      : fL(layout), fTable(table), fGPOS(gpos), fLookups(table.Sub16(8)) {
    fLookupCount = fLookups.Count(0, 2, 2);
  }

  GlyphBuf fBuf;
  std::vector<Range> fRanges;
  std::vector<int> fChoices;
  std::vector<Event> fEvents;
  size_t fMaxLen = 0;
  long fBudget = 0;
  // Subtables and rules tried: a damaged font whose offsets share one big
  // subtable many times over would otherwise take hours.
  long long fWork = 0;
  bool fRTL = false;
  ZuOTCallbacks* fCallbacks = nullptr;
  uint8_t* fChange = nullptr;  // per original glyph (positioning keeps the count)

  void Load(const ZuRealGlyphPoint* glyphs, int count) {
    fBuf.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
      Glyph& g = fBuf[size_t(i)];
      g = Glyph{};
      g.gid = glyphs[i].fGlyphID;
      g.cls = g.gid >= 0 ? fL.GlyphClass(g.gid) : 0;
      g.xAdv = g.gid >= 0 ? fL.Advance(g.gid) : 0;
    }
    fMaxLen = size_t(count) * 32 + 256;
    fBudget = long(count) * 64 + 8192;
    fWork = (long long)(count) * (1 << 18) + (1 << 22);
  }

  // Requested features to the sorted list of lookups to run.
  void Run(const _t_ZuOTFeatureInfo& info) {
    uint32_t script = FontTagOfString(info.fScriptTag ? info.fScriptTag : "DFLT");
    uint32_t language = info.fLanguageTag ? FontTagOfString(info.fLanguageTag) : kdflt;
    Span langSys = FindLangSys(fTable, script, language);
    std::vector<LookupRef> refs;
    for (int k = 0; k < info.fCount; ++k) {
      if (fRanges[size_t(k)].first > fRanges[size_t(k)].last) continue;
      Span feature = FindFeature(fTable, langSys, FontTagOf(info.fTags[k]));
      uint32_t n = feature.Count(2, 4, 2);
      for (uint32_t i = 0; i < n; ++i) {
        uint16_t lookup = feature.U16(4 + 2 * i);
        if (lookup < fLookupCount) refs.push_back({lookup, k});
      }
    }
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

 private:
  const Layout& fL;
  Span fTable;
  bool fGPOS;
  Span fLookups;
  uint32_t fLookupCount = 0;
  std::vector<int> fFeatures;  // requested features of the running lookup
  uint16_t fFlag = 0;
  uint16_t fMarkSet = 0;
  int fNesting = 0;

  // ---- glyph properties and iteration ----

  bool Ignored(const Glyph& g) const {
    switch (g.cls) {
      case kClassBase: return fFlag & kIgnoreBase;
      case kClassLigature: return fFlag & kIgnoreLigatures;
      case kClassMark: {
        if (fFlag & kIgnoreMarks) return true;
        if (fFlag & kUseMarkFilteringSet) {
          Span sets = fL.MarkGlyphSets();
          if (sets.U16(0) != 1 || fMarkSet >= sets.Count(2, 4, 4)) return true;
          return CoverageIndex(sets.Sub32(4 + 4 * size_t(fMarkSet)), g.gid) < 0;
        }
        uint16_t type = fFlag >> 8;
        if (type) return ClassOf(fL.MarkAttachClassDef(), g.gid) != type;
        return false;
      }
      default: return false;
    }
  }

  int FeatureAt(int i) const {
    for (int f : fFeatures) {
      const Range& r = fRanges[size_t(f)];
      if (i >= r.first && i <= r.last) return f;
    }
    return -1;
  }
  bool InRange(int i) const { return FeatureAt(i) >= 0; }

  // The next glyph after i that the lookup does not ignore; input glyphs
  // must also lie in the range of one of the lookup's features.
  int Next(int i, bool input) const {
    for (int j = i + 1; j < int(fBuf.size()); ++j) {
      if (fBuf[size_t(j)].gid >= 0 && Ignored(fBuf[size_t(j)])) continue;
      if (input && !InRange(j)) return -1;
      return j;
    }
    return -1;
  }
  int Prev(int i) const {
    for (int j = i - 1; j >= 0; --j) {
      if (fBuf[size_t(j)].gid >= 0 && Ignored(fBuf[size_t(j)])) continue;
      return j;
    }
    return -1;
  }

  // ---- range bookkeeping ----

  void OnReplace(int i, int n) {  // glyph i became n glyphs
    int d = n - 1;
    for (Range& r : fRanges) {
      if (r.first > i) r.first += d;
      if (r.last >= i) r.last += d;
      if (d < 0 && r.last < r.first - 1) r.last = r.first - 1;
    }
  }
  void Remove(int p) {
    fBuf.erase(size_t(p));
    OnReplace(p, 0);
  }

  void Emit(int index, int event, int count) { fEvents.push_back({index, event, count}); }

  // ---- lookups ----

  struct LookupInfo {
    uint16_t type = 0, flag = 0, markSet = 0;
    Span table;
    uint32_t subCount = 0;
  };
  LookupInfo GetLookup(uint16_t index) const {
    LookupInfo li;
    if (index >= fLookupCount) return li;
    li.table = fLookups.Sub16(2 + 2 * size_t(index));
    li.type = li.table.U16(0);
    li.flag = li.table.U16(2);
    li.subCount = li.table.Count(4, 6, 2);
    if (li.flag & kUseMarkFilteringSet) li.markSet = li.table.U16(6 + 2 * size_t(li.table.U16(4)));
    return li;
  }
  // A subtable with its real type (extensions resolved).
  Span Subtable(const LookupInfo& li, uint32_t k, uint16_t* type) const {
    Span st = li.table.Sub16(6 + 2 * k);
    *type = li.type;
    uint16_t ext = fGPOS ? 9 : 7;
    if (li.type == ext) {
      if (st.U16(0) != 1) return Span();
      *type = st.U16(2);
      if (*type == ext) return Span();
      return st.Sub32(4);
    }
    return st;
  }

  void RunLookup(uint16_t index) {
    LookupInfo li = GetLookup(index);
    fFlag = li.flag;
    fMarkSet = li.markSet;
    fNesting = 0;
    uint16_t firstType = 0;
    if (li.subCount) Subtable(li, 0, &firstType);
    const std::vector<uint64_t>* starts = fL.StartSet(fGPOS, index);
    if (!fGPOS && firstType == 8) {
      // Reverse chaining: from the end to the start, one glyph for one.
      for (int i = int(fBuf.size()) - 1; i >= 0; --i) {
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
    int i = 0;
    while (i < int(fBuf.size())) {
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

  bool ApplyAt(const LookupInfo& li, int i, int* next) {
    for (uint32_t k = 0; k < li.subCount; ++k) {
      if (--fWork < 0) return false;
      uint16_t type;
      Span st = Subtable(li, k, &type);
      if (st.Empty()) continue;
      bool done = fGPOS ? PosSubtable(type, st, i, next) : SubstSubtable(type, st, i, next);
      if (done) return true;
    }
    return false;
  }

  // A nested lookup of a context rule, at glyph i.
  void ApplyNested(uint16_t index, int i) {
    if (fNesting >= kMaxNesting || fBudget <= 0 || i < 0 || i >= int(fBuf.size())) return;
    --fBudget;
    LookupInfo li = GetLookup(index);
    if (li.table.Empty()) return;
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

  // ---- GSUB ----

  bool SubstSubtable(uint16_t type, const Span& st, int i, int* next) {
    int32_t gid = fBuf[size_t(i)].gid;
    switch (type) {
      case 1: {
        int c = CoverageIndex(st.Sub16(2), gid);
        if (c < 0) return false;
        int32_t out;
        if (st.U16(0) == 1) out = uint16_t(gid + st.S16(4));
        else if (st.U16(0) == 2) {
          if (uint32_t(c) >= st.Count(4, 6, 2)) return false;
          out = st.U16(6 + 2 * size_t(c));
        } else return false;
        SetGlyph(i, out);
        Emit(i, kZuOTEventSingle, 1);
        *next = i + 1;
        return true;
      }
      case 2: {
        if (st.U16(0) != 1) return false;
        int c = CoverageIndex(st.Sub16(2), gid);
        if (c < 0 || uint32_t(c) >= st.Count(4, 6, 2)) return false;
        Span seq = st.Sub16(6 + 2 * size_t(c));
        uint32_t n = seq.Count(0, 2, 2);
        if (seq.Empty()) return false;
        if (n > 1 && fBuf.size() + n - 1 > fMaxLen) return false;
        if (n == 1) {
          SetGlyph(i, seq.U16(2));
          Emit(i, kZuOTEventSingleOther, 1);
          *next = i + 1;
          return true;
        }
        Emit(i, kZuOTEventMultiple, int(n));
        if (n == 0) {
          Remove(i);
          *next = i;
          return true;
        }
        Glyph proto = fBuf[size_t(i)];
        fBuf.insert(size_t(i) + 1, n - 1, proto);
        for (uint32_t k = 0; k < n; ++k) SetGlyph(i + int(k), seq.U16(2 + 2 * k));
        OnReplace(i, int(n));
        *next = i + int(n);
        return true;
      }
      case 3: {
        if (st.U16(0) != 1) return false;
        int c = CoverageIndex(st.Sub16(2), gid);
        if (c < 0 || uint32_t(c) >= st.Count(4, 6, 2)) return false;
        Span set = st.Sub16(6 + 2 * size_t(c));
        uint32_t n = set.Count(0, 2, 2);
        int f = FeatureAt(i);
        // As feature values count: -1, 0 and 1 the first alternate, n the n-th.
        int choice = f >= 0 ? fChoices[size_t(f)] : -1;
        uint32_t index = choice <= 1 ? 0 : uint32_t(choice - 1);
        if (index >= n) return false;
        SetGlyph(i, set.U16(2 + 2 * size_t(index)));
        Emit(i, kZuOTEventSingle, 1);
        *next = i + 1;
        return true;
      }
      case 4: return Ligature(st, i, next);
      case 5: return Context(st, i, next);
      case 6: return ChainContext(st, i, next);
      default: return false;  // 8 only runs in its own backward pass
    }
  }

  void SetGlyph(int i, int32_t gid) {
    Glyph& g = fBuf[size_t(i)];
    g.gid = gid;
    g.cls = fL.GlyphClass(gid);
    g.xAdv = fL.Advance(gid);
  }

  bool Ligature(const Span& st, int i, int* next) {
    if (st.U16(0) != 1) return false;
    int c = CoverageIndex(st.Sub16(2), fBuf[size_t(i)].gid);
    if (c < 0 || uint32_t(c) >= st.Count(4, 6, 2)) return false;
    Span set = st.Sub16(6 + 2 * size_t(c));
    uint32_t nl = set.Count(0, 2, 2);
    std::vector<int> pos;
    for (uint32_t l = 0; l < nl && --fWork >= 0; ++l) {
      Span lig = set.Sub16(2 + 2 * l);
      uint16_t comps = lig.U16(2);
      if (comps == 0 || !lig.Has(4, 2 * size_t(comps - 1))) continue;
      pos.assign(1, i);
      bool ok = true;
      for (uint16_t k = 1; k < comps && ok; ++k) {
        int j = Next(pos.back(), true);
        ok = j >= 0 && fBuf[size_t(j)].gid == lig.U16(4 + 2 * size_t(k - 1));
        if (ok) pos.push_back(j);
      }
      if (!ok) continue;
      FormLigature(pos, lig.U16(0));
      int between = pos.back() - pos.front() - int(pos.size() - 1);
      *next = i + 1 + between;
      return true;
    }
    return false;
  }

  void FormLigature(const std::vector<int>& pos, int32_t ligGlyph) {
    int n = int(pos.size());
    if (n == 1) {
      SetGlyph(pos[0], ligGlyph);
      Emit(pos[0], kZuOTEventSingleOther, 1);
      return;
    }
    Emit(pos[0], kZuOTEventLigatureStart, n);
    for (int k = 1; k < n - 1; ++k) Emit(pos[size_t(k)], kZuOTEventLigatureStart, 1);
    Emit(pos[size_t(n - 1)], kZuOTEventLigatureEnd, n);
    uint8_t id = ++fNextLigId;
    if (id == 0) id = ++fNextLigId;
    // Marks skipped between components remember which component they follow.
    int comp = 1;
    for (int p = pos[0] + 1; p < pos[size_t(n - 1)]; ++p) {
      if (comp < n && p == pos[size_t(comp)]) {
        ++comp;
        continue;
      }
      fBuf[size_t(p)].ligId = id;
      fBuf[size_t(p)].ligComp = uint8_t(std::min(comp, 255));
    }
    SetGlyph(pos[0], ligGlyph);
    Glyph& g = fBuf[size_t(pos[0])];
    g.ligId = id;
    g.ligComp = 0;
    g.ligCount = uint8_t(std::min(n, 255));
    for (int k = n - 1; k >= 1; --k) Remove(pos[size_t(k)]);
  }
  uint8_t fNextLigId = 0;

  bool ReverseChain(const Span& st, int i) {
    if (st.U16(0) != 1) return false;
    int c = CoverageIndex(st.Sub16(2), fBuf[size_t(i)].gid);
    if (c < 0) return false;
    uint32_t nb = st.Count(4, 6, 2);
    size_t o = 6 + 2 * size_t(nb);
    uint32_t nla = st.Count(o, o + 2, 2);
    size_t o2 = o + 2 + 2 * size_t(nla);
    uint32_t ns = st.Count(o2, o2 + 2, 2);
    if (uint32_t(c) >= ns) return false;
    int j = i;
    for (uint32_t k = 0; k < nb; ++k) {
      j = Prev(j);
      if (j < 0 || CoverageIndex(st.Sub16(6 + 2 * k), fBuf[size_t(j)].gid) < 0) return false;
    }
    j = i;
    for (uint32_t k = 0; k < nla; ++k) {
      j = Next(j, false);
      if (j < 0 || CoverageIndex(st.Sub16(o + 2 + 2 * k), fBuf[size_t(j)].gid) < 0) return false;
    }
    SetGlyph(i, st.U16(o2 + 2 + 2 * size_t(c)));
    Emit(i, kZuOTEventSingle, 1);
    return true;
  }

  // ---- contexts (shared by GSUB 5/6 and GPOS 7/8) ----

  // One sequence of a rule: glyph IDs, classes or coverages.
  struct Seq {
    enum Kind { kGlyphs, kClasses, kCoverages } kind = kGlyphs;
    Span data;      // where the values are
    size_t off = 0; // first value
    uint32_t count = 0;
    Span base;      // coverages: the subtable the offsets are relative to
    Span classDef;  // classes: the class definition
    bool Match(uint32_t k, int32_t gid) const {
      if (gid < 0) return false;
      uint16_t v = data.U16(off + 2 * size_t(k));
      switch (kind) {
        case kGlyphs: return v == gid;
        case kClasses: return ClassOf(classDef, gid) == v;
        case kCoverages: return CoverageIndex(base.At(v), gid) >= 0;
      }
      return false;
    }
  };

  // Matches backtrack, input (after glyph i) and lookahead, then applies the
  // nested lookups.
  bool ApplyRule(int i, const Seq& back, const Seq& input, const Seq& ahead,
                 const Span& recData, size_t recOff, uint32_t recCount, int* next) {
    std::vector<int> pos(1, i);
    for (uint32_t k = 0; k < input.count; ++k) {
      int j = Next(pos.back(), true);
      if (j < 0 || !input.Match(k, fBuf[size_t(j)].gid)) return false;
      pos.push_back(j);
    }
    int j = i;
    for (uint32_t k = 0; k < back.count; ++k) {
      j = Prev(j);
      if (j < 0 || !back.Match(k, fBuf[size_t(j)].gid)) return false;
    }
    j = pos.back();
    for (uint32_t k = 0; k < ahead.count; ++k) {
      j = Next(j, false);
      if (j < 0 || !ahead.Match(k, fBuf[size_t(j)].gid)) return false;
    }
    int end = pos.back() + 1;
    for (uint32_t r = 0; r < recCount; ++r) {
      uint16_t seqIndex = recData.U16(recOff + 4 * size_t(r));
      uint16_t lookup = recData.U16(recOff + 4 * size_t(r) + 2);
      if (seqIndex >= pos.size()) continue;
      int at = pos[seqIndex];
      int before = int(fBuf.size());
      ApplyNested(lookup, at);
      int delta = int(fBuf.size()) - before;
      if (delta == 0) continue;
      end = std::max(end + delta, at);
      // Later records index the sequence as it is now: glyphs a nested
      // lookup added after `at` join it there, glyphs it merged into `at`
      // leave it.
      size_t after = size_t(seqIndex) + 1;
      if (delta > 0) {
        pos.insert(pos.begin() + long(after), size_t(delta), 0);
        for (int k = 0; k < delta; ++k) pos[after + size_t(k)] = at + 1 + k;
        for (size_t k = after + size_t(delta); k < pos.size(); ++k) pos[k] += delta;
      } else {
        size_t gone = std::min(size_t(-delta), pos.size() - after);
        pos.erase(pos.begin() + long(after), pos.begin() + long(after + gone));
        for (size_t k = after; k < pos.size(); ++k) pos[k] = std::max(pos[k] + delta, at);
      }
    }
    *next = std::max(end, 0);
    return true;
  }

  static Seq GlyphSeq(const Span& d, size_t off, uint32_t n) {
    Seq s;
    s.kind = Seq::kGlyphs; s.data = d; s.off = off; s.count = n;
    return s;
  }
  static Seq ClassSeq(const Span& d, size_t off, uint32_t n, const Span& cd) {
    Seq s = GlyphSeq(d, off, n);
    s.kind = Seq::kClasses; s.classDef = cd;
    return s;
  }
  static Seq CoverageSeq(const Span& d, size_t off, uint32_t n) {
    Seq s = GlyphSeq(d, off, n);
    s.kind = Seq::kCoverages; s.base = d;
    return s;
  }
  // Count of a sequence stored as u16 count + values, clamped; 0 for an
  // input count of 0.
  static uint32_t Clamp(const Span& d, size_t off, uint32_t n, size_t elem) {
    if (off >= d.Size()) return 0;
    size_t room = (d.Size() - off) / elem;
    return n < room ? n : uint32_t(room);
  }

  bool Context(const Span& st, int i, int* next) {
    int32_t gid = fBuf[size_t(i)].gid;
    uint16_t format = st.U16(0);
    Seq none;
    if (format == 1 || format == 2) {
      int c = CoverageIndex(st.Sub16(2), gid);
      if (c < 0) return false;
      Span cd;
      size_t setsOff = 4;
      uint32_t setIndex = uint32_t(c);
      if (format == 2) {
        cd = st.Sub16(4);
        setsOff = 6;
        setIndex = ClassOf(cd, gid);
      }
      if (setIndex >= st.Count(setsOff, setsOff + 2, 2)) return false;
      Span set = st.Sub16(setsOff + 2 + 2 * size_t(setIndex));
      uint32_t nr = set.Count(0, 2, 2);
      for (uint32_t r = 0; r < nr && --fWork >= 0; ++r) {
        Span rule = set.Sub16(2 + 2 * r);
        uint16_t glyphCount = rule.U16(0);
        if (glyphCount == 0) continue;
        uint32_t in = Clamp(rule, 4, glyphCount - 1u, 2);
        if (in != glyphCount - 1u) continue;
        size_t recOff = 4 + 2 * size_t(in);
        uint32_t nrec = Clamp(rule, recOff, rule.U16(2), 4);
        Seq input = format == 1 ? GlyphSeq(rule, 4, in) : ClassSeq(rule, 4, in, cd);
        if (ApplyRule(i, none, input, none, rule, recOff, nrec, next)) return true;
      }
      return false;
    }
    if (format == 3) {
      uint16_t glyphCount = st.U16(2);
      if (glyphCount == 0 || Clamp(st, 6, glyphCount, 2) != glyphCount) return false;
      if (CoverageIndex(st.Sub16(6), gid) < 0) return false;
      size_t recOff = 6 + 2 * size_t(glyphCount);
      uint32_t nrec = Clamp(st, recOff, st.U16(4), 4);
      return ApplyRule(i, none, CoverageSeq(st, 8, glyphCount - 1u), none, st, recOff, nrec, next);
    }
    return false;
  }

  bool ChainContext(const Span& st, int i, int* next) {
    int32_t gid = fBuf[size_t(i)].gid;
    uint16_t format = st.U16(0);
    if (format == 1 || format == 2) {
      int c = CoverageIndex(st.Sub16(2), gid);
      if (c < 0) return false;
      Span backCD, inCD, aheadCD;
      size_t setsOff = 4;
      uint32_t setIndex = uint32_t(c);
      if (format == 2) {
        backCD = st.Sub16(4);
        inCD = st.Sub16(6);
        aheadCD = st.Sub16(8);
        setsOff = 10;
        setIndex = ClassOf(inCD, gid);
      }
      if (setIndex >= st.Count(setsOff, setsOff + 2, 2)) return false;
      Span set = st.Sub16(setsOff + 2 + 2 * size_t(setIndex));
      uint32_t nr = set.Count(0, 2, 2);
      for (uint32_t r = 0; r < nr && --fWork >= 0; ++r) {
        Span rule = set.Sub16(2 + 2 * r);
        size_t o = 0;
        uint32_t nb = rule.Count(o, o + 2, 2);
        if (nb != rule.U16(o)) continue;
        size_t backOff = o + 2;
        o = backOff + 2 * size_t(nb);
        uint16_t inputCount = rule.U16(o);
        if (inputCount == 0) continue;
        uint32_t ni = Clamp(rule, o + 2, inputCount - 1u, 2);
        if (ni != inputCount - 1u) continue;
        size_t inOff = o + 2;
        o = inOff + 2 * size_t(ni);
        uint32_t na = rule.Count(o, o + 2, 2);
        if (na != rule.U16(o)) continue;
        size_t aheadOff = o + 2;
        o = aheadOff + 2 * size_t(na);
        uint32_t nrec = Clamp(rule, o + 2, rule.U16(o), 4);
        Seq back, input, ahead;
        if (format == 1) {
          back = GlyphSeq(rule, backOff, nb);
          input = GlyphSeq(rule, inOff, ni);
          ahead = GlyphSeq(rule, aheadOff, na);
        } else {
          back = ClassSeq(rule, backOff, nb, backCD);
          input = ClassSeq(rule, inOff, ni, inCD);
          ahead = ClassSeq(rule, aheadOff, na, aheadCD);
        }
        if (ApplyRule(i, back, input, ahead, rule, o + 2, nrec, next)) return true;
      }
      return false;
    }
    if (format == 3) {
      size_t o = 2;
      uint32_t nb = st.Count(o, o + 2, 2);
      if (nb != st.U16(o)) return false;
      size_t backOff = o + 2;
      o = backOff + 2 * size_t(nb);
      uint32_t ni = st.Count(o, o + 2, 2);
      if (ni == 0 || ni != st.U16(o)) return false;
      size_t inOff = o + 2;
      o = inOff + 2 * size_t(ni);
      uint32_t na = st.Count(o, o + 2, 2);
      if (na != st.U16(o)) return false;
      size_t aheadOff = o + 2;
      o = aheadOff + 2 * size_t(na);
      uint32_t nrec = Clamp(st, o + 2, st.U16(o), 4);
      if (CoverageIndex(st.Sub16(inOff), gid) < 0) return false;
      return ApplyRule(i, CoverageSeq(st, backOff, nb), CoverageSeq(st, inOff + 2, ni - 1),
                       CoverageSeq(st, aheadOff, na), st, o + 2, nrec, next);
    }
    return false;
  }

  // ---- GPOS ----

  static int ValueSize(uint16_t format) { return 2 * __builtin_popcount(format & 0xFF); }

  void ApplyValue(const Span& d, size_t off, uint16_t format, Glyph& g) {
    size_t o = off;
    if (format & 0x1) { g.xOff += d.S16(o); o += 2; }
    if (format & 0x2) { g.yOff += d.S16(o); o += 2; }
    if (format & 0x4) { g.xAdv += d.S16(o); o += 2; }
    if (format & 0x8) { g.yAdv += d.S16(o); o += 2; }
    // Device and variation tables do not apply at unit size without hinting.
  }

  static bool Anchor(const Span& a, int32_t* x, int32_t* y) {
    uint16_t f = a.U16(0);
    if (f < 1 || f > 3 || !a.Has(0, 6)) return false;
    *x = a.S16(2);
    *y = a.S16(4);
    return true;
  }

  bool PosSubtable(uint16_t type, const Span& st, int i, int* next) {
    Glyph& g = fBuf[size_t(i)];
    switch (type) {
      case 1: {
        int c = CoverageIndex(st.Sub16(2), g.gid);
        if (c < 0) return false;
        uint16_t vf = st.U16(4);
        if (st.U16(0) == 1) ApplyValue(st, 6, vf, g);
        else if (st.U16(0) == 2) {
          if (uint32_t(c) >= st.Count(6, 8, size_t(std::max(ValueSize(vf), 1)))) return false;
          ApplyValue(st, 8 + size_t(c) * ValueSize(vf), vf, g);
        } else return false;
        *next = i + 1;
        return true;
      }
      case 2: return Pair(st, i, next);
      case 3: return Cursive(st, i, next);
      case 4: return MarkToBase(st, i, next, false);
      case 5: return MarkToBase(st, i, next, true);
      case 6: return MarkToMark(st, i, next);
      case 7: return Context(st, i, next);
      case 8: return ChainContext(st, i, next);
      default: return false;
    }
  }

  bool Pair(const Span& st, int i, int* next) {
    int c = CoverageIndex(st.Sub16(2), fBuf[size_t(i)].gid);
    if (c < 0) return false;
    int j = Next(i, true);
    if (j < 0) return false;
    uint16_t vf1 = st.U16(4), vf2 = st.U16(6);
    int s1 = ValueSize(vf1), s2 = ValueSize(vf2);
    int32_t second = fBuf[size_t(j)].gid;
    if (second < 0) return false;
    if (st.U16(0) == 1) {
      if (uint32_t(c) >= st.Count(8, 10, 2)) return false;
      Span set = st.Sub16(10 + 2 * size_t(c));
      size_t rec = 2 + size_t(s1 + s2);
      uint32_t n = set.Count(0, 2, rec);
      uint32_t lo = 0, hi = n;
      while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        size_t r = 2 + rec * mid;
        uint16_t g2 = set.U16(r);
        if (g2 == second) {
          ApplyValue(set, r + 2, vf1, fBuf[size_t(i)]);
          ApplyValue(set, r + 2 + s1, vf2, fBuf[size_t(j)]);
          *next = s2 ? j + 1 : j;
          return true;
        }
        if (g2 < second) lo = mid + 1; else hi = mid;
      }
      return false;
    }
    if (st.U16(0) == 2) {
      uint16_t n1 = st.U16(12), n2 = st.U16(14);
      uint16_t c1 = ClassOf(st.Sub16(8), fBuf[size_t(i)].gid);
      uint16_t c2 = ClassOf(st.Sub16(10), second);
      if (c1 >= n1 || c2 >= n2) return false;
      size_t rec = size_t(s1 + s2);
      size_t r = 16 + (size_t(c1) * n2 + c2) * rec;
      if (!st.Has(r, rec)) return false;
      ApplyValue(st, r, vf1, fBuf[size_t(i)]);
      ApplyValue(st, r + s1, vf2, fBuf[size_t(j)]);
      *next = s2 ? j + 1 : j;
      return true;
    }
    return false;
  }

  bool Cursive(const Span& st, int i, int* next) {
    if (st.U16(0) != 1) return false;
    uint32_t n = st.Count(4, 6, 4);
    int c = CoverageIndex(st.Sub16(2), fBuf[size_t(i)].gid);
    if (c < 0 || uint32_t(c) >= n) return false;
    int32_t entryX, entryY;
    if (!Anchor(st.Sub16(6 + 4 * size_t(c)), &entryX, &entryY)) return false;
    int p = Prev(i);
    if (p < 0) return false;
    int cp = CoverageIndex(st.Sub16(2), fBuf[size_t(p)].gid);
    if (cp < 0 || uint32_t(cp) >= n) return false;
    int32_t exitX, exitY;
    if (!Anchor(st.Sub16(6 + 4 * size_t(cp) + 2), &exitX, &exitY)) return false;
    Glyph& a = fBuf[size_t(p)];  // the glyph whose exit joins
    Glyph& b = fBuf[size_t(i)];  // the glyph whose entry joins
    if (!fRTL) {
      a.xAdv = exitX + a.xOff;
      int32_t d = entryX + b.xOff;
      b.xAdv -= d;
      b.xOff -= d;
    } else {
      int32_t d = exitX + a.xOff;
      a.xAdv -= d;
      a.xOff -= d;
      b.xAdv = entryX + b.xOff;
    }
    // The child hangs on the parent in y; with the right-to-left flag the
    // earlier glyph is the child.
    int child = p, parent = i;
    int32_t dy = entryY - exitY;
    if (!(fFlag & kRightToLeft)) {
      std::swap(child, parent);
      dy = -dy;
    }
    Glyph& ch = fBuf[size_t(child)];
    if (fBuf[size_t(parent)].attach == kAttachCursive && fBuf[size_t(parent)].chain == child - parent) {
      // Break a chain that would loop back; the parent's height was
      // relative to the child and means nothing now.
      fBuf[size_t(parent)].attach = kAttachNone;
      fBuf[size_t(parent)].chain = 0;
      fBuf[size_t(parent)].yOff = 0;
    }
    ch.attach = kAttachCursive;
    ch.chain = parent - child;
    ch.yOff = dy;
    *next = i + 1;
    return true;
  }

  void AttachMark(int mark, int base, int32_t bx, int32_t by, int32_t mx, int32_t my, uint8_t kind) {
    Glyph& m = fBuf[size_t(mark)];
    m.xOff = bx - mx;
    m.yOff = by - my;
    m.attach = kind;
    m.chain = base - mark;
    if (fChange && mark < fChangeCount)
      fChange[mark] = uint8_t((fChange[mark] & ~(kZuOTChangeMarkOnMark | kZuOTChangeMarkOnBase)) |
                              (kind == kAttachMarkOnMark ? kZuOTChangeMarkOnMark : kZuOTChangeMarkOnBase));
  }

 public:
  int fChangeCount = 0;

 private:
  // Mark record of a mark array: class and anchor.
  static bool MarkRecord(const Span& markArray, int index, uint16_t* cls, int32_t* x, int32_t* y) {
    if (uint32_t(index) >= markArray.Count(0, 2, 4)) return false;
    *cls = markArray.U16(2 + 4 * size_t(index));
    return Anchor(markArray.Sub16(2 + 4 * size_t(index) + 2), x, y);
  }

  bool MarkToBase(const Span& st, int i, int* next, bool ligature) {
    if (st.U16(0) != 1) return false;
    int mc = CoverageIndex(st.Sub16(2), fBuf[size_t(i)].gid);
    if (mc < 0) return false;
    // The base: the nearest earlier glyph that is not a mark.
    int j = i - 1;
    // Placeholders (negative IDs) stand for marks the font lacks.
    while (j >= 0 && (fBuf[size_t(j)].cls == kClassMark || fBuf[size_t(j)].gid < 0)) --j;
    if (j < 0) return false;
    if (j < 0 || fBuf[size_t(j)].gid < 0) return false;
    int bc = CoverageIndex(st.Sub16(4), fBuf[size_t(j)].gid);
    if (bc < 0) return false;
    uint16_t classCount = st.U16(6);
    uint16_t cls;
    int32_t mx, my;
    if (!MarkRecord(st.Sub16(8), mc, &cls, &mx, &my) || cls >= classCount) return false;
    Span arr = st.Sub16(10);
    int32_t bx, by;
    if (!ligature) {
      if (uint32_t(bc) >= arr.Count(0, 2, 2 * size_t(classCount))) return false;
      size_t rec = 2 + 2 * size_t(classCount) * bc + 2 * size_t(cls);
      if (!Anchor(arr.Sub16(rec), &bx, &by)) return false;
    } else {
      if (uint32_t(bc) >= arr.Count(0, 2, 2)) return false;
      Span attach = arr.Sub16(2 + 2 * size_t(bc));
      uint32_t comps = attach.Count(0, 2, 2 * size_t(classCount));
      if (comps == 0) return false;
      const Glyph& lig = fBuf[size_t(j)];
      const Glyph& m = fBuf[size_t(i)];
      int comp = int(comps) - 1;
      if (lig.ligId && lig.ligId == m.ligId && m.ligComp > 0)
        comp = std::min(int(comps), int(m.ligComp)) - 1;
      if (fCallbacks && fCallbacks->fPositioningProc) {
        int answer = -1;
        fCallbacks->fPositioningProc(fCallbacks->fClientData, i, &answer);
        if (answer >= 0 && answer < int(comps)) comp = answer;
      }
      size_t rec = 2 + 2 * size_t(classCount) * size_t(comp) + 2 * size_t(cls);
      if (!Anchor(attach.Sub16(rec), &bx, &by)) return false;
    }
    AttachMark(i, j, bx, by, mx, my, kAttachMarkOnBase);
    *next = i + 1;
    return true;
  }

  bool MarkToMark(const Span& st, int i, int* next) {
    if (st.U16(0) != 1) return false;
    int mc = CoverageIndex(st.Sub16(2), fBuf[size_t(i)].gid);
    if (mc < 0) return false;
    // The previous glyph under the lookup's mark filtering, ignoring the
    // ignore-base/ligature/mark flags themselves.
    uint16_t saved = fFlag;
    fFlag &= uint16_t(~(kIgnoreBase | kIgnoreLigatures | kIgnoreMarks));
    int j = Prev(i);
    fFlag = saved;
    if (j < 0 || fBuf[size_t(j)].cls != kClassMark) return false;
    const Glyph& m1 = fBuf[size_t(i)];
    const Glyph& m2 = fBuf[size_t(j)];
    bool good = false;
    if (m1.ligId == m2.ligId) good = m1.ligId == 0 || m1.ligComp == m2.ligComp;
    else good = (m1.ligId && !m1.ligComp) || (m2.ligId && !m2.ligComp);
    if (!good) return false;
    int c2 = CoverageIndex(st.Sub16(4), m2.gid);
    if (c2 < 0) return false;
    uint16_t classCount = st.U16(6);
    uint16_t cls;
    int32_t mx, my, bx, by;
    if (!MarkRecord(st.Sub16(8), mc, &cls, &mx, &my) || cls >= classCount) return false;
    Span arr = st.Sub16(10);
    if (uint32_t(c2) >= arr.Count(0, 2, 2 * size_t(classCount))) return false;
    if (!Anchor(arr.Sub16(2 + 2 * size_t(classCount) * c2 + 2 * size_t(cls)), &bx, &by)) return false;
    AttachMark(i, j, bx, by, mx, my, kAttachMarkOnMark);
    *next = i + 1;
    return true;
  }
};

// Offsets of attached glyphs in the pen-relative convention: a mark takes its
// base's offset and moves back over the advances between them; a cursive
// child follows its parent in y.
void Propagate(std::vector<Glyph>& buf, std::vector<int32_t>& px, std::vector<int32_t>& py,
               bool rtl) {
  size_t n = buf.size();
  px.resize(n);
  py.resize(n);
  std::vector<uint8_t> state(n, 0);  // 0 todo, 1 in progress, 2 done
  struct Walker {
    std::vector<Glyph>& b;
    std::vector<int32_t>& x;
    std::vector<int32_t>& y;
    std::vector<uint8_t>& s;
    bool rtl;
    void Do(size_t i, int depth) {
      if (s[i] == 2) return;
      x[i] = b[i].xOff;
      y[i] = b[i].yOff;
      const Glyph& g = b[i];
      long parent = long(i) + g.chain;
      if (!g.attach || parent < 0 || size_t(parent) >= b.size() || s[i] == 1 || depth > 64) {
        s[i] = 2;
        return;
      }
      s[i] = 1;
      Do(size_t(parent), depth + 1);
      size_t p = size_t(parent);
      if (g.attach == kAttachCursive) {
        y[i] += y[p];
      } else {
        x[i] += x[p];
        y[i] += y[p];
        if (!rtl) {
          if (p < i) for (size_t k = p; k < i; ++k) x[i] -= b[k].xAdv;
        } else {
          if (p < i) for (size_t k = p + 1; k <= i; ++k) x[i] += b[k].xAdv;
        }
      }
      s[i] = 2;
    }
  } w{buf, px, py, state, rtl};
  for (size_t i = 0; i < n; ++i) w.Do(i, 0);
}

int CheckCall(const ZuRealGlyphPoint* glyphs, const int* count, const _t_ZuOTFeatureInfo* info) {
  if (!count || !info || *count < 0 || (*count > 0 && !glyphs)) return kLayoutBadArgument;
  if (info->fCount < 0 || (info->fCount > 0 && !info->fTags)) return kLayoutBadArgument;
  return 0;
}

void SetupRanges(Applier& a, const _t_ZuOTFeatureInfo& info, int count) {
  a.fRanges.resize(size_t(info.fCount));
  a.fChoices.resize(size_t(info.fCount));
  for (int k = 0; k < info.fCount; ++k) {
    Range r{0, count - 1};
    if (info.fRanges) {
      r.first = std::max(info.fRanges[2 * k], 0);
      r.last = std::min(info.fRanges[2 * k + 1], count - 1);
    }
    a.fRanges[size_t(k)] = r;
    a.fChoices[size_t(k)] = info.fChoices ? info.fChoices[k] : kZuOTChoiceDefault;
  }
}

}  // namespace

Layout::Layout(const FaceTables& t) : fT(t) {
  uint32_t version = fT.gdef.U32(0);
  if (version >> 16 == 1) {
    fGlyphClassDef = fT.gdef.Sub16(4);
    fMarkAttachClassDef = fT.gdef.Sub16(10);
    if (version >= 0x00010002) fMarkGlyphSets = fT.gdef.Sub16(12);
  }
  if (fT.unitsPerEm == 0) fT.unitsPerEm = 1000;
}

namespace {

// The first coverage of a subtable of a (resolved) lookup type; empty when
// the type has none or is unknown.
Span FirstCoverage(bool gpos, uint16_t type, const Span& st) {
  uint16_t format = st.U16(0);
  bool context = gpos ? type == 7 : type == 5;
  bool chain = gpos ? type == 8 : type == 6;
  if (context && format == 3) return st.Sub16(6);
  if (chain && format == 3) {
    size_t nb = st.U16(2);
    return st.Sub16(4 + 2 * nb + 2);
  }
  if (gpos ? (type >= 1 && type <= 8) : (type >= 1 && type <= 8 && type != 7)) return st.Sub16(2);
  return Span();
}

// Adds a coverage's glyphs to a bit set; false when the coverage cannot be
// read or the work left is spent (the lookup then has no set).
bool AddCoverage(const Span& cov, std::vector<uint64_t>& bits, long long& work) {
  auto grow = [&](uint32_t last) {
    size_t words = last / 64 + 1;
    if (bits.size() < words) bits.resize(words, 0);
  };
  uint16_t format = cov.U16(0);
  if (format == 1) {
    uint32_t n = cov.Count(2, 4, 2);
    if ((work -= n) < 0) return false;
    for (uint32_t i = 0; i < n; ++i) {
      uint16_t g = cov.U16(4 + 2 * i);
      grow(g);
      bits[g / 64] |= uint64_t(1) << (g % 64);
    }
    return true;
  }
  if (format == 2) {
    uint32_t n = cov.Count(2, 4, 6);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t first = cov.U16(4 + 6 * i), last = cov.U16(4 + 6 * i + 2);
      uint32_t width = last >= first ? last - first + 1 : 0;
      if ((work -= 1 + width / 64 + std::min<uint32_t>(width, 128)) < 0) return false;
      if (last < first) continue;
      grow(last);
      for (uint32_t g = first; g <= last;) {
        if (g % 64 == 0 && g + 63 <= last) {
          bits[g / 64] = ~uint64_t(0);
          g += 64;
        } else {
          bits[g / 64] |= uint64_t(1) << (g % 64);
          ++g;
        }
      }
    }
    return true;
  }
  return false;
}

}  // namespace

void Layout::BuildDigest(bool gpos) const {
  const Span& table = gpos ? fT.gpos : fT.gsub;
  Span lookups = table.Sub16(8);
  uint32_t n = lookups.Count(0, 2, 2);
  Digest& d = fDigest[gpos];
  d.sets.assign(std::min<uint32_t>(n, 4096), {});
  uint16_t ext = gpos ? 9 : 7;
  // Far more than real fonts need; subtables or coverages shared many times
  // over by a damaged font must not keep the first call busy for hours.
  long long work = 1 << 24;
  for (uint32_t i = 0; i < d.sets.size(); ++i) {
    Span lookup = lookups.Sub16(2 + 2 * i);
    uint16_t type = lookup.U16(0);
    uint32_t subs = lookup.Count(4, 6, 2);
    std::vector<uint64_t> bits;
    bool ok = true;
    for (uint32_t k = 0; k < subs && ok; ++k) {
      Span st = lookup.Sub16(6 + 2 * k);
      uint16_t t = type;
      if (type == ext) {
        t = st.U16(2);
        st = st.U16(0) == 1 ? st.Sub32(4) : Span();
      }
      if (st.Empty()) continue;
      Span cov = FirstCoverage(gpos, t, st);
      ok = !cov.Empty() && AddCoverage(cov, bits, work);
    }
    // An unreadable subtable leaves the lookup without a set: it may start
    // anywhere and the subtables themselves decide.
    if (ok) {
      if (bits.empty()) bits.push_back(0);
      d.sets[i] = std::move(bits);
    }
  }
}

const std::vector<uint64_t>* Layout::StartSet(bool gpos, uint16_t lookup) const {
  std::call_once(fDigestOnce[gpos], [this, gpos] { BuildDigest(gpos); });
  const Digest& d = fDigest[gpos];
  if (lookup >= d.sets.size() || d.sets[lookup].empty()) return nullptr;
  return &d.sets[lookup];
}

bool Layout::MayStart(bool gpos, uint16_t lookup, int32_t glyph) const {
  return InSet(StartSet(gpos, lookup), glyph);
}

uint16_t Layout::GlyphClass(int32_t glyph) const {
  std::call_once(fClassOnce, [this] {
    const Span& cd = fGlyphClassDef;
    fClassesBySearch = false;
    auto set = [this](uint32_t g, uint16_t c) {
      if (g >= fClasses.size()) fClasses.resize(g + 1, 0);
      fClasses[g] = uint8_t(c > 255 ? 0 : c);
    };
    if (cd.U16(0) == 1) {
      uint32_t start = cd.U16(2), n = cd.Count(4, 6, 2);
      for (uint32_t i = 0; i < n && start + i <= 0xFFFF; ++i) set(start + i, cd.U16(6 + 2 * i));
    } else if (cd.U16(0) == 2) {
      uint32_t n = cd.Count(2, 4, 6);
      uint32_t work = 0;
      for (uint32_t i = 0; i < n && !fClassesBySearch; ++i) {
        uint32_t first = cd.U16(4 + 6 * i), last = cd.U16(4 + 6 * i + 2);
        uint16_t c = cd.U16(4 + 6 * i + 4);
        if (last >= first) work += last - first + 1;
        // Ranges that overlap over and over (a damaged table) are left to
        // the search.
        if (work > 4 * 65536) fClassesBySearch = true;
        for (uint32_t g = first; g <= last && !fClassesBySearch; ++g) set(g, c);
      }
    }
  });
  if (fClassesBySearch) return ClassOf(fGlyphClassDef, glyph);
  return glyph >= 0 && size_t(glyph) < fClasses.size() ? fClasses[size_t(glyph)] : 0;
}

int32_t Layout::Advance(int32_t glyph) const {
  if (glyph < 0 || fT.numHMetrics == 0) return 0;
  uint32_t i = std::min<uint32_t>(uint32_t(glyph), fT.numHMetrics - 1u);
  return fT.hmtx.U16(4 * size_t(i));
}

int Layout::Apply(ZuRealGlyphPoint* glyphs, int* count, int* capacity,
                  _t_ZuOTFeatureInfo* info, float* start) const {
  if (int bad = CheckCall(glyphs, count, info)) return bad;
  bool positioning = start != nullptr;
  if (!positioning && (!capacity || *capacity < *count)) return kLayoutBadArgument;
  const Span& table = positioning ? fT.gpos : fT.gsub;
  if (table.Empty()) return kZuOTNoTable;
  int n = *count;
  if (positioning) {
    std::vector<RawPosition> raw;
    Applier a(*this, table, true);
    a.Load(glyphs, n);
    SetupRanges(a, *info, n);
    a.fRTL = info->fFlags & kZuOTRightToLeft;
    a.fCallbacks = info->fCallbacks;
    a.fChange = info->fChangeAttribs;
    a.fChangeCount = n;
    a.Run(*info);
    std::vector<int32_t> px, py;
    std::vector<Glyph> buf = a.fBuf.Take();
    Propagate(buf, px, py, a.fRTL);
    // Accumulated offsets: the advance changes of the glyphs before, plus
    // the glyph's own offset. Marks on bases are given relative to their
    // base's origin.
    double scale = 1.0 / fT.unitsPerEm;
    std::vector<int64_t> accX(size_t(n) + 1, 0), accY(size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
      const Glyph& g = buf[size_t(i)];
      int32_t natural = g.gid >= 0 ? Advance(g.gid) : 0;
      accX[size_t(i) + 1] = accX[size_t(i)] + (g.xAdv - natural);
      accY[size_t(i) + 1] = accY[size_t(i)] + g.yAdv;
    }
    for (int i = 0; i < n; ++i) {
      const Glyph& g = buf[size_t(i)];
      int64_t x = accX[size_t(i)] + px[size_t(i)];
      int64_t y = accY[size_t(i)] + py[size_t(i)];
      if (g.attach == kAttachMarkOnBase) {
        size_t b = size_t(i + g.chain);
        x = accX[b] + px[b] + g.xOff;
        y = accY[b] + py[b] + g.yOff;
      }
      glyphs[i].fX = float(double(x) * scale);
      glyphs[i].fY = float(-double(y) * scale);
    }
    return kZuOTOk;
  }
  Applier a(*this, table, false);
  a.Load(glyphs, n);
  SetupRanges(a, *info, n);
  a.fCallbacks = info->fCallbacks;
  a.Run(*info);
  int out = int(a.fBuf.size());
  if (out > *capacity) {
    *count = out;
    *capacity = out;
    return kZuOTArrayTooSmall;
  }
  for (int i = 0; i < out; ++i) {
    glyphs[i].fGlyphID = a.fBuf[size_t(i)].gid;
    if (i >= n) glyphs[i].fX = glyphs[i].fY = 0;
  }
  *count = out;
  if (info->fChangeAttribs) std::memset(info->fChangeAttribs, 0, size_t(std::min(n, out)));
  ZuOTCallbacks* cb = info->fCallbacks;
  if (cb && cb->fSubstitutionProc)
    for (const Event& e : a.fEvents) cb->fSubstitutionProc(cb->fClientData, e.index, e.event, e.count);
  return kZuOTOk;
}

int Layout::PositionRaw(const ZuRealGlyphPoint* glyphs, int count, const _t_ZuOTFeatureInfo* info,
                        std::vector<RawPosition>* out) const {
  if (int bad = CheckCall(glyphs, &count, info)) return bad;
  if (fT.gpos.Empty()) return kZuOTNoTable;
  Applier a(*this, fT.gpos, true);
  a.Load(glyphs, count);
  SetupRanges(a, *info, count);
  a.fRTL = info->fFlags & kZuOTRightToLeft;
  a.fCallbacks = info->fCallbacks;
  a.Run(*info);
  std::vector<int32_t> px, py;
  std::vector<Glyph> buf = a.fBuf.Take();
  Propagate(buf, px, py, a.fRTL);
  out->resize(size_t(count));
  for (int i = 0; i < count; ++i)
    (*out)[size_t(i)] = {buf[size_t(i)].xAdv, buf[size_t(i)].yAdv, px[size_t(i)], py[size_t(i)]};
  return kZuOTOk;
}

bool Layout::HasFeature(ZuOTTag feature, const char* script, const char* language) const {
  uint32_t s = FontTagOfString(script ? script : "DFLT");
  uint32_t l = language ? FontTagOfString(language) : kdflt;
  uint32_t f = FontTagOf(feature);
  for (const Span* t : {&fT.gsub, &fT.gpos}) {
    if (t->Empty()) continue;
    Span ls = FindLangSys(*t, s, l);
    if (!FindFeature(*t, ls, f).Empty()) return true;
  }
  return false;
}

void Layout::Features(const char* script, const char* language, std::vector<ZuOTTag>* out) const {
  out->clear();
  uint32_t s = FontTagOfString(script ? script : "DFLT");
  uint32_t l = language ? FontTagOfString(language) : kdflt;
  for (const Span* t : {&fT.gsub, &fT.gpos}) {
    if (t->Empty()) continue;
    Span ls = FindLangSys(*t, s, l);
    if (ls.Empty()) continue;
    Span features = t->Sub16(6);
    uint32_t nf = features.Count(0, 2, 6);
    auto add = [&](uint16_t index) {
      if (index >= nf) return;
      ZuOTTag tag = ZuTagOf(features.Tag(2 + 6 * size_t(index)));
      if (std::find(out->begin(), out->end(), tag) == out->end()) out->push_back(tag);
    };
    if (ls.U16(2) != 0xFFFF) add(ls.U16(2));
    uint32_t n = ls.Count(4, 6, 2);
    for (uint32_t i = 0; i < n; ++i) add(ls.U16(6 + 2 * i));
  }
}

}  // namespace zuhost::ot
