// Slicing, font choice, character adjustment and digits.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "PipelineEnv.h"
#include "ZuRunTool.h"
#include "ZuSkip.h"
#include "composer/CalyraFont.h"
#include "composer/CalyraScript.h"
#include "composer/ZuScriptServer.h"
#include "zuvari/ZuFontCache.h"

using namespace pipetest;

namespace {

// Fonts in the capitalization test list these features to tell the composer that they have
// small-capital forms of their own.
constexpr ZuOTTag kSmcp = ZuMakeOTTag("smcp");
constexpr ZuOTTag kC2sc = ZuMakeOTTag("c2sc");
constexpr unsigned short kTurkish = 41, kHebrew = 21, kGreek = 20, kArabic = 1;

// Expected glyph id of a plain character: 'a' (97) minus 29 gives 68.
int G(char c) { return int(c) - 0x1D; }

// The slices NextInputSlice cuts: lengths and script codes.
struct Slices {
  // Parallel to fScripts: entry i of both describes slice i, in text order.
  std::vector<int> fLengths;
  std::vector<int> fScripts;
};

// Drives the slicer alone, without shaping. NextInputSlice reads fRunStart, leaves the slice's
// length in fSliceRemaining and its script in fScript, and answers false when the text is used up.
Slices Cut(Env& env) {
  Slices s;
  Probe& c = *env.fComposer;
  c.fRunStart = 0;
  while (c.NextInputSlice()) {
    s.fLengths.push_back(c.fSliceRemaining);
    s.fScripts.push_back(c.fScript);
    // The slicer does not move the start itself; without this step the loop would be given the
    // same slice again.
    c.fRunStart += c.fSliceRemaining;
  }
  return s;
}

}  // namespace

// Each case expects a cut where the level, the script, the style's shaping group or the outer
// kerning changes, and no cut where neighbours differ in ways that do not matter for shaping.
TEST(Slicing, SlicesByLevelScriptStyleAndEngineSettings) {
  FakeStyle a, b, c, d;
  // Sharing a group makes a, b and c match for shaping. The fourth style, d, keeps its default
  // group and so matches none of them.
  a.fShapingGroup = b.fShapingGroup = c.fShapingGroup = 0;
  c.SetAttribute(kZuAttrClassOKA, kZuAttrOuterKernH, 100.0f);
  // An explicit 180 equals the default of a style without the attribute.
  b.SetAttribute(kZuAttrClassOKA, kZuAttrOuterKernH, 180.0f);
  // The language decides just for text without letters: "12.5" in style a gets script 6, the one
  // Greek letters get, while "abcd" in the same style stays script 0.
  a.fLanguage = kGreek;
  struct Case {
    const char* name;
    std::u32string text;
    std::vector<uint8_t> levels;
    std::vector<FakeStyle*> styles;  // per character
    std::vector<int> lengths, scripts;
  } cases[] = {
      {"a level change inside a word", U"abcd", {0, 0, 1, 1}, {}, {2, 2}, {0, 0}},
      {"Latin then Greek", U"ab\u03B1\u03B2", {}, {}, {2, 2}, {0, 6}},
      {"digits join the script before them", U"ab12", {}, {}, {4}, {0}},
      {"digits alone take the language's engine", U"12.5", {}, {&a, &a, &a, &a}, {4}, {6}},
      {"styles matching for shaping", U"abcd", {}, {&a, &a, &b, &b}, {4}, {0}},
      {"matching styles whose exkh differs", U"abcd", {}, {&a, &a, &c, &c}, {2, 2}, {0, 0}},
      {"styles not matching", U"abcd", {}, {&a, &a, &d, &d}, {2, 2}, {0, 0}},
  };
  for (const Case& k : cases) {
    Env env;
    env.SetText(k.text);
    if (!k.levels.empty()) env.SetLevels(k.levels);
    // One run per character, so equal neighbours still arrive as separate runs and the slicer has
    // to join them by comparing styles.
    for (int i = 0; i < int(k.styles.size()); ++i) env.fComposer->CreateRun(k.styles[i], i, 1);
    Slices s = Cut(env);
    EXPECT_EQ(s.fLengths, k.lengths) << k.name;
    EXPECT_EQ(s.fScripts, k.scripts) << k.name;
  }
}

