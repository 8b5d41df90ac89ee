// The base engine and the simple engines: identity and flags, run
// compatibility, digit tables, variation selectors, mark rules and the
// ligature component that holds a mark.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ComposerFixture.h"
#include "ZuSkip.h"
#include "composer/CalyraScript.h"
#include "zuvari/ZuOTFeatureInfo.h"

#if ZU_HAVE_ICU
#include <unicode/uchar.h>
#endif

using namespace zutest;

namespace {

// One expected row. fCode is the code the server is asked for and fID the ID the engine then
// reports. fFlags is indexed by the ScriptFeature values 0 to 4, so its order has to follow that
// enum.
struct EngineRow {
  ZuScriptCode fCode;
  const char* fName;
  ZuScriptCode fID;
  const char* fTag;
  bool fFlags[5];  // LigaturesOptional .. NoUserMarkOffsets
};

// The first and fourth flags hold in each row and the fifth in none, so the rows differ only in
// the second and third: Roman, Greek and Cyrillic set the second, Mongolian and Thaana the third,
// and the two fallback engines neither.
const EngineRow kEngineRows[] = {
    {-2, "Root", -2, "DFLT", {true, false, false, true, false}},
    {-1, "unknown", -1, "DFLT", {true, false, false, true, false}},
    {0, "Roman", 0, "latn", {true, true, false, true, false}},
    {6, "Greek", 6, "grek", {true, true, false, true, false}},
    {7, "Cyrillic", 7, "cyrl", {true, true, false, true, false}},
    {27, "Mongolian", 27, "mong", {true, false, true, true, false}},
    {87, "Thaana", 87, "thaa", {true, false, true, true, false}},
};

}  // namespace

TEST(Engines, IdentityAndFlags) {
  FakeComposerHost host;
  CalyraImpl c;
  for (const EngineRow& row : kEngineRows) {
    SCOPED_TRACE(row.fName);
    // GetScript is overloaded on the argument type: a short is a script code, an unsigned int a
    // character and an unsigned short a language. The cast therefore picks the lookup.
    IZuScript* e = c.GetScriptServer().GetScript(short(row.fCode));
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->GetScriptName(), row.fName);
    EXPECT_EQ(e->GetScriptID(), row.fID);
    EXPECT_STREQ(e->GetOTScriptTag(), row.fTag);
    for (int f = 0; f < 5; ++f)
      EXPECT_EQ(e->HasFeature(IZuScript::ScriptFeature(f)), row.fFlags[f]) << f;
    // 5 and -1 lie just outside the five flags and must answer false.
    EXPECT_FALSE(e->HasFeature(IZuScript::ScriptFeature(5)));
    EXPECT_FALSE(e->HasFeature(IZuScript::ScriptFeature(-1)));
    EXPECT_EQ(e->GetShaper(), &c);
    EXPECT_EQ(e->GetDiacPositionRule('a', 0x301), kDiacCentered);
    EXPECT_EQ(static_cast<ZuScript*>(e)->GetCharType('a'), 0);
    _t_ZuOTFeatureInfo info;
    // Cleared first, so that a null fChoices after the call shows the engine left that field
    // alone.
    std::memset(&info, 0, sizeof info);
    e->SetMarkPositionOTFeature(info);
    ASSERT_EQ(info.fCount, 2);
    EXPECT_EQ(info.fTags[0], ZuMakeOTTag("mark"));
    EXPECT_EQ(info.fTags[1], ZuMakeOTTag("mkmk"));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.fTags) % alignof(ZuOTTag), 0u);
    EXPECT_EQ(info.fChoices, nullptr) << "only the tags and their count";
    EXPECT_EQ(e->GetFindComponentMarkHolderProc(),
              &ZuScript::FindComponentMarkHolder);
    // Starts false, so the check after the call catches an engine that sets it.
    bool substituted = false;
    e->SubstituteDiacritic('a', 0x301, 0, 1, nullptr, false, substituted);
    EXPECT_FALSE(substituted);
    // Until the shaping pipeline exists the cluster step ends the run at
    // once.
    EXPECT_EQ(e->GetNextClusterNominalGlyphs(0, 0), -1);
  }
}

