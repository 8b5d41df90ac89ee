// Named views over the bytes of the layout tables: each view is a Span that
// knows where its fields lie, so the appliers read "the lookup's flag" or
// "the coverage of the subtable" instead of raw offsets. Views copy freely;
// every read stays bounds-checked by the Span beneath.
#pragma once

#include <cstdint>
#include <vector>

#include "ot/OTReader.h"

namespace zuhost::ot {

// A coverage table: the index of a glyph in it, or -1.
struct Coverage {
  Span s;
  int Index(int32_t glyph) const { return CoverageIndex(s, glyph); }
  bool Has(int32_t glyph) const { return Index(glyph) >= 0; }
};

// A class definition: the class of a glyph (0 when not listed), read from
// the flat array of its classes by glyph when the layout keeps one.
struct ClassDef {
  Span s;
  const std::vector<uint16_t>* flat = nullptr;
  uint16_t Of(int32_t glyph) const {
    if (!flat) return ClassOf(s, glyph);
    return glyph >= 0 && size_t(glyph) < flat->size() ? (*flat)[size_t(glyph)] : 0;
  }
};

// A feature table: its lookup indices.
struct FeatureTable {
  Span s;
  bool Empty() const { return s.Empty(); }
  uint32_t LookupCount() const { return s.Count(2, 4, 2); }
  uint16_t LookupIndex(uint32_t i) const { return s.U16(4 + 2 * size_t(i)); }
};

// The feature list of GSUB or GPOS: tag and table of each feature.
struct FeatureList {
  Span s;
  uint32_t Count() const { return s.Count(0, 2, 6); }
  uint32_t Tag(uint32_t i) const { return s.Tag(2 + 6 * size_t(i)); }
  FeatureTable Feature(uint32_t i) const { return {s.Sub16(2 + 6 * size_t(i) + 4)}; }
};

// A language system: its required feature (0xFFFF: none) and feature
// indices.
struct LangSys {
  Span s;
  bool Empty() const { return s.Empty(); }
  uint16_t RequiredFeature() const { return s.U16(2); }
  uint32_t FeatureCount() const { return s.Count(4, 6, 2); }
  uint16_t FeatureIndex(uint32_t i) const { return s.U16(6 + 2 * size_t(i)); }
};

// A script table: its default language system and the tagged ones.
struct ScriptTable {
  Span s;
  bool Empty() const { return s.Empty(); }
  LangSys Default() const { return {s.Sub16(0)}; }
  uint32_t LangSysCount() const { return s.Count(2, 4, 6); }
  uint32_t LangSysTag(uint32_t i) const { return s.Tag(4 + 6 * size_t(i)); }
  LangSys LangSysAt(uint32_t i) const { return {s.Sub16(4 + 6 * size_t(i) + 4)}; }
};

// The script list: tag and table of each script.
struct ScriptList {
  Span s;
  uint32_t Count() const { return s.Count(0, 2, 6); }
  uint32_t Tag(uint32_t i) const { return s.Tag(2 + 6 * size_t(i)); }
  ScriptTable Script(uint32_t i) const { return {s.Sub16(2 + 6 * size_t(i) + 4)}; }
};

// One lookup: type, flag, subtables and mark filtering set.
struct LookupTable {
  Span s;
  bool Empty() const { return s.Empty(); }
  uint16_t Type() const { return s.U16(0); }
  uint16_t Flag() const { return s.U16(2); }
  uint32_t SubtableCount() const { return s.Count(4, 6, 2); }
  Span Subtable(uint32_t k) const { return s.Sub16(6 + 2 * size_t(k)); }
  // Stored after the subtable offsets when the flag asks for it.
  uint16_t MarkFilteringSet() const { return s.U16(6 + 2 * size_t(s.U16(4))); }
};

// The lookup list.
struct LookupList {
  Span s;
  uint32_t Count() const { return s.Count(0, 2, 2); }
  LookupTable Lookup(uint32_t i) const { return {s.Sub16(2 + 2 * size_t(i))}; }
};

// The header of GSUB or GPOS.
struct LayoutTable {
  Span s;
  bool Empty() const { return s.Empty(); }
  ScriptList Scripts() const { return {s.Sub16(4)}; }
  FeatureList Features() const { return {s.Sub16(6)}; }
  LookupList Lookups() const { return {s.Sub16(8)}; }
};

// An extension subtable: the real type and subtable (empty when it is not
// format 1).
struct ExtensionSubtable {
  Span s;
  bool Valid() const { return s.U16(0) == 1; }
  uint16_t Type() const { return s.U16(2); }
  Span Subtable() const { return s.Sub32(4); }
};

// The start of every subtable but the context formats 3: format and
// coverage.
struct SubtableHead {
  Span s;
  uint16_t Format() const { return s.U16(0); }
  Coverage Cover() const { return {s.Sub16(2)}; }
};

// A single substitution: a delta (format 1) or a substitute per coverage
// index (format 2).
struct SingleSubst {
  Span s;
  uint16_t Format() const { return s.U16(0); }
  Coverage Cover() const { return {s.Sub16(2)}; }
  int16_t Delta() const { return s.S16(4); }
  uint32_t SubstituteCount() const { return s.Count(4, 6, 2); }
  uint16_t Substitute(uint32_t i) const { return s.U16(6 + 2 * size_t(i)); }
};

// A count of u16 values followed by the values (a multiple substitution's
// sequence, an alternate set, a ligature set's offsets).
struct U16Array {
  Span s;
  bool Empty() const { return s.Empty(); }
  uint32_t Count() const { return s.Count(0, 2, 2); }
  uint16_t At(uint32_t i) const { return s.U16(2 + 2 * size_t(i)); }
  Span Sub(uint32_t i) const { return s.Sub16(2 + 2 * size_t(i)); }
};

// A subtable whose records after the coverage are offsets to U16Arrays by
// coverage index (multiple and alternate substitutions, ligature sets).
struct SetsByCoverage {
  Span s;
  uint16_t Format() const { return s.U16(0); }
  Coverage Cover() const { return {s.Sub16(2)}; }
  uint32_t SetCount() const { return s.Count(4, 6, 2); }
  U16Array Set(uint32_t i) const { return {s.Sub16(6 + 2 * size_t(i))}; }
};

// One ligature: the glyph, its component count and the components after the
// first.
struct LigatureTable {
  Span s;
  uint16_t Glyph() const { return s.U16(0); }
  uint16_t ComponentCount() const { return s.U16(2); }
  bool HasComponents() const {
    uint16_t n = ComponentCount();
    return n != 0 && s.Has(4, 2 * size_t(n - 1));
  }
  uint16_t Component(uint32_t k) const { return s.U16(4 + 2 * size_t(k - 1)); }
};

// An anchor (formats 1-3; the device and contour fields do not apply at
// unit size without hinting).
struct Anchor {
  Span s;
  bool Read(int32_t* x, int32_t* y) const {
    uint16_t f = s.U16(0);
    if (f < 1 || f > 3 || !s.Has(0, 6)) return false;
    *x = s.S16(2);
    *y = s.S16(4);
    return true;
  }
};

// A mark array: class and anchor of each mark.
struct MarkArray {
  Span s;
  bool Record(int index, uint16_t* cls, int32_t* x, int32_t* y) const {
    if (uint32_t(index) >= s.Count(0, 2, 4)) return false;
    *cls = s.U16(2 + 4 * size_t(index));
    return Anchor{s.Sub16(2 + 4 * size_t(index) + 2)}.Read(x, y);
  }
};

// Mark-to-base, mark-to-ligature and mark-to-mark subtables share a head:
// mark coverage, base coverage, class count, mark array, base array.
struct MarkAttachSubtable {
  Span s;
  uint16_t Format() const { return s.U16(0); }
  Coverage MarkCoverage() const { return {s.Sub16(2)}; }
  Coverage BaseCoverage() const { return {s.Sub16(4)}; }
  uint16_t ClassCount() const { return s.U16(6); }
  MarkArray Marks() const { return {s.Sub16(8)}; }
  Span BaseArray() const { return s.Sub16(10); }
};

// An anchor matrix (base array, ligature component records, mark-2 array):
// rows of classCount anchor offsets.
struct AnchorMatrix {
  Span s;
  uint16_t classes;
  uint32_t Rows() const { return s.Count(0, 2, 2 * size_t(classes)); }
  Anchor At(uint32_t row, uint16_t cls) const {
    return {s.Sub16(2 + 2 * size_t(classes) * row + 2 * size_t(cls))};
  }
};

// The mark filtering sets of GDEF.
struct MarkGlyphSets {
  Span s;
  // Whether the glyph is in the set; false for a set the table lacks.
  bool Contains(uint16_t set, int32_t glyph) const {
    if (s.U16(0) != 1 || set >= s.Count(2, 4, 4)) return false;
    return CoverageIndex(s.Sub32(4 + 4 * size_t(set)), glyph) >= 0;
  }
};

}  // namespace zuhost::ot
