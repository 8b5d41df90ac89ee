// The 8-bit pages through the translator singletons, as a host uses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zuvari/ZuTranslator.h"

namespace {

ZuToUnicodeTranslator* To() { return GetZuToUnicodeTranslator(); }
ZuFromUnicodeTranslator* From() { return GetZuFromUnicodeTranslator(); }

TEST(CodePageApi, TranslateToWindows1252MeasuresAndFills) {
  ASSERT_NE(From(), nullptr);
  // The last argument is read as the room in the output and written as the length needed. With a
  // null output the call only measures, so the 99 is replaced by 2, one byte for each character.
  unsigned short text[] = {'a', 0x20AC};
  int len = 99;
  EXPECT_EQ(From()->Translate(0, 1252, nullptr, text, 2, nullptr, len),
            kTranscodeOK);
  EXPECT_EQ(len, 2);
  // The dashes show which bytes were written. With room for one, 'a' is stored and the second dash
  // survives, yet len still reports the full 2.
  char one[2] = {'-', '-'};
  len = 1;
  EXPECT_EQ(From()->Translate(0, 1252, nullptr, text, 2, one, len),
            kTranscodeOutputTooSmall);
  EXPECT_EQ(len, 2);
  EXPECT_EQ(one[0], 'a');
  EXPECT_EQ(one[1], '-');
}

TEST(CodePageApi, TextCharToCharExactStopsAtTheFirstUnmappableCharacter) {
  unsigned short text16[] = {'A', 0x4E00, 'B'};
  char out[8] = {};
  short stopped = -1;
  int consumed = -1;
  EXPECT_EQ(From()->TextCharToChar_Exact(text16, 3, out, 8, stopped, consumed,
                                         1252),
            1);
  // The stop flag is 1 because U+4E00 has no byte in 1252. The consumed count is in bytes of
  // input, not characters: one 16-bit unit gives 2 here, three 32-bit units give 12 below.
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(consumed, 2);
  EXPECT_EQ(out[0], 'A');
  unsigned int text32[] = {'A', 0xE9, 'B'};
  EXPECT_EQ(From()->TextCharToChar_Exact(text32, 3, out, 8, stopped, consumed,
                                         1252),
            3);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(consumed, 12);
  // The literal is split because B is a hex digit and would otherwise be read as part of the \xE9
  // escape.
  EXPECT_EQ(std::string(out, 3), "A\xE9" "B");
  // The same text where the page lacks U+00E9.
  EXPECT_EQ(From()->TextCharToChar_Exact(text32, 3, out, 8, stopped, consumed,
                                         1251),
            1);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(consumed, 4);
}

TEST(CodePageApi, CharToTextCharAndLengthsCountTheMultiTable) {
  char bytes[] = "\xC7\x81" "a";
  unsigned short out[8] = {};
  // One byte can give several characters: 0xC7 gives two, 0x81 three and 'a' one, which makes 6
  // and puts 'a' at index 5.
  EXPECT_EQ(To()->CharToTextChar(bytes, 3, out, 8, 10005), 6);
  EXPECT_EQ(out[0], 0x05D5);
  EXPECT_EQ(out[1], 0x05B9);
  EXPECT_EQ(out[5], 'a');
  EXPECT_EQ(To()->GetTranslationLength(0, 10005, nullptr, bytes, 3), 6);
  unsigned short text[] = {0x05D5, 0x05B9, 0x4E00};
  // The Hebrew pair joins into one byte and the escape of U+4E00 takes six more, hence 7.
  EXPECT_EQ(From()->GetTranslationLength(kTranscodeEscape | 0x20, 10005,
                                         nullptr, text, 3),
            7);
  char back[4] = {};
  EXPECT_EQ(From()->TextCharToChar(text, 2, back, 4, 10005), 1);
  EXPECT_EQ(back[0], '\xC7');
  // Unmappable without escapes: 0.
  EXPECT_EQ(From()->TextCharToChar(text, 3, back, 4, 10005), 0);
}

TEST(CodePageApi, PrivateUseFlagReachesTheTables) {
  char bytes[] = "(";
  unsigned int out[2] = {};
  int len = 2;
  EXPECT_EQ(To()->Translate(kTranscodePrivateUse, 10000, nullptr, bytes, 1,
                            out, len),
            kTranscodeOK);
  EXPECT_EQ(len, 1);
  EXPECT_EQ(out[0], 0xF028u);
  // The first call left len at 1, so the room has to be set again before the next one.
  len = 2;
  EXPECT_EQ(To()->Translate(0, 10000, nullptr, bytes, 1, out, len),
            kTranscodeOK);
  EXPECT_EQ(out[0], 0x28u);
}

TEST(CodePageApi, ChunkTranslateBothWaysEqualsOneCall) {
  // Arabic, Latin and an unmappable character escaped in mode 0x20.
  std::vector<unsigned short> text;
  for (int i = 0; i < 200; ++i)
    for (int u : {0x0627, 0x0644, int('x'), 0x4E00, int('\r'), 0x060C})
      text.push_back(static_cast<unsigned short>(u));
  const int flags = kTranscodeEscape | 0x20 | kTranscodeCRtoCRLF;
  int whole = 0;
  From()->Translate(flags, 1256, nullptr, text.data(), int(text.size()),
                    nullptr, whole);
  std::string all;
  unsigned short* in = text.data();
  int left = int(text.size());
  // Each call moves in and left forward. The guard ends the loop if a call reports success without
  // making progress.
  for (int guard = 0; left > 0 && guard < 10000; ++guard) {
    char buf[11];
    int room = sizeof buf;
    ASSERT_EQ(From()->ChunkTranslate(flags, 1256, nullptr, in, left, buf, room),
              kTranscodeOK);
    // In this direction room comes back as the space left over, so the bytes written are the
    // buffer size minus room.
    all.append(buf, sizeof buf - size_t(room));
  }
  EXPECT_EQ(left, 0);
  // Each group of six characters gives 12 bytes: four single ones, six for the escape and two for
  // CR LF. The 200 groups make 2400.
  EXPECT_EQ(int(all.size()), whole);

  // And back, through a small 16-bit output.
  std::vector<unsigned short> back;
  char* bytes = all.data();
  int count = int(all.size());
  for (int guard = 0; count > 0 && guard < 10000; ++guard) {
    unsigned short buf[5];
    int n = 5;
    ASSERT_EQ(To()->ChunkTranslate(flags, 1256, nullptr, bytes, count, buf, n),
              kTranscodeOK);
    // Here n comes back as the number of units written, unlike the leftover room of the other
    // direction.
    back.insert(back.end(), buf, buf + n);
  }
  EXPECT_EQ(count, 0);
  // CR LF came back as CR.
  EXPECT_EQ(back, text);
}

}  // namespace