// The middle character is missing from the main font, and the modes decide who supplies it. In
// fCompIndexes 0 stands for the main font, 1 for the complementary font, and a fallback for script
// s is -(s + 1), so Greek, script 6, gives -7.
TEST(FontChoice, MissingCharactersComeFromTheComplementaryOrFallbackFont) {
  constexpr uint32_t kEAcute = 0xE9, kAlpha = 0x3B1;
  struct Case {
    const char* name;
    int complementaryMode, fallbackMode;
    bool styleAllows;  // "cmpf" of the style, asked in mode 2
    std::u32string text;
    std::vector<int> glyphs, compIndexes;
  } cases[] = {
      {"complementary, always", 1, -1, true, U"a\u00E9b", {G('a'), 501, G('b')}, {0, 1, 0}},
      {"complementary, per style", 2, -1, true, U"a\u00E9b", {G('a'), 501, G('b')}, {0, 1, 0}},
      {"complementary, per style refused", 2, -1, false, U"a\u00E9b", {G('a'), 0, G('b')},
       {0, 0, 0}},
      {"complementary, never", 0, -1, true, U"a\u00E9b", {G('a'), 0, G('b')}, {0, 0, 0}},
      {"script fallback", 0, 1, true, U"a\u03B1b", {G('a'), 701, G('b')}, {0, -7, 0}},
      {"no fallback", 0, 0, true, U"a\u03B1b", {G('a'), 0, G('b')}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Env env(false, c.complementaryMode, c.fallbackMode);
    FakeFont comp = LatinFont("Comp");
    // Replacing the whole map leaves this font a space and e-acute, so 'a' and 'b' can come from
    // the main font alone.
    comp.fCmap = {{0x20, 3}, {kEAcute, 501}};
    FakeFont greek = LatinFont("Greek");
    greek.fCmap = {{0x20, 3}, {kAlpha, 701}};
    FakeStyle style;
    style.fFont = env.Add(LatinFont());
    style.fH = style.fV = 10;
    style.fComplementary = env.Add(comp);
    style.fCompH = style.fCompV = 20;
    style.SetAttribute(kZuAttrClassStyle, kZuAttrComplementary, c.styleAllows);
    // The fallback table is indexed by script code; 6 is the code the slicing test expects for
    // Greek letters.
    env.fInfo.fDefaults[6] = env.Add(greek, 6);
    env.SetText(c.text);
    env.fComposer->CreateRun(&style, 0, 3);
    ASSERT_EQ(env.fComposer->DoShaping(0), 3) << c.name;
    EXPECT_EQ(env.Glyphs(), c.glyphs) << c.name;
    std::vector<int> comps(env.fComposer->fCompIndexes.PeekArray(),
                           env.fComposer->fCompIndexes.PeekArray() + 3);
    EXPECT_EQ(comps, c.compIndexes) << c.name;
    ExpectConsistent(*env.fComposer, 3);
    // The complementary font's own sizes; output runs part at each font.
    if (c.compIndexes[1] == 1) {
      EXPECT_EQ(env.fComposer->fJustificationData[1].fHSize, 20);
    }
    env.fComposer->PrepareGlyphRuns(false);
    // A font change ends a glyph run, so 'a', the borrowed character and 'b' make three runs. When
    // the main font supplies all of them, even as glyph 0, there is one.
    EXPECT_EQ(env.fComposer->GetNumGlyphRuns(), c.compIndexes[1] != 0 ? 3 : 1) << c.name;
  }
}

// Neither the main nor the complementary font has the second character, so it reaches the fallback
// from inside a stretch set in the complementary font. It must take the main size 10 and not the
// 20 of the glyph before it.
TEST(FontChoice, FallbackInAComplementarySubSliceTakesTheMainSizes) {
  Env env(false, 1, 1);
  FakeFont comp = LatinFont("Comp");
  comp.fCmap = {{0x20, 3}, {0xE9, 501}};
  FakeFont fallback = LatinFont("Fallback");
  fallback.fCmap = {{0x20, 3}, {0xF1, 601}};
  FakeStyle style;
  // A main font that does not claim Latin, so that the fallback is asked.
  style.fFont = env.Add(LatinFont(), 7);
  style.fH = style.fV = 10;
  style.fComplementary = env.Add(comp);
  style.fCompH = style.fCompV = 20;
  // Slot 0 is the fallback for script 0, Latin, hence the index -(0 + 1) = -1 below.
  env.fInfo.fDefaults[0] = env.Add(fallback);
  env.SetText(U"\u00E9\u00F1");
  env.fComposer->CreateRun(&style, 0, 2);
  ASSERT_EQ(env.fComposer->DoShaping(0), 2);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{501, 601}));
  EXPECT_EQ(env.fComposer->fCompIndexes[1], -1);
  EXPECT_EQ(env.fComposer->fJustificationData[0].fHSize, 20);
  EXPECT_EQ(env.fComposer->fJustificationData[1].fHSize, 10);
}

