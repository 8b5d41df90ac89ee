// Scripts, languages and code pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/ZuFakeMultiProcessing.h"
#include "zuvari/ZuPlatformUtils.h"

using P = ZuPlatformUtils;

// Each row gives a script with its Macintosh, Windows and ISO code pages. The Macintosh page is
// often 10000 plus the script (5 gives 10005), but not as a rule: 83 gives 10010, 84 gives 10017,
// and 30, 85 and 86 give 10000. The unknown scripts -1 and 999 answer as script 0 does.
TEST(PlatformUtils, ScriptToCodePages) {
  struct Case {
    short script;
    int mac, win, iso;
  } cases[] = {
      {0, 10000, 1252, 88591},     {1, 10001, 932, 932},       {2, 10002, 950, 950},
      {3, 10003, 949, 949},        {4, 10004, 1256, 88596},    {5, 10005, 1255, 88598},
      {6, 10006, 1253, 88597},     {7, 10007, 1251, 88595},    {21, 10021, 874, 874},
      {25, 10025, 936, 936},       {29, 10029, 1250, 88592},   {30, 10000, 1258, 1258},
      {79, 10079, 1252, 88591},    {81, 10081, 1254, 88599},   {82, 10082, 1250, 88592},
      {83, 10010, 1250, 885916},   {84, 10017, 1251, 88595},   {85, 10000, 1257, 885915},
      {86, 10000, 1252, 88591},    {-1, 10000, 1252, 88591},   {999, 10000, 1252, 88591},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(P::ScriptToMacCodePage(c.script), c.mac);
    EXPECT_EQ(P::ScriptToWinCodePage(c.script), c.win);
    EXPECT_EQ(P::ScriptToISOCodePage(c.script), c.iso);
    // The general lookup follows the ISO column: script 5 must give 88598, not 1255 or 10005.
    EXPECT_EQ(P::ScriptToCodePage(c.script), c.iso);
  }
}

