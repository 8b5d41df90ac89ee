// The library's character database: per-character names, bidi classes,
// decompositions, case and mirror mappings, Arabic presentation forms,
// scripts and mark kinds, answered by one query function.
#pragma once

#include <cstdint>

#include "zuvari/ZuTypes.h"

// Selector low byte of ZuUDGetCharacterProperty. With a non-zero high byte
// the code-point lists (4-9 and 12) are answered as UTF-16 instead of
// UTF-32.
enum ZuUDProperty : unsigned short {
  ZuUDName = 0,               // NUL-terminated upper-case ASCII name
  ZuUDBidiClass = 1,          // u16 ZuDSType
  ZuUDBidiClassLegacy = 2,    // u16 ZuDSType, the older classes
  ZuUDDecompositionTag = 3,   // u16 tag (table below)
  ZuUDDecomposition = 4,      // list: the first decomposition sequence
  ZuUDUppercase = 5,          // list
  ZuUDLowercase = 6,          // list
  ZuUDTitlecase = 7,          // list
  ZuUDMirror = 8,             // list: the mirror character
  ZuUDArabicForms = 9,        // list: isolated, initial, medial, final
  ZuUDCharKind = 10,          // i32: 3 mark, 2 decomposable, 1 other
  ZuUDScript = 11,            // i16 ZuScriptCode
  ZuUDFullDecomposition = 12, // list: every equivalent sequence, 1 between
};

// Selector high byte asking for UTF-16 lists.
constexpr unsigned short kZuUDUTF16Lists = 0x0100;

// Results of ZuUDGetCharacterProperty.
constexpr int kZuUDOK = 0;
constexpr int kZuUDBufferTooSmall = 1;
constexpr int kZuUDBadArgument = 3;

// Decomposition tags.
enum ZuUDDecompositionTagValue : unsigned short {
  kZuUDTagNone = 0, kZuUDTagCanonical = 1, kZuUDTagFont = 2,
  kZuUDTagNoBreak = 3, kZuUDTagInitial = 4, kZuUDTagMedial = 5,
  kZuUDTagFinal = 6, kZuUDTagIsolated = 7, kZuUDTagCircle = 8,
  kZuUDTagSuper = 9, kZuUDTagSub = 10, kZuUDTagVertical = 11,
  kZuUDTagWide = 12, kZuUDTagNarrow = 13, kZuUDTagSmall = 14,
  kZuUDTagSquare = 15, kZuUDTagFraction = 16, kZuUDTagCompat = 17,
};

// Stored bidi classes beyond ZuDSType that the queries fold: the classes
// of U+002B/U+002D, U+002F, U+00AD and U+2044 changed after Unicode 3.2.
constexpr uint16_t kZuUDStoredPlusMinus = 22;
constexpr uint16_t kZuUDStoredSolidus = 23;
constexpr uint16_t kZuUDStoredSoftHyphen = 24;
constexpr uint16_t kZuUDStoredFractionSlash = 25;

// List flags of a record.
enum : uint16_t {
  kZuUDListDecomposition = 1 << 0,
  kZuUDListUppercase = 1 << 1,
  kZuUDListLowercase = 1 << 2,
  kZuUDListTitlecase = 1 << 3,
  kZuUDListMirror = 1 << 4,
  kZuUDListArabicForms = 1 << 5,
};

// One character's record. A mapping word is one code point (0xFFFFFFFF:
// none) or, when its list flag is set, the number of pool entries of its
// list. Lists lie back to back from fPoolIndex in flag-bit order, the four
// Arabic forms last.
struct ZuUDRecord {
  uint32_t fName;             // offset in gStringPool; 0xFFFFFFFF: none
  int16_t fScript;            // ZuScriptCode; -1 shared by all scripts
  uint16_t fBidiClass;        // ZuDSType, or 22-25
  uint16_t fDecompositionTag;
  uint16_t fPoolIndex;        // 0xFFFF: no lists
  uint16_t fListFlags;
  uint16_t fFiller;
  uint32_t fDecomposition;
  uint32_t fUppercase;
  uint32_t fLowercase;
  uint32_t fTitlecase;
  uint32_t fMirror;
};
static_assert(sizeof(ZuUDRecord) == 36, "character record layout");

constexpr uint32_t kZuUDNoMapping = 0xFFFFFFFF;
constexpr uint16_t kZuUDNoPool = 0xFFFF;
// Code points up to this one can have records.
constexpr unsigned kZuUDLastCodePoint = 0x2FFFF;

extern "C" {
// The embedded zlib streams (RFC 1950).
ZU_EXPORT extern const unsigned char gZippedUnicodeDatabase[];
ZU_EXPORT extern const unsigned char gZippedStringPool[];
ZU_EXPORT extern const unsigned char gZippedCharacterPool[];
// What they inflate to: the records, the names, the code-point pool.
ZU_EXPORT extern ZuUDRecord gUnicodeDatabase[];
ZU_EXPORT extern char gStringPool[];
ZU_EXPORT extern uint32_t gCharacterPool[];
// One entry per page of 256 code points (U+0000..U+2FFFF): null for a page
// without records, else 256 record numbers, 1-based, 0 for none.
ZU_EXPORT extern const unsigned short* const gUnicodeDatabaseMainTable[768];
}

// Inflates the tables. Called once by ZuvariPreInitialize; answers 0, or
// when a stream does not inflate to its size kZuErrNoMemory (zlib ran out
// of memory) or -1; the tables then stay empty and every query answers the
// default record.
ZU_EXPORT int ZuUDInitialize();

// Answers one property of a code point into buffer. size: in, the buffer's
// size in bytes; out, the bytes of the data (without a list's or name's
// terminator, which the buffer must hold too). Results: kZuUDOK,
// kZuUDBufferTooSmall (nothing written, size tells what the data needs),
// kZuUDBadArgument. Code points without a record answer the default record:
// no name, class L, script 0, no mappings.
ZU_EXPORT int ZuUDGetCharacterProperty(unsigned int codePoint,
                                       unsigned short selector, void* buffer,
                                       int* size);
