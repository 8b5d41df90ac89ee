/*
 * Checks the memory layer from the bottom up: the replaceable malloc and free hooks, reallocation
 * and class-level new built on them, and the pool that carves fixed-size elements out of larger
 * blocks. The hooks are global, so a test that swaps them declares a restorer first. Most leak and
 * failure checks rest on the test hooks, which count blocks and calls and can be told to fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "ZuFakeMultiProcessing.h"
#include "ZuTestHooks.h"
#include "zuvari/ZuMem.h"

namespace {

struct Sized : ZuClass {
  int fValue = 42;
  char fPad[60];
};

// Restores the test hooks after a test swapped them out.
struct HooksRestorer {
  ~HooksRestorer() { InitZuMem(zutest::Hooks()); }
};

}  // namespace

// The caller passes the new size and then the old one, since the copy is limited by the smaller of
// the two.
TEST(Mem, ReallocCopiesTheSmallerSizeAndFreesTheOld) {
  long live = zutest::LiveBlocks();
  // From nothing it is a plain allocation.
  auto* a = static_cast<unsigned char*>(ZuRealloc(nullptr, 8, 0));
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 8; ++i) a[i] = uint8_t(i + 1);

  // Growing copies the old size; the new tail is the caller's to fill.
  auto* b = static_cast<unsigned char*>(ZuRealloc(a, 32, 8));
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b[i], i + 1);

  // Shrinking copies only the new size (the sanitizer catches more).
  auto* c = static_cast<unsigned char*>(ZuRealloc(b, 3, 32));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c[0], 1);
  EXPECT_EQ(c[2], 3);
  // One block more than at the start, after three calls, shows that each reallocation freed the
  // block it replaced.
  EXPECT_EQ(zutest::LiveBlocks(), live + 1);
  ZuFree(c);
  EXPECT_EQ(zutest::LiveBlocks(), live);
}

TEST(Mem, FailedReallocKeepsTheOldBlock) {
  auto* a = static_cast<char*>(ZuMalloc(4));
  ASSERT_NE(a, nullptr);
  std::memcpy(a, "abc", 4);
  {
    zutest::FailingScope fail;
    EXPECT_EQ(ZuRealloc(a, 64, 4), nullptr);
  }
  EXPECT_STREQ(a, "abc");
  // After a failed reallocation the old block still belongs to the caller, who has to free it.
  ZuFree(a);
}

TEST(Mem, ClassNewWithFailingHookIsNullAndRunsNoConstructor) {
  {
    zutest::FailingScope fail;
    // A constructor run on the null result would write 42 through a null pointer, so reaching the
    // next line shows that it was skipped.
    Sized* s = new Sized;
    EXPECT_EQ(s, nullptr);
  }
  Sized* s = new Sized;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->fValue, 42);
  delete s;
}

TEST(Mem, NoHooksMeansNoAllocationAndNoCall) {
  HooksRestorer restore;
  DeleteZuMem();
  EXPECT_EQ(gZuMemObj.fMalloc, nullptr);
  EXPECT_EQ(gZuMemObj.fFree, nullptr);
  EXPECT_EQ(gZuMemObj.fClientData, nullptr);
  EXPECT_EQ(ZuMalloc(8), nullptr);
  // No free hook is installed at this point, so a null block must return without a call through
  // it.
  ZuFree(nullptr);
}

TEST(Mem, HooksReceiveTheClientData) {
  HooksRestorer restore;
  struct Seen {
    void* mallocData = nullptr;
    void* freeData = nullptr;
    unsigned size = 0;
  } seen;
  // Lambdas without captures turn into plain function pointers, so the client data is their only
  // way to reach seen.
  _t_ZuMemObj hooks = {
      [](unsigned size, void* data) -> void* {
        static_cast<Seen*>(data)->mallocData = data;
        static_cast<Seen*>(data)->size = size;
        return std::malloc(size);
      },
      [](void* block, void* data) {
        static_cast<Seen*>(data)->freeData = data;
        std::free(block);
      },
      &seen};
  EXPECT_TRUE(InitZuMem(&hooks));
  hooks.fClientData = nullptr;  // the library keeps its own copy
  void* block = ZuMalloc(24);
  ZuFree(block);
  EXPECT_EQ(seen.mallocData, &seen);
  EXPECT_EQ(seen.freeData, &seen);
  EXPECT_EQ(seen.size, 24u);
  // Sizes the 32-bit hook cannot express are refused, not truncated.
  EXPECT_EQ(ZuMalloc(std::size_t(1) << 33), nullptr);
  // Cut to 32 bits, 1 << 33 would become 0; the size still being 24 shows that the hook was not
  // called at all.
  EXPECT_EQ(seen.size, 24u);
}

TEST(AllocPool, CarvesAscendingAlignedElementsAndReusesLastFreedFirst) {
  long live = zutest::LiveBlocks();
  {
    ZuAllocPool pool(12, 2, nullptr);
    // Sizes are rounded up so that every element in a block is aligned: where the strictest
    // alignment is 16, a request for 12 bytes takes at least 16.
    EXPECT_EQ(pool.ElementSize() % int(alignof(std::max_align_t)), 0);
    EXPECT_GE(pool.ElementSize(), 12);

    long calls = zutest::MallocCalls();
    auto* a = static_cast<char*>(pool.Alloc());
    auto* b = static_cast<char*>(pool.Alloc());
    EXPECT_EQ(zutest::MallocCalls(), calls + 1) << "one block for two elements";
    EXPECT_EQ(b - a, pool.ElementSize());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);

    char* c = static_cast<char*>(pool.Alloc());
    EXPECT_EQ(zutest::MallocCalls(), calls + 2) << "the third element opens a block";
    EXPECT_NE(c, nullptr);

    pool.Free(a);
    pool.Free(c);
    // Freed elements come back last in, first out: c was freed after a, so it is handed out first.
    EXPECT_EQ(pool.Alloc(), c);
    EXPECT_EQ(pool.Alloc(), a);
    // Elements are usable memory of the element size.
    std::memset(a, 0xAB, 12);
    std::memset(b, 0xCD, 12);
    EXPECT_EQ(uint8_t(a[11]), 0xAB);
  }
  EXPECT_EQ(zutest::LiveBlocks(), live) << "the destructor releases every block";
}

TEST(AllocPool, SmallElementsStillHoldTheFreeLink) {
  ZuAllocPool pool(1, 4, nullptr);
  // A free element stores the link to the next one in its own memory, so even a 1-byte request
  // needs room for a pointer.
  EXPECT_GE(pool.ElementSize(), int(sizeof(void*)));
  void* a = pool.Alloc();
  pool.Free(a);
  EXPECT_EQ(pool.Alloc(), a);
}

TEST(AllocPool, FailedBlockLeavesThePoolAsItWas) {
  // With one element per block, each Alloc that finds no freed element needs a new block and so
  // meets the failing hook.
  ZuAllocPool pool(16, 1, nullptr);
  void* a = pool.Alloc();
  ASSERT_NE(a, nullptr);
  {
    zutest::FailingScope fail;
    EXPECT_EQ(pool.Alloc(), nullptr);
  }
  void* b = pool.Alloc();
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  pool.Free(a);
  EXPECT_EQ(pool.Alloc(), a);
}

TEST(AllocPool, EveryOperationHoldsThePoolMutexAndTheMutexIsDisposed) {
  zutest::FakeMultiProcessing mp;
  {
    ZuAllocPool pool(32, 8, &mp);
    ASSERT_EQ(mp.Count("NewMutex"), 1);
    mp.ClearEvents();
    void* a = pool.Alloc();
    pool.Free(a);
    EXPECT_EQ(mp.Ops(), (std::vector<std::string>{"LockMutex", "UnlockMutex",
                                                   "LockMutex", "UnlockMutex"}));
    // Drops the calls made so far, so that the list checked after the scope holds only the
    // destructor's: it locks, unlocks, and disposes of the mutex last.
    mp.ClearEvents();
  }
  EXPECT_EQ(mp.Ops(), (std::vector<std::string>{"LockMutex", "UnlockMutex",
                                                 "DisposeMutex"}));
  EXPECT_EQ(mp.LiveHandles(), 0);
  EXPECT_EQ(mp.Misuses(), 0);
}

TEST(AllocPool, NullMutexFromTheHostMeansNoLockCalls) {
  zutest::FakeMultiProcessing mp(/*nullHandles=*/true);
  {
    ZuAllocPool pool(32, 8, &mp);
    pool.Free(pool.Alloc());
  }
  // Creation is the only call: a null mutex is neither locked nor disposed of, and the pool works
  // without one.
  EXPECT_EQ(mp.Ops(), std::vector<std::string>{"NewMutex"});
}