TEST(Engines, CharacterCompatibility) {
  // Pins the character lookups the rows below rely on. If one changed, the test stops here and not
  // with a confusing mismatch in a row.
  ASSERT_EQ(ZuScriptServer::GetCharScript('.'), -1);
  ASSERT_EQ(ZuScriptServer::GetCharScript('A'), 0);
  ASSERT_EQ(ZuScriptServer::GetCharScript(0x3B1), 6);
  struct Row {
    short fRunIn;
    unsigned int fCh;
    bool fCompatible;
    short fRunOut;
  } rows[] = {
      {-1, 'A', true, 0},     // the first character with a script sets it
      {-1, '.', true, -1},    // one without leaves it unset
      {0, '.', true, 0},      // no script joins any run
      {6, ' ', true, 6},
      {0, 'b', true, 0},
      {0, 0x3B1, false, 0},   // another script
      {6, 0x3B1, true, 6},
      {6, 'A', false, 6},
      {4, 0x627, true, 4},
      {0, 0x627, false, 0},
  };
  FakeComposerHost host;
  CalyraImpl c;
  // This engine does not come from the server, so the test calls Init itself.
  ZuScript base(&c);
  base.Init();
  IZuScript* roman = c.GetScriptServer().GetScript(short(0));
  for (const Row& r : rows) {
    // The casts give both elements one type; a braced list of two different pointer types would
    // not deduce.
    for (const IZuScript* e : {static_cast<const IZuScript*>(&base),
                               static_cast<const IZuScript*>(roman)}) {
      // IsCharCompatible takes the run by reference and may set it, so each engine gets a fresh
      // copy. With run -1 and 'A' it answers true and the run becomes 0; with run 0 and U+03B1 it
      // answers false and the run stays 0.
      short run = r.fRunIn;
      EXPECT_EQ(e->IsCharCompatible(run, r.fCh), r.fCompatible)
          << std::hex << r.fCh << " in " << std::dec << r.fRunIn;
      EXPECT_EQ(run, r.fRunOut);
    }
  }
}

TEST(Engines, DigitTables) {
  // Percent, decimal and thousands separators, and the first digit.
  struct Row {
    int fSet;
    // The digit four is sampled as well as zero because sets 2 and 3 both start at U+0660 and have
    // equal separators; only entry 4 (U+0664 against U+06F4) tells them apart.
    unsigned int fZero, fFour, fTail[3];
  } rows[] = {
      {0, 0x30, 0x34, {0x25, 0x2E, 0x2C}},    {1, 0x30, 0x34, {0x25, 0x2E, 0x2C}},
      {2, 0x660, 0x664, {0x66A, 0x66B, 0x66C}}, {3, 0x660, 0x6F4, {0x66A, 0x66B, 0x66C}},
      {4, 0x6F0, 0x6F4, {0x66A, 0x66B, 0x66C}}, {5, 0xE50, 0xE54, {0x25, 0x2E, 0x2C}},
      {6, 0xED0, 0xED4, {0x25, 0x2E, 0x2C}},  {7, 0x966, 0x96A, {0x25, 0x2E, 0x2C}},
      {8, 0x9E6, 0x9EA, {0x25, 0x2E, 0x2C}},  {9, 0xA66, 0xA6A, {0x25, 0x2E, 0x2C}},
      {10, 0xAE6, 0xAEA, {0x25, 0x2E, 0x2C}}, {11, 0xB66, 0xB6A, {0x25, 0x2E, 0x2C}},
      {12, 0xBE6, 0xBEA, {0x25, 0x2E, 0x2C}}, {13, 0xC66, 0xC6A, {0x25, 0x2E, 0x2C}},
      {14, 0xCE6, 0xCEA, {0x25, 0x2E, 0x2C}}, {15, 0xD66, 0xD6A, {0x25, 0x2E, 0x2C}},
      {16, 0xF20, 0xF24, {0x25, 0x2E, 0x2C}}, {17, 0x17E0, 0x17E4, {0x25, 0x2E, 0x2C}},
      {18, 0x1040, 0x1044, {0x25, 0x2E, 0x2C}}, {19, 0x30, 0x34, {0x25, 0x2E, 0x2C}},
      {-1, 0x30, 0x34, {0x25, 0x2E, 0x2C}},   {1000, 0x30, 0x34, {0x25, 0x2E, 0x2C}},
  };
  FakeComposerHost host;
  CalyraImpl c;
  ZuScript e(&c);
  for (const Row& r : rows) {
    const unsigned int* t = e.GetDigitSet(ZuDigitSet(r.fSet));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[0], r.fZero) << r.fSet;
    EXPECT_EQ(t[4], r.fFour) << r.fSet;
    // A table has 13 entries: the digits at 0 to 9, then the three signs at 10, 11 and 12.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[10 + i], r.fTail[i]) << r.fSet;
  }
  // Compares addresses, not contents: set 0 and the out-of-range set 19 both return the shared
  // default array itself.
  EXPECT_EQ(e.GetDigitSet(ZuDigitSet(0)), ZuScript::gDefaultDigitSet);
  EXPECT_EQ(e.GetDigitSet(ZuDigitSet(19)), ZuScript::gDefaultDigitSet);
}

