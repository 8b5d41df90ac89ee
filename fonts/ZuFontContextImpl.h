// The library's font context.
#pragma once

#include <cstdint>

#include "zuvari/ZuFontContext.h"

class ZuAllocPool;

// The accessors return the members as they stand, so they give null until Init or
// SetClientSettings has filled them.
class ZuFontContextImpl : public IZuFontContext {
 public:
  ZuFontContextImpl() = default;
  ~ZuFontContextImpl() override;

  void Init(IZuFontAccess* access, IZuFontInfo* info, IZuFontCache* cache,
            IZuCalyraPool* pool, IZuMultiProcessing* mp) override;
  IZuFontAccess* Access() override { return fAccess; }
  IZuFontInfo* Info() override { return fInfo; }
  IZuFontCache* Cache() override { return fCache; }
  IZuCalyraPool* CalyraPool() override { return fPool; }
  IZuMultiProcessing* MultiProcessing() override { return fMP; }
  IZuFontContext* Context() override { return this; }
  // Settings are not among Init's arguments; they come from SetClientSettings alone and stay null
  // until the host calls it.
  IZuClientSettings* Settings() override { return fSettings; }
  void SetClientSettings(IZuClientSettings* settings) override {
    fSettings = settings;
  }
  // Releases what Init made; a second call does nothing.
  virtual void Terminate();

  bool OwnsInfo() const { return fOwnsInfo; }
  bool OwnsCache() const { return fOwnsCache; }
  bool OwnsPool() const { return fOwnsPool; }

 private:
  void MakeDefaultInfo();
  void MakeDefaultCache();
  void MakeDefaultPool();
  // Taken by reference to the pointer, so the function can change the member itself and not just
  // the lock it points to.
  void DisposeLock(ZuReadWriteLock*& lock);

  IZuFontAccess* fAccess = nullptr;
  IZuFontInfo* fInfo = nullptr;
  IZuFontCache* fCache = nullptr;
  IZuMultiProcessing* fMP = nullptr;
  IZuCalyraPool* fPool = nullptr;
  IZuClientSettings* fSettings = nullptr;
  // One flag for each service that has a MakeDefault method. They start false, so nothing counts
  // as owned before Init.
  uint8_t fOwnsInfo = false;
  uint8_t fOwnsCache = false;
  uint8_t fOwnsPool = false;
  ZuReadWriteLock* fCacheLock1 = nullptr;
  ZuReadWriteLock* fCacheLock2 = nullptr;
  ZuReadWriteLock* fInfoLock = nullptr;
  ZuMutex* fPoolMutex = nullptr;
  // Held by pointer only, which is why the forward declaration of ZuAllocPool is enough in this
  // header.
  ZuAllocPool* fGlyphInfoNodes = nullptr;
  ZuAllocPool* fCodeInfoNodes = nullptr;
};