// Not a plain inverse of the script lookups. Several pages share a script, as 862, 12551, 100051
// and 885981 all give 5, and a page shared by several scripts goes to one of them: 1252 gives 0
// although script 86 also maps to it. The unmatched pages 65001 and -7 give 0 as well.
TEST(PlatformUtils, CodePageToScript) {
  struct Case {
    int cp;
    short script;
  } cases[] = {
      {708, 4},     {10101, 4},   {10103, 4},   {1256, 4},   {852, 29},    {88592, 29},
      {862, 5},     {12551, 5},   {100051, 5},  {885981, 5}, {866, 7},     {21866, 7},
      {874, 21},    {10021, 21},  {932, 1},     {10001, 1},  {936, 25},    {949, 3},
      {950, 2},     {10200, 6},   {88597, 6},   {1254, 81},  {88599, 81},  {1257, 85},
      {885915, 85}, {885910, 85}, {1258, 30},   {10010, 83}, {885916, 83}, {10017, 84},
      {10079, 79},  {10082, 82},  {65001, 0},   {1252, 0},   {88591, 0},   {1200, 0},
      {10000, 0},   {-7, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(P::CodePageToScript(c.cp), c.script) << c.cp;
}

// The code page and the script of a charset are separate answers, and neither can be worked out
// from the other: 180 and 181 both give page 1252, but scripts 4 and 5.
TEST(PlatformUtils, Charsets) {
  struct Case {
    int charset, codePage;
    short script;
  } cases[] = {{0, 1252, 0},    {128, 932, 1},  {129, 949, 3},  {134, 936, 25},
               {136, 950, 2},   {161, 1253, 6}, {162, 1254, 81}, {163, 1258, 30},
               {177, 1255, 5},  {178, 1256, 4}, {186, 1257, 85}, {204, 1251, 7},
               {222, 874, 21},  {238, 1250, 29}, {181, 1252, 5}, {180, 1252, 4},
               {90, 1252, 84},  {91, 1252, 79}, {93, 1252, 82},  {94, 1252, 83},
               {77, 1252, 6},   {255, 1252, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(P::CharsetToCodePage(c.charset), c.codePage) << c.charset;
    EXPECT_EQ(P::CharsetToScript(c.charset), c.script) << c.charset;
  }
  // The way back does not always return to the starting charset: 181 gives script 5, which gives
  // 177, and 90 gives script 84, which gives 0.
  struct Back {
    short script;
    int charset;
  } back[] = {{1, 128}, {2, 136}, {3, 129}, {4, 178}, {5, 177}, {6, 161}, {7, 204},
              {21, 222}, {25, 134}, {29, 238}, {30, 163}, {81, 162}, {85, 186},
              {0, 0},   {84, 0}};
  for (const Back& b : back) EXPECT_EQ(P::ScriptToCharset(b.script), b.charset) << b.script;
  for (short s : {4, 5, 86, 87}) EXPECT_TRUE(P::IsRTLScript(s));
  for (short s : {0, 8, 31, -1}) EXPECT_FALSE(P::IsRTLScript(s));
}

// The low byte of a language code is the language and the high byte a sub-language that may change
// the answer: 8 and 0x0208 give script 25 and page 936, but 0x0108 gives script 2 and page 950.
// The shaping script is a third, separate answer, 2 for all three of these. Codes past the known
// languages, such as 200, give page 1252, not the 88591 of language 0.
TEST(PlatformUtils, LanguageMaps) {
  struct Case {
    unsigned short lang;
    short script;
    int codePage;
    short shaping;
  } cases[] = {
      {0, 0, 88591, 0},        {1, 4, 88596, 4},       {5, 7, 88595, 7},
      {8, 25, 936, 2},         {0x0108, 2, 950, 2},    {0x0208, 25, 936, 2},
      {9, 29, 88592, 0},       {14, 29, 885915, 0},    {20, 6, 88597, 6},
      {21, 5, 88598, 5},       {23, 0, 88591, 0},      {26, 1, 932, 1},
      {27, 3, 949, 3},         {33, 29, 885916, 0},    {37, 29, 88592, 0},
      {40, 21, 874, 21},       {41, 81, 88599, 0},     {42, 7, 88595, 7},
      {47, 9, 1252, 9},        {52, 13, 1252, 13},     {60, 86, 1252, 86},
      {61, 87, 1252, 87},      {64, 30, 1258, 0},      {69, 89, 1252, 89},
      {53, 10, 1252, 10},      {54, 11, 1252, 11},     {55, 12, 1252, 12},
      {56, 14, 1252, 14},      {57, 15, 1252, 15},     {58, 16, 1252, 16},
      {59, 17, 1252, 17},      {62, 4, 1252, 4},       {63, 28, 1252, 28},
      {65, 22, 1252, 22},      {66, 20, 1252, 20},     {68, 24, 1252, 24},
      {72, 26, 1252, 26},      {74, 19, 1252, 19},     {75, 27, 1252, 27},
      {70, 0, 1252, 0},        {76, 18, 1252, 0},      {77, 0, 1252, 0},
      {0x0101, 4, 88596, 4},   {200, 0, 1252, 0},      {0xFFFF, 0, 1252, 0},
  };
  for (const Case& c : cases) {
    // The trace prints the code in decimal, so a failure for 0x0108 is reported as 264.
    SCOPED_TRACE(c.lang);
    EXPECT_EQ(P::LanguageToScript(c.lang), c.script);
    EXPECT_EQ(P::LanguageToCodePage(c.lang), c.codePage);
    EXPECT_EQ(P::LanguageToShapingScript(c.lang), c.shaping);
  }
}

// The digit set depends on the language, the sub-language and the native flag together. Language
// 43 gives 1 without the flag and 7 with it, yet 0x012B, the same language with sub-language 1,
// gives 1 even with the flag. Language 1 gives 2 and 0x0101 gives 1.
TEST(PlatformUtils, LanguageToDigitSet) {
  struct Case {
    unsigned short lang;
    bool native;
    int set;
  } cases[] = {{1, false, 2},   {0x0101, false, 1}, {16, false, 3}, {40, false, 5},
               {65, false, 6},  {66, false, 17},    {72, true, 16}, {43, false, 1},
               {43, true, 7},   {49, true, 7},      {51, true, 8},  {53, true, 9},
               {54, true, 10},  {55, true, 11},     {56, true, 12}, {57, true, 13},
               {58, true, 14},  {59, true, 15},     {0x012B, true, 1}, {13, true, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(P::LanguageToDigitSet(c.lang, c.native), c.set) << c.lang << " " << c.native;
}

TEST(PlatformUtils, LanguageTags) {
  EXPECT_STREQ(P::LanguageOTScriptTag(0), "DFLT");
  EXPECT_STREQ(P::LanguageOTLanguageTag(0), "dflt");
  EXPECT_STREQ(P::LanguageOTLanguageTag(77), "dflt");
  EXPECT_STREQ(P::LanguageOTScriptTag(66), "khmr");
  EXPECT_STREQ(P::LanguageOTLanguageTag(66), "KHMR");
  // Tags have four characters, padded with spaces, so the trailing space is part of the expected
  // value. The high byte picks within the language's own list: 0x0208 is language 8 with
  // sub-language 2.
  EXPECT_STREQ(P::LanguageOTLanguageTag(8), "ZHT ");
  EXPECT_STREQ(P::LanguageOTLanguageTag(0x0208), "ZHS ");
  EXPECT_STREQ(P::LanguageOTLanguageTag(0x0408), "ZHT ");
  EXPECT_STREQ(P::LanguageOTLanguageTag(0x021E), "NYN ");
  EXPECT_STREQ(P::LanguageOTLanguageTag(0x0246), "LSB ");
  // Bad codes from the host: past the table answers row 0, past a
  // sub-language list the row's own tag, a sub-language of a row without a
  // list the row's tag.
  EXPECT_STREQ(P::LanguageOTScriptTag(78), "DFLT");
  EXPECT_STREQ(P::LanguageOTLanguageTag(0x00FF), "dflt");
  EXPECT_STREQ(P::LanguageOTLanguageTag(0x0508), "ZHT ");
  // The low byte 0x1E selects row 30 as in 0x021E above, but sub-language 0xFF lies past that
  // row's list, so the answer falls back to the row's tag.
  EXPECT_STREQ(P::LanguageOTLanguageTag(0xFF1E), "NOR ");
  EXPECT_STREQ(P::LanguageOTLanguageTag(0x030D), "ENG ");
  // The row is chosen by the low byte alone: 0x0305 gives row 5 whatever its sub-language.
  EXPECT_EQ(P::LanguageRow(0x0305).fScript, 7);
  // Seven rows name a script other than the language map's: kept as the
  // table has them.
  EXPECT_EQ(gLanguageTags[8].fScript, 2);
  // LanguageToScript gives 0 for language 23 and 7 for 42, so this column cannot be regenerated
  // from the language map without changing answers.
  EXPECT_EQ(gLanguageTags[23].fScript, 79);
  EXPECT_EQ(gLanguageTags[42].fScript, 84);
}

// Scripts without a tag of their own answer "latn", negative ones included. Several scripts may
// share a tag, as 8 and 31 do, so a tag does not identify the script it came from.
TEST(PlatformUtils, ScriptTags) {
  struct Case {
    short script;
    const char* tag;
  } cases[] = {{0, "latn"},  {1, "hani"},  {3, "hang"},  {8, "arab"},  {19, "mymr"},
               {22, "lao "}, {31, "arab"}, {32, "latn"}, {78, "latn"}, {79, "latn"},
               {84, "cyrl"}, {86, "syrc"}, {87, "thaa"}, {88, "yi  "}, {89, "cher"},
               {90, "latn"}, {-1, "latn"}, {-2, "latn"}};
  for (const Case& c : cases) EXPECT_STREQ(P::ScriptOTTag(c.script), c.tag) << c.script;
}

TEST(PlatformUtils, MacBestEncodingTable) {
  ASSERT_GT(gMacMaskTableSize, 0);
  // Ascending, contiguous, covering U+0000-U+FFFF.
  EXPECT_EQ(gMacBestEncodingTable[0][0], 0);
  // Each row must start right after the one before it ends, as 0x0080 follows 0x007F. A gap would
  // leave characters without a mask and an overlap would give them two.
  for (int i = 1; i < gMacMaskTableSize; ++i) {
    EXPECT_EQ(gMacBestEncodingTable[i][0], gMacBestEncodingTable[i - 1][1] + 1) << i;
    // Neighbouring rows with equal masks have to be merged into one, which keeps the table at its
    // shortest.
    EXPECT_NE(gMacBestEncodingTable[i][2], gMacBestEncodingTable[i - 1][2]) << i;
  }
  EXPECT_EQ(gMacBestEncodingTable[gMacMaskTableSize - 1][1], 0xFFFF);
  struct Row {
    unsigned short first, last, mask;
  } rows[] = {{0x0000, 0x007F, 0x07FF}, {0x0080, 0x009F, 0},      {0x00A0, 0x00A0, 0x07FF},
              {0x00A1, 0x00A1, 0x0721}, {0x00A6, 0x00A6, 0x0008}, {0x015E, 0x015F, 0x0220},
              {0x05D0, 0x05EA, 0x0004}, {0x0621, 0x063A, 0x0002}, {0x2013, 0x2013, 0x07F9},
              {0xFB01, 0xFB02, 0x0001}, {0xFB4C, 0xFFFF, 0}};
  for (const Row& r : rows) {
    // Rows are looked up by their first character. Without this flag, a range that was split or
    // merged differently would match nothing and pass unchecked.
    bool found = false;
    for (int i = 0; i < gMacMaskTableSize; ++i) {
      const unsigned short* e = gMacBestEncodingTable[i];
      if (e[0] == r.first) {
        found = true;
        EXPECT_EQ(e[1], r.last) << std::hex << r.first;
        EXPECT_EQ(e[2], r.mask) << std::hex << r.first;
      }
    }
    EXPECT_TRUE(found) << std::hex << r.first;
  }
}

// The text is narrowed by intersecting the masks of its characters. U+05D0 has 0x0004 and 'A' has
// 0x07FF, leaving 0x0004, which stands for page 10005. Text that narrows nothing, such as "ABC" or
// an empty string, gives 10000.
TEST(PlatformUtils, GetBestCodePage) {
  struct Case {
    std::u16string text;
    int codePage;
  } cases[] = {
      {u"", 10000},           {u"ABC", 10000},       {u"\u0080", 10000},
      {u"\u05D0A", 10005},    {u"A\u0391", 10006},   {u"\u0663", 10004},
      {u"\u0621", 10004},     {u"\u0416", 10007},    {u"\u0490", 10017},
      {u"\u015E\u0103", 10010}, {u"\u011F", 10081},  {u"\u00FE", 10079},
      {u"\u0107", 10029},     {u"\u202B\u05D0", 10005},
      // A character no encoding has is ignored.
      {u"\u4E00\u0416", 10007},
  };
  for (const Case& c : cases) {
    // The length passed on is in UTF-16 units, the same count that size() gives.
    const unsigned short* p = reinterpret_cast<const unsigned short*>(c.text.data());
    EXPECT_EQ(P::GetBestCodePage(p, int(c.text.size())), c.codePage)
        << std::hex << (c.text.empty() ? 0 : int(c.text[0]));
  }
  // A null text must give the default page even with a nonzero length, so the pointer is tested
  // before anything is read.
  EXPECT_EQ(P::GetBestCodePage(nullptr, 5), 10000);
  unsigned short mask = 0;
  const unsigned short abc[] = {'A', 'B', 'C'};
  EXPECT_EQ(P::GetCodesPageMaskFromUnicodeString(abc, 3, &mask), 3);
  EXPECT_EQ(mask, 0x07FF);
  const unsigned short heb[] = {0x5D0, 'A', 'B'};
  // The result is not the number of characters read: it is 3 for "ABC" but 0 here, where the first
  // character already narrows the mask. The mask is filled in either case, so a result of 0 does
  // not mean it can be ignored.
  EXPECT_EQ(P::GetCodesPageMaskFromUnicodeString(heb, 3, &mask), 0);
  EXPECT_EQ(mask, 0x0004);
  EXPECT_EQ(P::GetCodePageFromMask(0), 10000);
  EXPECT_EQ(P::GetCodePageFromMask(0x0400), 10082);
  // The eleven encodings use bits 0 to 10, together 0x07FF. 0xF800 has only bits above those and
  // is answered like an empty mask, while 0x0400 is the highest used bit.
  EXPECT_EQ(P::GetCodePageFromMask(0xF800), 10000);
  // The accumulator is both input and output. 0x0006 & 0x0004 leaves 0x0004 and gives true; 0x0004
  // & 0x0001 leaves 0 and gives false. The zero is stored as well, so a caller who wants to go on
  // after a false answer must have kept the earlier mask.
  unsigned short acc = 0x0006;
  EXPECT_TRUE(P::ProcessMask(&acc, 0x0004));
  EXPECT_FALSE(P::ProcessMask(&acc, 0x0001));
  EXPECT_EQ(acc, 0);
  // A host that passes no place for the answer gets false, not a crash.
  EXPECT_FALSE(P::GetCPsFromChar('A', nullptr));
  EXPECT_FALSE(P::ProcessMask(nullptr, 0x0004));
  EXPECT_TRUE(P::GetCPsFromChar(0x05D0, &mask));
  EXPECT_EQ(mask, 0x0004);
}

TEST(PlatformUtils, PlatformFacts) {
  EXPECT_EQ(P::GetSystemScript(1), 0);
  EXPECT_EQ(P::GetSystemScript(0), 0);
  EXPECT_EQ(P::GetApplicationScript(), 0);
  EXPECT_EQ(P::GetMainNonRomanScript(), 4);
  EXPECT_EQ(P::GetSystemCodePage(), 88591);
  EXPECT_EQ(P::GetApplicationCodePage(), 88591);
  EXPECT_EQ(P::GetSystemLanguage(), 0);
  // -1 means that there is no base Macintosh script, and the conversion on the next line turns it
  // into script 0. Other values pass through unchanged.
  EXPECT_EQ(P::GetSystemBaseMacScript(), -1);
  EXPECT_EQ(P::RealMacScriptToPseudoScript(-1), 0);
  EXPECT_EQ(P::RealMacScriptToPseudoScript(5), 5);
  EXPECT_EQ(P::PseudoToRealScript(0), 0);
  EXPECT_EQ(P::PseudoToRealScript(7), 7);
  EXPECT_EQ(P::RealToPseudoScript(0), 0);
  EXPECT_EQ(P::RealToPseudoScript(4), 4);
  // These are static settings shared by the whole process. The test does not restore them, so they
  // remain set for tests that run after it.
  P::SetClientType(3);
  P::SetClientArea(9);
  EXPECT_EQ(P::GetClientType(), 3);
  EXPECT_EQ(P::GetClientArea(), 9);
}

TEST(PlatformUtils, InitAndTermBracketTheLock) {
  zutest::FakeMultiProcessing mp;
  P::Init(&mp);
  EXPECT_EQ(mp.Count("NewMutex"), 1);
  // The first handle must be disposed of when it is replaced, leaving one alive. That disposal and
  // the one in Term make up the two DisposeMutex calls expected at the end.
  P::Init(&mp);  // a second Init replaces the lock
  EXPECT_EQ(mp.LiveHandles(), 1);
  // Many threads asking at once all see the facts set.
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so the vector needs no lock, and the -1 shows up if a
  // thread never stored an answer.
  std::vector<int> seen(8, -1);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&seen, i] { seen[i] = P::GetMainNonRomanScript(); });
  for (auto& t : threads) t.join();
  for (int s : seen) EXPECT_EQ(s, 4);
  // The set-up ran at most once, under the host's lock when it ran here.
  EXPECT_LE(mp.Count("LockMutex"), 1);
  EXPECT_EQ(mp.Count("LockMutex"), mp.Count("UnlockMutex"));
  P::Term();
  EXPECT_EQ(mp.LiveHandles(), 0);
  P::Term();  // the lock was cleared: nothing is disposed twice
  EXPECT_EQ(mp.Misuses(), 0);
  EXPECT_EQ(mp.Count("DisposeMutex"), 2);
  // A null host is accepted by both calls. Ending this way also means that the last host given to
  // Init is not the local fake, which is destroyed when the test returns.
  P::Init(nullptr);
  P::Term();
}
