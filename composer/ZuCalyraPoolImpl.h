// The composer pool: hands out composers and keeps returned ones for reuse.
#pragma once

#include "zuvari/ZuCalyraPool.h"

class IZuCalyra;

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
