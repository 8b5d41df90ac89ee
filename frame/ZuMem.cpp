/*
 * Sends the library's memory requests through a table of client hooks and builds a pool of
 * equal-sized elements on top of them. InitZuMem copies the table into one global, which ZuMalloc,
 * ZuFree and ZuRealloc read; without an allocation hook ZuMalloc returns null. ZuAllocPool takes
 * blocks through ZuMalloc, serves elements from its free list first and then from the newest
 * block, and gives blocks back only when it is destroyed. The hooks must therefore stay installed
 * until the last pool is gone.
 */
#include "zuvari/ZuMem.h"

#include <climits>
#include <cstring>

#include "frame/ZuInternal.h"
#include "zuvari/ZuMultiProcessing.h"

_t_ZuMemObj gZuMemObj = {nullptr, nullptr, nullptr};

bool InitZuMem(_t_ZuMemObj* hooks) {
  if (hooks)
    gZuMemObj = *hooks;
  else
    gZuMemObj = _t_ZuMemObj{nullptr, nullptr, nullptr};
  return true;
}

_t_ZuMemObj* GetZuMemObj() { return &gZuMemObj; }

void DeleteZuMem() { gZuMemObj = _t_ZuMemObj{nullptr, nullptr, nullptr}; }

bool ZuHooksInstalled() { return gZuMemObj.fMalloc != nullptr; }

void* ZuMalloc(std::size_t size) {
  if (!ZuHooksInstalled() || size > UINT_MAX) return nullptr;
  return gZuMemObj.fMalloc(static_cast<unsigned int>(size),
                           gZuMemObj.fClientData);
}

void ZuFree(void* block) {
  if (gZuMemObj.fFree) gZuMemObj.fFree(block, gZuMemObj.fClientData);
}

void* ZuRealloc(void* old, std::size_t newSize, std::size_t oldSize) {
  void* grown = ZuMalloc(newSize);
  if (!old || !grown) return grown;
  // Copies the smaller of the two sizes. When ZuMalloc fails, the return above leaves the old
  // block alive and still owned by the caller.
  std::memcpy(grown, old, oldSize < newSize ? oldSize : newSize);
  ZuFree(old);
  return grown;
}

void ZuHeapCheck() {}

// --- ZuAllocPool -----------------------------------------------------------

namespace {
int RoundedElementSize(int elementSize) {
  // Free writes a list link into the element itself, so an element is at least one pointer wide.
  // With a kAlign of 8, a size of 13 becomes 20 / 8 * 8 = 16.
  std::size_t size = elementSize < int(sizeof(void*)) ? sizeof(void*)
                                                      : std::size_t(elementSize);
  size = (size + ZuAllocPool::kAlign - 1) / ZuAllocPool::kAlign *
         ZuAllocPool::kAlign;
  return size > INT_MAX ? INT_MAX : int(size);
}
}  // namespace

ZuAllocPool::ZuAllocPool(int elementSize, int elementsPerBlock,
                         IZuMultiProcessing* mp)
    : fMutex(nullptr),
      fMP(mp),
      fElementSize(RoundedElementSize(elementSize)),
      fElementsPerBlock(elementsPerBlock < 1 ? 1 : elementsPerBlock),
      fFreeList(nullptr),
      fBlocks(nullptr) {
  if (fMP) fMutex = fMP->NewMutex();
}

ZuAllocPool::~ZuAllocPool() {
  {
    // The inner scope ends this hold before the mutex is disposed of below.
    ZuAutoMutex hold(fMP, fMutex);
    while (fBlocks) {
      BlockHeader* next = fBlocks->fNext;
      ZuFree(fBlocks);
      fBlocks = next;
    }
    fFreeList = nullptr;
  }
  // The pool made its mutex, so it gives it back.
  if (fMutex) fMP->DisposeMutex(fMutex);
}

void* ZuAllocPool::Alloc() {
  ZuAutoMutex hold(fMP, fMutex);
  if (fFreeList) {
    FreeNode* element = fFreeList;
    fFreeList = element->fNext;
    return element;
  }
  // A block is added only once the newest is used up, so older blocks have no untouched elements
  // left.
  if (!fBlocks || fBlocks->fUnused == 0) {
    std::size_t bytes =
        kHeaderSize + std::size_t(fElementsPerBlock) * std::size_t(fElementSize);
    auto* block = static_cast<BlockHeader*>(ZuMalloc(bytes));
    if (!block) return nullptr;
    block->fNext = fBlocks;
    block->fUnused = fElementsPerBlock;
    fBlocks = block;
  }
  // Elements go out in ascending order: with 10 per block, fUnused of 10 gives index 0 and fUnused
  // of 9 gives index 1.
  char* base = reinterpret_cast<char*>(fBlocks) + kHeaderSize;
  void* element =
      base + std::size_t(fElementSize) *
                 std::size_t(fElementsPerBlock - fBlocks->fUnused);
  --fBlocks->fUnused;
  return element;
}

void ZuAllocPool::Free(void* element) {
  if (!element) return;
  ZuAutoMutex hold(fMP, fMutex);
  auto* node = static_cast<FreeNode*>(element);
  node->fNext = fFreeList;
  fFreeList = node;
}
