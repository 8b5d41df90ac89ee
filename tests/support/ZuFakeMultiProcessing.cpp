/*
 * Hands out opaque lock pointers that are really Handle objects, so threads block on real standard
 * locks while the order of calls is kept. The lock, unlock and dispose calls first record
 * themselves, then pass their pointer through Check, and only a listed handle not yet disposed is
 * acted on. fLogLock guards the event log, the handle list and the misuse count; it is released
 * before a handle's own lock is taken, so a thread waiting there does not stop others from
 * logging.
 */
#include "ZuFakeMultiProcessing.h"

#include <algorithm>
#include <shared_mutex>

namespace zutest {

struct FakeMultiProcessing::Handle {
  bool fIsMutex;
  bool fDisposed = false;
  std::mutex fMutex;
  std::shared_mutex fRW;
  explicit Handle(bool isMutex) : fIsMutex(isMutex) {}
};

FakeMultiProcessing::FakeMultiProcessing(bool nullHandles)
    : fNullHandles(nullHandles) {}

FakeMultiProcessing::~FakeMultiProcessing() {
  // Disposed handles are freed only here. Keeping them listed lets Check recognise a late use, and
  // no new handle can get the address of a disposed one.
  for (Handle* h : fHandles) delete h;
}

void FakeMultiProcessing::Record(const char* op, const void* handle) {
  std::lock_guard<std::mutex> hold(fLogLock);
  fEvents.push_back({op, handle});
}

FakeMultiProcessing::Handle* FakeMultiProcessing::Check(const void* handle) {
  std::lock_guard<std::mutex> hold(fLogLock);
  // Compares addresses without reading through the pointer, so null or unknown pointers just count
  // as misuses. Disposing one mutex twice makes Misuses() 1.
  auto it = std::find(fHandles.begin(), fHandles.end(), handle);
  if (it == fHandles.end() || (*it)->fDisposed) {
    ++fMisuses;
    return nullptr;
  }
  return *it;
}

ZuMutex* FakeMultiProcessing::NewMutex() {
  Handle* h = nullptr;
  if (!fNullHandles) {
    h = new Handle(true);
    std::lock_guard<std::mutex> hold(fLogLock);
    fHandles.push_back(h);
  }
  // Record takes fLogLock itself and std::mutex is not recursive, so the guard above must end with
  // its block first.
  Record("NewMutex", h);
  return reinterpret_cast<ZuMutex*>(h);
}

void FakeMultiProcessing::DisposeMutex(ZuMutex* mutex) {
  Record("DisposeMutex", mutex);
  if (Handle* h = Check(mutex)) h->fDisposed = true;
}

void FakeMultiProcessing::LockMutex(ZuMutex* mutex) {
  // Logged before blocking, so the log shows the order of requests, not of acquisitions.
  Record("LockMutex", mutex);
  if (Handle* h = Check(mutex)) h->fMutex.lock();
}

void FakeMultiProcessing::UnlockMutex(ZuMutex* mutex) {
  Record("UnlockMutex", mutex);
  if (Handle* h = Check(mutex)) h->fMutex.unlock();
}

ZuReadWriteLock* FakeMultiProcessing::NewReadWriteLock() {
  Handle* h = nullptr;
  if (!fNullHandles) {
    h = new Handle(false);
    std::lock_guard<std::mutex> hold(fLogLock);
    fHandles.push_back(h);
  }
  Record("NewReadWriteLock", h);
  return reinterpret_cast<ZuReadWriteLock*>(h);
}

void FakeMultiProcessing::DisposeReadWriteLock(ZuReadWriteLock* lock) {
  Record("DisposeReadWriteLock", lock);
  if (Handle* h = Check(lock)) h->fDisposed = true;
}

void FakeMultiProcessing::LockRead(ZuReadWriteLock* lock) {
  Record("LockRead", lock);
  if (Handle* h = Check(lock)) h->fRW.lock_shared();
}

void FakeMultiProcessing::UnlockRead(ZuReadWriteLock* lock) {
  Record("UnlockRead", lock);
  if (Handle* h = Check(lock)) h->fRW.unlock_shared();
}

void FakeMultiProcessing::LockWrite(ZuReadWriteLock* lock) {
  Record("LockWrite", lock);
  if (Handle* h = Check(lock)) h->fRW.lock();
}

void FakeMultiProcessing::UnlockWrite(ZuReadWriteLock* lock) {
  Record("UnlockWrite", lock);
  if (Handle* h = Check(lock)) h->fRW.unlock();
}

std::vector<FakeMultiProcessing::Event> FakeMultiProcessing::Events() const {
  std::lock_guard<std::mutex> hold(fLogLock);
  return fEvents;
}

std::vector<std::string> FakeMultiProcessing::Ops() const {
  std::vector<std::string> ops;
  for (const Event& e : Events()) ops.push_back(e.fOp);
  return ops;
}

int FakeMultiProcessing::Count(const std::string& op) const {
  int n = 0;
  for (const Event& e : Events()) n += e.fOp == op;
  return n;
}

void FakeMultiProcessing::ClearEvents() {
  std::lock_guard<std::mutex> hold(fLogLock);
  fEvents.clear();
}

int FakeMultiProcessing::LiveHandles() const {
  std::lock_guard<std::mutex> hold(fLogLock);
  int n = 0;
  for (Handle* h : fHandles) n += !h->fDisposed;
  return n;
}

int FakeMultiProcessing::Misuses() const {
  std::lock_guard<std::mutex> hold(fLogLock);
  return fMisuses;
}

}  // namespace zutest
