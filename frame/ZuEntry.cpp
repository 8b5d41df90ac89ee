#include <cstring>

#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/ZuUnicodeData.h"
#include "zuvari/Zuvari.h"
#include "zuvari/ZuTranslator.h"
#include "zuvari/ZuFontDatabase.h"
#include "encodings/ZuTranslatorImpl.h"
#include "zuvari/ZuKeyboardMgr.h"

// Later services hook their start-up and shut-down in here as they land.

IZuFontContext* gGlobalFontContext = nullptr;
ZuOKAFuncTable g_OKAFuncPtrs = {};

// Each identity text is a marker word, a label and the value, so that tools
// can find it in the file.
#define ZU_BUILD_MARKER "@(#)"
const char zus_builddate[] = ZU_BUILD_MARKER "BuildDate:" __DATE__ " " __TIME__;
const char zus_buildversion[] = ZU_BUILD_MARKER "BuildVersion:" "102.7893";
const char zus_filervers[] = ZU_BUILD_MARKER "FileVersion : " "3.1.0";

namespace {
constexpr uint32_t kVersionMajor = 3, kVersionMinor = 1, kVersionPatch = 0;
}

uint32_t ZuGetVersion() {
  return kVersionMajor << 16 | kVersionMinor << 8 | kVersionPatch;
}

ZuFromUnicodeTranslator* ZuvariPreInitialize(_t_ZuMemObj* hooks) {
  InitZuMem(hooks);
  // The external engine's table is fetched afresh on its first use.
  g_OKAFuncPtrs.OKAPresent = 0;
  g_OKAFuncPtrs.OKATried = 0;
  ZuUDInitialize();
  ZuToUnicodeTranslatorInitialize();
  return ZuFromUnicodeTranslatorInitialize();
}

ZuKeyboardMgr* ZuvariInitialize(ZuPath* dbPath, ZuPath* userDbPath,
                                 short clientArea, short clientType) {
  ZuPlatformUtils::SetClientArea(clientArea);
  // The default font information reads the client type when it picks
  // default fonts.
  ZuPlatformUtils::SetClientType(clientType);
  if (IZuFontDatabase* fontDB = IZuFontDatabase::GetZuFontDatabase())
    fontDB->SetDBPaths(dbPath, userDbPath);
  return ZuKeyboardMgr::GetZuKeyboardMgr();
}

void ZuvariTerminate() {
  IZuFontDatabase::ReleaseZuFontDatabase();
  ZuKeyboardMgr::ReleaseZuKeyboardMgr();
}

IZuFontContext* ZuvariFontContext() { return gGlobalFontContext; }

void ZuvariSetFontContext(IZuFontContext* context) {
  // Host handles the translators hold belong to the old context's font
  // access: they go back to it while it is still there.
  if (context != gGlobalFontContext) ZuReleaseHostTranscoders();
  gGlobalFontContext = context;
}

IZuFontAccess* ZuvariFontAccess() {
  return gGlobalFontContext ? gGlobalFontContext->Access() : nullptr;
}

IZuFontInfo* ZuvariFontInfo() {
  return gGlobalFontContext ? gGlobalFontContext->Info() : nullptr;
}

IZuMultiProcessing* ZuvariMultiProcessing() {
  return gGlobalFontContext ? gGlobalFontContext->MultiProcessing() : nullptr;
}

IZuClientSettings* ZuvariSettings() {
  return gGlobalFontContext ? gGlobalFontContext->Settings() : nullptr;
}
