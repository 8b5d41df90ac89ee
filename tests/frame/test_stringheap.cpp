/*
 * Checks a heap that packs C strings with their terminators into chunks of 4096 bytes and hands
 * out pointers to the stored copies. Get stores a string, or in unique mode answers the copy
 * already there, while Search only looks. The tests count host allocations to see when a chunk is
 * added, and make one fail to see that earlier strings survive.
 */
#include <gtest/gtest.h>

#include <string>

#include "ZuTestHooks.h"
#include "zuvari/ZuStringHeap.h"

TEST(StringHeap, ChunkLimits) {
  ZuStringHeap heap;
  std::string fits(4095, 'x'), tooLong(4096, 'y');
  const char* stored = heap.Get(fits.c_str());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::string(stored), fits);
  EXPECT_EQ(heap.Get(tooLong.c_str()), nullptr);
  EXPECT_EQ(heap.Search(tooLong.c_str()), nullptr);
}

TEST(StringHeap, ThirdLargeStringStartsASecondChunk) {
  ZuStringHeap heap;
  std::string a(2000, 'a'), b(2000, 'b'), c(2000, 'c');
  long calls = zutest::MallocCalls();
  const char* pa = heap.Get(a.c_str());
  const char* pb = heap.Get(b.c_str());
  EXPECT_EQ(pb, pa + 2001) << "stored back to back";
  EXPECT_EQ(zutest::MallocCalls(), calls + 1);
  // Each string takes 2001 bytes; two use 4002 of the 4096, so the third needs a new chunk.
  const char* pc = heap.Get(c.c_str());
  EXPECT_EQ(zutest::MallocCalls(), calls + 2);
  EXPECT_EQ(std::string(pc), c);
  EXPECT_EQ(heap.Search(b.c_str()), pb);
}

TEST(StringHeap, UniqueReturnsTheFirstCopy) {
  ZuStringHeap unique(true), plain(false);
  const char* u1 = unique.Get("Arial");
  EXPECT_EQ(unique.Get("Arial"), u1);
  const char* p1 = plain.Get("Arial");
  const char* p2 = plain.Get("Arial");
  EXPECT_NE(p1, p2);
  // Search answers the newest chunk's copy first.
  std::string filler(4090, 'f');
  plain.Get(filler.c_str());  // starts a second chunk
  // The filler leaves 5 bytes of its chunk and "Arial" needs 6, so this copy goes into yet another
  // chunk.
  const char* p3 = plain.Get("Arial");
  EXPECT_EQ(plain.Search("Arial"), p3);
  EXPECT_EQ(plain.Search("Arial Black"), nullptr);
}

TEST(StringHeap, SearchFindsEveryStoredString) {
  ZuStringHeap heap;
  // One name is a prefix of another and one is empty, so a search has to compare whole strings and
  // step over a lone terminator.
  const char* names[] = {"Times", "Times New Roman", "", "Courier", "Symbol"};
  const char* stored[5];
  for (int i = 0; i < 5; ++i) stored[i] = heap.Get(names[i]);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(heap.Search(names[i]), stored[i]) << names[i];
}

TEST(StringHeap, ResetFreesEverythingAndFailedChunkAnswersNull) {
  long live = zutest::LiveBlocks();
  auto* heap = new ZuStringHeap;
  ASSERT_NE(heap, nullptr);
  heap->Get("one");
  {
    zutest::FailingScope fail;
    std::string big(4095, 'z');
    // With "one" stored, the 4096 bytes needed here exceed what the chunk has left, so Get must
    // ask the host and fails.
    EXPECT_EQ(heap->Get(big.c_str()), nullptr);
  }
  EXPECT_NE(heap->Search("one"), nullptr) << "a failure keeps what was stored";
  heap->Reset();
  EXPECT_EQ(heap->Search("one"), nullptr);
  EXPECT_NE(heap->Get("two"), nullptr);
  delete heap;
  EXPECT_EQ(zutest::LiveBlocks(), live);
}
