// The Thai and Lao engines on the fake host: syllables, SARA AM, the
// private-use mark variants and the fonts that lack them.
#include <string>
#include <vector>

#include "SeaEnv.h"
#include "composer/CalyraScript.h"
#include "composer/ZuScriptServer.h"
#include "scripts/sea/ZuLaotianScript.h"
#include "scripts/sea/ZuThaiScript.h"

using namespace seatest;

namespace {

struct Row {
  const char* fName;
  std::u32string fText;
  bool fMark;        // "mark" under the script
  bool fPrivateUse;  // U+F700..U+F71A mapped
  std::vector<int> fGlyphs;
  std::vector<Group> fGroups;
  bool fLao = false;
};

const Row kRows[] = {
    // Fonts that position marks themselves get them plain; the two
    // consonants with a descender still lose it before a lower vowel.
    {"MarkFontKeepsTone", U"\u0E01\u0E48", true, true, {0x0E01, 0x0E48}, {}},
    {"MarkFontYoYingSaraU", U"\u0E0D\u0E38", true, true, {0xF70F, 0x0E38}, {}},
    {"MarkFontThoThanSaraU", U"\u0E10\u0E38", true, true, {0xF700, 0x0E38}, {}},
    {"MarkFontSaraAm", U"\u0E01\u0E33", true, true, {0x0E01, 0x0E4D, 0x0E32}, {{2, 0, 3}}},
    {"MarkFontTallSaraAm", U"\u0E1B\u0E33", true, true, {0x0E1B, 0x0E4D, 0x0E32}, {{2, 0, 3}}},
    // Fonts without: variants.
    {"ToneLowered", U"\u0E01\u0E48", false, true, {0x0E01, 0xF70A}, {}},
    {"ToneOnPoPlaLoweredLeft", U"\u0E1B\u0E48", false, true, {0x0E1B, 0xF705}, {}},
    {"PoPlaSaraIiMaiEk", U"\u0E1B\u0E35\u0E48", false, true, {0x0E1B, 0xF702, 0xF713}, {}},
    {"UpperVowelThenToneOnNormal", U"\u0E01\u0E34\u0E48", false, true,
     {0x0E01, 0x0E34, 0x0E48}, {}},
    {"DoChadaSaraU", U"\u0E0E\u0E38", false, true, {0x0E0E, 0xF718}, {}},
    {"ToPatakSaraU", U"\u0E0F\u0E38", false, true, {0x0E0F, 0xF718}, {}},
    {"LoChulaIsTall", U"\u0E2C\u0E48", false, true, {0x0E2C, 0xF705}, {}},
    {"TallSaraAmShiftsNikhahit", U"\u0E1B\u0E33", false, true, {0x0E1B, 0xF711, 0x0E32},
     {{2, 0, 3}}},
    {"LoChulaSaraAm", U"\u0E2C\u0E33", false, true, {0x0E2C, 0xF711, 0x0E32}, {{2, 0, 3}}},
    {"ToneBeforeSaraAm", U"\u0E01\u0E49\u0E33", false, true,
     {0x0E01, 0x0E4D, 0x0E49, 0x0E32}, {{3, 0, 4}}},
    {"SecondSyllableGroupAtItsGlyph", U"\u0E01\u0E33\u0E01\u0E33", true, true,
     {0x0E01, 0x0E4D, 0x0E32, 0x0E01, 0x0E4D, 0x0E32}, {{2, 0, 3}, {2, 3, 3}}},
    // Neither mark positioning nor private-use glyphs: plain marks.
    {"NoVariantsTonePlain", U"\u0E01\u0E48", false, false, {0x0E01, 0x0E48}, {}},
    {"NoVariantsPoPlaSaraIiMaiEk", U"\u0E1B\u0E35\u0E48", false, false,
     {0x0E1B, 0x0E35, 0x0E48}, {}},
    {"NoVariantsTallSaraAm", U"\u0E1B\u0E33", false, false, {0x0E1B, 0x0E4D, 0x0E32},
     {{2, 0, 3}}},
    {"NoVariantsDoChadaSaraU", U"\u0E0E\u0E38", false, false, {0x0E0E, 0x0E38}, {}},
    // The descender-less consonants take the plain glyphs where the font
    // has no variants, at both levels of mark positioning.
    {"NoVariantsYoYingSaraU", U"\u0E0D\u0E38", false, false, {0x0E0D, 0x0E38}, {}},
    {"NoVariantsThoThanSaraU", U"\u0E10\u0E38", false, false, {0x0E10, 0x0E38}, {}},
    {"MarkNoVariantsYoYingSaraU", U"\u0E0D\u0E38", true, false, {0x0E0D, 0x0E38}, {}},
    {"MarkNoVariantsThoThanSaraU", U"\u0E10\u0E38", true, false, {0x0E10, 0x0E38}, {}},
    // No syllable starts with a mark or SARA AM.
    {"LoneVowelSign", U"\u0E34", false, true, {0x0E34}, {}},
    {"LoneSaraAm", U"\u0E33", false, true, {0x0E33}, {}},
    {"PunctuationEndsSyllable", U"\u0E01\u0E48.", false, true, {0x0E01, 0xF70A, '.'}, {}},
    // A Latin letter ends it too: the tone mark after it is shaped alone
    // and stays plain.
    {"LatinEndsSyllable", U"\u0E01a\u0E48", false, true, {0x0E01, 'a', 0x0E48}, {}},
    // A joiner ends the syllable: the mark after it is shaped alone (the
    // joiner itself ends as the space glyph).
    {"JoinerAfterConsonant", U"\u0E01\u200D\u0E48", false, true, {0x0E01, ' ', 0x0E48}, {}},
    // Lao: SARA AM splits, marks are never replaced.
    {"LaoSaraAm", U"\u0E81\u0EB3", false, false, {0x0E81, 0x0ECD, 0x0EB2}, {{2, 0, 3}}, true},
    {"LaoToneBeforeSaraAm", U"\u0E81\u0EC8\u0EB3", false, false,
     {0x0E81, 0x0ECD, 0x0EC8, 0x0EB2}, {{3, 0, 4}}, true},
    {"LaoMarksKept", U"\u0E81\u0EB4\u0EC8", false, true, {0x0E81, 0x0EB4, 0x0EC8}, {}, true},
};

class ThaiLaoRows : public ::testing::TestWithParam<Row> {};

}  // namespace

