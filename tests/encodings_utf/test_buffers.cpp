// Cursor buffers and the parameter block.
#include <gtest/gtest.h>

#include "zuvari/ZuTranslator.h"

// Drives the cursor buffers directly, with no translator between. Put advances the position even
// without room, so a pass over an empty buffer measures the output, while the written length stops
// at the capacity. The Unicode buffer takes its unit width from the pointer type given to Init,
// and the parameter block saves and restores both cursors together.
TEST(TranscodingBuffer, EmptyBufferCountsWithoutWriting) {
  TranscodingBuffer<char> b;
  b.Init(nullptr, 0);
  EXPECT_TRUE(b.AtEnd());
  b.Put('x');
  b.Put('y');
  EXPECT_TRUE(b.Overflow());
  EXPECT_EQ(b.GetOutputLen(), 2);
  EXPECT_EQ(b.GetWrittenLen(), 0);
  EXPECT_EQ(b.Left(), -2);
}

TEST(TranscodingBuffer, GetAtEndReturnsZeroAndStays) {
  const unsigned int data[] = {7, 8};
  TranscodingBuffer<unsigned int> b;
  b.Init(data, 2);
  EXPECT_EQ(b.Get(), 7u);
  // The offset counts from the position, now 1, so this looks at index 2 and not at the 8.
  EXPECT_EQ(b.Current(1), 0u);  // beyond the end
  EXPECT_EQ(b.Get(), 8u);
  EXPECT_EQ(b.Get(), 0u);
  EXPECT_EQ(b.GetCurrentIndex(), 2);
}

TEST(TranscodingBuffer, SaveRestoreAndPartialWrite) {
  char out[2] = {0, 0};
  TranscodingBuffer<char> b;
  b.Init(out, 2);
  b.Put('a');
  b.Save();
  b.Put('b');
  b.Put('c');
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 'b');
  EXPECT_EQ(b.GetOutputLen(), 3);
  EXPECT_EQ(b.GetWrittenLen(), 2);
  b.Restore();
  EXPECT_EQ(b.GetCurrentIndex(), 1);
}

// A 16-bit Unicode buffer holds UTF-16: pairs in, pairs out.
TEST(UnicodeBuffer, SixteenBitHoldsSurrogatePairs) {
  unsigned short out[4] = {};
  UnicodeBuffer u;
  u.Init(out, 4);
  // 0x1F600 less 0x10000 is 0xF600: the upper bits 0x3D give 0xD83D, the low ten bits 0x200 give
  // 0xDE00.
  u.Put(0x1F600);
  u.Put(0x41);
  EXPECT_EQ(u.GetOutputLen(), 3);
  EXPECT_EQ(out[0], 0xD83D);
  EXPECT_EQ(out[1], 0xDE00);
  EXPECT_EQ(out[2], 0x41);

  const unsigned short in[] = {0xD83D, 0xDE00, 0xDC00, 0xD800, 0x42};
  u.Init(in, 5);
  EXPECT_EQ(u.Current(), 0x1F600u);
  EXPECT_EQ(u.Get(), 0x1F600u);
  EXPECT_EQ(u.Get(), 0xDC00u);  // lone trail stays as it is
  EXPECT_EQ(u.Get(), 0xD800u);  // lone lead stays as it is
  EXPECT_EQ(u.Get(), 0x42u);
  EXPECT_TRUE(u.AtEnd());
}

// What fits is written, so the written length tells the truth.
TEST(UnicodeBuffer, PairAtTheEndWritesWhatFits) {
  unsigned short out[2] = {0x1111, 0x2222};
  UnicodeBuffer u;
  u.Init(out, 2);
  u.Put(0x41);
  // One slot is left for the pair 0xD800, 0xDC00, so the lead is stored and the trail only
  // counted.
  u.Put(0x10000);
  EXPECT_EQ(u.GetOutputLen(), 3);
  EXPECT_EQ(u.GetWrittenLen(), 2);
  EXPECT_EQ(out[1], 0xD800);
  EXPECT_TRUE(u.Overflow());
}

TEST(UnicodeBuffer, ThirtyTwoBitKeepsEveryValue) {
  unsigned int out[2] = {};
  UnicodeBuffer u;
  u.Init(out, 2);
  u.Put(0x10FFFF);
  // One past the last code point: the buffer stores it unchecked, so range checks belong to the
  // translators.
  u.Put(0x110000);
  EXPECT_EQ(out[0], 0x10FFFFu);
  EXPECT_EQ(out[1], 0x110000u);
  EXPECT_TRUE(u.Is32Bit());
}

TEST(TranscodingParams, SaveAndRestoreBothSides) {
  char bytes[4] = "abc";
  unsigned int cps[4] = {};
  ZuTranscodingParams p;
  EXPECT_EQ(p.fTranslator, nullptr);
  p.fBytes.Init(bytes, 3);
  p.fUnicode.Init(cps, 4);
  p.fBytes.Get();
  p.fUnicode.Put('a');
  p.Save();
  p.fBytes.Get();
  p.fUnicode.Put('b');
  p.Restore();
  EXPECT_EQ(p.fBytes.GetCurrentIndex(), 1);
  EXPECT_EQ(p.fUnicode.GetCurrentIndex(), 1);
}
