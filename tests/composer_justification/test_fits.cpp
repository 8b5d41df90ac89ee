// Justification by spacing through whole compositions: the fit of word
// spacing, letter spacing and scaling with its badness, the flush space,
// the alignments, the trailing spaces, and what the letter spacing applied
// does to optional ligatures.
#include <cmath>
#include <limits>

#include "JustificationEnv.h"

using namespace justtest;

namespace {

constexpr ZuJustificationPolicy kJustified = 1 | kZuJustAlignMask;
// With no word space after the last tab the second alignment applies.
constexpr ZuJustificationPolicy kSecondJustified = kJustified | kZuJustSecondAlignMask;

// x of each glyph: i times the advance, plus add for every word space
// before it.
std::vector<float> Spaced(const std::u32string& text, float advance, float add) {
  std::vector<float> x;
  float acc = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    x.push_back(advance * float(i) + acc);
    if (text[i] == ' ') acc += add;
  }
  return x;
}

struct Fit {
  const char* name;
  std::u32string text;
  float size;
  ZuJustificationPolicy policy;
  float width;
  ZuJustificationParams params;
  std::vector<float> x;
  int badness;
  float wordChange;  // expansion - compression
  float scaling;
  float stop = 0;       // a left tab stop when not 0
  float lineWidth = 0;  // the line's width when it does not reach the width
};

}  // namespace

TEST(Fits, TableOfFits) {
  const std::u32string sixWords = U"a b c d e f";
  auto scaling = Params([](auto& p) { p.fMaxGlyphScaling = 1.1f; });
  const Fit fits[] = {
      // Word spaces of 10 units, five of them: 10 units lie inside the word
      // room of 0.33 x 50, 30 units exceed it.
      {"10 units", sixWords, 20, kJustified, 120, kZuDefaultJustificationParams,
       Spaced(sixWords, 10, 2), 0, 0.2f, 1},
      {"30 units", sixWords, 20, kJustified, 140, kZuDefaultJustificationParams,
       Spaced(sixWords, 10, 6), 2, 0.6f, 1},
      {"an area at its target", U"ab cd", 12, kJustified, 30, kZuDefaultJustificationParams,
       {0, 6, 12, 18, 24}, 0, 0, 1},
      // No word space and no letter room: the letters give 1 unit each.
      {"letters alone absorb a shrink", U"abcde", 12, kSecondJustified, 26,
       kZuDefaultJustificationParams, {0, 5, 10, 15, 20}, 4, 0, 1},
      // The space gives 0.8 of its 6 units, the four letter-spaced glyphs
      // (the space among them) 1.3 each. The grade's share 0.2 / 0.8 lies
      // on the 0.25 boundary, and 1 - 0.8 in floats just under 0.2: 4.
      {"word compression stops at 0.8", U"ab cd", 12, kJustified, 20,
       kZuDefaultJustificationParams, {0, 4.7f, 9.4f, 9.3f, 14}, 4, -0.8f, 1},
      // The word room gives 1.98, scaling 0.034 of the 30 units wide text.
      {"scaling shares what the word room leaves", U"ab cd", 12, kJustified, 33, scaling,
       {0, 6.204f, 12.408f, 20.592f, 26.796f}, 0, 0.33f, 1.034f},
      {"the flush space takes the free space", U"ab~cd", 12, kSecondJustified, 50,
       kZuDefaultJustificationParams, {0, 6, 12, 38, 44}, 0, 0, 1},
      // After a left tab at 30 the text "c d" has 52 units of slack.
      {"alignment 0", U"ab\tc d", 12, 1, 100, kZuDefaultJustificationParams,
       {0, 6, 12, 30, 36, 42}, 0, 0, 1, 30, 48},
      {"alignment 0x2000", U"ab\tc d", 12, 1 | 0x2000, 100, kZuDefaultJustificationParams,
       {0, 6, 12, 82, 88, 94}, 0, 0, 1, 30},
      {"alignment 0x4000", U"ab\tc d", 12, 1 | 0x4000, 100, kZuDefaultJustificationParams,
       {0, 6, 12, 56, 62, 68}, 0, 0, 1, 30, 74},
      {"alignment 0x6000", U"ab\tc d", 12, kJustified, 100, kZuDefaultJustificationParams,
       {0, 6, 12, 30, 36, 94}, 4, 52.0f / 6, 1, 30},
      {"the second alignment after the last tab", U"ab\tcd", 12, kJustified | 0x0800, 100,
       kZuDefaultJustificationParams, {0, 6, 12, 88, 94}, 0, 0, 1, 30},
  };
  for (const Fit& f : fits) {
    Line line(f.size);
    line.Compose(f.text, f.policy, f.width, f.params, [&](pipetest::Probe& c) {
      if (f.stop != 0) {
        ASSERT_EQ(c.AddTabStop(kZuTabLeft, f.stop, 0, nullptr), 0);
      }
    });
    ExpectNear(line.X(), f.x, f.name);
    EXPECT_NEAR(line.c().GetWidth(), f.lineWidth != 0 ? f.lineWidth : f.width, 1e-3) << f.name;
    EXPECT_EQ(line.c().GetJustificationBadness(), f.badness) << f.name;
    EXPECT_NEAR(line.c().fWordSpaceExpansion - line.c().fWordSpaceCompression, f.wordChange,
                1e-4)
        << f.name;
    EXPECT_NEAR(line.c().GetGlyphScaling(), f.scaling, 1e-5) << f.name;
    ExpectInStep(line);
  }
}

