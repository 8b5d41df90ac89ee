// The host's locks and the library's scoped guards over them.
#pragma once

#include "zuvari/ZuFontContext.h"

// Host multiprocessing interface. Creation may answer null: a null handle
// turns every guard on it into a no-op, so a host without threads returns
// none.
class ZU_EXPORT IZuMultiProcessing : public ZuFontContextComponent {
 public:
  virtual ZuMutex* NewMutex() = 0;
  virtual void DisposeMutex(ZuMutex* mutex) = 0;
  virtual void LockMutex(ZuMutex* mutex) = 0;
  virtual void UnlockMutex(ZuMutex* mutex) = 0;
  virtual ZuReadWriteLock* NewReadWriteLock() = 0;
  virtual void DisposeReadWriteLock(ZuReadWriteLock* lock) = 0;
  virtual void LockRead(ZuReadWriteLock* lock) = 0;
  virtual void UnlockRead(ZuReadWriteLock* lock) = 0;
  virtual void LockWrite(ZuReadWriteLock* lock) = 0;
  virtual void UnlockWrite(ZuReadWriteLock* lock) = 0;
};

// Scoped holds. Each takes its hold in the constructor and gives it back in
// the destructor; with a null handle nothing is called, not even through the
// interface pointer. The label is kept for debugging and not otherwise used.
template <class Lock, void (IZuMultiProcessing::*Acquire)(Lock*),
          void (IZuMultiProcessing::*Release)(Lock*)>
class ZuAutoHold {
 public:
  ZuAutoHold(IZuMultiProcessing* mp, Lock* lock, const char* label = nullptr)
      : fMP(mp), fLock(lock), fLabel(label) {
    if (fLock) (fMP->*Acquire)(fLock);
  }
  ~ZuAutoHold() {
    if (fLock) (fMP->*Release)(fLock);
  }
  ZuAutoHold(const ZuAutoHold&) = delete;
  ZuAutoHold& operator=(const ZuAutoHold&) = delete;

 private:
  IZuMultiProcessing* fMP;
  Lock* fLock;
  [[maybe_unused]] const char* fLabel;
};

using ZuAutoMutex = ZuAutoHold<ZuMutex, &IZuMultiProcessing::LockMutex,
                               &IZuMultiProcessing::UnlockMutex>;
using ZuAutoReader = ZuAutoHold<ZuReadWriteLock, &IZuMultiProcessing::LockRead,
                                &IZuMultiProcessing::UnlockRead>;
using ZuAutoWriter = ZuAutoHold<ZuReadWriteLock, &IZuMultiProcessing::LockWrite,
                                &IZuMultiProcessing::UnlockWrite>;
