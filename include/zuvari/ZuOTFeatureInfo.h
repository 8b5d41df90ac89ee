// The parameter block of the host's OpenType layout call, its callbacks and
// its results.
#pragma once

#include <cstdint>

#include "zuvari/ZuTypes.h"

// Called by the host for each substitution, in the order performed, with the
// glyph's index in the array at that moment; returns 0.
typedef int (*ZuOTSubstitutionProc)(void* clientData, int glyphIndex, int event,
                                    int count);
// Called while a mark is attached; the library writes the component the mark
// belongs to into result; returns 0.
typedef int (*ZuOTPositioningProc)(void* clientData, int glyphIndex, int* result);

// Substitution events.
enum ZuOTSubstEvent : int {
  kZuOTEventSingle = 1,          // one glyph replaced by one
  kZuOTEventMultiple = 2,        // one glyph replaced by count glyphs
  kZuOTEventSingleOther = 8,     // one for one, recorded by every logger
  kZuOTEventLigatureStart = 16,  // a ligature component but the last
  kZuOTEventLigatureEnd = 32,    // the last component; count = components
};

// Results of the layout call.
enum ZuOTLayoutStatus : int {
  kZuOTOk = 0,
  kZuOTArrayTooSmall = 6,  // count and capacity written back, nothing changed
  kZuOTNoTable = 11,       // the font has no such table
};

// Values of fFlags.
enum : uint16_t {
  kZuOTSubstitute = 1,
  kZuOTPosition = 2,
  kZuOTRightToLeft = 8,
};

struct ZuOTCallbacks {
  ZuOTSubstitutionProc fSubstitutionProc;  // or null
  ZuOTPositioningProc fPositioningProc;    // or null
  void* fClientData;  // first argument of both procedures
  intptr_t fReserved;  // 0
};

// The caller zeroes the block and fills it.
struct _t_ZuOTFeatureInfo {
  uint16_t fVersion;  // 3
  uint16_t fFlags;    // kZuOTSubstitute or kZuOTPosition (| kZuOTRightToLeft)
  const ZuOTTag* fTags;  // fCount tags
  int32_t fCount;
  const int32_t* fChoices;   // alternate per tag (-1 default), or null
  uint8_t* fChangeAttribs;   // one byte per glyph, or null
  const int32_t* fRanges;    // first and last glyph index per tag, or null
  const char* fScriptTag;    // "DFLT", "arab", ...
  const char* fLanguageTag;  // "dflt", ...
  ZuOTCallbacks* fCallbacks;
};
