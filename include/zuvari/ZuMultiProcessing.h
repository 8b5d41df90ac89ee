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
// interface pointer.
class ZuAutoMutex {
 public:
  ZuAutoMutex(IZuMultiProcessing* mp, ZuMutex* mutex, const char* label = nullptr)
      : fMP(mp), fMutex(mutex), fLabel(label) {
    if (fMutex) fMP->LockMutex(fMutex);
  }
  ~ZuAutoMutex() {
    if (fMutex) fMP->UnlockMutex(fMutex);
  }
  ZuAutoMutex(const ZuAutoMutex&) = delete;
  ZuAutoMutex& operator=(const ZuAutoMutex&) = delete;

 private:
  IZuMultiProcessing* fMP;
  ZuMutex* fMutex;
  [[maybe_unused]] const char* fLabel;
};

class ZuAutoReader {
 public:
  ZuAutoReader(IZuMultiProcessing* mp, ZuReadWriteLock* lock,
               const char* label = nullptr)
      : fMP(mp), fLock(lock), fLabel(label) {
    if (fLock) fMP->LockRead(fLock);
  }
  ~ZuAutoReader() {
    if (fLock) fMP->UnlockRead(fLock);
  }
  ZuAutoReader(const ZuAutoReader&) = delete;
  ZuAutoReader& operator=(const ZuAutoReader&) = delete;

 private:
  IZuMultiProcessing* fMP;
  ZuReadWriteLock* fLock;
  [[maybe_unused]] const char* fLabel;
};

class ZuAutoWriter {
 public:
  ZuAutoWriter(IZuMultiProcessing* mp, ZuReadWriteLock* lock,
               const char* label = nullptr)
      : fMP(mp), fLock(lock), fLabel(label) {
    if (fLock) fMP->LockWrite(fLock);
  }
  ~ZuAutoWriter() {
    if (fLock) fMP->UnlockWrite(fLock);
  }
  ZuAutoWriter(const ZuAutoWriter&) = delete;
  ZuAutoWriter& operator=(const ZuAutoWriter&) = delete;

 private:
  IZuMultiProcessing* fMP;
  ZuReadWriteLock* fLock;
  [[maybe_unused]] const char* fLabel;
};
