/*
 * Assembles a font context from the host's components, makes defaults for the missing ones, and
 * takes it apart again. Init fills the slots and then links each component back to the context;
 * ownership flags record which ones Terminate may delete. Locks and node pools exist only for
 * defaults, and locks only when the host gives multiprocessing support.
 */
#include "fonts/ZuFontContextImpl.h"

#include "fonts/ZuFontContextDefaults.h"
#include "zuvari/ZuCalyraPool.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuFontCache.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuMultiProcessing.h"

IZuFontContext* IZuFontContext::Create() { return new ZuFontContextImpl; }

void IZuFontContext::Dispose(IZuFontContext* context) { delete context; }

// Harmless after an explicit Terminate, which leaves the slots null and the flags false.
ZuFontContextImpl::~ZuFontContextImpl() { Terminate(); }

void ZuFontContextImpl::Init(IZuFontAccess* access, IZuFontInfo* info,
                             IZuFontCache* cache, IZuCalyraPool* pool,
                             IZuMultiProcessing* mp) {
  fAccess = access;
  // Must be set before the defaults are made, since their locks come from it.
  fMP = mp;

  if (info)
    fInfo = info;
  else
    MakeDefaultInfo();

  if (cache)
    fCache = cache;
  else
    MakeDefaultCache();

  if (pool)
    fPool = pool;
  else
    MakeDefaultPool();

  // Linking waits until every slot is settled, so a component that looks at the context here finds
  // the others in place.
  if (fPool) fPool->SetFontContext(this);
  if (fAccess) fAccess->SetFontContext(this);
  if (fInfo) fInfo->SetFontContext(this);
  if (fCache) fCache->SetFontContext(this);
  if (fMP) fMP->SetFontContext(this);
}

// A default that could not be made leaves its slot empty and gives back the
// locks made for it, so that nothing is held for a missing component.
void ZuFontContextImpl::MakeDefaultInfo() {
  if (fMP) fInfoLock = fMP->NewReadWriteLock();
  fInfo = gZuDefaultMakers.fFontInfo(fInfoLock);
  if (fInfo) {
    fOwnsInfo = true;
  } else {
    DisposeLock(fInfoLock);
  }
}

void ZuFontContextImpl::MakeDefaultCache() {
  if (fMP) {
    fCacheLock1 = fMP->NewReadWriteLock();
    fCacheLock2 = fMP->NewReadWriteLock();
  }
  fCodeInfoNodes =
      new ZuAllocPool(gZuDefaultMakers.fCodeInfoNodeSize, 1024, fMP);
  fGlyphInfoNodes =
      new ZuAllocPool(gZuDefaultMakers.fGlyphInfoNodeSize, 1024, fMP);
  if (fCodeInfoNodes && fGlyphInfoNodes)
    fCache = gZuDefaultMakers.fFontCache(fCacheLock1, fCacheLock2,
                                         fCodeInfoNodes, fGlyphInfoNodes);
  if (fCache) {
    fOwnsCache = true;
    return;
  }
  // Reached only without a cache, so nothing still uses the nodes or locks.
  delete fCodeInfoNodes;
  delete fGlyphInfoNodes;
  fCodeInfoNodes = fGlyphInfoNodes = nullptr;
  DisposeLock(fCacheLock1);
  DisposeLock(fCacheLock2);
}

void ZuFontContextImpl::MakeDefaultPool() {
  if (fMP) fPoolMutex = fMP->NewMutex();
  fPool = gZuDefaultMakers.fCalyraPool(fPoolMutex);
  if (fPool) {
    fOwnsPool = true;
  } else if (fPoolMutex) {
    fMP->DisposeMutex(fPoolMutex);
    fPoolMutex = nullptr;
  }
}

// Takes the pointer by reference to null it, so a second call does nothing. With a null lock fMP
// is not touched and may be null.
void ZuFontContextImpl::DisposeLock(ZuReadWriteLock*& lock) {
  if (lock) fMP->DisposeReadWriteLock(lock);
  lock = nullptr;
}

void ZuFontContextImpl::Terminate() {
  // Runs first, while the info and cache are still alive.
  if (fPool) fPool->Cleanup();

  DisposeLock(fInfoLock);
  if (fInfo && fOwnsInfo) delete fInfo;
  fInfo = nullptr;

  if (fCache) {
    // A host's cache is invalidated too, but not deleted.
    fCache->Invalidate();
    if (fOwnsCache) delete fCache;
    DisposeLock(fCacheLock1);
    DisposeLock(fCacheLock2);
    // The node pools go after the cache that was built on them.
    delete fCodeInfoNodes;
    delete fGlyphInfoNodes;
    fCodeInfoNodes = fGlyphInfoNodes = nullptr;
  }
  fCache = nullptr;

  if (fPoolMutex) fMP->DisposeMutex(fPoolMutex);
  fPoolMutex = nullptr;
  if (fPool && fOwnsPool) delete fPool;
  fPool = nullptr;

  // Cleared last, because disposing the locks and the mutex above needs fMP.
  fAccess = nullptr;
  fMP = nullptr;
  fOwnsInfo = fOwnsCache = fOwnsPool = false;
}