TEST(Engines, DigitTablesHoldTheDigitsInOrder) {
#if ZU_HAVE_ICU
  // Runs one step past the sets on both sides, as -1, 19 and 20 must yield a full table too. It
  // also covers the digits that the test above does not sample.
  for (int set = -1; set <= 20; ++set) {
    const unsigned int* t = ZuDigitTable(ZuDigitSet(set));
    for (int d = 0; d < 10; ++d)
      EXPECT_EQ(u_charDigitValue(UChar32(t[d])), d)
          << "set " << set << " digit " << d << std::hex << " U+" << t[d];
  }
#else
  ZU_SKIP_MISSING() << "ICU (libicu-dev) is not installed";
#endif
}

TEST(Engines, VariationSelectorsAgreeWithICU) {
  // The first and last selector of each of the three ranges.
  for (unsigned int ch : {0xFE00u, 0xFE0Fu, 0xE0100u, 0xE01EFu, 0x180Bu, 0x180Du})
    EXPECT_TRUE(IsVariationSelector(ch)) << std::hex << ch;
  // The neighbours just outside those ranges, then U+180F and the zero width joiner, which must
  // not count as selectors.
  for (unsigned int ch : {0xFDFFu, 0xFE10u, 0xE00FFu, 0xE01F0u, 0x180Au, 0x180Eu,
                          0x180Fu, 0x200Du})
    EXPECT_FALSE(IsVariationSelector(ch)) << std::hex << ch;
#if ZU_HAVE_ICU
  // Differences are collected over the whole code space and judged afterwards, so the test passes
  // both with an ICU that knows U+180F as a selector and with an older one, where the list is
  // empty.
  std::vector<unsigned int> differences;
  for (UChar32 ch = 0; ch <= 0x10FFFF; ++ch)
    if (bool(u_hasBinaryProperty(ch, UCHAR_VARIATION_SELECTOR)) !=
        IsVariationSelector(unsigned(ch)))
      differences.push_back(unsigned(ch));
  // U+180F became a variation selector in Unicode 14.
  for (unsigned int ch : differences) EXPECT_EQ(ch, 0x180Fu);
#else
  ZU_SKIP_MISSING() << "ICU (libicu-dev) is not installed";
#endif
}

// --- The ligature component that holds a mark ----------------------------------

TEST(Engines, FindComponentMarkHolder) {
  FakeComposerHost host;
  TestComposer c;
  // Input a b c m1 m2: a, b and c became one ligature, then two marks.
  const CalyraCharType types[] = {kCalyraCharNormal, kCalyraCharNormal,
                                  kCalyraCharNormal, kCalyraCharMark,
                                  kCalyraCharMark};
  // One type for each input character, in input order, matching the input count of 5 set below.
  for (CalyraCharType t : types) ASSERT_EQ(c.fInputCharTypes.Append(t), 0);
  SubstitutionLog& log = c.GetLog();
  log.SetInputCount(5);
  log.SetOutputCount(5);
  // The ligature takes inputs 0 to 2 into output glyph 0. Three glyphs become one, so the output
  // count falls from 5 to 3 and the marks end up as glyphs 1 and 2.
  ASSERT_EQ(log.StartLigature(3, 0), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(log.LigatureComponent(i), 0);
  ASSERT_EQ(log.EndLigature(3, 0), 0);
  ASSERT_EQ(log.GetOutputCount(), 3);
  struct Row {
    // fGlyph is an index after ligation, fComponent a component within the ligature. Glyph 1 is
    // m1, input 3; the nearest base before it is c, component 2. Glyph 2 is m2, which passes over
    // m1 to the same c. Glyph 0 is the ligature itself and gives 0.
    int fGlyph, fComponent;
  } rows[] = {{1, 2}, {2, 2}, {0, 0}};
  for (const Row& r : rows)
    EXPECT_EQ(ZuScript::FindComponentMarkHolder(nullptr, &c, r.fGlyph),
              r.fComponent)
        << r.fGlyph;
  // Marks with no base before them.
  TestComposer d;
  // Glyphs 0 and 1 are marks with nothing but marks before them, so a search backwards runs out at
  // the start of the line and the answer must be 0.
  for (CalyraCharType t : {kCalyraCharMark, kCalyraCharMark, kCalyraCharNormal})
    ASSERT_EQ(d.fInputCharTypes.Append(t), 0);
  d.GetLog().SetInputCount(3);
  d.GetLog().SetOutputCount(3);
  EXPECT_EQ(ZuScript::FindComponentMarkHolder(nullptr, &d, 1), 0);
  EXPECT_EQ(ZuScript::FindComponentMarkHolder(nullptr, &d, 0), 0);
  // A null composer gives 0 as well.
  EXPECT_EQ(ZuScript::FindComponentMarkHolder(nullptr, nullptr, 1), 0);
}
