// The one-value properties the library asks per character (bidi classes,
// script, kind, mirror presence), answered from a compact two-stage table
// built from the character records: a block number per 128 code points,
// then a property row number per code point. The table is built on the
// first query that needs it, once per initialisation of the records, so
// that a host pays for it only when it asks per character. The inline
// accessors are for the library's own callers, valid once
// ZuUDEnsureCharProps() answered true.
#pragma once

#include <atomic>
#include <cstdint>

#include "zuvari/ZuUnicodeData.h"

struct ZuUDCharProps {
  uint8_t fBidi;        // ZuUDBidiClass: ZuDSType, the stored classes folded
  uint8_t fLegacyBidi;  // ZuUDBidiClassLegacy
  uint8_t fKind;        // ZuUDCharKind: 3 mark, 2 decomposable, 1 other
  uint8_t fFlags;       // kZuUDOneMirror, kZuUDNoMirror
  int16_t fScript;      // ZuUDScript
};

// The mirror property is exactly one character; it is none.
constexpr uint8_t kZuUDOneMirror = 0x1;
constexpr uint8_t kZuUDNoMirror = 0x2;

constexpr unsigned kZuUDPropsBlock = 128;
constexpr unsigned kZuUDPropsBlocks = (kZuUDLastCodePoint + 1) / kZuUDPropsBlock;
constexpr unsigned kZuUDPropsMaxBlocks = 256;
static_assert(256 % kZuUDPropsBlock == 0, "a block lies within one page of the records");

// The table in one piece, so that one address reaches all of it.
struct ZuUDPropsTable {
  // Per block of 128 code points, the offset of its rows in fRows.
  uint16_t fBlockAt[kZuUDPropsBlocks];
  // The bidi class of each row, apart for the shortest way to it.
  uint8_t fBidiOfRow[256];
  uint8_t fRows[kZuUDPropsMaxBlocks * kZuUDPropsBlock];
};
extern ZuUDPropsTable gZuUDPropsTable;
extern ZuUDCharProps gZuUDProps[256];
// Set once the table is built and answers (published with release order).
extern std::atomic<bool> gZuUDPropsReady;

inline unsigned ZuUDPropsRowOf(unsigned int codePoint) {
  if (codePoint > kZuUDLastCodePoint) return 0;
  return gZuUDPropsTable.fRows[gZuUDPropsTable.fBlockAt[codePoint / kZuUDPropsBlock] +
                               codePoint % kZuUDPropsBlock];
}
inline const ZuUDCharProps& ZuUDPropsOf(unsigned int codePoint) {
  return gZuUDProps[ZuUDPropsRowOf(codePoint)];
}
inline bool ZuUDHasOneMirror(unsigned int codePoint) {
  return ZuUDPropsOf(codePoint).fFlags & kZuUDOneMirror;
}
inline uint16_t ZuUDBidiClassOf(unsigned int codePoint) {
  return gZuUDPropsTable.fBidiOfRow[ZuUDPropsRowOf(codePoint)];
}

// Builds the table from the records; false when it would not fit, and the
// queries then read the records.
bool ZuUDBuildCharProps();

// Whether the table answers, building it on the first call after the
// records are inflated. A thread that finds another one building it gets
// false and reads the records meanwhile.
bool ZuUDEnsureCharProps();
