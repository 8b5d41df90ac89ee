// A multiprocessing host for tests: real locks (so concurrent tests are
// meaningful), and a record of every call in order.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "zuvari/ZuMultiProcessing.h"

namespace zutest {

class FakeMultiProcessing : public IZuMultiProcessing {
 public:
  struct Event {
    std::string fOp;   // "NewMutex", "LockRead", ...
    const void* fHandle;
  };

  // With nullHandles the creation calls answer null.
  explicit FakeMultiProcessing(bool nullHandles = false);
  ~FakeMultiProcessing() override;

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

  std::vector<Event> Events() const;
  // The operations only, in order ("NewMutex", "LockMutex", ...).
  std::vector<std::string> Ops() const;
  int Count(const std::string& op) const;
  void ClearEvents();
  // Handles created and not yet disposed.
  int LiveHandles() const;
  // Handles disposed more than once, or used after disposal.
  int Misuses() const;

 private:
  void Record(const char* op, const void* handle);
  struct Handle;
  Handle* Check(const void* handle);

  bool fNullHandles;
  mutable std::mutex fLogLock;
  std::vector<Event> fEvents;
  std::vector<Handle*> fHandles;
  int fMisuses = 0;
};

}  // namespace zutest