TEST_P(ThaiLaoRows, GlyphsAndLog) {
  const Row& row = GetParam();
  FontSpec spec;
  spec.fMark = row.fMark;
  spec.fPrivateUse = row.fPrivateUse;
  if (row.fLao) {
    spec.fFirst = 0x0E80;
    spec.fLast = 0x0EFF;
    spec.fScript = "lao ";
  }
  Env env;
  env.fComposer->SetFont(env.Add(SeaFont(spec), row.fLao ? 22 : 21), 10);
  ASSERT_EQ(env.SetText(row.fText), 0);
  int n = int(row.fText.size());
  EXPECT_EQ(env.fComposer->DoShaping(0), n);
  EXPECT_EQ(env.Glyphs(), row.fGlyphs);
  EXPECT_EQ(LogWords(*env.fComposer), GroupWords(row.fGroups));
  ExpectLine(*env.fComposer, n);
}

INSTANTIATE_TEST_SUITE_P(Sea, ThaiLaoRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.fName);
                         });

TEST(ThaiEngine, NamesCodesAndMarkRule) {
  Env env;
  ZuThaiScript thai(env.fComposer);
  ZuLaotianScript lao(env.fComposer);
  EXPECT_EQ(thai.GetScriptID(), 21);
  EXPECT_STREQ(thai.GetOTScriptTag(), "thai");
  EXPECT_STREQ(lao.GetOTScriptTag(), "lao ");
  EXPECT_EQ(lao.GetScriptID(), 22);
  EXPECT_EQ(thai.GetDiacPositionRule(0x0E01, 0x0E48), 0);
  EXPECT_EQ(thai.GetDigitSet(ZuDigitSet(5))[0], 0x0E50u);
  EXPECT_EQ(lao.GetDigitSet(ZuDigitSet(6))[9], 0x0ED9u);
  // The server builds them for their codes, Khmer too.
  ZuScriptServer server(env.fComposer);
  EXPECT_STREQ(server.GetScript(short(21))->GetScriptName(), "Thai");
  EXPECT_STREQ(server.GetScript(short(22))->GetScriptName(), "Laotian");
  EXPECT_STREQ(server.GetScript(short(20))->GetScriptName(), "Khmer");
}

TEST(ThaiEngine, VariantTableColumns) {
  Env env;
  ZuThaiScript thai(env.fComposer);
  EXPECT_EQ(thai.GetMarkVariant(0x0E48, 0), 0xF70Au);
  EXPECT_EQ(thai.GetMarkVariant(0x0E4C, 1), 0xF717u);
  EXPECT_EQ(thai.GetMarkVariant(0x0E4D, 2), 0xF711u);
  EXPECT_EQ(thai.GetMarkVariant(0x0E31, 0), 0x0E31u);  // no lowered form
  EXPECT_EQ(thai.GetMarkVariant(0x0E30, 1), 0x0E30u);  // outside the rows
  EXPECT_EQ(thai.GetMarkVariant(0x0E48, 3), 0x0E48u);  // no such column
}

