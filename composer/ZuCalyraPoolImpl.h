// The composer pool: hands out composers and keeps returned ones for reuse.
#pragma once

#include <cstdint>

#include "zuvari/ZuCalyraPool.h"
#include "zuvari/ZuExport.h"

class IZuCalyra;

// Composers made, taken from the free list, returned and destroyed.
extern "C" {
ZU_EXPORT extern int32_t gCreated;
ZU_EXPORT extern int32_t gReused;
ZU_EXPORT extern int32_t gFreed;
ZU_EXPORT extern int32_t gDeleted;
}

class ZuCalyraPoolImpl : public IZuCalyraPool {
 public:
  explicit ZuCalyraPoolImpl(ZuMutex* mutex) : fMutex(mutex) {}
  // Destroys nothing: the context cleans the pool up before.
  ~ZuCalyraPoolImpl() override = default;

  IZuCalyra* Create() override;
  void Delete(IZuCalyra* composer) override;
  void Cleanup() override;

  // The maker of gZuDefaultMakers.
  static IZuCalyraPool* Make(ZuMutex* mutex);

 private:
  IZuCalyra* fFreeList = nullptr;
  ZuMutex* fMutex;
};
