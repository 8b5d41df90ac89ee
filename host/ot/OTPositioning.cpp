// GPOS lookups: single and pair adjustment, cursive attachment, marks on
// bases, ligatures and marks (the context types are in OTContext.cpp), and
// the propagation of attachment offsets.
#include <algorithm>

#include "ot/OTApplier.h"

namespace zuhost::ot {

namespace {

// Bytes of a value record of the format.
int ValueSize(uint16_t format) {
  // A set bit in the low byte stands for one two-byte field, so format 0x5 gives 4 bytes. Bits
  // 0x10 to 0x80 count too: ApplyValue does not read their fields, but the next record starts
  // after them.
  int bits = 0;
  for (unsigned f = format & 0xFF; f; f &= f - 1) ++bits;
  return 2 * bits;
}

// Adds a value record to a glyph. Device and variation tables do not apply
// at unit size without hinting.
void ApplyValue(const Span& d, size_t off, uint16_t format, Glyph& g) {
  // Absent fields take no room, so o moves only past fields whose bit is set, and the tests must
  // follow the bit order. With format 0x5, xOff is read at off and xAdv at off + 2.
  size_t o = off;
  if (format & 0x1) { g.xOff += d.S16(o); o += 2; }
  if (format & 0x2) { g.yOff += d.S16(o); o += 2; }
  if (format & 0x4) { g.xAdv += d.S16(o); o += 2; }
  if (format & 0x8) { g.yAdv += d.S16(o); o += 2; }
}

}  // namespace

bool Applier::PosSubtable(uint16_t type, const Span& st, int i, int* next) {
  Glyph& g = fBuf[size_t(i)];
  switch (type) {
    case 1: {
      int c = SubtableHead{st}.Cover().Index(g.gid);
      if (c < 0) return false;
      uint16_t vf = st.U16(4);
      if (st.U16(0) == 1) ApplyValue(st, 6, vf, g);
      else if (st.U16(0) == 2) {
        // Count does not clamp for an element size of 0, so an empty value format is counted as 1
        // byte per record.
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

bool Applier::Pair(const Span& st, int i, int* next) {
  int c = SubtableHead{st}.Cover().Index(fBuf[size_t(i)].gid);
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
    // The search needs the records sorted by second glyph. When the second value has fields, next
    // goes past j; when it is empty, next is j, so the second glyph can be the first of another
    // pair.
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
    uint16_t c1 = ClassDefAt(st.Sub16(8)).Of(fBuf[size_t(i)].gid);
    uint16_t c2 = ClassDefAt(st.Sub16(10)).Of(second);
    if (c1 >= n1 || c2 >= n2) return false;
    size_t rec = size_t(s1 + s2);
    // Rows are first-glyph classes, columns second-glyph classes. With n2 = 5, rec = 4, c1 = 2 and
    // c2 = 3 the record lies at 16 + 13 * 4 = 68. A record cut off by the table's end rejects the
    // pair.
    size_t r = 16 + (size_t(c1) * n2 + c2) * rec;
    if (!st.Has(r, rec)) return false;
    ApplyValue(st, r, vf1, fBuf[size_t(i)]);
    ApplyValue(st, r + s1, vf2, fBuf[size_t(j)]);
    *next = s2 ? j + 1 : j;
    return true;
  }
  return false;
}

bool Applier::Cursive(const Span& st, int i, int* next) {
  if (st.U16(0) != 1) return false;
  uint32_t n = st.Count(4, 6, 4);
  int c = SubtableHead{st}.Cover().Index(fBuf[size_t(i)].gid);
  if (c < 0 || uint32_t(c) >= n) return false;
  int32_t entryX, entryY;
  // A record is an entry offset followed by an exit offset. A missing anchor has offset 0, which
  // reads as an empty span with format 0, so Read fails and nothing is joined.
  if (!Anchor{st.Sub16(6 + 4 * size_t(c))}.Read(&entryX, &entryY)) return false;
  int p = Prev(i);
  if (p < 0) return false;
  int cp = SubtableHead{st}.Cover().Index(fBuf[size_t(p)].gid);
  if (cp < 0 || uint32_t(cp) >= n) return false;
  int32_t exitX, exitY;
  if (!Anchor{st.Sub16(6 + 4 * size_t(cp) + 2)}.Read(&exitX, &exitY)) return false;
  Glyph& a = fBuf[size_t(p)];  // the glyph whose exit joins
  Glyph& b = fBuf[size_t(i)];  // the glyph whose entry joins
  // The anchors must meet in x: a's advance ends at its exit and b is pulled back by its entry.
  // With no earlier offsets, exitX 500 and entryX 30 give a.xAdv 500 and b.xOff -30, with b.xAdv
  // 30 smaller.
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
  // The height that puts the child's anchor on the parent's: with entryY 100 and exitY 250, the
  // later glyph as child gets 150, the earlier one -150. The lookup flag decides this, while fRTL
  // decides the x branch above.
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
  // The chain is relative, so Propagate finds the parent at index plus chain. Until then yOff
  // holds just the difference to the parent.
  ch.chain = parent - child;
  ch.yOff = dy;
  *next = i + 1;
  return true;
}

void Applier::AttachMark(int mark, int base, int32_t bx, int32_t by, int32_t mx, int32_t my, uint8_t kind) {
  Glyph& m = fBuf[size_t(mark)];
  // Assigned, not added, so a later attachment replaces an earlier one. Base anchor (300, 700) and
  // mark anchor (120, 650) give (180, 50), relative to the base's origin until Propagate runs.
  m.xOff = bx - mx;
  m.yOff = by - my;
  m.attach = kind;
  m.chain = base - mark;
  if (fChange && mark < fChangeCount)
    fChange[mark] = uint8_t((fChange[mark] & ~(kZuOTChangeMarkOnMark | kZuOTChangeMarkOnBase)) |
                            (kind == kAttachMarkOnMark ? kZuOTChangeMarkOnMark : kZuOTChangeMarkOnBase));
}

bool Applier::MarkToBase(const Span& st, int i, int* next, bool ligature) {
  MarkAttachSubtable sub{st};
  if (sub.Format() != 1) return false;
  int mc = sub.MarkCoverage().Index(fBuf[size_t(i)].gid);
  if (mc < 0) return false;
  int j = Skipper().PrevBase(i);
  if (j < 0) return false;
  int bc = sub.BaseCoverage().Index(fBuf[size_t(j)].gid);
  if (bc < 0) return false;
  uint16_t classCount = sub.ClassCount();
  uint16_t cls;
  int32_t mx, my;
  // A class at or beyond classCount would index into the next row of the anchor matrix.
  if (!sub.Marks().Record(mc, &cls, &mx, &my) || cls >= classCount) return false;
  int32_t bx, by;
  if (!ligature) {
    AnchorMatrix bases{sub.BaseArray(), classCount};
    if (uint32_t(bc) >= bases.Rows()) return false;
    if (!bases.At(uint32_t(bc), cls).Read(&bx, &by)) return false;
  } else {
    U16Array ligatures{sub.BaseArray()};
    if (uint32_t(bc) >= ligatures.Count()) return false;
    AnchorMatrix components{ligatures.Sub(uint32_t(bc)), classCount};
    uint32_t comps = components.Rows();
    if (comps == 0) return false;
    const Glyph& lig = fBuf[size_t(j)];
    const Glyph& m = fBuf[size_t(i)];
    // Without a known component the mark goes on the last one. FormLigature numbers components
    // from 1, so ligComp 2 of 3 picks row 1. The callback can override the row; an answer outside
    // the rows is ignored.
    int comp = int(comps) - 1;
    if (lig.ligId && lig.ligId == m.ligId && m.ligComp > 0)
      comp = std::min(int(comps), int(m.ligComp)) - 1;
    if (fCallbacks && fCallbacks->fPositioningProc) {
      int answer = -1;
      fCallbacks->fPositioningProc(fCallbacks->fClientData, i, &answer);
      if (answer >= 0 && answer < int(comps)) comp = answer;
    }
    if (!components.At(uint32_t(comp), cls).Read(&bx, &by)) return false;
  }
  AttachMark(i, j, bx, by, mx, my, kAttachMarkOnBase);
  *next = i + 1;
  return true;
}

bool Applier::MarkToMark(const Span& st, int i, int* next) {
  MarkAttachSubtable sub{st};
  if (sub.Format() != 1) return false;
  int mc = sub.MarkCoverage().Index(fBuf[size_t(i)].gid);
  if (mc < 0) return false;
  // The previous glyph under the lookup's mark filtering, ignoring the
  // ignore-base/ligature/mark flags themselves.
  int j = GlyphSkipper(*this, uint16_t(fFlag & ~(kIgnoreBase | kIgnoreLigatures | kIgnoreMarks)))
              .Prev(i);
  if (j < 0 || fBuf[size_t(j)].cls != kClassMark) return false;
  const Glyph& m1 = fBuf[size_t(i)];
  const Glyph& m2 = fBuf[size_t(j)];
  bool good = false;
  // Marks stack when both are outside a ligature or on the same component of the same one. With
  // different ids, one of them must itself be a ligature, which FormLigature records as a set
  // ligId with ligComp 0.
  if (m1.ligId == m2.ligId) good = m1.ligId == 0 || m1.ligComp == m2.ligComp;
  else good = (m1.ligId && !m1.ligComp) || (m2.ligId && !m2.ligComp);
  if (!good) return false;
  int c2 = sub.BaseCoverage().Index(m2.gid);
  if (c2 < 0) return false;
  uint16_t classCount = sub.ClassCount();
  uint16_t cls;
  int32_t mx, my, bx, by;
  if (!sub.Marks().Record(mc, &cls, &mx, &my) || cls >= classCount) return false;
  AnchorMatrix marks2{sub.BaseArray(), classCount};
  if (uint32_t(c2) >= marks2.Rows()) return false;
  if (!marks2.At(uint32_t(c2), cls).Read(&bx, &by)) return false;
  AttachMark(i, j, bx, by, mx, my, kAttachMarkOnMark);
  *next = i + 1;
  return true;
}

// Offsets of attached glyphs in the pen-relative convention: a mark takes its
// base's offset and moves back over the advances between them; a cursive
// child follows its parent in y.
void Propagate(std::vector<Glyph>& buf, std::vector<int32_t>& px, std::vector<int32_t>& py,
               std::vector<uint8_t>& state, bool rtl) {
  size_t n = buf.size();
  px.resize(n);
  py.resize(n);
  state.assign(n, 0);  // 0 todo, 1 in progress, 2 done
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
      // The raw offset stands when there is no usable parent, when the walk comes back to a glyph
      // in progress, or past 64 levels. This ends loops and bounds the recursion.
      if (!g.attach || parent < 0 || size_t(parent) >= b.size() || s[i] == 1 || depth > 64) {
        s[i] = 2;
        return;
      }
      s[i] = 1;
      // The parent is finished first, so that its own attachments are included in what the child
      // adds.
      Do(size_t(parent), depth + 1);
      size_t p = size_t(parent);
      if (g.attach == kAttachCursive) {
        y[i] += y[p];
      } else {
        x[i] += x[p];
        y[i] += y[p];
        // Left to right, the pen has passed the advances from the base up to the glyph before the
        // mark: xOff 180 after a base of advance 600 becomes -420. Right to left, the sum leaves
        // out the base's advance and includes the mark's own.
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

}  // namespace zuhost::ot