TEST(CharAdjust, CapitalizationLanguageAndFontSupport) {
  struct Case {
    const char* name;
    int caps;
    unsigned short language;
    bool smcp, c2sc;
    bool hiddenFirst;
    std::u32string text;
    std::u32string shown;
    std::vector<float> scales;
  } cases[] = {
      {"Turkish all caps i", 2, kTurkish, false, false, false, U"i", U"\u0130", {1}},
      {"Turkish lowercase I", 4, kTurkish, false, false, false, U"I\u0130", U"\u0131i", {1, 1}},
      {"all caps i", 2, 13, false, false, false, U"i", U"I", {1}},
      {"all caps takes the titlecase of dz", 2, 13, false, false, false, U"\u01C6", U"\u01C5",
       {1}},
      {"small caps without smcp", 1, 13, false, false, false, U"aB", U"AB", {0.8f, 1}},
      {"small caps with smcp", 1, 13, true, false, false, U"aB", U"aB", {1, 1}},
      {"all small caps without fonts' forms", 3, 13, false, false, false, U"aB", U"AB",
       {0.8f, 0.8f}},
      {"all small caps with smcp only", 3, 13, true, false, false, U"aB", U"ab", {1, 1}},
      {"all small caps with c2sc", 3, 13, true, true, false, U"aB", U"aB", {1, 1}},
      {"title case", 5, 13, false, false, false, U"ab cd", U"Ab Cd", {1, 1, 1, 1, 1}},
      {"title case after a hidden character", 5, 13, false, false, true, U"~ab", U"~Ab",
       {1, 1, 1}},
      {"Greek with two diacritics", 2, kGreek, false, false, false, U"\u1FE7\u1F50",
       U"\u03AB\u03A5", {1, 1}},
  };
  for (const Case& c : cases) {
    Env env;
    FakeFont font = LatinFont();
    // Gives each special character its own id, for example 0x130 (304) becomes 1304 and 0x131
    // (305) becomes 1305, so a wrong case mapping shows up as a wrong glyph.
    for (uint32_t ch : {0x130u, 0x131u, 0x1C5u, 0x1C6u, 0x3ABu, 0x3A5u, 0x1FE7u, 0x1F50u})
      font.fCmap[ch] = int32_t(1000 + ch % 1000);
    // The features are listed without substitution rules, so the glyph ids keep showing which
    // characters the composer chose.
    if (c.smcp) font.fFeatures.push_back({kSmcp, "", ""});
    if (c.c2sc) font.fFeatures.push_back({kC2sc, "", ""});
    FakeStyle style;
    style.fCapitalization = c.caps;
    style.fLanguage = c.language;
    // Title case needs to know where words start: the space is marked as a word space, and '~' as
    // hidden, to check that a hidden first character does not use up the capital.
    style.fExceptions[' '] = {kCalyraExceptionWordSpace};
    style.fExceptions['~'] = {kCalyraExceptionHidden};
    style.SetAttribute(kZuAttrClassCore, kZuAttrSmallcapScale, 0.8f);
    ZuFontDict* dict = env.Add(font);
    env.fComposer->SetFont(dict, 12);
    env.SetText(c.text);
    env.fComposer->CreateRun(&style, 0, int(c.text.size()));
    ASSERT_EQ(env.fComposer->DoShaping(0), int(c.text.size())) << c.name;
    std::vector<int> expected;
    // The space and the hidden character both come out as glyph 3. For the rest, at() throws if
    // the font lacks an expected character, so a mistake in the table cannot pass unnoticed.
    for (char32_t ch : c.shown)
      expected.push_back(ch == ' ' || ch == '~' ? 3 : font.fCmap.at(uint32_t(ch)));
    EXPECT_EQ(env.Glyphs(), expected) << c.name;
    for (int i = 0; i < int(c.scales.size()); ++i)
      EXPECT_FLOAT_EQ(env.fComposer->fJustificationData[i].fScale, c.scales[i])
          << c.name << " " << i;
    ExpectConsistent(*env.fComposer, int(c.text.size()));
  }
}

