// The encoding catalogue: its table field by field, every row's code page
// against the translators and iconv, and the enumerator's orders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ZuCodePageDeviations.h"
#include "ZuSkip.h"
#include "ZuTestHooks.h"
#include "zuvari/ZuEncodingCatalogue.h"
#include "zuvari/ZuTranslator.h"

namespace {

// Compares the static table gZuEncodingInfos, and the sorted views ZuEncodingEnumerator gives of
// it, with values written out by hand. kRows is the expected table: the first test walks it beside
// the real one, and TableOrder reads it again as the order expected when no key sorts. Two tests
// then push the code page of a table row through the shared translators, once as an ASCII round
// trip and once byte by byte beside iconv. The enumerator tests drain whole sequences through
// Order and compare them with fixed lists, then look at index bounds, failed allocation and the
// return of memory.
struct Row {
  const char* display;
  const char* charset;
  int codePage, bytes, script, platform, flags;
};

// The catalogue as it is documented, the closing empty row included.
const Row kRows[kZuEncodingCount + 1] = {
    {"Western European (ASCII)", "us-ascii", 20127, 1, 0, 2, 4},
    {"Unicode (UTF-8)", "utf-8", 65001, 1, -1, 0, 63},
    {"Unicode (UTF-16 Big Endian)", "ucs-2-big", 1201, 2, -1, 2, 61},
    {"Unicode (UTF-16 Little Endian)", "ucs-2-little", 1200, 2, -1, 1, 61},
    {"Western European (Macintosh)", "x-mac-roman", 10000, 1, 0, 2, 4},
    {"Cyrillic (Macintosh)", "x-mac-cyrillic", 10007, 1, 7, 2, 16},
    {"Central European (Macintosh)", "x-mac-ce", 10029, 1, 29, 2, 16},
    {"Hebrew (Macintosh)", "x-mac-hebrew", 10005, 1, 5, 2, 32},
    {"Arabic (Macintosh)", "x-mac-arabic", 10004, 1, 4, 2, 32},
    {"Greek (Macintosh)", "x-mac-greek", 10006, 1, 6, 2, 80},
    {"Turkish (Macintosh)", "x-mac-turkish", 10081, 1, 81, 2, 16},
    {"Icelandic (Macintosh)", "x-mac-icelandic", 10079, 1, 79, 2, 68},
    {"Croatian (Macintosh)", "x-mac-croatian", 10082, 1, 82, 2, 80},
    {"Romanian (Macintosh)", "x-mac-romanian", 10010, 1, 83, 2, 80},
    {"Ukrainian (Macintosh)", "x-mac-ukrainian", 10017, 1, 84, 2, 80},
    {"Thai (Macintosh)", "x-mac-thai", 10021, 1, 21, 2, 32},
    {"Western European (Windows)", "windows-1252", 1252, 1, 0, 1, 4},
    {"Cyrillic (Windows)", "windows-1251", 1251, 1, 7, 1, 16},
    {"Central European (Windows)", "windows-1250", 1250, 1, 29, 1, 16},
    {"Turkish (Windows)", "windows-1254", 1254, 1, 81, 1, 16},
    {"Greek (Windows)", "windows-1253", 1253, 1, 6, 1, 16},
    {"Baltic (Windows)", "windows-1257", 1257, 1, 85, 1, 16},
    {"Arabic (Windows)", "windows-1256", 1256, 1, 4, 1, 32},
    {"Hebrew (Windows)", "windows-1255", 1255, 1, 5, 1, 32},
    {"Thai (Windows)", "", 874, 1, 21, 1, 32},
    {"Vietnamese (Windows)", "", 1258, 1, 30, 1, 32},
    {"Cyrillic (KOI8-R)", "KOI8-R", 20866, 1, 7, 0, 16},
    {"Cyrillic (KOI8-U)", "KOI8-U", 21866, 1, 7, 0, 16},
    {"Western European (DOS)", "", 850, 1, 0, 1, 4},
    {"Central Europe (DOS)", "", 852, 1, 29, 1, 16},
    {"Cyrillic (DOS)", "", 866, 1, 7, 1, 16},
    {"Arabic (DOS)", "", 864, 1, 4, 1, 32},
    {"Hebrew (DOS)", "", 862, 1, 5, 1, 32},
    {"Western European (ISO-8859-1)", "iso-8859-1", 88591, 1, 0, 0, 4},
    {"Maltese (ISO-8859-3)", "iso-8859-3", 88593, 1, 0, 0, 4},
    {"Central European (ISO-8859-2)", "iso-8859-2", 88592, 1, 29, 0, 16},
    {"Baltic (ISO-8859-4)", "iso-8859-4", 88594, 1, 85, 0, 16},
    {"Baltic (ISO-8859-10)", "iso-8859-10", 885910, 1, 85, 0, 16},
    {"Baltic (ISO-8859-13)", "iso-8859-13", 885913, 1, 85, 0, 16},
    {"Baltic (ISO-8859-15)", "iso-8859-15", 885915, 1, 85, 0, 16},
    {"Romanian (ISO-8859-16)", "iso-8859-16", 885916, 1, 83, 0, 16},
    {"Cyrillic (ISO-8859-5)", "iso-8859-5", 88595, 1, 7, 0, 16},
    {"Turkish (ISO-8859-9)", "iso-8859-9", 88599, 1, 81, 0, 16},
    {"Greek (ISO-8859-7)", "iso-8859-7", 88597, 1, 6, 0, 16},
    {"Arabic (ISO-8859-6)", "iso-8859-6", 88596, 1, 4, 0, 32},
    {"Hebrew (ISO-8859-8)", "iso-8859-8-i", 88598, 1, 5, 0, 32},
    {"Hebrew (ISO-8859-8 Visual)", "iso-8859-8", 88598, 1, 5, 0, 160},
    {"Arabic (ASMO)", "", 708, 1, 4, 0, 32},
    {"Arabic (ASMO Transparent)", "", 720, 1, 4, 0, 160},
    {"", "", 0, 1, 0, 0, 0},
};

// A fixed-size name field holds the name and zeros after it.
void ExpectField(const char (&field)[32], const char* expected, int row) {
  // The length must stay below 32 so that at least one zero follows the name; without it, building
  // a string from the field below would read past the array. The assertion leaves just this
  // helper, so the caller still checks the row's other fields.
  std::string want(expected);
  ASSERT_LT(want.size(), sizeof field) << "row " << row;
  EXPECT_EQ(std::string(field), want) << "row " << row;
  // Starts at the name's own length, so terminator and padding are both covered: "us-ascii" has 8
  // characters, and bytes 8 to 31 must be zero. The string comparison above stops at the first
  // zero and would miss leftovers behind it.
  for (size_t i = want.size(); i < sizeof field; ++i)
    EXPECT_EQ(field[i], 0) << "row " << row << " byte " << i;
}

TEST(EncodingCatalogue, EveryFieldOfEveryRow) {
  // The bound is inclusive because the table has one closing row after its 49 encodings, at index
  // 49. That row is not all zeros: its bytes per character is 1.
  for (int i = 0; i <= kZuEncodingCount; ++i) {
    const ZuEncodingInfoRecord& r = gZuEncodingInfos[i];
    const Row& e = kRows[i];
    ExpectField(r.fDisplayName, e.display, i);
    ExpectField(r.fCharsetName, e.charset, i);
    EXPECT_EQ(r.fCodePage, e.codePage) << "row " << i;
    EXPECT_EQ(r.fBytesPerChar, e.bytes) << "row " << i;
    EXPECT_EQ(r.fScript, e.script) << "row " << i;
    EXPECT_EQ(r.fPlatform, e.platform) << "row " << i;
    EXPECT_EQ(r.fFlags, e.flags) << "row " << i;
  }
}

// The bytes of printable ASCII in a row's encoding.
std::string AsciiBytes(int codePage) {
  std::string out;
  // Runs from the space to the tilde, 0x20 to 0x7E, which is 95 characters. For the two UTF-16
  // pages the result is 190 bytes, otherwise 95.
  for (int c = 0x20; c < 0x7F; ++c) {
    // The zero high byte goes before the character for big-endian and after it for little-endian:
    // 'A' becomes 00 41 or 41 00.
    if (codePage == kZuCodePageUTF16BE) out.push_back(0);
    out.push_back(char(c));
    if (codePage == kZuCodePageUTF16LE) out.push_back(0);
  }
  return out;
}

TEST(EncodingCatalogue, EveryCodePageIsSupportedAndRoundTripsAscii) {
  ZuToUnicodeTranslator* to = GetZuToUnicodeTranslator();
  ZuFromUnicodeTranslator* from = GetZuFromUnicodeTranslator();
  ASSERT_TRUE(to && from);
  for (int i = 0; i < kZuEncodingCount; ++i) {
    int cp = gZuEncodingInfos[i].fCodePage;
    std::string bytes = AsciiBytes(cp);
    // The length is counted in output units, not input bytes, so the UTF-16 rows also answer 95
    // although they are given 190 bytes.
    EXPECT_EQ(to->GetTranslationLength(0, cp, nullptr, bytes.data(), int(bytes.size())),
              0x7F - 0x20)
        << "row " << i << " code page " << cp;
    // One slot per input byte is enough for each row, since no character here takes less than a
    // byte. n goes in as the room and comes back as the count written.
    std::vector<unsigned int> text(bytes.size());
    int n = int(text.size());
    ASSERT_EQ(to->Translate(0, cp, nullptr, bytes.data(), int(bytes.size()),
                            text.data(), n), 0) << "row " << i;
    // Fatal, because the loop below indexes text up to n and the way back translates n units.
    ASSERT_EQ(n, 0x7F - 0x20) << "row " << i;
    for (int k = 0; k < n; ++k) EXPECT_EQ(text[size_t(k)], unsigned(0x20 + k)) << "row " << i;
    // The 8 spare bytes give a result that is too long somewhere to go, so it shows as a wrong
    // string and not just as a lack of room.
    std::string back(bytes.size() + 8, '\0');
    int m = int(back.size());
    ASSERT_EQ(from->Translate(0, cp, nullptr, text.data(), n, back.data(), m), 0)
        << "row " << i;
    // Cut to the count written before comparing; otherwise the unused zeros at the end would make
    // equal text look different.
    back.resize(size_t(m));
    EXPECT_EQ(back, bytes) << "row " << i << " code page " << cp;
  }
}

// Every byte of the 8-bit rows whose charset name iconv knows decodes as
// iconv decodes it under that name, except where the page's documented
// differences say otherwise. Control bytes are read as they are.
TEST(EncodingCatalogue, EightBitRowsDecodeAsIconvUnderTheirCharsetName) {
  ZuToUnicodeTranslator* to = GetZuToUnicodeTranslator();
  int compared = 0;
  std::vector<int> rowsWithDifferences;
  for (int i = 0; i < kZuEncodingCount; ++i) {
    const ZuEncodingInfoRecord& r = gZuEncodingInfos[i];
    int probe;
    // UTF-8 is left out although its row says 1 byte per character, because its bytes above 0x7F
    // mean nothing alone. The empty name is tested before iconv is asked, and decoding 'A' serves
    // just to learn whether iconv knows the name.
    if (r.fBytesPerChar != 1 || r.fCodePage == kZuCodePageUTF8 || !r.fCharsetName[0] ||
        !zutest::IconvDecodeByte(r.fCharsetName, 'A', probe))
      continue;
    ++compared;
    const zutest::PageDeviations* page = zutest::DeviationsOf(r.fCodePage);
    bool differs = false;
    for (int b = 0; b < 256; ++b) {
      // Two values are kept for each byte: plain is iconv's own answer, expected is that answer
      // after the page's listed differences. The translator is held to expected; plain serves to
      // find out whether the list changes anything.
      int plain = zutest::kNoValue;
      ASSERT_TRUE(zutest::IconvDecodeByte(r.fCharsetName, uint8_t(b), plain));
      int expected;
      ASSERT_TRUE(zutest::ExpectedByteValue(r.fCharsetName, page, uint8_t(b), expected));
      // One changed byte is enough to mark the row, and the mark stays set for the rest of the 256
      // bytes.
      differs |= expected != plain;
      char in = char(b);
      unsigned int got = 0;
      int n = 1;
      // Bytes 0x00 to 0x1F are passed with the keep-all flag so that they come back as themselves.
      // From 0x20 upward, 0x7F included, no flag is set.
      int flags = b < 0x20 ? kTranscodeControlKeepAll : 0;
      // The return value is not looked at; the count and the value written are what the checks
      // below judge.
      to->Translate(flags, r.fCodePage, nullptr, &in, 1, &got, n);
      EXPECT_NE(expected, zutest::kNoValue)
          << r.fCharsetName << " byte " << std::hex << b << ": iconv cannot decode it";
      EXPECT_EQ(n, 1) << r.fCharsetName << " byte " << std::hex << b;
      EXPECT_EQ(int(got), expected) << r.fCharsetName << " byte " << std::hex << b;
    }
    if (differs) rowsWithDifferences.push_back(i);
  }
  // Skips when iconv recognised no name at all. If it knows some, the exact count is required: 37
  // rows have one byte per character, a charset name and a page other than UTF-8, and 24 of those
  // names are expected to be known.
  if (compared == 0) ZU_SKIP_MISSING() << "iconv knows none of the charset names";
  EXPECT_EQ(compared, 24);
  // The documented differences are real differences; row 39 carries the
  // Baltic values under the ISO 8859-15 name.
  EXPECT_EQ(rowsWithDifferences,
            (std::vector<int>{0, 16, 17, 18, 19, 20, 21, 23, 27, 34, 35, 39, 40,
                              41, 42, 43, 44, 46}));
}

// Reads until GetNext answers null, so the result also shows a record left out or given twice,
// through the length of the list.
std::vector<int> Order(int k1, int k2, int k3) {
  ZuEncodingEnumerator e(k1, k2, k3);
  std::vector<int> pages;
  while (const ZuEncodingInfoRecord* r = e.GetNext()) pages.push_back(r->fCodePage);
  return pages;
}

// Reads kRows and not the library's table, which keeps the expected side independent of the code
// under test. The closing row is left out.
std::vector<int> TableOrder() {
  std::vector<int> pages;
  for (int i = 0; i < kZuEncodingCount; ++i) pages.push_back(kRows[i].codePage);
  return pages;
}

// The orders, worked out by hand from the platform order (Unicode, then
// Windows, Macintosh, neutral) and the script weights (Roman 0, Central
// European 10, Baltic 11, Turkish 12, Croatian 13, Romanian 14, Icelandic
// 15, Cyrillic 20, Ukrainian 21, Greek 30, Arabic 40, Hebrew 50, Thai 72,
// Vietnamese 75).
const std::vector<int> kPlatformScript = {
    65001, 1201, 1200,
    1252, 850, 1250, 852, 1257, 1254, 1251, 866, 1253, 1256, 864, 1255, 862, 874, 1258,
    20127, 10000, 10029, 10081, 10082, 10010, 10079, 10007, 10017, 10006, 10004, 10005, 10021,
    88591, 88593, 88592, 88594, 885910, 885913, 885915, 88599, 885916, 20866, 21866, 88595,
    88597, 88596, 708, 720, 88598, 88598};

// Script decides first and platform second. In the Central European group 1250 and 852 are
// Windows, 10029 is Macintosh and 88592 neutral; 1250 precedes 852 because it is row 18 and 852 is
// row 29. Maltese 88593 sits in the first group because its script is 0.
const std::vector<int> kScriptPlatform = {
    65001, 1201, 1200,
    1252, 850, 20127, 10000, 88591, 88593,
    1250, 852, 10029, 88592,
    1257, 88594, 885910, 885913, 885915,
    1254, 10081, 88599,
    10082,
    10010, 885916,
    10079,
    1251, 866, 10007, 20866, 21866, 88595,
    10017,
    1253, 10006, 88597,
    1256, 864, 10004, 88596, 708, 720,
    1255, 862, 10005, 88598, 88598,
    874, 10021,
    1258};

// Inside each platform the rows keep their table order. 20127 is row 0 but follows the Windows
// pages, since its platform value is 2 like the Macintosh rows. The three Unicode rows have
// platform values 0, 2 and 1 and still come first together.
const std::vector<int> kPlatformOnly = {
    65001, 1201, 1200,
    1252, 1251, 1250, 1254, 1253, 1257, 1256, 1255, 874, 1258, 850, 852, 866, 864, 862,
    20127, 10000, 10007, 10029, 10005, 10004, 10006, 10081, 10079, 10082, 10010, 10017, 10021,
    20866, 21866, 88591, 88593, 88592, 88594, 885910, 885913, 885915, 885916, 88595, 88599,
    88597, 88596, 88598, 88598, 708, 720};

TEST(EncodingEnumerator, SortsByItsKeysWithTiesInTableOrder) {
  // Key 2 sorts by platform and key 3 by script. The other values used here, 0, 1, 7 and -4, sort
  // nothing, and a 0 in front does not stop a later key from working. Repeating a key changes
  // nothing.
  struct Case {
    int k1, k2, k3;
    std::vector<int> expected;
  } cases[] = {
      {2, 3, 0, kPlatformScript}, {3, 2, 0, kScriptPlatform},
      {2, 0, 0, kPlatformOnly},   {0, 2, 0, kPlatformOnly},
      {0, 0, 0, TableOrder()},    {1, 7, -4, TableOrder()},
      {2, 3, 3, kPlatformScript},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Order(c.k1, c.k2, c.k3), c.expected)
        << "keys " << c.k1 << " " << c.k2 << " " << c.k3;
  // The two records that share 88598 keep their table order.
  ZuEncodingEnumerator e(2, 3, 0);
  // Told apart by charset name, because the page lists above hold 88598 twice and would look the
  // same with the two swapped. These are the last two positions, 47 and 48.
  EXPECT_STREQ(e.GetIthRecord(47)->fCharsetName, "iso-8859-8-i");
  EXPECT_STREQ(e.GetIthRecord(48)->fCharsetName, "iso-8859-8");
}

TEST(EncodingEnumerator, BoundsAndThePositionAfterSorting) {
  ZuEncodingEnumerator e(3, 2, 0);
  EXPECT_EQ(e.GetCount(), 49);
  EXPECT_EQ(e.GetIthRecord(-1), nullptr);
  EXPECT_EQ(e.GetIthRecord(49), nullptr);
  EXPECT_EQ(e.GetIthRecord(INT32_MIN), nullptr);
  EXPECT_EQ(e.GetIthRecord(48)->fCodePage, 1258);
  // GetIthRecord sorted; GetNext starts at the first record.
  EXPECT_EQ(e.GetNext()->fCodePage, 65001);
  // With the call above this makes 49 reads, one per record, so the next one must be past the end.
  for (int i = 1; i < 49; ++i) ASSERT_NE(e.GetNext(), nullptr) << i;
  EXPECT_EQ(e.GetNext(), nullptr);
  EXPECT_EQ(e.GetNext(), nullptr);
  // Random access stays available after the end.
  EXPECT_EQ(e.GetIthRecord(0)->fCodePage, 65001);
  // Reading by index neither rewinds nor moves the position that GetNext keeps.
  EXPECT_EQ(e.GetNext(), nullptr);
}

TEST(EncodingEnumerator, WithoutMemoryAnswersNullAndTriesAgain) {
  ZuEncodingEnumerator e(2, 3, 0);
  // The failure is armed after the constructor has run, and again before the second call, so each
  // accessor meets its own failed allocation.
  zutest::FailNthMalloc(1);
  EXPECT_EQ(e.GetNext(), nullptr);
  zutest::FailNthMalloc(1);
  EXPECT_EQ(e.GetIthRecord(0), nullptr);
  zutest::FailNone();
  EXPECT_EQ(e.GetIthRecord(0)->fCodePage, 65001);
  // The failed GetNext must not have used up a position: the sequence still begins with 65001,
  // then 1201.
  EXPECT_EQ(e.GetNext()->fCodePage, 65001);
  EXPECT_EQ(e.GetNext()->fCodePage, 1201);
}

TEST(EncodingEnumerator, TheIndexGoesBackToTheHost) {
  // Taken before the enumerator exists, so the count can match again after the delete only if all
  // it took has been given back. The GetNext in between forces the sorted index to be built.
  long before = zutest::LiveBlocks();
  {
    ZuEncodingEnumerator* e = new ZuEncodingEnumerator(2, 3, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->GetNext(), nullptr);
    delete e;
  }
  EXPECT_EQ(zutest::LiveBlocks(), before);
}

}  // namespace