// Many marks: the syllable stops before it would pass 254 characters, so
// with SARA AM its group stays within what the log holds.
TEST(ThaiEngine, LongSyllablesStayWithinAGroup) {
  struct Case {
    int fMarks;
    size_t fGlyphs;
    std::vector<Group> fGroups;
  };
  const Case cases[] = {
      // 1 + 252 + SARA AM = 254 characters: split, 254 -> 255.
      {252, 255, {{254, 0, 255}}},
      // 1 + 300 marks + SARA AM: the first 254 form a syllable, the rest
      // and the SARA AM go one by one.
      {300, 302, {}},
  };
  for (const Case& k : cases) {
    std::u32string text = U"\u0E01";
    text.append(size_t(k.fMarks), U'\u0E48');
    text += U'\u0E33';
    FontSpec spec;
    spec.fMark = true;
    Env env;
    env.fComposer->SetFont(env.Add(SeaFont(spec), 21), 10);
    env.SetText(text);
    EXPECT_EQ(env.fComposer->DoShaping(0), int(text.size()));
    EXPECT_EQ(env.Glyphs().size(), k.fGlyphs) << k.fMarks;
    EXPECT_EQ(LogWords(*env.fComposer), GroupWords(k.fGroups)) << k.fMarks;
    ExpectLine(*env.fComposer, int(text.size()));
  }
}

TEST(ThaiEngine, SameLineTwiceGivesTheSameGlyphs) {
  FontSpec spec;
  spec.fPrivateUse = true;
  Env env;
  env.fComposer->SetFont(env.Add(SeaFont(spec), 21), 10);
  env.SetText(U"\u0E1B\u0E35\u0E48\u0E01\u0E33");
  ASSERT_EQ(env.fComposer->DoShaping(0), 5);
  std::vector<int> first = env.Glyphs();
  EXPECT_EQ(first, (std::vector<int>{0x0E1B, 0xF702, 0xF713, 0x0E01, 0x0E4D, 0x0E32}));
  env.SetText(U"\u0E1B\u0E35\u0E48\u0E01\u0E33");
  ASSERT_EQ(env.fComposer->DoShaping(0), 5);
  EXPECT_EQ(env.Glyphs(), first);
  ExpectLine(*env.fComposer, 5);
}

// In a font without glyph classes the character database makes the plain
// marks marks, but knows nothing of the private-use variants: they are
// marks as the plain ones are, and give up their advance.
TEST(ThaiEngine, VariantsAreMarksInFontsWithoutGlyphClasses) {
  struct Case {
    const char* fName;
    std::u32string fText;
    std::vector<int> fGlyphs;
    std::vector<int> fMarks;  // strikes that must be marks
  };
  const Case cases[] = {
      {"lowered tone", U"\u0E01\u0E48\u0E01", {0x0E01, 0xF70A, 0x0E01}, {1}},
      {"lowered and left", U"\u0E1B\u0E48\u0E01", {0x0E1B, 0xF705, 0x0E01}, {1}},
      {"upper vowel and tone left", U"\u0E1B\u0E35\u0E48\u0E01",
       {0x0E1B, 0xF702, 0xF713, 0x0E01}, {1, 2}},
      {"lowered vowel", U"\u0E0E\u0E38\u0E01", {0x0E0E, 0xF718, 0x0E01}, {1}},
      {"shifted NIKHAHIT", U"\u0E1B\u0E33\u0E01", {0x0E1B, 0xF711, 0x0E32, 0x0E01}, {1}},
  };
  for (const Case& k : cases) {
    FontSpec spec;
    spec.fPrivateUse = true;
    Env env;
    env.fComposer->SetFont(env.Add(SeaFont(spec), 21), 10);
    env.SetText(k.fText);
    ASSERT_EQ(env.fComposer->DoShaping(0), int(k.fText.size())) << k.fName;
    ASSERT_EQ(env.Glyphs(), k.fGlyphs) << k.fName;
    const ZuRealGlyphPoint* s = env.fComposer->GetStrikes();
    for (int m : k.fMarks) {
      EXPECT_EQ(env.fComposer->fJustificationData[m].fCharType, kCalyraCharMark)
          << k.fName << " " << m;
      // Drawn where the glyph after it starts: no advance of its own.
      EXPECT_FLOAT_EQ(s[m].fX, s[m + 1].fX) << k.fName << " " << m;
    }
    EXPECT_GT(s[1].fX, s[0].fX) << k.fName;
    ExpectLine(*env.fComposer, int(k.fText.size()));
  }
}
