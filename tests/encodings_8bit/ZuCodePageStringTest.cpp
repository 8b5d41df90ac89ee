// ZuString's 8-bit forms on the table pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zuvari/ZuString.h"

namespace {

using Text = std::vector<unsigned int>;

Text CodePoints(const ZuString& s) {
  int n = 0;
  const unsigned int* p = s.GetConstUTF32Ptr(&n);
  return p ? Text(p, p + n) : Text();
}

struct StringCase {
  int codePage;
  std::string bytes;
  Text text;
};

TEST(CodePageString, BytesInAPageBecomeCodePointsAndBack) {
  const StringCase kCases[] = {
      {1252, "caf\xE9 \x80", {'c', 'a', 'f', 0xE9, ' ', 0x20AC}},
      {1251, "\xCF\xF0\xE8", {0x041F, 0x0440, 0x0438}},
      {1256, "\xC7\xE1", {0x0627, 0x0644}},
      {874, "\xA1\xD2", {0x0E01, 0x0E32}},
      {10000, "\xBD\xA5", {0x2126, 0x2022}},
      {20866, "\xF0\xD2", {0x041F, 0x0440}},
      {88595, "\xBF\xE0", {0x041F, 0x0440}},
      // One byte, several code points.
      {10005, "\x81\xC7", {0x05D9, 0x05D9, 0x05B7, 0x05D5, 0x05B9}},
  };
  for (const StringCase& c : kCases) {
    ZuString s(c.bytes.data(), int(c.bytes.size()), c.codePage);
    EXPECT_EQ(CodePoints(s), c.text) << c.codePage;
    int n = -1;
    char* back = s.GetConst8BitEncodedPtr(c.codePage, &n);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back, size_t(n)), c.bytes) << c.codePage;
    EXPECT_EQ(back[n], '\0');
    // The NUL-terminated form reads the same.
    ZuString z(c.bytes.c_str(), c.codePage);
    EXPECT_TRUE(z == s) << c.codePage;
  }
}

TEST(CodePageString, UnmappableCharactersBecomeQuestionMarks) {
  const unsigned int text[] = {'A', 0x4E00, 0xE9, '\r', '\n', 0x1F600, 'B'};
  ZuString s(text, 7);
  int n = -1;
  char* p = s.GetConst8BitEncodedPtr(1251, &n);
  ASSERT_NE(p, nullptr);
  // CR and LF stay as they are.
  EXPECT_EQ(std::string(p, size_t(n)), "A??\r\n?B");
  char buf[16];
  int room = sizeof buf;
  s.GetString8BitEncoded(buf, room, 1252);
  EXPECT_EQ(std::string(buf, size_t(room)), "A?\xE9\r\n?B");
  // Too small a buffer gives nothing.
  room = 3;
  s.GetString8BitEncoded(buf, room, 1252);
  EXPECT_EQ(room, 0);
}

TEST(CodePageString, ReadingBytesFoldsCrLfAndControls) {
  // Strings read with the default control mode: CR LF is one CR, and a
  // control the mode does not keep is "?".
  ZuString s("a\r\nb\x01", 1252);
  EXPECT_EQ(CodePoints(s), (Text{'a', '\r', 'b', '?'}));
}

TEST(CodePageString, CachesFollowTheLastConversion) {
  const unsigned int text[] = {0x041F, 0xE9};
  ZuString s(text, 2);
  int n = 0;
  EXPECT_EQ(std::string(s.GetConst8BitEncodedPtr(1251, &n)), "\xCF?");
  EXPECT_EQ(std::string(s.GetConst8BitEncodedPtr(1252, &n)), "?\xE9");
  EXPECT_EQ(std::string(s.GetConst8BitEncodedPtr(88595, &n)), "\xBF?");
  EXPECT_EQ(n, 2);
}

TEST(CodePageString, LongTextOfManyCharactersPerByte) {
  // 10005 gives up to three code points per byte: the string must still
  // hold all of them.
  std::string bytes(1000, '\x81');
  ZuString s(bytes.data(), int(bytes.size()), 10005);
  EXPECT_EQ(s.GetCharLength(), 3000);
  int n = 0;
  char* back = s.GetConst8BitEncodedPtr(10005, &n);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::string(back, size_t(n)), bytes);
}

}  // namespace
