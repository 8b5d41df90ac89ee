// The compact table of the one-value properties answers every code point
// as the records do.
#include <gtest/gtest.h>

#include <cstring>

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
  ASSERT_TRUE(gZuUDPropsReady);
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

}  // namespace
