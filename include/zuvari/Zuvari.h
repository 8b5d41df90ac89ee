// Lifecycle entry points, version and the global font context.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zuvari/ZuFontContext.h"
#include "zuvari/ZuMem.h"
#include "zuvari/ZuTypes.h"

class ZuPath;
class ZuKeyboardMgr;
class ZuFromUnicodeTranslator;

// The external Arabic engine's entry-point table, fetched from the client
// settings on first use. Word 0 says the engine is present, word 1 that the
// fetch was tried, word 5 is preset to 256 before asking the host.
struct ZuOKASettings {
  uint8_t fBytes[16];
};
struct ZuOKAFuncTable {
  intptr_t OKAPresent;
  intptr_t OKATried;
  void (*OKAReloadFonts)();
  void (*OKAReleaseFonts)();
  bool (*OKAIsAvailable)();
  intptr_t OKAPresetWord;
  void* (*OKANewContext)();
  void (*OKADisposeContext)(void* context);
  int (*OKAGetMarkClass)(ZuFontDict* font, unsigned short ch);
  void* (*OKAGetOutput)(void* context);
  int (*OKAGetOutputCount)(void* context);
  int (*OKAShapeText)(void* context, const unsigned int* text, int n,
                      float hsize, float vsize, ZuOKASettings* settings,
                      unsigned short* variants);
  void (*OKASetFont)(void* context, ZuFontDict* font);
  bool (*OKAIsEngineFont)(ZuFontDict* font);
  float* (*OKAGetTrackingBuffer)(void* context, int n);
  unsigned short* (*OKAGetVariantBuffer)(void* context, int n);
  ZuOKASettings (*OKAGetSettings)(void* context);
  float (*OKAGetSpaceWidth)(void* context);
  void (*OKASetExkh)(void* context, float value);
  void (*OKASetExkv)(void* context, float value);
  void (*OKASetInkh)(void* context, float value);
  void (*OKASetInkv)(void* context, float value);
};
static_assert(sizeof(ZuOKAFuncTable) == 22 * sizeof(void*),
              "the engine table is 22 pointer-sized words");

// One output record of the engine's last shaping (word 9 of the table; word
// 10 gives their number). A cluster's first record names its first input
// character (source, counted from the start of the shaped text), the
// characters it covers and its records; the cluster's other records carry
// source -1. Private-use codes U+E0FE, U+E0FF, U+E3BD, U+E3BE, U+E3FD and
// U+E3FE are drawn with the glyph of U+E3FF, which is a word space. The
// unnamed bytes belong to the engine.
struct ZuOKAOutputRecord {
  int32_t fCode;
  int32_t fSource;
  int32_t fCharCount;
  int32_t fGlyphCount;
  int32_t fHiddenCount;
  uint8_t fEngine1[12];
  uint8_t fHidden;        // 1: the record shows no glyph
  uint8_t fEngine2;
  uint8_t fSpaceCluster;  // nonzero on the first record of a space cluster
  uint8_t fEngine3[9];
  float fX;
  float fY;
  float fAdvance;
};
static_assert(sizeof(ZuOKAOutputRecord) == 56, "engine output record size");
static_assert(offsetof(ZuOKAOutputRecord, fCode) == 0, "code");
static_assert(offsetof(ZuOKAOutputRecord, fSource) == 4, "source");
static_assert(offsetof(ZuOKAOutputRecord, fCharCount) == 8, "character count");
static_assert(offsetof(ZuOKAOutputRecord, fGlyphCount) == 12, "glyph count");
static_assert(offsetof(ZuOKAOutputRecord, fHiddenCount) == 16, "hidden count");
static_assert(offsetof(ZuOKAOutputRecord, fHidden) == 32, "hidden");
static_assert(offsetof(ZuOKAOutputRecord, fSpaceCluster) == 34, "space cluster");
static_assert(offsetof(ZuOKAOutputRecord, fX) == 44, "x");
static_assert(offsetof(ZuOKAOutputRecord, fY) == 48, "y");
static_assert(offsetof(ZuOKAOutputRecord, fAdvance) == 52, "advance");

// The engine's code point of a word space, and the codes drawn with it.
constexpr int32_t kZuOKAWordSpaceCode = 0xE3FF;

extern "C" {
ZU_EXPORT extern ZuOKAFuncTable g_OKAFuncPtrs;
ZU_EXPORT extern IZuFontContext* gGlobalFontContext;
// Build identity for tools that scan the binary: marker, label, value.
ZU_EXPORT extern const char zus_builddate[];
ZU_EXPORT extern const char zus_buildversion[];
ZU_EXPORT extern const char zus_filervers[];
}

// Installs the hooks and prepares the services that need no font context.
// Answers the from-Unicode translator singleton once that exists, else null.
ZU_EXPORT ZuFromUnicodeTranslator* ZuvariPreInitialize(_t_ZuMemObj* hooks);
ZU_EXPORT ZuKeyboardMgr* ZuvariInitialize(ZuPath* dbPath, ZuPath* userDbPath,
                                          short clientArea, short clientType);
ZU_EXPORT void ZuvariTerminate();
ZU_EXPORT uint32_t ZuGetVersion();

ZU_EXPORT IZuFontContext* ZuvariFontContext();
ZU_EXPORT void ZuvariSetFontContext(IZuFontContext* context);
ZU_EXPORT IZuFontAccess* ZuvariFontAccess();
ZU_EXPORT IZuFontInfo* ZuvariFontInfo();
ZU_EXPORT IZuMultiProcessing* ZuvariMultiProcessing();
ZU_EXPORT IZuClientSettings* ZuvariSettings();
