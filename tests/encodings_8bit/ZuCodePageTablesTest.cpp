// The tables of every 8-bit page against the public references: each byte
// decodes to the reference's character except where the page's documented
// differences say otherwise; each character of a page encodes to the first
// byte that gives it; and the generator still reproduces the committed
// tables.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "ZuCodePageTestSupport.h"
#include "ZuRunTool.h"
#include "ZuSkip.h"

using namespace zutest8;

namespace {

// Undefined bytes of the reference that the changes do not name: an error
// (kStrict), or 0, or U+FFFD.
enum Undefined { kStrict, kZero, kFFFD };

struct PageCase {
  int codePage;
  int flags;
  const char* source;   // codec:/iconv: reference, "inline" or "ascii"
  const char* changes;  // the page's differences from its reference
  Undefined undefined;
  const char* inlineValues = nullptr;  // bytes 80-FF of an inline page
};

const char kAsmo708[] =
    "2502 2524 00E9 00E2 2561 00E0 2562 00E7 00EA 00EB 00E8 00EF 00EE 2556 "
    "2555 2563 2551 2557 255D 00F4 255C 255B 00FB 00F9 2510 2514 009A 009B "
    "009C 009D 009E 009F F8C1 2534 252C 251C 00A4 2500 253C 255E 255F 255A "
    "2554 2569 060C 2566 00AB 00BB 2591 2592 2593 2560 2550 256C 2567 2568 "
    "2564 2565 2559 061B 2558 2552 2553 061F 256B 0621-063A (26 values) "
    "2588 2584 258C 2590 2580 0640-0652 (19 values) F8C2 F8C3 F8C4 F8C5 "
    "F8C6 F8C7 256A 2518 250C 00B5 00A3 25A0 00A0 "
    ;

const char kMacHebrew[] =
    "00C4 FB1F 00C7 00C9 00D1 00D6 00DC 00E1 00E0 00E2 00E4 00E3 00E5 00E7 "
    "00E9 00E8 00EA 00EB 00ED 00EC 00EE 00EF 00F1 00F3 00F2 00F4 00F6 00F5 "
    "00FA 00F9 00FB 00FC 0020-0025 20AA 0027 0029 0028 002A-003F (22 "
    "values) F89A 201E F89B F89C F89D F89E 05BC FB4B FB35 2026 00A0 05B8 "
    "05B7 05B5 05B6 05B4 05BE 2014 201C 201D 2018 2019 FB2A FB2B 05BF 05B0 "
    "05B2 05B1 05BB 05B9 F89F 05B3 05D0-05EA (27 values) 007B 005B 007D "
    "005D 007C "
    ;

// The private-use changes of the Macintosh pages (flag 0x1000).
#define ZU_MAC_LOW_FXXX \
  "20-2F=F020-F02F 3A-40=F03A-F040 5B-5F=F05B-F05F 7B-7E=F07B-F07E "
#define ZU_MAC_HEBREW_FXXX                                                   \
  "A0-A5=F220-F225 A7=F227 A8=F229 A9=F228 AA-BB=F22A-F23B BC=F23E BD=F23D " \
  "BE=F23C BF=F23F CA=F2A0 FB=F27B FC=F25B FD=F27D FE=F25D FF=F27C "
#define ZU_MAC_ARABIC_FXXX                                                 \
  "81=F2A0 8C=F2BB 98=F2AB 9B=F2F7 A0-A4=F220-F224 A5=F225 A6-AB=F226-F22B " \
  "AD-AF=F22D-F22F B0-B9=F330-F339 BA=F23A BC-BE=F23C-F23E DB-DF=F25B-F25F " \
  "FB-FD=F27B-F27D "
#define ZU_MAC_GREEK "9C=00AD AF=0387 FF=F8A0 "
#define ZU_GREEK_SHARED                                                   \
  "41=0391 42=0392 45=0395 48=0397 49=0399 4B=039A 4D=039C 4E=039D 4F=039F " \
  "50=03A1 54=03A4 58=03A7 59=03A5 5A=0396 "
#define ZU_THAI_MAC                                                          \
  "80=00AB 81=00BB 82=2026 83-87=0E48-0E4C 88-8C=0E48-0E4C 8D=201C 8E=201D " \
  "8F=0E4D 90=0 91=0 92=0E31 93=0E47 94-97=0E34-0E37 98-9C=0E48-0E4C "       \
  "9D=2018 9E=2019 9F=0 DB=FEFF DC=200B DD=2013 DE=2014 EE=2122 FA=00AE "   \
  "FB=00A9 FC-FF=0 "

const PageCase kPages[] = {
    {1250, 0, "codec:cp1250", "81=self 83=self 88=self 90=self 98=self", kStrict},
    {1251, 0, "codec:cp1251", "98=self", kStrict},
    {1252, 0, "codec:cp1252", "81=self 8D=self 8F=self 90=self 9D=self", kStrict},
    {1253, 0, "codec:cp1253",
     "81=self 88=self 8A=self 8C-90=self 98=self 9A=self 9C-9F=self AA=F8F9 "
     "D2=F8FA FF=F8FB", kStrict},
    {1254, 0, "codec:cp1254", "81=self 8D-90=self 9D=self 9E=self", kStrict},
    {1255, 0, "codec:cp1255",
     "81=self 8A=self 8C-90=self 9A=self 9C-9F=self CA=05BA D9-DF=F88D-F893 "
     "FB=F894 FC=F895 FF=F896", kStrict},
    {1256, 0, "codec:cp1256", "", kStrict},
    {1257, 0, "codec:cp1257",
     "81=self 83=self 88=self 8A=self 8C=self 90=self 98=self 9A=self 9C=self "
     "9F=self A1=F8FC A5=F8FD", kStrict},
    {1258, 0, "codec:cp1258", "", kZero},
    {850, 0, "codec:cp850", "", kStrict},
    {852, 0, "codec:cp852", "", kStrict},
    {862, 0, "codec:cp862", "", kStrict},
    {720, 0, "codec:cp720", "", kStrict},
    // Byte 0x25 too: without a low table the low half is ASCII (the
    // reference has the Arabic percent sign there).
    {864, 0, "codec:cp864",
     "25=self 9B=self 9C=self 9F=self A6=F8BE A7=F8BF FF=F8C0", kStrict},
    {866, 0, "codec:cp855", "", kStrict},
    {874, 0, "codec:cp874", "", kZero},
    {708, 0, "inline", "", kStrict, kAsmo708},
    {20127, 0, "ascii", "", kStrict},
    {20866, 0, "codec:koi8_r", "", kStrict},
    {21866, 0, "codec:koi8_u", "AE=045E BE=040E", kStrict},
    {10000, 0, "codec:mac_roman", "BD=2126", kStrict},
    {10004, 0, "codec:mac_arabic", "C0=066D F6=06C1", kStrict},
    {10005, 0, "inline", "", kStrict, kMacHebrew},
    {10006, 0, "codec:mac_greek", ZU_MAC_GREEK, kStrict},
    {10200, 0, "codec:mac_greek", ZU_MAC_GREEK, kStrict},
    {10007, 0, "codec:mac_cyrillic", "A2=00A2 B6=2202", kStrict},
    {10010, 0, "codec:mac_romanian",
     "AF=015E BD=2126 BF=015F DB=00A4 DE=0162 DF=0163", kStrict},
    {10017, 0, "iconv:MAC-UK", "FF=00A4", kStrict},
    {10021, 0, "codec:iso8859_11", ZU_THAI_MAC, kStrict},
    {10029, 0, "codec:mac_latin2", "", kStrict},
    {10079, 0, "codec:mac_iceland", "BD=2126 DB=00A4", kStrict},
    {10081, 0, "codec:mac_turkish", "BD=2126", kStrict},
    {10082, 0, "codec:mac_croatian", "BD=2126 DB=00A4", kStrict},
    // Private-use variants.
    {10000, 0x1000, "codec:mac_roman", "BD=2126 " ZU_MAC_LOW_FXXX, kStrict},
    {10004, 0x1000, "codec:mac_arabic",
     "C0=066D F6=06C1 " ZU_MAC_ARABIC_FXXX ZU_MAC_LOW_FXXX, kStrict},
    {10005, 0x1000, "inline", ZU_MAC_HEBREW_FXXX ZU_MAC_LOW_FXXX, kStrict,
     kMacHebrew},
    {10200, 0x1000, "codec:mac_greek", ZU_MAC_GREEK ZU_GREEK_SHARED, kStrict},
    {10006, 0x1000, "codec:mac_greek", ZU_MAC_GREEK, kStrict},
    // ISO 8859.
    {88591, 0, "codec:latin_1", "", kStrict},
    {88592, 0, "codec:iso8859_2", "80-9F=FFFD", kStrict},
    {88593, 0, "codec:iso8859_3",
     "A5=FFFD AE=FFFD BE=FFFD C3=FFFD D0=FFFD E3=FFFD F0=FFFD", kStrict},
    {88594, 0, "codec:iso8859_4", "", kStrict},
    {88595, 0, "codec:iso8859_5", "80-9F=FFFD", kStrict},
    {88596, 0, "codec:iso8859_6", "80-9F=FFFD", kFFFD},
    {88597, 0, "codec:iso8859_7",
     "80-9F=FFFD A4=FFFD A5=FFFD AA=FFFD AE=FFFD D2=FFFD FF=FFFD", kStrict},
    {88598, 0, "codec:iso8859_8", "80-9F=FFFD AF=203E FD=FFFD FE=FFFD", kFFFD},
    {885981, 0, "codec:iso8859_8", "80-9F=FFFD AF=203E FD=FFFD FE=FFFD", kFFFD},
    {88599, 0, "codec:iso8859_9", "80-9F=FFFD", kStrict},
    {885910, 0, "codec:iso8859_10", "", kStrict},
    {885913, 0, "codec:iso8859_13", "", kStrict},
    {885915, 0, "codec:iso8859_13", "", kStrict},
    {885916, 0, "codec:iso8859_16", "80-9F=FFFD", kStrict},
};

// The multi-character groups of 10005: a byte and what it stands for.
struct MultiGroup {
  int byte;
  std::vector<unsigned int> text;
};
const MultiGroup kHebrewMulti[] = {
    {0x81, {0x05D9, 0x05D9, 0x05B7}}, {0xC0, {0x05DC, 0x05B9}},
    {0xC7, {0x05D5, 0x05B9}},         {0xC8, {0x05D5, 0x05BC}},
    {0xD6, {0x05E9, 0x05C1}},         {0xD7, {0x05E9, 0x05C2}},
};

const MultiGroup* MultiOf(int codePage, int byte) {
  if (codePage != 10005) return nullptr;
  for (const MultiGroup& g : kHebrewMulti)
    if (g.byte == byte) return &g;
  return nullptr;
}

class CodePageTable : public ::testing::TestWithParam<PageCase> {
 protected:
  // The page's expected table of 256 values; false (and skipped) when the
  // reference is missing on this machine.
  bool Expected(std::array<int, 256>& table) {
    const PageCase& pc = GetParam();
    std::string source = pc.source;
    if (source == "inline" || source == "ascii") {
      for (int b = 0; b < 256; ++b) table[size_t(b)] = b < 0x80 ? b : b - 0x80;
      if (source == "inline") {
        std::vector<int> v = ExpandValues(pc.inlineValues);
        EXPECT_EQ(v.size(), 128u);
        for (size_t i = 0; i < 128 && i < v.size(); ++i) table[0x80 + i] = v[i];
      }
    } else {
      std::string error;
      if (!LoadReference(source, table, error)) {
        reason_ = error;
        return false;
      }
    }
    std::array<int, 256> changed = table;
    ApplyChanges(pc.changes, changed);
    for (int b = 0; b < 256; ++b) {
      if (changed[size_t(b)] != -1) continue;
      EXPECT_NE(pc.undefined, kStrict)
          << "byte " << std::hex << b << " is undefined in " << source;
      changed[size_t(b)] = pc.undefined == kZero ? 0 : 0xFFFD;
    }
    table = changed;
    return true;
  }
  std::string reason_;
};

TEST_P(CodePageTable, EveryByteDecodesAsTheReferenceWithThePagesChanges) {
  const PageCase& pc = GetParam();
  std::array<int, 256> expected;
  if (!Expected(expected)) ZU_SKIP_MISSING() << reason_;
  for (int b = 0; b < 256; ++b) {
    // Control bytes as they are (mode 0x200); the control tables have their
    // own test.
    int flags = pc.flags | (b < 0x20 ? kTranscodeControlKeepAll : 0);
    Decoded d = Decode(pc.codePage, std::string(1, char(b)), flags);
    ASSERT_EQ(d.result, kTranscodeOK);
    std::vector<unsigned int> want{unsigned(expected[size_t(b)])};
    if (const MultiGroup* g = MultiOf(pc.codePage, b)) want = g->text;
    EXPECT_EQ(d.text, want) << "code page " << pc.codePage << " flags "
                            << pc.flags << " byte 0x" << std::hex << b;
    EXPECT_EQ(d.consumed, 1);
  }
}

TEST_P(CodePageTable, LongInputsDecodeAndEncodeAsSingleCharactersDo) {
  // Long inputs take the tabulated paths; they must agree with the
  // character-by-character answers above.
  const PageCase& pc = GetParam();
  std::array<int, 256> expected;
  if (!Expected(expected)) ZU_SKIP_MISSING() << reason_;
  std::string bytes;
  std::vector<unsigned int> want;
  for (int round = 0; round < 2; ++round) {
    for (int b = 0x20; b < 0x100; ++b) {
      bytes.push_back(char(b));
      if (const MultiGroup* g = MultiOf(pc.codePage, b)) {
        want.insert(want.end(), g->text.begin(), g->text.end());
      } else {
        want.push_back(unsigned(expected[size_t(b)]));
      }
    }
  }
  Decoded d = Decode(pc.codePage, bytes, pc.flags);
  EXPECT_EQ(d.result, kTranscodeOK);
  EXPECT_EQ(d.text, want);
  // Encoding the decoded text gives, character by character, the first
  // byte of each character (the private-use values of a low table are not
  // encoded: byte 0x01 stands for them).
  const int flags = pc.flags | kTranscodeEscape | kTranscodeEscapeByte01;
  std::string again;
  for (unsigned int c : d.text) again += Encode(pc.codePage, {c}, flags).bytes;
  Encoded e = Encode(pc.codePage, d.text, flags);
  EXPECT_EQ(e.result, kTranscodeOK);
  if (pc.codePage != 10005) {  // there the multi table joins characters
    EXPECT_EQ(e.bytes, again);
  }
}

TEST_P(CodePageTable, EveryCharacterEncodesToTheFirstByteThatGivesIt) {
  const PageCase& pc = GetParam();
  std::array<int, 256> expected;
  if (!Expected(expected)) ZU_SKIP_MISSING() << reason_;
  for (int b = 0x80; b < 0x100; ++b) {
    unsigned int c = unsigned(expected[size_t(b)]);
    int want = int(c);
    if (c >= 0x80) {
      want = 0x80;
      while (unsigned(expected[size_t(want)]) != c) ++want;
    }
    Encoded e = Encode(pc.codePage, {c}, pc.flags);
    ASSERT_EQ(e.result, kTranscodeOK)
        << "code page " << pc.codePage << " U+" << std::hex << c;
    EXPECT_EQ(e.bytes, std::string(1, char(want)))
        << "code page " << pc.codePage << " U+" << std::hex << c;
  }
  // Below U+0080 every character is its byte, whatever the low table holds.
  for (unsigned int c = 0; c < 0x80; ++c) {
    Encoded e = Encode(pc.codePage, {c}, pc.flags);
    EXPECT_EQ(e.bytes, std::string(1, char(c))) << pc.codePage;
  }
}

TEST_P(CodePageTable, CharactersOutsideThePageAreUnmappable) {
  const PageCase& pc = GetParam();
  std::array<int, 256> expected;
  if (!Expected(expected)) ZU_SKIP_MISSING() << reason_;
  std::vector<bool> inPage(0x10000, false);
  for (int b = 0x80; b < 0x100; ++b) inPage[size_t(expected[size_t(b)])] = true;
  // Every BMP character from U+0080 that the page lacks.
  std::vector<unsigned int> outside;
  for (unsigned int c = 0x80; c < 0x10000; ++c)
    if (!inPage[c] && (c < 0xD800 || c > 0xDFFF)) outside.push_back(c);
  // One call: with escape mode 0xA0 each of them becomes the byte 0x01.
  Encoded e = Encode(pc.codePage, outside, pc.flags | kTranscodeEscape |
                                               kTranscodeEscapeByte01);
  ASSERT_EQ(e.result, kTranscodeOK);
  size_t firstMapped = e.bytes.find_first_not_of('\x01');
  EXPECT_EQ(firstMapped, std::string::npos)
      << "code page " << pc.codePage << " encodes U+" << std::hex
      << outside[firstMapped < outside.size() ? firstMapped : 0];
  EXPECT_EQ(e.bytes.size(), outside.size());
  Encoded one = Encode(pc.codePage, {outside.front()}, pc.flags);
  EXPECT_EQ(one.result, kTranscodeInvalidInput);
  Encoded astral = Encode(pc.codePage, {0x1F600}, pc.flags);
  EXPECT_EQ(astral.result, kTranscodeInvalidInput);
}

// Short parameter names in the test output.
void PrintTo(const PageCase& pc, std::ostream* os) {
  *os << pc.codePage << " flags " << pc.flags << " " << pc.source;
}

std::string PageName(const ::testing::TestParamInfo<PageCase>& info) {
  return "cp" + std::to_string(info.param.codePage) +
         (info.param.flags ? "_private" : "");
}

INSTANTIATE_TEST_SUITE_P(AllPages, CodePageTable, ::testing::ValuesIn(kPages),
                         PageName);

TEST(CodePageTables, ControlTablesOfTheThreeModes) {
  struct {
    int flags;
    const char* changes;  // bytes 00-1F; every other control gives "?"
  } const kModes[] = {
      {0, "00=self 03=self 09=self 0A=self 0D=self 1E=2011 1F=00AD"},
      {0x100, "00-02=self 07=self 09=self 0B-11=self 18=self 19=self 1B=self "
              "1D-1F=self"},
      {0x200, "00-1F=self"},
      // Modes other than 0x100 and 0x200 use the default table.
      {0x300, "00=self 03=self 09=self 0A=self 0D=self 1E=2011 1F=00AD"},
  };
  for (const auto& m : kModes) {
    std::array<int, 256> want;
    want.fill('?');
    ApplyChanges(m.changes, want);
    for (int b = 0; b < 0x20; ++b) {
      Decoded d = Decode(1252, std::string(1, char(b)), m.flags);
      EXPECT_EQ(d.text, std::vector<unsigned int>{unsigned(want[size_t(b)])})
          << "mode " << std::hex << m.flags << " byte " << b;
    }
  }
}

TEST(CodePageTables, KeepAllTurnsTheSoftHyphenByteIntoANonBreakingHyphen) {
  EXPECT_EQ(Decode(1252, "\xAD", 0).text, std::vector<unsigned int>{0x00AD});
  EXPECT_EQ(Decode(1252, "\xAD", 0x200).text, std::vector<unsigned int>{0x2011});
  // Only a soft hyphen that comes from byte 0xAD: 10006 has it at 0x9C.
  EXPECT_EQ(Decode(10006, "\x9C", 0x200).text, std::vector<unsigned int>{0x00AD});
}

TEST(CodePageTables, PagesWithoutATable) {
  ZuTranscodingParams p;
  for (int cp : {0, 437, 932, 1200, 1201, 65001, 10001, 10100, 88590, 885914}) {
    EXPECT_FALSE(ZuSetCodePageTables(p, cp, true)) << cp;
    EXPECT_EQ(p.fTranslator, nullptr);
    EXPECT_EQ(p.fHighTable, nullptr);
  }
}

TEST(CodePageTables, GeneratorReproducesTheCommittedTables) {
  const ZuToolRun run = ZuRunCommand(ZuToolCommand("tools/gen_codepages.py", "--check"));
  ASSERT_TRUE(run.fStarted && run.fExited) << run.fOutput;
  if (run.fStatus == 2 || run.fStatus == 127)
    ZU_SKIP_MISSING() << "generator sources missing: " << run.fOutput;
  EXPECT_EQ(run.fStatus, 0) << run.fOutput;
}

}  // namespace
