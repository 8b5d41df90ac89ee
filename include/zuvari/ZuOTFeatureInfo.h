// The parameter block of a call to the host's OpenType layout engine
// (IZuFontAccess::ZuApplyOTFeatures), its callbacks and its results.
//
// The caller zeroes a block, fills it and hands it to the host with a strike
// array that the host rewrites in place. Substitution calls (flag 1) pass a
// null start point; positioning calls (flag 2) pass two floats (x, y) and
// read back, in x and y of each strike, that glyph's accumulated position
// offset in em (y growing downwards): the advance changes of the glyphs
// before it plus its own placement, measured from its natural pen position
// (the start point is not added in). Glyph IDs are left as they are. A
// positioning call may also pass an array that receives each glyph's own
// placement, the part of that offset that moves the glyph alone.
#pragma once

#include <cstdint>

#include "zuvari/ZuTypes.h"

// Called by the host for each substitution, in the order performed; glyphIndex
// is the index in the glyph array at that moment. Returns 0.
typedef int (*ZuOTSubstitutionProc)(void* clientData, int glyphIndex, int event,
                                    int count);
// Called by the host while a mark attaches to a ligature: the library writes
// into result the ligature component (0 = first) that holds the mark at
// glyphIndex. Returns 0.
typedef int (*ZuOTPositioningProc)(void* clientData, int glyphIndex, int* result);

// Substitution events.
enum ZuOTSubstEvent : int {
  kZuOTEventSingle = 1,          // one glyph replaced by one
  kZuOTEventMultiple = 2,        // the glyph at glyphIndex replaced by count glyphs
  kZuOTEventSingleOther = 8,     // one-for-one, recorded even by loggers ignoring 1
  kZuOTEventLigatureStart = 16,  // a ligature component; on the first one count
                                 // is the number of components, later ones but
                                 // the last give 0 or 1
  kZuOTEventLigatureEnd = 32,    // the last component; count = components
};

// Results of the layout call.
enum ZuOTLayoutStatus : int {
  kZuOTOk = 0,
  // The array is too small: count and capacity hold what is needed; nothing
  // was changed and no procedure was called.
  kZuOTArrayTooSmall = 6,
  // The font has no such table: the caller carries on as if nothing applied.
  kZuOTNoTable = 11,
};

// Values of fFlags.
enum : uint16_t {
  kZuOTSubstitute = 1,   // GSUB
  kZuOTPosition = 2,     // GPOS
  kZuOTRightToLeft = 8,  // right-to-left positioning
};

// Block versions.
constexpr uint16_t kZuOTFeatureInfoVersion = 3;
constexpr uint16_t kZuOTFeatureInfoVersionArabicProbe = 2;

// Change-attribute bits that a positioning call sets for marks: the two kinds
// of mark attachment. A mark on a base or a ligature component (its offset is
// relative to the origin of the glyph it sits on), and a mark on a mark (its
// offset is relative to the mark's own pen position).
constexpr uint8_t kZuOTChangeMarkOnBase = 0x40;
constexpr uint8_t kZuOTChangeMarkOnMark = 0x80;

// Default alternate choice.
constexpr int kZuOTChoiceDefault = -1;

struct ZuOTCallbacks {
  ZuOTSubstitutionProc fSubstitutionProc;  // or null
  ZuOTPositioningProc fPositioningProc;    // or null
  void* fClientData;                       // first argument of both procedures
  intptr_t fReserved;                      // 0
};

struct _t_ZuOTFeatureInfo {
  uint16_t fVersion;  // 3 (2 in the Arabic self-test)
  uint16_t fFlags;    // kZuOTSubstitute or kZuOTPosition, plus
                      // kZuOTRightToLeft for right-to-left positioning
  const ZuOTTag* fTags;     // fCount tags
  int32_t fCount;           // number of tags
  const int32_t* fChoices;  // one alternate choice per tag, counted as
                            // feature values: -1 (default), 0 and 1 the
                            // first alternate, n the n-th; or null
  uint8_t* fChangeAttribs;  // one byte per glyph of the array, or null
  const int32_t* fRanges;   // two ints per tag: first and last glyph index
                            // (inclusive), or null for the whole array
  const char* fScriptTag;   // zero-terminated ("arab", "DFLT" ...)
  const char* fLanguageTag; // zero-terminated ("dflt" ...)
  ZuOTCallbacks* fCallbacks;
  // Positioning only: null, or two floats (x, y) per glyph of the array
  // where the host writes each glyph's own placement in em (y growing
  // downwards): the part of its record's offset that moves it and not the
  // glyphs after it, so that the record less the placement is the advance
  // changes of the glyphs before it. A host that does not write them leaves
  // them as the caller set them.
  float* fPlacements;
};
