// The layout object: GDEF classes, advances, the per-lookup start sets, and
// the layout call that runs the appliers (OTApplier.h) over a copy of the
// glyphs.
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

#include "ot/OTApplier.h"
#include "ot/OTTables.h"

namespace zuhost::ot {

namespace {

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
  ReadGlyphClasses();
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

namespace {

// The classes by glyph of a class definition, when a flat array answers
// exactly as ClassOf does: format 1, or format 2 with ranges in order that
// do not overlap. Empty otherwise.
std::vector<uint16_t> Flatten(const Span& cd) {
  std::vector<uint16_t> out;
  uint16_t format = cd.U16(0);
  if (format == 1) {
    uint32_t start = cd.U16(2), n = cd.Count(4, 6, 2);
    if (n == 0) return out;
    out.assign(size_t(start) + n, 0);
    for (uint32_t i = 0; i < n; ++i) out[start + i] = cd.U16(6 + 2 * size_t(i));
    return out;
  }
  if (format != 2) return out;
  uint32_t n = cd.Count(2, 4, 6);
  uint32_t end = 0;  // one past the last glyph of the previous range
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t first = cd.U16(4 + 6 * size_t(i)), last = cd.U16(4 + 6 * size_t(i) + 2);
    if (first > last || first < end) return {};
    end = last + 1;
  }
  out.assign(end, 0);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t first = cd.U16(4 + 6 * size_t(i)), last = cd.U16(4 + 6 * size_t(i) + 2);
    std::fill(out.begin() + long(first), out.begin() + long(last) + 1, cd.U16(4 + 6 * size_t(i) + 4));
  }
  return out;
}

}  // namespace

void Layout::FlattenClassDefs(bool gpos) const {
  LookupList lookups = LayoutTable{gpos ? fT.gpos : fT.gsub}.Lookups();
  uint32_t n = std::min<uint32_t>(lookups.Count(), 4096);
  uint16_t ext = gpos ? 9 : 7;
  std::vector<const uint8_t*> seen;
  std::vector<FlatClassDef>& out = fDigest[gpos].classDefs;
  // Bounds for damaged fonts: subtables looked at and entries kept.
  long long work = 1 << 20;
  size_t entries = 0;
  auto add = [&](const Span& cd) {
    if (cd.Empty() || std::find(seen.begin(), seen.end(), cd.Data()) != seen.end()) return;
    seen.push_back(cd.Data());
    std::vector<uint16_t> flat = Flatten(cd);
    if (flat.empty() || entries + flat.size() > (size_t(1) << 22)) return;
    entries += flat.size();
    out.push_back({cd.Data(), std::move(flat)});
  };
  for (uint32_t i = 0; i < n; ++i) {
    LookupTable lookup = lookups.Lookup(i);
    uint32_t subs = lookup.SubtableCount();
    for (uint32_t k = 0; k < subs && --work >= 0; ++k) {
      Span st = lookup.Subtable(k);
      uint16_t type = lookup.Type();
      if (type == ext) {
        ExtensionSubtable e{st};
        type = e.Type();
        st = e.Valid() ? e.Subtable() : Span();
      }
      if (st.U16(0) != 2) continue;
      bool context = gpos ? type == 7 : type == 5;
      bool chain = gpos ? type == 8 : type == 6;
      if (context) add(st.Sub16(4));
      if (chain) {
        add(st.Sub16(4));
        add(st.Sub16(6));
        add(st.Sub16(8));
      }
      if (gpos && type == 2) {
        add(st.Sub16(8));
        add(st.Sub16(10));
      }
    }
  }
  std::sort(out.begin(), out.end(),
            [](const FlatClassDef& a, const FlatClassDef& b) { return a.at < b.at; });
}