// Positioning asks the fit to ligate within the band; the letter spacing a
// fit applies, in thousandths like its parameter, decides a second attempt
// without optional ligatures.
TEST(Fits, LetterSpacingBeyondTheBandDropsOptionalLigatures) {
  constexpr ZuOTTag kLiga = ZuMakeOTTag("liga");
  constexpr int kFi = 900;
  struct {
    float width;
    std::vector<int> glyphs;
    std::vector<float> x;
  } cases[] = {
      {18, {kFi, G('s'), G('h')}, {0, 6, 12}},
      // Three letter-spaced glyphs share 36 units: 2 space widths each.
      {60, {G('f'), G('i'), G('s'), G('h')}, {0, 18, 36, 54}},
  };
  for (const auto& k : cases) {
    FakeFont font = postest::PosFont();
    font.fFeatures.push_back({kLiga, "", ""});
    font.fRules.push_back({kLiga, {G('f'), G('i')}, {kFi}});
    Line line(12, font);
    line.Compose(U"fish", kSecondJustified, k.width, kZuDefaultJustificationParams,
                 [](pipetest::Probe& c) { c.AddOTFeature(int(kLiga), -1, 0, 3); });
    EXPECT_EQ(line.env.Glyphs(), k.glyphs) << k.width;
    ExpectNear(line.X(), k.x, "fish");
    EXPECT_NEAR(line.c().GetWidth(), k.width, 1e-3);
    ExpectInStep(line);
  }
}

// A glyph of given width 0 (here a host glyph with width 0) gets no letter
// spacing, so it is not counted either: the line still ends on its width.
TEST(Fits, AZeroWidthGlyphIsNeitherCountedNorSpaced) {
  Line line(12);
  line.env.fClient.fDefault.fExceptions['#'] = {kCalyraExceptionGlyphWidth, G('z'), 0};
  line.Compose(U"ab#cd", kSecondJustified, 42);
  // a, b and c are spaced (d ends the line): 18 units over 3 glyphs.
  ExpectNear(line.X(), {0, 12, 24, 24, 36}, "spaced");
  EXPECT_NEAR(line.c().GetWidth(), 42, 1e-3);
  ExpectInStep(line);
}

TEST(Fits, TrailingSpaces) {
  constexpr ZuJustificationPolicy kTrailing = kZuJustTrailingSpaces;
  struct {
    const char* name;
    std::u32string text;
    ZuJustificationPolicy policy;
    float width;
    std::vector<float> x;
    float lineWidth, trailingWidth;
  } cases[] = {
      {"an end-aligned line hangs them", U"ab  ", 1 | 0x2000 | kTrailing, 50, {0, 6, 12, 12}, 12,
       0},
      // "a" alone cannot stretch; 18 units on a width of 9 leave the two
      // spaces 3 of their 12.
      {"overflowing by less than their width", U"a  ", kSecondJustified | kTrailing, 9,
       {0, 6, 7.5f}, 9, 3},
      {"overflowing by more than their width", U"a  ", kSecondJustified | kTrailing, 3,
       {0, 6, 6}, 6, 0},
  };
  for (const auto& k : cases) {
    Line line(12);
    line.Compose(k.text, k.policy, k.width);
    ExpectNear(line.X(), k.x, k.name);
    EXPECT_NEAR(line.c().GetWidth(), k.lineWidth, 1e-4) << k.name;
    EXPECT_NEAR(line.c().GetTrailingWidth(), k.trailingWidth, 1e-4) << k.name;
    EXPECT_EQ(line.c().GetTrailingCount(), 2) << k.name;
    ExpectInStep(line);
  }
}

// A width or a parameter that is not finite composes the line unjustified
// (method 0), a non-finite width kept as 0, and nothing non-finite reaches
// the strikes.
TEST(Fits, NonFiniteSettingsComposeOnly) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct {
    const char* name;
    float width;
    ZuJustificationParams params;
    float storedWidth;
  } cases[] = {
      {"infinite width", inf, kZuDefaultJustificationParams, 0},
      {"NaN width", nan, kZuDefaultJustificationParams, 0},
      {"NaN word spacing", 100, Params([&](auto& p) { p.fMaxWordSpacing = nan; }), 100},
      {"infinite scaling", 100, Params([&](auto& p) { p.fOptGlyphScaling = inf; }), 100},
  };
  for (const auto& k : cases) {
    Line line(12);
    EXPECT_EQ(line.c().SetJustification(kJustified, &k.params, k.width), 3) << k.name;
    EXPECT_EQ(line.c().GetJustificationPolicy() & kZuJustMethodMask, 0u) << k.name;
    EXPECT_EQ(line.c().GetHostJustificationWidth(), k.storedWidth) << k.name;
    // The parameters in force stay.
    EXPECT_EQ(line.c().GetJustificationParams().fMaxWordSpacing,
              kZuDefaultJustificationParams.fMaxWordSpacing);
    line.env.SetText(U"ab cd");
    ASSERT_EQ(line.c().DoShaping(0), 5);
    line.count = 5;
    ExpectNear(line.X(), {0, 6, 12, 18, 24}, k.name);
    ExpectInStep(line);
  }
}
