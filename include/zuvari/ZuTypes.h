// Basic types shared by the host and the library.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zuvari/ZuExport.h"

// Status code of every growing operation when memory runs out.
constexpr int kZuErrNoMemory = 5;

// Signed 16-bit script number: the classic Macintosh script codes 0-32 and
// the library's own codes 79-89; -1 means none, -2 is the base engine.
typedef int16_t ZuScriptCode;
constexpr ZuScriptCode kZuScriptNone = -1;

// Low byte: row of the language table; high byte: sub-language.
typedef uint16_t ZuLanguageCode;

// Code-page number (Windows pages, 10000+ Macintosh, 8859n with a leading 8,
// 65001 UTF-8, 1200/1201 UTF-16 LE/BE, 10100-10103 legacy Arabic fonts).
typedef int ZuCodePage;

// An OpenType tag: four characters in reading order, the first character in
// the lowest-addressed byte.
typedef uint32_t ZuOTTag;

constexpr ZuOTTag ZuMakeOTTag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 |
         uint32_t(uint8_t(t[2])) << 16 | uint32_t(uint8_t(t[3])) << 24;
}

// A setting or attribute code: four characters, the first in the highest byte.
constexpr int32_t ZuMakeCode(const char (&t)[5]) {
  return int32_t(uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
                 uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3])));
}

// Bidi classes. 20-25 are the library's own stored classes that the
// character database folds before answering.
enum ZuDSType : int16_t {
  kZuDSNone = 0,
  kZuDSL = 1,
  kZuDSLRE = 2,
  kZuDSLRO = 3,
  kZuDSR = 4,
  kZuDSAL = 5,
  kZuDSRLE = 6,
  kZuDSRLO = 7,
  kZuDSPDF = 8,
  kZuDSEN = 9,
  kZuDSES = 10,
  kZuDSET = 11,
  kZuDSAN = 12,
  kZuDSCS = 13,
  kZuDSNSM = 14,
  kZuDSBN = 15,
  kZuDSB = 16,
  kZuDSS = 17,
  kZuDSWS = 18,
  kZuDSON = 19,
};

// Bidi resolver choice.
enum ZuDSAlgorithm : int {
  ZuDSLv2 = 0,
  ZuDSUC24 = 1,
  ZuDSPk2 = 2,
  ZuDSLv1 = 3,
  ZuDSLv2Alt = 4,
  ZuDSUC24Current = 5,
};

// Opaque host handles: the library only passes them back to the host.
struct ZuFontDict;
struct ZuFontInstance;
struct ZuFamilyList;
struct ZuFamily;
struct ZuMutex;
struct ZuReadWriteLock;

// A strike: glyph ID and position.
struct ZuRealGlyphPoint {
  int32_t fGlyphID;
  float fX;
  float fY;
};
static_assert(sizeof(ZuRealGlyphPoint) == 12, "strike layout");
