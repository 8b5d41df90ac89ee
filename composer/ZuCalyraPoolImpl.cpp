/*
 * Keeps returned composers on a free list linked through their own next pointers, so that Create
 * can hand one out again before it builds a new one. Delete only puts a composer on that list;
 * Cleanup is what destroys the listed ones. The list and the counters are touched with fMutex
 * held.
 */
#include "composer/ZuCalyraPoolImpl.h"

#include "zuvari/ZuCalyra.h"
#include "zuvari/ZuMultiProcessing.h"

#include "composer/CalyraImpl.h"

int32_t gCreated = 0;
int32_t gReused = 0;
int32_t gFreed = 0;
int32_t gDeleted = 0;

IZuCalyraPool* ZuCalyraPoolImpl::Make(ZuMutex* mutex) {
  return new ZuCalyraPoolImpl(mutex);
}

IZuCalyra* ZuCalyraPoolImpl::Create() {
  {
    ZuAutoMutex hold(MultiProcessing(), fMutex);
    if (IZuCalyra* reused = fFreeList) {
      fFreeList = reused->GetNext();
      reused->SetNext(nullptr);
      ++gReused;
      return reused;
    }
  }
  IZuCalyra* made = new CalyraImpl;
  if (!made) return nullptr;
  ZuAutoMutex hold(MultiProcessing(), fMutex);
  ++gCreated;
  return made;
}

// A composer already in the list stays there once: pushing it again would
// link the list into a ring.
void ZuCalyraPoolImpl::Delete(IZuCalyra* composer) {
  if (!composer) return;
  ZuAutoMutex hold(MultiProcessing(), fMutex);
  for (IZuCalyra* c = fFreeList; c; c = c->GetNext())
    if (c == composer) return;
  composer->SetNext(fFreeList);
  fFreeList = composer;
  ++gFreed;
}

void ZuCalyraPoolImpl::Cleanup() {
  for (;;) {
    IZuCalyra* composer;
    {
      ZuAutoMutex hold(MultiProcessing(), fMutex);
      composer = fFreeList;
      if (!composer) return;
      fFreeList = composer->GetNext();
      composer->SetNext(nullptr);
      ++gReused;
    }
    // The lock is released by now, so the destructor runs outside it; the next turn reads the list
    // head afresh.
    delete composer;
    ZuAutoMutex hold(MultiProcessing(), fMutex);
    ++gDeleted;
  }
}
