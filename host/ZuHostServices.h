// The reference host's other services: locks over the standard mutexes,
// memory hooks over malloc, and client settings with no special wishes.
#pragma once

#include "zuvari/ZuClientSettings.h"
#include "zuvari/ZuMem.h"
#include "zuvari/ZuMultiProcessing.h"

namespace zuhost {

class HostMultiProcessing : public IZuMultiProcessing {
 public:
  ZuMutex* NewMutex() override;
  void DisposeMutex(ZuMutex* mutex) override;
  void LockMutex(ZuMutex* mutex) override;
  void UnlockMutex(ZuMutex* mutex) override;
  ZuReadWriteLock* NewReadWriteLock() override;
  void DisposeReadWriteLock(ZuReadWriteLock* lock) override;
  void LockRead(ZuReadWriteLock* lock) override;
  void UnlockRead(ZuReadWriteLock* lock) override;
  void LockWrite(ZuReadWriteLock* lock) override;
  void UnlockWrite(ZuReadWriteLock* lock) override;
};

// Answers every request with 0, so that the library keeps its presets,
// except the engine table once the sample Arabic engine takes fonts.
class HostClientSettings : public IZuClientSettings {
 public:
  int GetClientData(int classCode, int code, void* buffer, int size) override;
};

// Memory hooks over malloc and free.
_t_ZuMemObj* MallocHooks();

}  // namespace zuhost
