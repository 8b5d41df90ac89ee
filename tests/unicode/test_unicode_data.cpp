// Character database queries: the answers, the buffer and size rules, the
// default record and the library's private-use characters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ZuUDTestUtil.h"
#include "unicode/generated/ZuUnicodeTables.h"
#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/ZuUnicodeData.h"

using udtest::Answer;
using udtest::List;
using udtest::Name;
using udtest::Query;
using udtest::U16;
using V = std::vector<uint32_t>;

TEST(UnicodeData, LatinCapitalA) {
  EXPECT_EQ(Name(0x41), "LATIN CAPITAL LETTER A");
  Answer script = Query(0x41, ZuUDScript, 2);
  EXPECT_EQ(script.fResult, 0);
  EXPECT_EQ(script.fSize, 2);  // unchanged
  EXPECT_EQ(script.fBytes[0] | script.fBytes[1] << 8, 0);
  EXPECT_EQ(U16(0x41, ZuUDBidiClass), kZuDSL);
  EXPECT_EQ(List(0x41, ZuUDLowercase), V{0x61});
  // A has no uppercase list, so the size is 0, yet the call still needs four bytes of room for the
  // zero that ends the list.
  Answer upper = Query(0x41, ZuUDUppercase, 4);
  EXPECT_EQ(upper.fResult, 0);
  EXPECT_EQ(upper.fSize, 0);
  EXPECT_EQ(upper.fBytes, std::vector<unsigned char>(4, 0));  // lone terminator
  Answer kind = Query(0x41, ZuUDCharKind, 4);
  int32_t k;
  std::memcpy(&k, kind.fBytes.data(), 4);
  EXPECT_EQ(kind.fSize, 4);
  EXPECT_EQ(k, 1);
}

TEST(UnicodeData, ListsFromThePool) {
  EXPECT_EQ(List(0xDF, ZuUDUppercase), (V{0x53, 0x53}));
  EXPECT_EQ(List(0xDF, ZuUDTitlecase), (V{0x53, 0x73}));
  EXPECT_EQ(List(0xDF, ZuUDLowercase), V{});  // SpecialCasing's own value
  EXPECT_EQ(List(0x130, ZuUDLowercase), (V{0x69, 0x307}));
  EXPECT_EQ(List(0x28, ZuUDMirror), V{0x29});
  EXPECT_EQ(List(0xC0, ZuUDDecomposition), (V{0x41, 0x300}));
  EXPECT_EQ(U16(0xC0, ZuUDDecompositionTag), kZuUDTagCanonical);
  EXPECT_EQ(List(0x628, ZuUDArabicForms), (V{0xFE8F, 0xFE91, 0xFE92, 0xFE90}));
  // Four fixed places hold the isolated, initial, medial and final forms. Alef joins only to the
  // letter before it, so its two middle places are zero, and a reader has to go by the size rather
  // than stop at the first zero.
  EXPECT_EQ(List(0x627, ZuUDArabicForms), (V{0xFE8D, 0, 0, 0xFE8E}));
  EXPECT_EQ(List(0x41, ZuUDArabicForms), V{});
  // A compatibility decomposition, alone in its list.
  EXPECT_EQ(List(0xFB01, ZuUDFullDecomposition), (V{0x66, 0x69}));
  EXPECT_EQ(U16(0xFB01, ZuUDDecompositionTag), kZuUDTagCompat);
}

TEST(UnicodeData, FullDecompositionListsEveryEquivalentSequence) {
  // A 1 separates the sequences. U+1E08 splits into U+00C7 and U+0301, then U+00C7 into U+0043 and
  // U+0327; the two marks may also swap, and U+0043 with U+0301 composes to U+0106, which gives
  // four sequences.
  EXPECT_EQ(List(0x1E08, ZuUDFullDecomposition),
            (V{0xC7, 0x301, 1, 0x43, 0x327, 0x301, 1, 0x43, 0x301, 0x327, 1,
               0x106, 0x327}));
  EXPECT_EQ(List(0x1E08, ZuUDDecomposition), (V{0xC7, 0x301}));
  // A singleton decomposition keeps its fully decomposed form beside it.
  EXPECT_EQ(List(0x212B, ZuUDFullDecomposition), (V{0xC5, 1, 0x41, 0x30A}));
  // ZuUDDecomposition goes one step only: U+212B gives U+00C5 here, and the second step to U+0041
  // U+030A shows only in the full list.
  EXPECT_EQ(List(0x212B, ZuUDDecomposition), V{0xC5});
  EXPECT_EQ(List(0x2126, ZuUDFullDecomposition), V{0x3A9});
}

