// Lifecycle entry points, version and the global font context.
#pragma once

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
