// Append-only store of byte strings in 4096-byte chunks.
#pragma once

#include "zuvari/ZuMem.h"

class ZU_EXPORT ZuStringHeapChunk : public ZuClass {
 public:
  static constexpr int kChunkSize = 4096;

  explicit ZuStringHeapChunk(ZuStringHeapChunk* next) : fUsed(0), fNext(next) {}

  // A stored copy of s, or null when it does not fit what is left.
  const char* Add(const char* s);
  const char* Search(const char* s) const;
  ZuStringHeapChunk* GetNext() const { return fNext; }

 private:
  char fData[kChunkSize];
  int fUsed;
  ZuStringHeapChunk* fNext;
};

// Strings are stored with their NUL one after the other and live until Reset
// or destruction. With `unique`, Get returns an equal stored string instead
// of storing another copy.
class ZU_EXPORT ZuStringHeap : public ZuClass {
 public:
  explicit ZuStringHeap(bool unique = false) : fUnique(unique), fHead(nullptr) {}
  virtual ~ZuStringHeap();
  ZuStringHeap(const ZuStringHeap&) = delete;
  ZuStringHeap& operator=(const ZuStringHeap&) = delete;

  virtual void Reset();
  // A stored copy of s; null for a string of 4096 bytes or more, or when a
  // new chunk cannot be allocated.
  virtual const char* Get(const char* s);
  // The most recently stored string equal to s, or null.
  virtual const char* Search(const char* s) const;

 private:
  bool fUnique;
  ZuStringHeapChunk* fHead;
};
