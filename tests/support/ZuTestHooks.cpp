/*
 * Counts allocations and live blocks in process-wide atomics, and fails requests on demand by
 * returning null before malloc is reached.
 */
#include "ZuTestHooks.h"

#include <atomic>
#include <cstdlib>

namespace zutest {
namespace {
std::atomic<long> gLive{0};
std::atomic<long> gCalls{0};
std::atomic<long> gFailAt{0};  // absolute call number that fails, 0 none
std::atomic<bool> gFailAll{false};

void* TestMalloc(unsigned int size, void*) {
  // Failed requests are numbered too.
  long call = ++gCalls;
  if (gFailAll.load() || call == gFailAt.load()) return nullptr;
  void* block = std::malloc(size ? size : 1);
  if (block) ++gLive;
  return block;
}

void TestFree(void* block, void*) {
  if (!block) return;
  --gLive;
  std::free(block);
}

_t_ZuMemObj gHooks = {TestMalloc, TestFree, nullptr};
}  // namespace

_t_ZuMemObj* Hooks() { return &gHooks; }
long LiveBlocks() { return gLive.load(); }
long MallocCalls() { return gCalls.load(); }
// After 10 calls, k = 1 stores 11, the number the next call takes; later numbers no longer match.
void FailNthMalloc(long k) { gFailAt = k > 0 ? gCalls.load() + k : 0; }
void FailAllMallocs() { gFailAll = true; }
void FailNone() {
  gFailAll = false;
  gFailAt = 0;
}

}  // namespace zutest