// The first three characters are at level 1, so "(a)" gives the glyphs of ")a(" when the style
// allows mirroring. The last parenthesis is at level 0 and stays as it is in both passes, and the
// glyphs stay in text order.
TEST(CharAdjust, MirroringAtOddLevels) {
  for (bool mirroring : {true, false}) {
    Env env;
    FakeStyle style;
    style.fMirroring = mirroring;
    env.fComposer->SetFont(env.Add(LatinFont()), 12);
    env.SetText(U"(a)(");
    env.SetLevels({1, 1, 1, 0}, 1);
    env.fComposer->CreateRun(&style, 0, 4);
    ASSERT_EQ(env.fComposer->DoShaping(0), 4);
    std::vector<int> expected = mirroring
                                    ? std::vector<int>{G(')'), G('a'), G('('), G('(')}
                                    : std::vector<int>{G('('), G('a'), G(')'), G('(')};
    EXPECT_EQ(env.Glyphs(), expected) << mirroring;
  }
}

// The glyph ids name the digit set that was chosen: 1660 + d for Arabic, 1780 + d for Farsi, 2000
// + d for the Hebrew complementary font, and G() for Western digits. "1.5" in set 2 gives 1661,
// 1671, 1665, with the dot between digits turned into the Arabic decimal separator.
TEST(CharAdjust, DigitSubstitution) {
  struct Case {
    const char* name;
    int digits;
    unsigned short language;
    bool mainHasArabic, mainHasFarsi, hebrewComplementary;
    std::u32string text;
    std::vector<int> glyphs, compIndexes;
  } cases[] = {
      {"Hindi digits and a decimal between digits", 2, 13, true, false, false, U"1.5",
       {1661, 1663 + 8, 1665}, {0, 0, 0}},
      {"a dot that starts the text is not a digit", 2, 13, true, false, false, U".5",
       {G('.'), 1665}, {0, 0}},
      {"Farsi set 3 shows the full Farsi set", 3, 13, true, true, false, U"14",
       {1781, 1784}, {0, 0}},
      {"an unsupported set shows Western digits", 7, 13, true, false, false, U"14",
       {G('1'), G('4')}, {0, 0}},
      {"an unknown set counts as Western", 40, 13, true, false, false, U"14",
       {G('1'), G('4')}, {0, 0}},
      {"Hebrew digits take the Hebrew complementary font", 0, kHebrew, false, false, true,
       U"14", {2001, 2004}, {1, 1}},
      {"Arabic language from set 0", 0, kArabic, true, false, false, U"1", {1661}, {0}},
  };
  for (const Case& c : cases) {
    // Mode 1 allows the complementary font without asking the style, and 0 turns script fallback
    // off, so a digit can come from these two fonts alone.
    Env env(false, 1, 0);
    FakeFont font = LatinFont();
    if (c.mainHasArabic)
      for (uint32_t d = 0; d < 10; ++d) font.fCmap[0x660 + d] = int32_t(1660 + d);
    // The decimal separator is in the font in each case, so its use depends on the digit set and
    // on the dot's neighbours.
    font.fCmap[0x66B] = 1671;
    if (c.mainHasFarsi)
      for (uint32_t d = 0; d < 10; ++d) font.fCmap[0x6F0 + d] = int32_t(1780 + d);
    FakeStyle style;
    style.fFont = env.Add(font);
    style.fH = style.fV = 12;
    if (c.hebrewComplementary) {
      FakeFont hebrew = LatinFont("Hebrew");
      // Emptied first, so that this font has digits and nothing else, with ids that differ from
      // the main font's.
      hebrew.fCmap.clear();
      for (uint32_t d = 0; d < 10; ++d) hebrew.fCmap['0' + d] = int32_t(2000 + d);
      style.fComplementary = env.Add(hebrew, 5);
      style.fCompH = style.fCompV = 12;
    }
    style.fDigits = ZuDigitSet(c.digits);
    style.fLanguage = c.language;
    env.SetText(c.text);
    env.fComposer->CreateRun(&style, 0, int(c.text.size()));
    ASSERT_EQ(env.fComposer->DoShaping(0), int(c.text.size())) << c.name;
    EXPECT_EQ(env.Glyphs(), c.glyphs) << c.name;
    std::vector<int> comps(env.fComposer->fCompIndexes.PeekArray(),
                           env.fComposer->fCompIndexes.PeekArray() + c.compIndexes.size());
    EXPECT_EQ(comps, c.compIndexes) << c.name;
  }
}

