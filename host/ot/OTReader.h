// Bounds-checked big-endian readers over font table bytes.
//
// Every read is checked against the span it reads from: a read past the end
// answers 0, and a sub-table at a null or out-of-range offset is an empty
// span. Since a zero count or a zero format means "nothing here", corrupted or
// truncated tables degrade to applying nothing instead of reading out of
// bounds. Array counts are clamped to what the span can hold, so no loop over
// a bogus count runs longer than the table is big.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuhost::ot {

class Span {
 public:
  Span() = default;
  Span(const uint8_t* data, size_t size) : fData(size ? data : nullptr), fSize(data ? size : 0) {}

  bool Empty() const { return fSize == 0; }
  size_t Size() const { return fSize; }
  const uint8_t* Data() const { return fData; }
  bool Has(size_t off, size_t n) const { return off <= fSize && n <= fSize - off; }

  uint8_t U8(size_t off) const { return Has(off, 1) ? fData[off] : 0; }
  uint16_t U16(size_t off) const {
    return Has(off, 2) ? uint16_t(fData[off] << 8 | fData[off + 1]) : 0;
  }
  int16_t S16(size_t off) const { return int16_t(U16(off)); }
  uint32_t U32(size_t off) const {
    return Has(off, 4) ? uint32_t(fData[off]) << 24 | uint32_t(fData[off + 1]) << 16 |
                             uint32_t(fData[off + 2]) << 8 | uint32_t(fData[off + 3])
                       : 0;
  }
  uint32_t Tag(size_t off) const { return U32(off); }

  // The sub-table at a 16-bit offset stored at `at` (relative to this span).
  Span Sub16(size_t at) const { return At(U16(at)); }
  Span Sub32(size_t at) const { return At(U32(at)); }
  // The span from `off` to the end; empty for 0 or past the end.
  Span At(size_t off) const {
    if (off == 0 || off >= fSize) return Span();
    return Span(fData + off, fSize - off);
  }

  // A count stored at countOff of elements of elemSize bytes starting at
  // firstOff, clamped to the elements that lie inside the span.
  uint32_t Count(size_t countOff, size_t firstOff, size_t elemSize) const {
    uint32_t n = U16(countOff);
    if (elemSize == 0) return n;
    if (firstOff >= fSize) return 0;
    size_t room = (fSize - firstOff) / elemSize;
    return n < room ? n : uint32_t(room);
  }

 private:
  const uint8_t* fData = nullptr;
  size_t fSize = 0;
};

constexpr uint32_t MakeTag(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 |
         uint32_t(uint8_t(c)) << 8 | uint32_t(uint8_t(d));
}

// Coverage index of a glyph, or -1.
int CoverageIndex(const Span& coverage, int32_t glyph);
// Class of a glyph in a class definition (0 when not listed).
uint16_t ClassOf(const Span& classDef, int32_t glyph);

}  // namespace zuhost::ot
