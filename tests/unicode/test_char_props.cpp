// The compact table of the one-value properties answers every code point
// as the records do.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "unicode/ZuCharProps.h"

namespace {

// Every answer of one selector for one code point: result, size, bytes.
struct Answer {
  int result = -1;
  int size = 0;
  unsigned char bytes[8] = {};
  bool operator==(const Answer& o) const {
    return result == o.result && size == o.size && std::memcmp(bytes, o.bytes, 8) == 0;
  }
};

Answer Ask(unsigned int c, unsigned short selector, int room) {
  Answer a;
  std::memset(a.bytes, 0xAB, sizeof a.bytes);
  a.size = room;
  a.result = ZuUDGetCharacterProperty(c, selector, room > 0 ? a.bytes : nullptr, &a.size);
  return a;
}

// Answers with the compact table switched off: from the records alone.
struct FromRecords {
  FromRecords() { gZuUDPropsReady = false; }
  ~FromRecords() { gZuUDPropsReady = true; }
};

TEST(CharProps, EveryCodePointAnswersAsTheRecordsDo) {
  ASSERT_TRUE(ZuUDEnsureCharProps());
  const unsigned short kSelectors[] = {ZuUDBidiClass, ZuUDBidiClassLegacy, ZuUDCharKind,
                                       ZuUDScript,    ZuUDMirror,          ZuUDBidiClass | 0x100};
  const int kRooms[] = {8, 4, 2, 1, 0};
  int checked = 0;
  for (unsigned int c = 0; c <= 0x30100; ++c) {
    for (unsigned short selector : kSelectors)
      for (int room : kRooms) {
        Answer quick = Ask(c, selector, room);
        Answer records;
        {
          FromRecords off;
          records = Ask(c, selector, room);
        }
        if (!(quick == records)) {
          ADD_FAILURE() << std::hex << "U+" << c << " selector " << selector << " room " << room;
          return;
        }
        ++checked;
      }
  }
  EXPECT_GT(checked, 0);
}

TEST(CharProps, InlineAccessorsAgreeWithTheQuery) {
  for (unsigned int c : {0x41u, 0x28u, 0x5D0u, 0x627u, 0x300u, 0xC0u, 0x2Bu, 0xADu, 0x2044u,
                         0xF000u, 0xF600u, 0x4E00u, 0x30000u, 0x10FFFFu, 0xFFFFFFFFu}) {
    uint16_t bidi = 0;
    int size = 2;
    ASSERT_EQ(ZuUDGetCharacterProperty(c, ZuUDBidiClass, &bidi, &size), kZuUDOK);
    EXPECT_EQ(ZuUDBidiClassOf(c), bidi) << std::hex << c;
    int16_t script = 0;
    size = 2;
    ASSERT_EQ(ZuUDGetCharacterProperty(c, ZuUDScript, &script, &size), kZuUDOK);
    EXPECT_EQ(ZuUDPropsOf(c).fScript, script) << std::hex << c;
    uint32_t mirror[2];
    size = 8;
    ASSERT_EQ(ZuUDGetCharacterProperty(c, ZuUDMirror, mirror, &size), kZuUDOK);
    EXPECT_EQ(ZuUDHasOneMirror(c), size == 4) << std::hex << c;
  }
}

// Code points of every kind of row: letters of several scripts, marks,
// mirrored and folded punctuation, the legacy private-use ranges, ones
// without a record and ones past the records.
const unsigned int kSampled[] = {0x41,   0x28,   0x5D0,  0x627,  0x300,   0xC0,   0x2B,
                                 0xAD,   0x2044, 0xF000, 0xF600, 0x4E00,  0x1F600, 0x30000,
                                 0xE000, 0x10FFFF, 0x110000};
const unsigned short kOneValueSelectors[] = {ZuUDBidiClass, ZuUDBidiClassLegacy, ZuUDCharKind,
                                             ZuUDScript, ZuUDMirror};

std::vector<Answer> RecordAnswers() {
  std::vector<Answer> answers;
  FromRecords off;
  for (unsigned int c : kSampled)
    for (unsigned short selector : kOneValueSelectors) answers.push_back(Ask(c, selector, 8));
  return answers;
}

// The table is not built by initialisation but by the first query that
// needs it, which already answers as the records do; it follows a new
// initialisation of the records.
TEST(CharProps, BuiltByTheFirstQueryAfterInitialisation) {
  std::vector<Answer> want = RecordAnswers();
  ASSERT_EQ(ZuUDInitialize(), 0);
  EXPECT_FALSE(gZuUDPropsReady);
  EXPECT_TRUE(Ask(0x5D0, ZuUDBidiClass, 2) == want[2 * std::size(kOneValueSelectors)]);
  EXPECT_TRUE(gZuUDPropsReady);
  size_t k = 0;
  for (unsigned int c : kSampled)
    for (unsigned short selector : kOneValueSelectors)
      EXPECT_TRUE(Ask(c, selector, 8) == want[k++]) << std::hex << c << " " << selector;
}

// Threads that ask at once after initialisation: one builds the table, the
// others read the records meanwhile, and all answer alike.
TEST(CharProps, ConcurrentFirstQueriesAgree) {
  std::vector<Answer> want = RecordAnswers();
  ASSERT_EQ(ZuUDInitialize(), 0);
  constexpr int kThreads = 6;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        size_t k = 0;
        for (unsigned int c : kSampled)
          for (unsigned short selector : kOneValueSelectors)
            wrong[size_t(t)] += !(Ask(c, selector, 8) == want[k++]);
      }
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
  EXPECT_TRUE(ZuUDEnsureCharProps());
}

}  // namespace
