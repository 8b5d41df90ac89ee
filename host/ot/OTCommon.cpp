// Coverage and class-definition lookups, tag conversions.
#include "ot/OTLayout.h"

namespace zuhost::ot {

namespace {

// Format 2 of coverage and class-definition tables: sorted range records
// (first glyph, last glyph, value) after a count at 2. The offset of the
// record whose range holds the glyph, 0 when none does.
size_t RangeRecordOf(const Span& table, int32_t glyph) {
  uint32_t lo = 0, hi = table.Count(2, 4, 6);
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    size_t r = 4 + 6 * size_t(mid);
    uint16_t first = table.U16(r), last = table.U16(r + 2);
    if (glyph < first) hi = mid;
    else if (glyph > last) lo = mid + 1;
    else return r;
  }
  return 0;
}

}  // namespace

int CoverageIndex(const Span& cov, int32_t glyph) {
  if (glyph < 0 || glyph > 0xFFFF) return -1;
  uint16_t format = cov.U16(0);
  if (format == 1) {
    uint32_t n = cov.Count(2, 4, 2);
    uint32_t lo = 0, hi = n;
    while (lo < hi) {
      uint32_t mid = (lo + hi) / 2;
      uint16_t g = cov.U16(4 + 2 * mid);
      if (g == glyph) return int(mid);
      if (g < glyph) lo = mid + 1; else hi = mid;
    }
    return -1;
  }
  if (format == 2) {
    size_t r = RangeRecordOf(cov, glyph);
    return r ? int(cov.U16(r + 4)) + (glyph - cov.U16(r)) : -1;
  }
  return -1;
}

uint16_t ClassOf(const Span& cd, int32_t glyph) {
  if (glyph < 0 || glyph > 0xFFFF) return 0;
  uint16_t format = cd.U16(0);
  if (format == 1) {
    uint16_t start = cd.U16(2);
    uint32_t n = cd.Count(4, 6, 2);
    if (glyph < start || uint32_t(glyph - start) >= n) return 0;
    return cd.U16(6 + 2 * size_t(glyph - start));
  }
  if (format == 2) {
    size_t r = RangeRecordOf(cd, glyph);
    return r ? cd.U16(r + 4) : 0;
  }
  return 0;
}

uint32_t FontTagOf(ZuOTTag t) {
  return (t & 0xFF) << 24 | (t >> 8 & 0xFF) << 16 | (t >> 16 & 0xFF) << 8 | (t >> 24);
}

ZuOTTag ZuTagOf(uint32_t f) { return FontTagOf(f); }

uint32_t FontTagOfString(const char* s) {
  uint32_t tag = 0;
  bool ended = (s == nullptr);
  for (int i = 0; i < 4; ++i) {
    char c = ' ';
    if (!ended) {
      if (s[i] == 0) ended = true; else c = s[i];
    }
    tag = tag << 8 | uint8_t(c);
  }
  return tag;
}

}  // namespace zuhost::ot