// The kind is not simply whether a decomposition exists: U+2126 has one, to the single letter
// U+03A9, and stays kind 1, while U+00C0 and U+E812, a letter plus a mark, are kind 2. Marks are
// kind 3, as is U+E818, which is made of two of them.
TEST(UnicodeData, CharacterKinds) {
  struct Case {
    unsigned cp;
    int32_t kind;
  } cases[] = {{0x300, 3}, {0xC0, 2}, {0x41, 1}, {0x2126, 1}, {0x64B, 3},
               {0xE818, 3}, {0xE812, 2}};
  for (const Case& c : cases) {
    Answer a = Query(c.cp, ZuUDCharKind, 4);
    int32_t k;
    std::memcpy(&k, a.fBytes.data(), 4);
    EXPECT_EQ(k, c.kind) << std::hex << c.cp;
  }
}

// Both selectors are asked for each code point, so a change meant for one that leaks into the
// other shows up. U+F100 is L in both, which pins that the legacy R does not cover the whole
// private-use area.
TEST(UnicodeData, FoldedBidiClasses) {
  struct Case {
    unsigned cp;
    int current, legacy;
  } cases[] = {
      {0x2B, kZuDSES, kZuDSET}, {0x2D, kZuDSES, kZuDSET},
      {0x2F, kZuDSCS, kZuDSES}, {0xAD, kZuDSBN, kZuDSON},
      {0x2044, kZuDSCS, kZuDSON}, {0xF600, kZuDSON, kZuDSR},
      {0xF610, kZuDSNSM, kZuDSR}, {0xF6B8, kZuDSAL, kZuDSR},
      // Private-use code points without records: L now, R in legacy fonts.
      {0xF000, kZuDSL, kZuDSR}, {0xF6FF, kZuDSL, kZuDSR},
      {0xF100, kZuDSL, kZuDSL}, {0x5D0, kZuDSR, kZuDSR},
      {0x2066, kZuDSON, kZuDSON},  // LRI has no class of its own here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U16(c.cp, ZuUDBidiClass), c.current) << std::hex << c.cp;
    EXPECT_EQ(U16(c.cp, ZuUDBidiClassLegacy), c.legacy) << std::hex << c.cp;
  }
}