// The digit follows a character set in the complementary font, and neither font has '1'. It must
// not stay with the complementary font just because its neighbour is there.
TEST(CharAdjust, WesternDigitsInAComplementarySubSliceReturnToTheMainFont) {
  Env env(false, 1, 0);
  FakeFont main = LatinFont();
  // The main font normally has '1'; it is removed so that the digit cannot be served by either
  // font.
  main.fCmap.erase('1');
  FakeFont comp = LatinFont("Comp");
  comp.fCmap = {{0x20, 3}, {0xE9, 501}};
  FakeStyle style;
  style.fFont = env.Add(main);
  style.fH = style.fV = 12;
  style.fComplementary = env.Add(comp);
  env.SetText(U"\u00E91");
  env.fComposer->CreateRun(&style, 0, 2);
  ASSERT_EQ(env.fComposer->DoShaping(0), 2);
  // The digit no font has stays in the main font (its .notdef).
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{501, 0}));
  EXPECT_EQ(env.fComposer->fCompIndexes[1], 0);
}

// Asks the question directly, with no text or style set on the composer. The answer follows the
// characters after digit substitution: "12" in set 2 needs Arabic digits, which the main font
// lacks, while the same digits in set 1 would stay Western.
TEST(FontChoice, UsesComplementaryFontAnswers) {
  Env env;
  FakeFont main = LatinFont();
  FakeFont comp = LatinFont("Comp");
  comp.fCmap[0xE9] = 501;
  // The complementary font also keeps the Latin letters and digits, so a true answer has to come
  // from what the main font lacks.
  for (uint32_t d = 0; d < 10; ++d) comp.fCmap[0x660 + d] = int32_t(1660 + d);
  ZuFontDict* m = env.Add(main);
  ZuFontDict* c = env.Add(comp);
  struct Case {
    const char* name;
    std::u32string text;
    int digits;
    unsigned short language;
    bool answer;
  } cases[] = {
      {"a character only the complementary font has", U"a\u00E9", 1, 13, true},
      {"characters the main font has", U"abc", 1, 13, false},
      {"Hindi digits only the complementary font has", U"12", 2, 13, true},
      {"native digits resolved from the language", U"12", -1, kArabic, true},
      {"a dot between digits is a digit", U"1.2", 1, 13, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(env.fComposer->UsesComplementaryFont(
                  m, c, reinterpret_cast<const unsigned int*>(k.text.data()),
                  int(k.text.size()), ZuDigitSet(k.digits), k.language, nullptr),
              k.answer)
        << k.name;
  }
  // Bad input: no text, no fonts.
  EXPECT_FALSE(env.fComposer->UsesComplementaryFont(m, c, nullptr, 3, ZuDigitSet(1), 0, nullptr));
  unsigned int e = 0xE9;
  // The text alone would call for the complementary font, so false here comes from the missing
  // main font.
  EXPECT_FALSE(env.fComposer->UsesComplementaryFont(nullptr, c, &e, 1, ZuDigitSet(1), 0, nullptr));
}

namespace {
// Stand-ins for the two Devanagari engine versions.
class StandIn : public ZuScript {
 public:
  // Both versions answer script 9 and differ just in the tag, which is how the test tells them
  // apart in the recorded layout calls.
  StandIn(CalyraImpl* c, const char* tag) : ZuScript(c), fTag(tag) {}
  ZuScriptCode GetScriptID() const override { return 9; }
  const char* GetOTScriptTag() const override { return fTag; }
  // Holds the caller's pointer without copying; the makers below pass string literals, which live
  // as long as the program.
  const char* fTag;
};
IZuScript* MakeFirst(CalyraImpl* c) { return new StandIn(c, "deva"); }
IZuScript* MakeSecond(CalyraImpl* c) { return new StandIn(c, "dev2"); }
}  // namespace

// Two neighbouring characters of one script use fonts that need different engine versions. The
// choice must be made per font and not once for the line, and the script tag in the recorded
// layout calls shows which engine served each font.
TEST(FontChoice, EachRunGetsTheEngineVersionOfItsFont) {
  ZuScriptMaker savedFirst = gZuScriptEngines.fMakers[9 + 2];
  ZuScriptMaker savedSecond = gZuScriptVersions[0].fMakeSecond;
  // The first version comes from the maker table, the second from the version table. Both are
  // global, so their entries are saved above and put back after Env is gone.
  gZuScriptEngines.fMakers[9 + 2] = &MakeFirst;
  gZuScriptVersions[0].fMakeSecond = &MakeSecond;
  {
    Env env;
    FakeFont withRkrf = LatinFont("New Deva");
    withRkrf.fCmap[0x915] = 1915;
    // The sole difference that matters between the fonts: this one has 'rkrf' under "dev2" and
    // should get the second engine. Both map 0x915 to the same glyph.
    withRkrf.fFeatures.push_back({ZuMakeOTTag("rkrf"), "dev2", ""});
    FakeFont without = LatinFont("Old Deva");
    without.fCmap[0x915] = 1915;
    FakeStyle a, b;
    a.fFont = env.Add(withRkrf);
    b.fFont = env.Add(without);
    a.fH = a.fV = b.fH = b.fV = 12;
    env.SetText(U"\u0915\u0915");
    env.fComposer->CreateRun(&a, 0, 1);
    env.fComposer->CreateRun(&b, 1, 1);
    ASSERT_EQ(env.fComposer->DoShaping(0), 2);
    IZuFontCache* cache = env.fContext->Cache();
    // Layout calls are recorded by font instance, so the instances of both fonts are needed to
    // match each call to its font.
    ZuFontInstance* newInstance = cache->GetFont(a.fFont)->GetInstance();
    ZuFontInstance* oldInstance = cache->GetFont(b.fFont)->GetInstance();
    int seen = 0;
    for (const zutest::FakeLayoutCall& call : env.fAccess.fLayoutCalls) {
      // The composition features' calls (the font asks its forms itself).
      if (call.fTags.empty() || call.fTags[0] != ZuMakeOTTag("locl")) continue;
      if (call.fInstance != newInstance && call.fInstance != oldInstance) continue;
      EXPECT_EQ(call.fScript, call.fInstance == newInstance ? "dev2" : "deva");
      ++seen;
    }
    // Without this count the loop would also pass when no call matched the filter.
    EXPECT_GE(seen, 2);
  }
  gZuScriptEngines.fMakers[9 + 2] = savedFirst;
  gZuScriptVersions[0].fMakeSecond = savedSecond;
}

// Runs the generator in its checking mode, so a table that no longer agrees with the script fails
// here with the tool's output as the message.
TEST(CharAdjust, GeneratorReproducesTheGreekUppercaseTable) {
  const ZuToolRun run = ZuRunCommand(ZuToolCommand("tools/gen_greek_uppercase.py", "--check"));
  ASSERT_TRUE(run.fStarted && run.fExited) << run.fOutput;
  // 127 is the shell's status for a command it cannot find, so a machine without python3 skips the
  // test instead of failing it.
  if (run.fStatus == 127) ZU_SKIP_MISSING() << "python3 is missing: " << run.fOutput;
  EXPECT_EQ(run.fStatus, 0) << run.fOutput;
}
