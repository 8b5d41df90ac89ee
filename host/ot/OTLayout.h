// The reference host's OpenType layout engine: GSUB, GPOS and GDEF applied
// to a strike array as the library's layout call describes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "ot/OTReader.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace zuhost::ot {

// The tables a layout engine reads. The bytes stay owned by the caller and
// must outlive the engine.
struct FaceTables {
  Span gsub, gpos, gdef;
  Span hmtx;               // horizontal advances (for positioning)
  uint16_t numHMetrics = 0;
  uint16_t unitsPerEm = 1000;
};

// Status for a malformed call (null array with glyphs, negative counts ...).
constexpr int kLayoutBadArgument = 3;

// One glyph's position in font units, y growing upwards: the advance after
// positioning and the offset from the pen position, as shaping engines
// usually report them. Marks' offsets already include their bases'.
struct RawPosition {
  int32_t xAdvance, yAdvance, xOffset, yOffset;
};

class Layout {
 public:
  explicit Layout(const FaceTables& tables);

  bool HasGSUB() const { return !fT.gsub.Empty(); }
  bool HasGPOS() const { return !fT.gpos.Empty(); }
  bool HasGlyphClasses() const { return !fGlyphClassDef.Empty(); }
  // GDEF glyph class (1 base, 2 ligature, 3 mark, 4 component; 0 none).
  uint16_t GlyphClass(int32_t glyph) const {
    if (fClassesBySearch) return ClassOf(fGlyphClassDef, glyph);
    return glyph >= 0 && size_t(glyph) < fClasses.size() ? fClasses[size_t(glyph)] : 0;
  }
  int32_t Advance(int32_t glyph) const {
    if (glyph < 0 || fT.numHMetrics == 0) return 0;
    uint32_t i = uint32_t(glyph) < fT.numHMetrics ? uint32_t(glyph) : fT.numHMetrics - 1u;
    return fT.hmtx.U16(4 * size_t(i));
  }
  uint16_t UnitsPerEm() const { return fT.unitsPerEm; }

  // The layout call: substitution when start is null, positioning otherwise.
  int Apply(ZuRealGlyphPoint* glyphs, int* count, int* capacity,
            _t_ZuOTFeatureInfo* info, float* start) const;

  // Positioning only, giving the raw positions (for comparisons with other
  // engines and for tests); same status codes as Apply.
  int PositionRaw(const ZuRealGlyphPoint* glyphs, int count,
                  const _t_ZuOTFeatureInfo* info, std::vector<RawPosition>* out) const;

  // Whether GSUB or GPOS has the feature for the script and language (null or
  // "dflt" language: the default language system), with the fallbacks of the
  // script to "DFLT" and "dflt".
  bool HasFeature(ZuOTTag feature, const char* script, const char* language) const;
  // Distinct feature tags of both tables for the script and language, GSUB's
  // first, in table order.
  void Features(const char* script, const char* language, std::vector<ZuOTTag>* out) const;

  // Internal: table access for the appliers.
  const FaceTables& Tables() const { return fT; }
  const Span& MarkAttachClassDef() const { return fMarkAttachClassDef; }
  const Span& MarkGlyphSets() const { return fMarkGlyphSets; }
  // Whether a lookup of GSUB (false) or GPOS (true) may start at the glyph:
  // false only when no subtable's first coverage holds it.
  bool MayStart(bool gpos, uint16_t lookup, int32_t glyph) const;
  // The set behind MayStart (null: the lookup may start anywhere).
  const std::vector<uint64_t>* StartSet(bool gpos, uint16_t lookup) const;
  static bool InSet(const std::vector<uint64_t>* set, int32_t glyph) {
    if (!set) return true;
    size_t w = size_t(glyph) / 64;
    return w < set->size() && ((*set)[w] >> (glyph % 64) & 1);
  }
  // The classes by glyph of a class definition that pair adjustments or
  // context rules of GSUB (false) or GPOS (true) use; null when it is not
  // kept flat (then ClassOf answers).
  const std::vector<uint16_t>* FlatClasses(bool gpos, const Span& classDef) const;

 private:
  // Per lookup, the glyphs its subtables' first coverages hold, built on
  // first use; a lookup without a set may start anywhere.
  // With them, the class definitions of the table flattened by glyph,
  // sorted by their address in the table.
  struct FlatClassDef {
    const uint8_t* at;
    std::vector<uint16_t> classes;
  };
  struct Digest {
    std::vector<std::vector<uint64_t>> sets;
    std::vector<FlatClassDef> classDefs;
  };
  void BuildDigest(bool gpos) const;
  void FlattenClassDefs(bool gpos) const;
  void ReadGlyphClasses();
  // GDEF glyph classes by glyph, read when the layout is made.
  std::vector<uint8_t> fClasses;
  bool fClassesBySearch = false;
  mutable Digest fDigest[2];
  mutable std::once_flag fDigestOnce[2];
  mutable std::atomic<bool> fDigestBuilt[2] = {false, false};

  FaceTables fT;
  Span fGlyphClassDef, fMarkAttachClassDef, fMarkGlyphSets;
};

// Font tag (big-endian, first character highest) of a ZuOTTag (first
// character in the lowest-addressed byte), and back.
uint32_t FontTagOf(ZuOTTag tag);
ZuOTTag ZuTagOf(uint32_t fontTag);
// A zero-terminated tag string as a font tag (padded with spaces).
uint32_t FontTagOfString(const char* s);

}  // namespace zuhost::ot
