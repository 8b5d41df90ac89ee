// Host memory hooks, the common base class and the fixed-size element pool.
#pragma once

#include <cstddef>
#include <new>

#include "zuvari/ZuTypes.h"

class IZuMultiProcessing;

// The host's memory-hook record. The library keeps its own copy.
struct _t_ZuMemObj {
  void* (*fMalloc)(unsigned int size, void* clientData);
  void (*fFree)(void* block, void* clientData);
  void* fClientData;
};

extern "C" {
ZU_EXPORT extern _t_ZuMemObj gZuMemObj;
}

ZU_EXPORT bool InitZuMem(_t_ZuMemObj* hooks);
ZU_EXPORT _t_ZuMemObj* GetZuMemObj();
ZU_EXPORT void DeleteZuMem();

// Allocation through the host hook. Sizes beyond what the hook can express
// (32 bits) and calls before the hooks are installed answer null.
ZU_EXPORT void* ZuMalloc(std::size_t size);
ZU_EXPORT void ZuFree(void* block);
// Grows or shrinks a block by copying: the hook record has no reallocation
// entry. On failure the old block stays valid and owned by the caller.
ZU_EXPORT void* ZuRealloc(void* old, std::size_t newSize, std::size_t oldSize);
ZU_EXPORT void ZuHeapCheck();

// Common base of the library's heap classes. A failed allocation yields null
// and no constructor runs, so creating code tests the result.
class ZU_EXPORT ZuClass {
 public:
  static void* operator new(std::size_t size) noexcept { return ZuMalloc(size); }
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void* block) noexcept { ZuFree(block); }
  static void operator delete(void*, void*) noexcept {}
};

// Fixed-size element allocator: elements are carved from large blocks and
// recycled last-freed-first. With a multiprocessing interface every
// operation runs under the pool's own mutex.
class ZU_EXPORT ZuAllocPool : public ZuClass {
 public:
  ZuAllocPool(int elementSize, int elementsPerBlock, IZuMultiProcessing* mp);
  ~ZuAllocPool();
  ZuAllocPool(const ZuAllocPool&) = delete;
  ZuAllocPool& operator=(const ZuAllocPool&) = delete;

  void* Alloc();
  void Free(void* element);

  int ElementSize() const { return fElementSize; }
  int ElementsPerBlock() const { return fElementsPerBlock; }

  // Element offset within a block: the block header rounded up so that every
  // element is aligned for any type.
  static constexpr std::size_t kAlign = alignof(std::max_align_t);

 private:
  struct FreeNode {
    FreeNode* fNext;
  };
  struct BlockHeader {
    BlockHeader* fNext;  // the block allocated before this one
    int fUnused;         // elements of this block never handed out yet
  };
  static constexpr std::size_t kHeaderSize =
      (sizeof(BlockHeader) + kAlign - 1) / kAlign * kAlign;

  ZuMutex* fMutex;
  IZuMultiProcessing* fMP;
  int fElementSize;  // rounded up to kAlign, at least one pointer wide
  int fElementsPerBlock;
  FreeNode* fFreeList;
  BlockHeader* fBlocks;
};