const std::vector<uint16_t>* Layout::FlatClasses(bool gpos, const Span& classDef) const {
  if (!fDigestBuilt[gpos].load(std::memory_order_acquire)) return nullptr;
  const std::vector<FlatClassDef>& defs = fDigest[gpos].classDefs;
  auto it = std::lower_bound(defs.begin(), defs.end(), classDef.Data(),
                             [](const FlatClassDef& d, const uint8_t* at) { return d.at < at; });
  return it != defs.end() && it->at == classDef.Data() ? &it->classes : nullptr;
}

const std::vector<uint64_t>* Layout::StartSet(bool gpos, uint16_t lookup) const {
  std::call_once(fDigestOnce[gpos], [this, gpos] {
    BuildDigest(gpos);
    FlattenClassDefs(gpos);
    fDigestBuilt[gpos].store(true, std::memory_order_release);
  });
  const Digest& d = fDigest[gpos];
  if (lookup >= d.sets.size() || d.sets[lookup].empty()) return nullptr;
  return &d.sets[lookup];
}

bool Layout::MayStart(bool gpos, uint16_t lookup, int32_t glyph) const {
  return InSet(StartSet(gpos, lookup), glyph);
}

void Layout::ReadGlyphClasses() {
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
}

int Layout::Apply(ZuRealGlyphPoint* glyphs, int* count, int* capacity,
                  _t_ZuOTFeatureInfo* info, float* start) const {
  if (int bad = CheckCall(glyphs, count, info)) return bad;
  bool positioning = start != nullptr;
  if (!positioning && (!capacity || *capacity < *count)) return kLayoutBadArgument;
  const Span& table = positioning ? fT.gpos : fT.gsub;
  if (table.Empty()) return kZuOTNoTable;
  int n = *count;
  ScratchHold scratch;
  ApplierScratch& sc = *scratch;
  if (positioning) {
    Applier a(*this, table, true, sc);
    a.Load(glyphs, n);
    SetupRanges(a, *info, n);
    a.fRTL = info->fFlags & kZuOTRightToLeft;
    a.fCallbacks = info->fCallbacks;
    a.fChange = info->fChangeAttribs;
    a.fChangeCount = n;
    a.Run(*info);
    std::vector<int32_t>& px = sc.px;
    std::vector<int32_t>& py = sc.py;
    std::vector<Glyph>& buf = a.fBuf.Ordered();
    Propagate(buf, px, py, sc.state, a.fRTL);
    // Accumulated offsets: the advance changes of the glyphs before, plus
    // the glyph's own offset. Marks on bases are given relative to their
    // base's origin.
    double scale = 1.0 / fT.unitsPerEm;
    std::vector<int64_t>& accX = sc.accX;
    std::vector<int64_t>& accY = sc.accY;
    accX.assign(size_t(n) + 1, 0);
    accY.assign(size_t(n) + 1, 0);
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
      if (info->fPlacements) {
        info->fPlacements[2 * i] = float(double(x - accX[size_t(i)]) * scale);
        info->fPlacements[2 * i + 1] = float(-double(y - accY[size_t(i)]) * scale);
      }
    }
    return kZuOTOk;
  }
  Applier a(*this, table, false, sc);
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
  ScratchHold scratch;
  ApplierScratch& sc = *scratch;
  Applier a(*this, fT.gpos, true, sc);
  a.Load(glyphs, count);
  SetupRanges(a, *info, count);
  a.fRTL = info->fFlags & kZuOTRightToLeft;
  a.fCallbacks = info->fCallbacks;
  a.Run(*info);
  std::vector<int32_t>& px = sc.px;
  std::vector<int32_t>& py = sc.py;
  std::vector<Glyph>& buf = a.fBuf.Ordered();
  Propagate(buf, px, py, sc.state, a.fRTL);
  out->resize(size_t(count));
  for (int i = 0; i < count; ++i)
    (*out)[size_t(i)] = {buf[size_t(i)].xAdv, buf[size_t(i)].yAdv, px[size_t(i)], py[size_t(i)]};
  return kZuOTOk;
}

}  // namespace zuhost::ot
