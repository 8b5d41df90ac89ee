// A composer over the fake host: a font context with the fake font access,
// font information, font cache and (optionally) client settings, installed
// as the global context while composers are made.
#pragma once

#include <gtest/gtest.h>

#include "ZuFakeHost.h"
#include "ZuFakeStyleClient.h"
#include "ZuTestHooks.h"
#include "composer/CalyraImpl.h"
#include "zuvari/Zuvari.h"

namespace zutest {

// Reaches the composer's members that only the pipeline writes.
struct TestComposer : CalyraImpl {
  using CalyraImpl::CloseFontCache;
  using CalyraImpl::OpenFontCache;
  using CalyraImpl::fComplementaryWhich;
  using CalyraImpl::fGlyphScale;
  using CalyraImpl::fGlyphWidths;
  using CalyraImpl::fHSize;
  using CalyraImpl::fInputCharTypes;
  using CalyraImpl::fLanguage;
  using CalyraImpl::fLevel;
  using CalyraImpl::fOKAContext;
  using CalyraImpl::fSavedUnicodes;
  using CalyraImpl::fScript;
  using CalyraImpl::fSliceRemaining;
  using CalyraImpl::fStrikes;
  using CalyraImpl::fSubSliceOutputStart;
  using CalyraImpl::fTabAreaStart;
  using CalyraImpl::fTabAreaTrailing;
  using CalyraImpl::fWidth;
};

struct FakeComposerHost {
  FakeFontAccess fAccess;
  FakeFontInfo fInfo;
  FakeFontCache fCache;
  FakeCalyraPool fPool;
  FakeClientSettings fSettings;
  IZuFontContext* fContext = nullptr;
  IZuFontContext* fPrevious = nullptr;

  // With ownCache the context makes the library's own font cache.
  explicit FakeComposerHost(bool withSettings = true, bool ownCache = false) {
    fContext = IZuFontContext::Create();
    fContext->Init(&fAccess, &fInfo, ownCache ? nullptr : &fCache, &fPool,
                   nullptr);
    if (withSettings) fContext->SetClientSettings(&fSettings);
    fPrevious = ZuvariFontContext();
    ZuvariSetFontContext(fContext);
  }
  ~FakeComposerHost() {
    ZuvariSetFontContext(fPrevious);
    IZuFontContext::Dispose(fContext);
  }
  FakeComposerHost(const FakeComposerHost&) = delete;
  FakeComposerHost& operator=(const FakeComposerHost&) = delete;
};

// Distinct style pointers the host never dereferences.
inline void* StyleA() { return reinterpret_cast<void*>(uintptr_t(0x1000)); }
inline void* StyleB() { return reinterpret_cast<void*>(uintptr_t(0x2000)); }

}  // namespace zutest
