// The composer object: construction, destruction and its links to the font
// context and the external engine.
#include "composer/CalyraImpl.h"

#include <cstring>

#include "zuvari/ZuClientSettings.h"
#include "zuvari/ZuFontCache.h"
#include "zuvari/ZuFontContext.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/Zuvari.h"

const ZuJustificationParams kZuDefaultJustificationParams = {
    0.8f, 1.0f, 1.33f, 0, 0, 0, 1, 1, 1, -0.2333f, 0.08f, 0};

const uint8_t JustificationData::gCharTypeProperties[11] = {2, 0, 2, 1, 1, 2,
                                                            2, 0, 2, 1, 0};

IZuCalyra::~IZuCalyra() = default;
CalyraStyleClientControl::~CalyraStyleClientControl() = default;

CalyraImpl::CalyraImpl() : fFontContext(ZuvariFontContext()) {
  ReadClientSwitches();
}

CalyraImpl::~CalyraImpl() {
  // The external engine's context goes first, and only when one was made.
  if (fOKAContext && g_OKAFuncPtrs.OKADisposeContext)
    g_OKAFuncPtrs.OKADisposeContext(fOKAContext);
  fOKAContext = nullptr;
}

void CalyraImpl::ReadClientSwitches() {
  IZuClientSettings* settings = fFontContext ? fFontContext->Settings() : nullptr;
  if (!settings) return;
  struct Switch {
    int fCode;
    uint16_t* fMode;
  } switches[2] = {{kZuSettingsCodeComplementary, &fComplementaryFontMode},
                   {kZuSettingsCodeFallback, &fScriptFallbackMode}};
  for (const Switch& s : switches) {
    ClientSwitchRecord record = {0, int16_t(*s.fMode)};
    if (settings->GetClientData(kZuSettingsClassAll, s.fCode, &record,
                                int(sizeof record)) == 0)
      continue;
    // A mode the composer does not know keeps the preset.
    if (record.fValue >= 0 && record.fValue <= 2)
      *s.fMode = uint16_t(record.fValue);
  }
}

void* CalyraImpl::GetOKAContext() {
  // The engine's table is filled by the first question whether the engine
  // is there; a composer made before that makes its context here.
  if (!fOKAContext && IsOKAPresent(fFontContext) &&
      g_OKAFuncPtrs.OKANewContext)
    fOKAContext = g_OKAFuncPtrs.OKANewContext();
  return fOKAContext;
}

IZuFontAccess* CalyraImpl::Access() {
  return fFontContext ? fFontContext->Access() : nullptr;
}

IZuFontInfo* CalyraImpl::Info() {
  return fFontContext ? fFontContext->Info() : nullptr;
}

IZuFontCache* CalyraImpl::Cache() {
  return fFontContext ? fFontContext->Cache() : nullptr;
}

IZuFontCache* CalyraImpl::OpenFontCache() {
  IZuFontCache* cache = Cache();
  if (!cache) return nullptr;
  if (fCacheHolds++ == 0) cache->Open();
  return cache;
}

void CalyraImpl::CloseFontCache(IZuFontCache* cache) {
  if (!cache || fCacheHolds <= 0) return;
  if (--fCacheHolds == 0) cache->Close();
}

void CalyraImpl::SetBidiAlgorithm(ZuDSAlgorithm algorithm) {
  fBidiAlgorithm = algorithm;
  fBidiClassProperty = algorithm == ZuDSUC24Current ? 1 : 2;
}
