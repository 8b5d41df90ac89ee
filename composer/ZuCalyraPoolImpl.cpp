#include "composer/ZuCalyraPoolImpl.h"

#include "zuvari/ZuMultiProcessing.h"

int32_t gCreated = 0;
int32_t gReused = 0;
int32_t gFreed = 0;
int32_t gDeleted = 0;

IZuCalyraPool* ZuCalyraPoolImpl::Make(ZuMutex* mutex) {
  return new ZuCalyraPoolImpl(mutex);
}

IZuCalyra* ZuCalyraPoolImpl::Create() { return nullptr; }
void ZuCalyraPoolImpl::Delete(IZuCalyra*) {}
void ZuCalyraPoolImpl::Cleanup() {}