TEST(UnicodeData, DefaultRecord) {
  for (unsigned cp : {0x4E00u, 0xAC00u, 0xD800u, 0x30000u, 0x10FFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(cp);
    Answer name = Query(cp, ZuUDName, 8);
    EXPECT_EQ(name.fResult, 0);
    EXPECT_EQ(name.fSize, 0);
    // No terminator is written for a missing name: the eight bytes keep the 0xAB fill, so a caller
    // has to look at the size before reading the buffer.
    EXPECT_EQ(name.fBytes, std::vector<unsigned char>(8, 0xAB));
    EXPECT_EQ(U16(cp, ZuUDBidiClass), kZuDSL);
    EXPECT_EQ(U16(cp, ZuUDScript), 0);
    EXPECT_EQ(U16(cp, ZuUDDecompositionTag), 0);
    // Selector values are walked as consecutive numbers. The two skipped ones answer with a
    // fixed-size number, so the check for size 0 does not fit them.
    for (unsigned short sel = ZuUDDecomposition; sel <= ZuUDFullDecomposition; ++sel) {
      if (sel == ZuUDCharKind || sel == ZuUDScript) continue;
      Answer a = Query(cp, sel, 4);
      EXPECT_EQ(a.fResult, 0);
      EXPECT_EQ(a.fSize, 0);
    }
  }
}

TEST(UnicodeData, Scripts) {
  struct Case {
    unsigned cp;
    int script;
  } cases[] = {{0x41, 0},    {0x3042, 1},  {0x30A2, 1},   {0x3105, 2},
               {0x1100, 3},  {0x628, 4},   {0x5D0, 5},    {0x3B1, 6},
               {0x430, 7},   {0x915, 9},   {0xE01, 21},   {0xF900, 25},
               {0x710, 86},  {0x780, 87},  {0xA000, 88},  {0x13A0, 89},
               {0x20, -1},   {0x300, -1},  {0x64B, -1},   {0x10A0, 23},
               {0x1200, 28}, {0x1000, 19}, {0x16A0, 0},   {0xE812, 0},
               {0xF600, 4},  {0xE818, -1}};
  for (const Case& c : cases) {
    Answer a = Query(c.cp, ZuUDScript, 2);
    // The signed type matters: the bytes of -1 read as an unsigned 16-bit number would be 65535.
    int16_t script;
    std::memcpy(&script, a.fBytes.data(), 2);
    EXPECT_EQ(a.fResult, 0) << std::hex << c.cp;
    EXPECT_EQ(script, c.script) << std::hex << c.cp;
  }
}

TEST(UnicodeData, PrivateUseCharacters) {
  EXPECT_EQ(Name(0xE812), "HEBREW LETTER DALET WITH SHEVA");
  EXPECT_EQ(U16(0xE812, ZuUDBidiClass), kZuDSR);
  EXPECT_EQ(List(0xE812, ZuUDDecomposition), (V{0x5D3, 0x5B0}));
  EXPECT_EQ(Name(0xE818), "ARABIC LIGATURE SHADDA WITH FATHATAN");
  // Both orders of the two marks are listed.
  EXPECT_EQ(List(0xE818, ZuUDFullDecomposition), (V{0x64B, 0x651, 1, 0x651, 0x64B}));
  // Letter, dagesh and qamats in both orders; U+FB3A is excluded from
  // composition, so no partial composition is listed.
  EXPECT_EQ(List(0xE804, ZuUDFullDecomposition),
            (V{0x5DA, 0x5B8, 0x5BC, 1, 0x5DA, 0x5BC, 0x5B8}));
  int hebrew = 0, arabic = 0;
  for (unsigned cp = 0xE800; cp <= 0xE83F; ++cp) {
    // Code points without a record are passed over, and a name that does not begin with HEBREW
    // counts as Arabic, so the totals fail if a record is added, lost or renamed out of its group.
    if (!udtest::HasRecord(cp)) continue;
    (Name(cp).rfind("HEBREW", 0) == 0 ? hebrew : arabic)++;
    EXPECT_EQ(U16(cp, ZuUDDecompositionTag), kZuUDTagCanonical);
  }
  EXPECT_EQ(hebrew, 33);
  EXPECT_EQ(arabic, 1);
  int alternates = 0;
  for (unsigned cp = 0xF600; cp <= 0xF6FF; ++cp) {
    if (!udtest::HasRecord(cp)) continue;
    ++alternates;
    // The scan runs to U+F6FF although records must end by U+F6DF, so a stray one above that is
    // caught here.
    EXPECT_LE(cp, 0xF6DFu);
    EXPECT_EQ(U16(cp, ZuUDScript), 4);
    EXPECT_EQ(U16(cp, ZuUDDecompositionTag), kZuUDTagFont);
    EXPECT_EQ(List(cp, ZuUDDecomposition).size(), 1u);
  }
  EXPECT_EQ(alternates, 75);
}

TEST(UnicodeData, BadArguments) {
  int size = 8;
  // Here the size becomes 0 though selector 13 is unknown too, so the null buffer is checked
  // first; with a real buffer the same selector leaves the size alone.
  EXPECT_EQ(ZuUDGetCharacterProperty(0x41, 13, nullptr, &size), kZuUDBadArgument);
  EXPECT_EQ(size, 0);  // non-empty size with a null buffer
  char buffer[8];
  size = 8;
  EXPECT_EQ(ZuUDGetCharacterProperty(0x41, 13, buffer, &size), kZuUDBadArgument);
  EXPECT_EQ(size, 8);  // unknown selector: size untouched
  EXPECT_EQ(ZuUDGetCharacterProperty(0x41, 0x01FF, buffer, &size), kZuUDBadArgument);
  EXPECT_EQ(ZuUDGetCharacterProperty(0x41, ZuUDName, buffer, nullptr),
            kZuUDBadArgument);
  size = 0;  // a measuring call with no buffer is fine
  EXPECT_EQ(ZuUDGetCharacterProperty(0x41, ZuUDName, nullptr, &size),
            kZuUDBufferTooSmall);
  // The name has 22 letters and spaces, and the terminator is not counted: a buffer needs 23
  // bytes.
  EXPECT_EQ(size, 22);
  size = -5;  // a negative size counts as no room
  EXPECT_EQ(ZuUDGetCharacterProperty(0x41, ZuUDBidiClass, nullptr, &size),
            kZuUDBufferTooSmall);
  EXPECT_EQ(size, 2);
}

TEST(UnicodeData, TooSmallBuffersAreLeftUntouched) {
  struct Case {
    unsigned cp;
    // Adding 0x0100 to a list selector asks for UTF-16 units in place of 32-bit code points:
    // 0x0105 is the uppercase list, 0x0106 the lowercase one.
    unsigned short sel;
    int room;       // buffer bytes
    int result;
    // Size handed back, on failure too: the bytes of the answer without its terminator. U+00DF has
    // two code points, so 8, and needs 12 bytes of room. The script row differs: with 1 byte of
    // room it hands back that 1 rather than 2.
    int sizeOut;
  } cases[] = {
      {0xDF, ZuUDUppercase, 4, 1, 8},   {0xDF, ZuUDUppercase, 11, 1, 8},
      {0xDF, ZuUDUppercase, 12, 0, 8},  {0x41, ZuUDLowercase, 7, 1, 4},
      {0x41, ZuUDLowercase, 0, 1, 4},   {0x41, ZuUDUppercase, 3, 1, 0},
      {0x41, ZuUDName, 22, 1, 22},      {0x41, ZuUDName, 23, 0, 22},
      {0x41, ZuUDBidiClass, 1, 1, 2},   {0x41, ZuUDDecompositionTag, 1, 1, 2},
      {0x41, ZuUDCharKind, 3, 1, 4},    {0x41, ZuUDScript, 1, 1, 1},
      // UTF-16 lists: too small below the units plus a zero unit.
      {0xDF, 0x0105, 5, 1, 4},          {0xDF, 0x0105, 6, 0, 4},
      {0x41, 0x0106, 0, 1, 2},          {0x41, 0x0106, 3, 1, 2},
      {0x41, 0x0105, 1, 1, 0},          {0x41, 0x0105, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.cp << " sel " << c.sel
                                    << std::dec << " room " << c.room);
    Answer a = Query(c.cp, c.sel, c.room);
    EXPECT_EQ(a.fResult, c.result);
    EXPECT_EQ(a.fSize, c.sizeOut);
    if (c.result) {
      EXPECT_EQ(a.fBytes, std::vector<unsigned char>(c.room, 0xAB));
    }
  }
}

TEST(UnicodeData, UTF16Lists) {
  Answer a = Query(0x61, 0x0105, 4);
  EXPECT_EQ(a.fResult, 0);
  EXPECT_EQ(a.fSize, 2);
  EXPECT_EQ(a.fBytes, (std::vector<unsigned char>{0x41, 0x00, 0x00, 0x00}));
  // A code point above U+FFFF becomes a surrogate pair (little-endian).
  Answer b = Query(0x1D15E, 0x010C, 16);  // MUSICAL SYMBOL HALF NOTE
  EXPECT_EQ(b.fResult, 0);
  // U+1D15E splits into U+1D157 and U+1D165, two units each, so 8 bytes, with the closing zero
  // unit in bytes 8 and 9. The comparison stops after those ten of the 16 bytes.
  EXPECT_EQ(b.fSize, 8);
  std::vector<unsigned char> want = {0x34, 0xD8, 0x57, 0xDD, 0x34, 0xD8,
                                     0x65, 0xDD, 0x00, 0x00};
  EXPECT_EQ(std::vector<unsigned char>(b.fBytes.begin(), b.fBytes.begin() + 10), want);
  // Separators and missing Arabic forms travel as units too.
  Answer c = Query(0x627, 0x0109, 10);
  EXPECT_EQ(c.fResult, 0);
  // All four places count, 4 units of 2 bytes, and the zero unit that ends the list takes the last
  // two of the ten bytes.
  EXPECT_EQ(c.fSize, 8);
  EXPECT_EQ(c.fBytes, (std::vector<unsigned char>{0x8D, 0xFE, 0, 0, 0, 0, 0x8E,
                                                   0xFE, 0, 0}));
}

TEST(UnicodeData, ReinitialisingKeepsTheTables) {
  EXPECT_EQ(ZuUDInitialize(), 0);
  EXPECT_EQ(Name(0x5D0), "HEBREW LETTER ALEF");
  EXPECT_EQ(List(0xDF, ZuUDUppercase), (V{0x53, 0x53}));
}
