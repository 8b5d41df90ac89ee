// Context and chained context rules, shared by GSUB (types 5 and 6) and
// GPOS (types 7 and 8): matching a rule's sequences around the current glyph
// and applying its nested lookups.
#include <algorithm>

#include "ot/OTApplier.h"

namespace zuhost::ot {

// One sequence of a rule: glyph IDs, classes or coverages.
struct RuleSeq {
  enum Kind { kGlyphs, kClasses, kCoverages } kind = kGlyphs;
  Span data;      // where the values are
  size_t off = 0; // first value
  uint32_t count = 0;
  Span base;      // coverages: the subtable the offsets are relative to
  ClassDef classDef;  // classes: the class definition
  // A negative glyph ID is refused before the kind is looked at, so it cannot match even a rule
  // value of class 0.
  bool Match(uint32_t k, int32_t gid) const {
    if (gid < 0) return false;
    uint16_t v = data.U16(off + 2 * size_t(k));
    switch (kind) {
      case kGlyphs: return v == gid;
      case kClasses: return classDef.Of(gid) == v;
      // Here the value is itself an offset from base to a coverage table, so each position of the
      // sequence has its own coverage.
      case kCoverages: return Coverage{base.At(v)}.Has(gid);
    }
    return false;
  }
};

namespace {

RuleSeq GlyphSeq(const Span& d, size_t off, uint32_t n) {
  RuleSeq s;
  s.kind = RuleSeq::kGlyphs; s.data = d; s.off = off; s.count = n;
  return s;
}
RuleSeq ClassSeq(const Span& d, size_t off, uint32_t n, const ClassDef& cd) {
  RuleSeq s = GlyphSeq(d, off, n);
  s.kind = RuleSeq::kClasses; s.classDef = cd;
  return s;
}
// The span that holds the offsets is also their base, because format 3 coverage offsets count from
// the start of the subtable.
RuleSeq CoverageSeq(const Span& d, size_t off, uint32_t n) {
  RuleSeq s = GlyphSeq(d, off, n);
  s.kind = RuleSeq::kCoverages; s.base = d;
  return s;
}
// Count of a sequence stored as u16 count + values, clamped; 0 for an
// input count of 0.
uint32_t Clamp(const Span& d, size_t off, uint32_t n, size_t elem) {
  // Without this test the unsigned subtraction below would wrap for an offset past the end and
  // report huge room. With 20 bytes, off 14 and elem 4 there is room for 1 element, so a count of
  // 3 becomes 1.
  if (off >= d.Size()) return 0;
  size_t room = (d.Size() - off) / elem;
  return n < room ? n : uint32_t(room);
}

// The rule set of a format 1 or 2 subtable whose set offsets start at
// setsOff, by coverage index or class; empty when there is none.
U16Array RuleSet(const Span& st, size_t setsOff, uint32_t index) {
  // A class may be larger than the number of sets stored; the empty array then makes the caller's
  // rule loop end at once.
  if (index >= st.Count(setsOff, setsOff + 2, 2)) return U16Array();
  return {st.Sub16(setsOff + 2 + 2 * size_t(index))};
}

}  // namespace

// Matches backtrack, input (after glyph i) and lookahead, then applies the
// nested lookups.
bool Applier::ApplyRule(int i, const RuleSeq& back, const RuleSeq& input, const RuleSeq& ahead,
                        const Span& recData, size_t recOff, uint32_t recCount, int* next) {
  // The vector is picked by nesting level so that a rule run at another level, below the cap, does
  // not overwrite the positions this one is still using. The reference is held across ApplyNested,
  // so rulePos must not be reallocated there.
  std::vector<int>& pos = fS.rulePos[std::min(fNesting, kMaxNesting)];
  // Entry 0 is the current glyph, which the caller has already checked; input therefore describes
  // the second glyph onwards.
  pos.assign(1, i);
  for (uint32_t k = 0; k < input.count; ++k) {
    int j = Next(pos.back(), true);
    if (j < 0 || !input.Match(k, fBuf[size_t(j)].gid)) return false;
    pos.push_back(j);
  }
  int j = i;
  // Backtrack values run outwards from glyph i: value 0 is compared with the nearest glyph that
  // Prev finds before it.
  for (uint32_t k = 0; k < back.count; ++k) {
    j = Prev(j);
    if (j < 0 || !back.Match(k, fBuf[size_t(j)].gid)) return false;
  }
  // Lookahead starts after the last matched input glyph, not after i.
  j = pos.back();
  for (uint32_t k = 0; k < ahead.count; ++k) {
    j = Next(j, false);
    if (j < 0 || !ahead.Match(k, fBuf[size_t(j)].gid)) return false;
  }
  // Lookahead glyphs are left out of the end, so they can still start a match of their own. All
  // matching is finished by now, and the records below may change the buffer freely.
  int end = pos.back() + 1;
  for (uint32_t r = 0; r < recCount; ++r) {
    uint16_t seqIndex = recData.U16(recOff + 4 * size_t(r));
    uint16_t lookup = recData.U16(recOff + 4 * size_t(r) + 2);
    // An earlier record may have shortened the sequence, so the index is tested against its
    // present length, and only this record is skipped.
    if (seqIndex >= pos.size()) continue;
    int at = pos[seqIndex];
    int before = int(fBuf.size());
    ApplyNested(lookup, at);
    int delta = int(fBuf.size()) - before;
    if (delta == 0) continue;
    // If the input is at 3, 4, 5 and a nested lookup at 3 merges them into one glyph, delta is -2
    // and end goes from 6 to 4.
    end = std::max(end + delta, at);
    // Later records index the sequence as it is now: glyphs a nested
    // lookup added after `at` join it there, glyphs it merged into `at`
    // leave it.
    size_t after = size_t(seqIndex) + 1;
    // With positions {3, 4}, a record for index 0 that turns one glyph into three gives delta 2: 4
    // and 5 are inserted, the old 4 moves to 6, and the result is {3, 4, 5, 6}.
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

bool Applier::Context(const Span& st, int i, int* next) {
  int32_t gid = fBuf[size_t(i)].gid;
  uint16_t format = st.U16(0);
  RuleSeq none;
  if (format == 1 || format == 2) {
    int c = SubtableHead{st}.Cover().Index(gid);
    if (c < 0) return false;
    ClassDef cd;
    size_t setsOff = 4;
    uint32_t setIndex = uint32_t(c);
    if (format == 2) {
      cd = ClassDefAt(st.Sub16(4));
      setsOff = 6;
      setIndex = cd.Of(gid);
    }
    U16Array set = RuleSet(st, setsOff, setIndex);
    // Each rule tried costs one unit of fWork. Once that is spent the loop stops and the subtable
    // counts as not matching.
    for (uint32_t r = 0; r < set.Count() && --fWork >= 0; ++r) {
      Span rule = set.Sub(r);
      uint16_t glyphCount = rule.U16(0);
      if (glyphCount == 0) continue;
      // glyphCount includes the current glyph, which is not stored. A count of 3 means two values
      // at 4 and 6, with the records from 8. A rule cut short is skipped, since matching fewer
      // glyphs would let it apply too widely.
      uint32_t in = Clamp(rule, 4, glyphCount - 1u, 2);
      if (in != glyphCount - 1u) continue;
      size_t recOff = 4 + 2 * size_t(in);
      uint32_t nrec = Clamp(rule, recOff, rule.U16(2), 4);
      RuleSeq input = format == 1 ? GlyphSeq(rule, 4, in) : ClassSeq(rule, 4, in, cd);
      if (ApplyRule(i, none, input, none, rule, recOff, nrec, next)) return true;
    }
    return false;
  }
  if (format == 3) {
    uint16_t glyphCount = st.U16(2);
    if (glyphCount == 0 || Clamp(st, 6, glyphCount, 2) != glyphCount) return false;
    if (!Coverage{st.Sub16(6)}.Has(gid)) return false;
    size_t recOff = 6 + 2 * size_t(glyphCount);
    uint32_t nrec = Clamp(st, recOff, st.U16(4), 4);
    // The coverage at 6 was tested against the current glyph above, so the sequence starts with
    // the second one at 8.
    return ApplyRule(i, none, CoverageSeq(st, 8, glyphCount - 1u), none, st, recOff, nrec, next);
  }
  return false;
}

bool Applier::ChainContext(const Span& st, int i, int* next) {
  int32_t gid = fBuf[size_t(i)].gid;
  uint16_t format = st.U16(0);
  if (format == 1 || format == 2) {
    int c = SubtableHead{st}.Cover().Index(gid);
    if (c < 0) return false;
    ClassDef backCD, inCD, aheadCD;
    size_t setsOff = 4;
    uint32_t setIndex = uint32_t(c);
    if (format == 2) {
      backCD = ClassDefAt(st.Sub16(4));
      inCD = ClassDefAt(st.Sub16(6));
      aheadCD = ClassDefAt(st.Sub16(8));
      setsOff = 10;
      setIndex = inCD.Of(gid);
    }
    U16Array set = RuleSet(st, setsOff, setIndex);
    for (uint32_t r = 0; r < set.Count() && --fWork >= 0; ++r) {
      Span rule = set.Sub(r);
      // The three sequences vary in length, so o walks from count to count. With one backtrack
      // value, an input count of 2 and one lookahead value, the counts are at 0, 4 and 8, the
      // record count at 12 and the records from 14.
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
      RuleSeq back, input, ahead;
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
    // Unlike in formats 1 and 2, ni includes the current glyph here, so zero is invalid and ni - 1
    // below cannot wrap.
    if (ni == 0 || ni != st.U16(o)) return false;
    size_t inOff = o + 2;
    o = inOff + 2 * size_t(ni);
    uint32_t na = st.Count(o, o + 2, 2);
    if (na != st.U16(o)) return false;
    size_t aheadOff = o + 2;
    o = aheadOff + 2 * size_t(na);
    uint32_t nrec = Clamp(st, o + 2, st.U16(o), 4);
    if (!Coverage{st.Sub16(inOff)}.Has(gid)) return false;
    return ApplyRule(i, CoverageSeq(st, backOff, nb), CoverageSeq(st, inOff + 2, ni - 1),
                     CoverageSeq(st, aheadOff, na), st, o + 2, nrec, next);
  }
  return false;
}

}  // namespace zuhost::ot
