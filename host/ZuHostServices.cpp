/*
 * Gives the library its locks, memory hooks and one client setting by wrapping the C++ standard
 * library. A lock handle is a heap record cast to the library's opaque type, so it must come from
 * the matching New method and go back once to the matching Dispose method. A null handle, which
 * New returns when memory runs out, makes locking, unlocking and disposing do nothing.
 */
#include "ZuHostServices.h"

#include <cstdlib>
#include <mutex>
#include <shared_mutex>

#include "ZuHostArabicEngine.h"

namespace zuhost {

namespace {

// The mutex is recursive: the library may take a lock it already holds when
// one component calls another under the same guard.
struct MutexRec {
  std::recursive_mutex m;
};
struct RWLockRec {
  // Unlike the mutex above, this one is not recursive: a thread holding it for reading or writing
  // must not take it again in either mode.
  std::shared_mutex m;
};
MutexRec* Rec(ZuMutex* h) { return reinterpret_cast<MutexRec*>(h); }
RWLockRec* Rec(ZuReadWriteLock* h) { return reinterpret_cast<RWLockRec*>(h); }

// A request for zero bytes takes one, since malloc(0) may return null, which a caller could
// mistake for running out of memory.
void* HookMalloc(unsigned int size, void*) { return std::malloc(size ? size : 1); }
void HookFree(void* block, void*) { std::free(block); }

}  // namespace

ZuMutex* HostMultiProcessing::NewMutex() {
  return reinterpret_cast<ZuMutex*>(new (std::nothrow) MutexRec);
}
void HostMultiProcessing::DisposeMutex(ZuMutex* mutex) { delete Rec(mutex); }
void HostMultiProcessing::LockMutex(ZuMutex* mutex) {
  if (mutex) Rec(mutex)->m.lock();
}
void HostMultiProcessing::UnlockMutex(ZuMutex* mutex) {
  if (mutex) Rec(mutex)->m.unlock();
}
ZuReadWriteLock* HostMultiProcessing::NewReadWriteLock() {
  return reinterpret_cast<ZuReadWriteLock*>(new (std::nothrow) RWLockRec);
}
void HostMultiProcessing::DisposeReadWriteLock(ZuReadWriteLock* lock) { delete Rec(lock); }
void HostMultiProcessing::LockRead(ZuReadWriteLock* lock) {
  if (lock) Rec(lock)->m.lock_shared();
}
void HostMultiProcessing::UnlockRead(ZuReadWriteLock* lock) {
  if (lock) Rec(lock)->m.unlock_shared();
}
void HostMultiProcessing::LockWrite(ZuReadWriteLock* lock) {
  if (lock) Rec(lock)->m.lock();
}
void HostMultiProcessing::UnlockWrite(ZuReadWriteLock* lock) {
  if (lock) Rec(lock)->m.unlock();
}

int HostClientSettings::GetClientData(int classCode, int code, void* buffer, int size) {
  // The sample Arabic engine, once told which fonts it takes.
  if (classCode == kZuSettingsClassOKA && code == kZuSettingsCodeOKAFunc)
    return HostArabicEngine::FillTable(buffer, size);
  return 0;
}

_t_ZuMemObj* MallocHooks() {
  static _t_ZuMemObj hooks{&HookMalloc, &HookFree, nullptr};
  return &hooks;
}

}  // namespace zuhost
