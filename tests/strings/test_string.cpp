// Strings of code points and their conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/ZuTestHooks.h"
#include "support/ZuSkip.h"
#include "encodings/ZuTranslatorImpl.h"
#include "zuvari/ZuString.h"

namespace {

// Code-point literals are char32_t, while the string takes unsigned int. Only the pointer type
// changes: nothing is copied, and the result points into the literal.
const unsigned int* U32(const char32_t* s) {
  return reinterpret_cast<const unsigned int*>(s);
}

// An empty string gives a null pointer here, which becomes an empty vector so that it can be
// compared like other text.
std::vector<unsigned int> CodePoints(const ZuString& s) {
  int n = 0;
  const unsigned int* p = s.GetConstUTF32Ptr(&n);
  return p ? std::vector<unsigned int>(p, p + n) : std::vector<unsigned int>();
}

// Lets a test that depends on a code page's table skip itself when the table cannot be had.
bool HasTranslator(int cp) {
  ZuTranscodingParams p;
  return ZuUnicodeTranslatorImpl::GetTranscodingParams(p, cp, true);
}

}  // namespace

TEST(ZuString, EmptyString) {
  ZuString s;
  // Starts nonzero to show that the length is written even when the returned pointer is null.
  int n = 7;
  EXPECT_EQ(s.GetConstUTF32Ptr(&n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(s.IsEmpty());
  // Unlike the UTF-32 form, the UTF-8 and UTF-16 forms of an empty string are terminated buffers
  // and not null.
  const char* utf8 = s.GetConstUTF8Ptr(&n);
  ASSERT_NE(utf8, nullptr);
  EXPECT_STREQ(utf8, "");
  EXPECT_EQ(n, 0);
  unsigned short* utf16 = s.GetConstUTF16Ptr(&n);
  ASSERT_NE(utf16, nullptr);
  EXPECT_EQ(utf16[0], 0);
  EXPECT_EQ(n, 0);
  // The cast selects the byte-string constructor, since a bare null would fit several pointer
  // types.
  ZuString fromNull(static_cast<const char*>(nullptr), 65001);
  EXPECT_TRUE(fromNull.IsEmpty());
}

TEST(ZuString, Utf8InUtf16Out) {
  ZuString s("abc", 3, 65001);
  EXPECT_EQ(s.GetCharLength(), 3);
  int n = 0;
  const unsigned short* u = s.GetConstUTF16Ptr(&n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(u[0], 'a');
  EXPECT_EQ(u[1], 'b');
  EXPECT_EQ(u[2], 'c');
  // The terminator follows the text and is not part of the count of 3.
  EXPECT_EQ(u[3], 0);
}

TEST(ZuString, AllForms) {
  // U+00E9, U+4E00 and U+1F600 in UTF-8.
  ZuString s("x\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80", 65001);
  EXPECT_EQ(CodePoints(s),
            (std::vector<unsigned int>{'x', 0xE9, 0x4E00, 0x1F600}));
  int n = 0;
  EXPECT_STREQ(s.GetConstUTF8Ptr(&n), "x\xC3\xA9\xE4\xB8\x80\xF0\x9F\x98\x80");
  // One, two, three and four bytes for the four characters.
  EXPECT_EQ(n, 10);
  const unsigned short* u = s.GetConstUTF16Ptr(&n);
  ASSERT_EQ(n, 5);
  // U+1F600 takes two units: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits 0x3D give 0xD83D and
  // lower ten 0x200 give 0xDE00. This makes five units for four code points.
  EXPECT_EQ(u[3], 0xD83D);
  EXPECT_EQ(u[4], 0xDE00);
  // Reads up to the terminator and must join the surrogate pair again to equal s.
  ZuString fromUnits(u);
  EXPECT_TRUE(fromUnits == s);

  unsigned int cps[2];
  // The count is the capacity going in and the number copied coming out; UTF-32 text that does not
  // fit is cut to the first two code points.
  int count = 2;
  s.GetStringAsUTF32(cps, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(cps[1], 0xE9u);
  count = 99;
  unsigned int all[8];
  s.GetStringAsUTF32(all, count);
  EXPECT_EQ(count, 4);

  char small[4];
  // The text needs 10 bytes. UTF-8 output is not cut to fit as UTF-32 output is.
  int bytes = 4;
  s.GetStringAsUTF8(small, bytes);
  EXPECT_EQ(bytes, 0);  // too small: nothing
  unsigned short units[8];
  int un = 8;
  s.GetStringAsUTF16(units, un);
  EXPECT_EQ(un, 5);
  EXPECT_EQ(units[4], 0xDE00);
}

// Bytes that cannot be decoded keep what came before them.
TEST(ZuString, InvalidBytesKeepTheValidStart) {
  // C0 AF is an overlong form that UTF-8 forbids, so decoding ends there and "cd" is not reached.
  // The literal is split because c and d would otherwise be read as further hex digits of the
  // escape.
  ZuString s("ab\xC0\xAF" "cd", 65001);
  EXPECT_EQ(CodePoints(s), (std::vector<unsigned int>{'a', 'b'}));
  ZuString none("abc", 12345);
  EXPECT_TRUE(none.IsEmpty());
}

TEST(ZuString, LoneSurrogateHasNoUtf8) {
  const unsigned int text[] = {'a', 0xD800};
  ZuString s(text, 2);
  int n = 5;
  // One code point without a UTF-8 form empties the whole result, even the valid 'a', while UTF-16
  // passes the surrogate through as a unit.
  EXPECT_STREQ(s.GetConstUTF8Ptr(&n), "");
  EXPECT_EQ(n, 0);
  const unsigned short* u = s.GetConstUTF16Ptr(&n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(u[1], 0xD800);
}

// Pages that give several code points for one byte: the string grows to
// hold the whole text.
TEST(ZuString, MoreCodePointsThanBytes) {
  if (!HasTranslator(10005)) ZU_SKIP_MISSING() << "no Hebrew Macintosh table";
  // Each byte C7 decodes to the pair 05D5 05B9, so 50 bytes give 100 code points and the last pair
  // is at 98 and 99. Converting back must join each pair into one byte.
  std::string bytes(50, '\xC7');
  ZuString s(bytes.data(), int(bytes.size()), 10005);
  ASSERT_EQ(s.GetCharLength(), 100);
  EXPECT_EQ(CodePoints(s)[98], 0x05D5u);
  EXPECT_EQ(CodePoints(s)[99], 0x05B9u);
  int n = 0;
  const char* back = s.GetConst8BitEncodedPtr(10005, &n);
  EXPECT_EQ(std::string(back, n), bytes);
}

TEST(ZuString, UnmappableBecomesQuestionMark) {
  if (!HasTranslator(1252)) ZU_SKIP_MISSING() << "no 1252 table";
  const unsigned int text[] = {'A', 0x4E00, 0x0D, 0x0A, 0x20AC};
  ZuString s(text, 5);
  int n = 0;
  const char* b = s.GetConst8BitEncodedPtr(1252, &n);
  // U+4E00 has no place in page 1252 and becomes '?'. The line ends pass unchanged and U+20AC maps
  // to byte 80.
  EXPECT_EQ(std::string(b, n), std::string("A?\r\n\x80"));
}

TEST(ZuString, AssignAppendAndSelfReference) {
  ZuString s(U32(U"abc"));
  s.Append(U32(U"de"));
  EXPECT_EQ(s.GetCharLength(), 5);
  // The source is the string's own buffer, which must stay readable while the string grows from 5
  // to 10 code points.
  s.Append(s);  // its own text
  EXPECT_EQ(CodePoints(s), (std::vector<unsigned int>{'a', 'b', 'c', 'd', 'e',
                                                      'a', 'b', 'c', 'd', 'e'}));
  s = s;
  EXPECT_EQ(s.GetCharLength(), 10);
  // Source and destination overlap: the two code points at index 8 must survive being moved to the
  // front.
  s.Assign(s.GetConstUTF32Ptr(nullptr) + 8, 2);  // a part of itself
  EXPECT_EQ(CodePoints(s), (std::vector<unsigned int>{'d', 'e'}));
  // A null pointer or a zero count appends nothing, whereas assigning a zero count empties the
  // string.
  s.Append(nullptr, 3);
  s.Append(U32(U"x"), 0);
  EXPECT_EQ(s.GetCharLength(), 2);
  s.Assign(U32(U"x"), 0);
  EXPECT_TRUE(s.IsEmpty());
  ZuString t(U32(U"q"));
  t.DeleteInternalStorage();
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_EQ(t.GetConstUTF32Ptr(nullptr), nullptr);
}

TEST(ZuString, AllocationFailures) {
  ZuString s(U32(U"keep"));
  {
    // The scope closes before CodePoints builds its vector, so only the append runs without
    // memory.
    zutest::FailingScope failing;
    s.Append(U32(U"more"));
  }
  EXPECT_EQ(CodePoints(s), (std::vector<unsigned int>{'k', 'e', 'e', 'p'}));
  long before = zutest::LiveBlocks();
  zutest::ForEachFailingMalloc(
      [&] {
        ZuString t("x\xC3\xA9", 65001);
        t.Append(U32(U"yz"));
        int n = 0;
        const char* utf8 = t.GetConstUTF8Ptr(&n);
        const unsigned short* utf16 = t.GetConstUTF16Ptr(&n);
        // True only when both conversions worked and the text is whole: x, U+00E9, y and z.
        return utf8 && utf16 && t.GetCharLength() == 4;
      },
      [](long, bool) {});
  // Each run destroys its string, so an equal count shows that failed runs leaked no block.
  EXPECT_EQ(zutest::LiveBlocks(), before);
}

// The result is the difference at the first unequal position, and a string that has ended counts
// as 0 there: "ab" against "abc" gives 0 - 'c' = -99.
TEST(ZuString, BinaryCompare) {
  struct Case {
    const char32_t* a;
    const char32_t* b;
    int expected;
  } cases[] = {
      {U"ab", U"abc", -int('c')},
      {U"b", U"a", 1},
      {U"", U"", 0},
      {U"abc", U"ab", int('c')},
      {U"", U"x", -int('x')},
      {U"x", U"", int('x')},
      {U"same", U"same", 0},
  };
  for (const Case& c : cases) {
    ZuString a(U32(c.a)), b(U32(c.b));
    EXPECT_EQ(a.BinaryCompare(b), c.expected);
  }
  ZuString a(U32(U"a")), b(U32(U"a"));
  EXPECT_TRUE(a == b);
}

TEST(ZuString, EndsWith) {
  ZuString s(U32(U"fonts.db"));
  EXPECT_TRUE(s.EndsWith(U32(U".db")));
  EXPECT_TRUE(s.EndsWith(ZuString(U32(U"fonts.db"))));
  EXPECT_FALSE(s.EndsWith(U32(U"xfonts.db")));
  // An empty suffix does not match, not even at the end of an empty string.
  EXPECT_FALSE(s.EndsWith(U32(U"")));
  EXPECT_FALSE(s.EndsWith(nullptr, 2));
  EXPECT_FALSE(ZuString().EndsWith(U32(U"")));
  EXPECT_FALSE(ZuString().EndsWith(ZuString()));
}

TEST(Zu_stricmp, FoldsAsciiOnly) {
  EXPECT_EQ(Zu_stricmp("Font", "FONT"), 0);
  // The result is the difference of the lower-case values, with the terminator as 0: 97 - 0.
  EXPECT_EQ(Zu_stricmp("a", ""), 97);
  EXPECT_EQ(Zu_stricmp("", "a"), -97);
  EXPECT_LT(Zu_stricmp("abc", "ABD"), 0);
  EXPECT_NE(Zu_stricmp("\xC9", "\xE9"), 0);  // no folding beyond ASCII
  // These two lie 32 apart, as a capital and its small letter do, so they show that folding stops
  // at the letters.
  EXPECT_EQ(Zu_stricmp("[", "{"), '[' - '{');
  EXPECT_EQ(Zu_stricmp(nullptr, ""), 0);
}
