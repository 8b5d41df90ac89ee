// The engine's working copy of a call's glyphs: per-glyph state, the gap
// buffer that holds them, the feature ranges over them and the events that
// substitutions report.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zuhost::ot {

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
  // The glyphs in order, without the gap (the storage is kept for the
  // next call).
  std::vector<Glyph>& Ordered() {
    MoveGap(size());
    fV.resize(size());
    fGapLen = 0;
    return fV;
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

// A substitution event for the caller's procedure.
struct Event {
  int index, event, count;
};

}  // namespace zuhost::ot
