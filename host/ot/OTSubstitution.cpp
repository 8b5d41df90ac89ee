// GSUB lookups: single, multiple, alternate, ligature and reverse chaining
// substitutions (the context types are in OTContext.cpp).
#include <algorithm>

#include "ot/OTApplier.h"

namespace zuhost::ot {

bool Applier::SubstSubtable(uint16_t type, const Span& st, int i, int* next) {
  int32_t gid = fBuf[size_t(i)].gid;
  switch (type) {
    case 1: {  // single
      SingleSubst sub{st};
      int c = sub.Cover().Index(gid);
      if (c < 0) return false;
      int32_t out;
      if (sub.Format() == 1) {
        // The sum wraps modulo 65536: glyph 60000 with delta 10000 becomes 4464.
        out = uint16_t(gid + sub.Delta());
      } else if (sub.Format() == 2) {
        if (uint32_t(c) >= sub.SubstituteCount()) return false;
        out = sub.Substitute(uint32_t(c));
      } else {
        return false;
      }
      SetGlyph(i, out);
      Emit(i, kZuOTEventSingle, 1);
      *next = i + 1;
      return true;
    }
    case 2: {  // multiple
      SetsByCoverage sub{st};
      if (sub.Format() != 1) return false;
      int c = sub.Cover().Index(gid);
      if (c < 0 || uint32_t(c) >= sub.SetCount()) return false;
      U16Array seq = sub.Set(uint32_t(c));
      uint32_t n = seq.Count();
      // A null or out-of-range offset also counts 0 elements; without this test it would delete
      // the glyph, as a real empty sequence does below.
      if (seq.Empty()) return false;
      if (n > 1 && fBuf.size() + n - 1 > fMaxLen) return false;
      if (n == 1) {
        SetGlyph(i, seq.At(0));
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
      // Copies of the original glyph fill the new places, so its other fields carry over before
      // SetGlyph runs on the outputs.
      Glyph proto = fBuf[size_t(i)];
      fBuf.insert(size_t(i) + 1, n - 1, proto);
      for (uint32_t k = 0; k < n; ++k) SetGlyph(i + int(k), seq.At(k));
      OnReplace(i, int(n));
      *next = i + int(n);
      return true;
    }
    case 3: {  // alternate
      SetsByCoverage sub{st};
      if (sub.Format() != 1) return false;
      int c = sub.Cover().Index(gid);
      if (c < 0 || uint32_t(c) >= sub.SetCount()) return false;
      U16Array set = sub.Set(uint32_t(c));
      uint32_t n = set.Count();
      int f = FeatureAt(i);
      // As feature values count: -1, 0 and 1 the first alternate, n the n-th.
      int choice = f >= 0 ? fChoices[size_t(f)] : -1;
      // Choice 3 takes index 2; a choice beyond the set substitutes nothing rather than falling
      // back to another alternate.
      uint32_t index = choice <= 1 ? 0 : uint32_t(choice - 1);
      if (index >= n) return false;
      SetGlyph(i, set.At(index));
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

bool Applier::Ligature(const Span& st, int i, int* next) {
  SetsByCoverage sub{st};
  if (sub.Format() != 1) return false;
  int c = sub.Cover().Index(fBuf[size_t(i)].gid);
  if (c < 0 || uint32_t(c) >= sub.SetCount()) return false;
  U16Array set = sub.Set(uint32_t(c));
  uint32_t nl = set.Count();
  std::vector<int>& pos = fS.ligPos;
  // The first ligature that matches wins, so the table order decides between a long and a short
  // one. fWork is spent per candidate, and running out ends the search without a match.
  for (uint32_t l = 0; l < nl && --fWork >= 0; ++l) {
    LigatureTable lig{set.Sub(l)};
    // Reads past the end answer 0, so a cut-off component list could otherwise match glyph 0.
    if (!lig.HasComponents()) continue;
    uint16_t comps = lig.ComponentCount();
    pos.assign(1, i);
    bool ok = true;
    for (uint16_t k = 1; k < comps && ok; ++k) {
      int j = Next(pos.back(), true);
      ok = j >= 0 && fBuf[size_t(j)].gid == lig.Component(k);
      if (ok) pos.push_back(j);
    }
    if (!ok) continue;
    FormLigature(pos, lig.Glyph());
    // Counts the glyphs skipped between components, which stay behind the ligature. Positions 4,
    // 6, 7 give 7 - 4 - 2 = 1, so next is 6, past the ligature at 4 and the skipped glyph at 5.
    int between = pos.back() - pos.front() - int(pos.size() - 1);
    *next = i + 1 + between;
    return true;
  }
  return false;
}

void Applier::FormLigature(const std::vector<int>& pos, int32_t ligGlyph) {
  int n = int(pos.size());
  if (n == 1) {
    SetGlyph(pos[0], ligGlyph);
    Emit(pos[0], kZuOTEventSingleOther, 1);
    return;
  }
  // Events go out before any removal, while the positions in pos still hold.
  Emit(pos[0], kZuOTEventLigatureStart, n);
  for (int k = 1; k < n - 1; ++k) Emit(pos[size_t(k)], kZuOTEventLigatureStart, 1);
  Emit(pos[size_t(n - 1)], kZuOTEventLigatureEnd, n);
  uint8_t id = ++fNextLigId;
  // An id of 0 means no ligature, so the wrap after 255 skips it.
  if (id == 0) id = ++fNextLigId;
  // Marks skipped between components remember which component they follow.
  int comp = 1;
  // For positions 4, 6, 7 the glyph at 5 gets ligComp 1; glyphs after the last component are left
  // alone. MarkToBase uses the number to pick the component's anchors.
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
  // Removal runs from the back so that the earlier positions stay valid.
  for (int k = n - 1; k >= 1; --k) Remove(pos[size_t(k)]);
}

bool Applier::ReverseChain(const Span& st, int i) {
  SubtableHead head{st};
  if (head.Format() != 1) return false;
  int c = head.Cover().Index(fBuf[size_t(i)].gid);
  if (c < 0) return false;
  // Backtrack coverages, lookahead coverages, then the substitutes.
  uint32_t nb = st.Count(4, 6, 2);
  size_t o = 6 + 2 * size_t(nb);
  uint32_t nla = st.Count(o, o + 2, 2);
  size_t o2 = o + 2 + 2 * size_t(nla);
  uint32_t ns = st.Count(o2, o2 + 2, 2);
  if (uint32_t(c) >= ns) return false;
  int j = i;
  // Backtrack coverages are matched outwards from i, the nearest glyph first.
  for (uint32_t k = 0; k < nb; ++k) {
    j = Prev(j);
    if (j < 0 || !Coverage{st.Sub16(6 + 2 * k)}.Has(fBuf[size_t(j)].gid)) return false;
  }
  j = i;
  for (uint32_t k = 0; k < nla; ++k) {
    j = Next(j, false);
    if (j < 0 || !Coverage{st.Sub16(o + 2 + 2 * k)}.Has(fBuf[size_t(j)].gid)) return false;
  }
  SetGlyph(i, st.U16(o2 + 2 + 2 * size_t(c)));
  Emit(i, kZuOTEventSingle, 1);
  return true;
}

}  // namespace zuhost::ot
