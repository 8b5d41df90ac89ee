// Base positioning over the fake host: advances, spacing, skew, baseline
// shifts, kerning, trailing spaces, optical margins and ideal positions.
#include <functional>

#include "PositioningEnv.h"

using namespace postest;

namespace {

ZuJustificationParams Params(std::function<void(ZuJustificationParams&)> set) {
  ZuJustificationParams p = kZuDefaultJustificationParams;
  set(p);
  return p;
}

struct BaseCase {
  const char* name;
  std::u32string text;
  std::function<void(Env&, FakeFont&)> setup;
  std::vector<float> x, y;
  float width;
};

}  // namespace

TEST(BasePositions, TableOfRules) {
  const BaseCase cases[] = {
      {"advances times the size", U"ab", nullptr, {0, 6}, {0, 0}, 12},
      {"a word space at optimum word spacing",
       U"a b",
       [](Env& e, FakeFont&) {
         ZuJustificationParams p = Params([](auto& q) { q.fOptWordSpacing = 2; });
         e.fComposer->SetJustification(1, &p, 0);
       },
       {0, 6, 18},
       {0, 0, 0},
       24},
      // A tenth of the space width after each letter but the visually last.
      {"letter spacing",
       U"abc",
       [](Env& e, FakeFont&) {
         ZuJustificationParams p = Params([](auto& q) { q.fOptLetterSpacing = 100; });
         e.fComposer->SetJustification(1, &p, 0);
       },
       {0, 6.6f, 13.2f},
       {0, 0, 0},
       19.2f},
      {"tracking while composing",
       U"abc",
       [](Env& e, FakeFont&) { e.fClient.fDefault.fTracking = 0.1f; },
       {0, 7.2f, 14.4f},
       {0, 0, 0},
       20.4f},
      // The mark stays over its base: the base's spacing is taken back, and
      // marks have no advance.
      {"a mark after a tracked base",
       U"a\u0301b",
       [](Env& e, FakeFont&) { e.fClient.fDefault.fTracking = 0.1f; },
       {0, 6, 7.2f},
       {0, 0, 0},
       13.2f},
      // Superscript and subscript glyphs are scaled too (0.583 preset).
      {"superscript shift",
       U"ab",
       [](Env& e, FakeFont&) { e.fClient.fDefault.fBaseline = 1; },
       {0, 3.498f},
       {-3.96f, -3.96f},
       6.996f},
      {"subscript shift from the style's attribute",
       U"ab",
       [](Env& e, FakeFont&) {
         e.fClient.fDefault.fBaseline = 2;
         e.fClient.fDefault.SetAttribute(kZuAttrClassCore, kZuAttrSubscriptShift, 0.5f);
       },
       {0, 3.498f},
       {6, 6},
       6.996f},
      // 45 degrees over a box one em tall: each advance becomes 9 * sqrt(2).
      {"skew",
       U"ab",
       [](Env& e, FakeFont& f) {
         e.fClient.fDefault.fSkew = 45;
         f.fHasICFBox = true;
         f.fICFBox = {0, -1, 0.5f, 0};
       },
       {0, 12.7279f},
       {0, 0},
       25.4558f},
      {"skew without an italic box changes nothing",
       U"ab",
       [](Env& e, FakeFont&) { e.fClient.fDefault.fSkew = 45; },
       {0, 6},
       {0, 0},
       12},
      // An offset moves its glyph and everything after it.
      {"kerning accumulates",
       U"AVA",
       [](Env& e, FakeFont&) { e.fClient.fDefault.fPairKerns[{G('A'), G('V')}] = {-1, 0.5f}; },
       {0, 5, 11},
       {0, 0.5f, 0.5f},
       17},
  };
  for (const BaseCase& c : cases) {
    Env env;
    env.fClient.fDefault.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
    FakeFont font = PosFont();
    if (c.setup) c.setup(env, font);
    env.fComposer->SetFont(env.Add(font), kSize);
    env.SetText(c.text);
    ASSERT_EQ(env.fComposer->DoShaping(0), int(c.text.size())) << c.name;
    ExpectNear(Xs(*env.fComposer), c.x, std::string(c.name) + " x");
    ExpectNear(Ys(*env.fComposer), c.y, std::string(c.name) + " y");
    EXPECT_NEAR(env.fComposer->GetWidth(), c.width, 1e-3) << c.name;
    pipetest::ExpectConsistent(*env.fComposer, int(c.text.size()));
  }
}

TEST(BasePositions, LetterSpacingGoesToIdealPositionsOnlyAcrossJoins) {
  Env env;
  env.fClient.fDefault.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  ZuJustificationParams p = Params([](auto& q) { q.fOptLetterSpacing = 100; });
  env.fComposer->SetJustification(1, &p, 0);
  env.SetText(U"abc");
  ASSERT_EQ(env.fComposer->DoShaping(0), 3);
  // Shaping made the records; join b to c as a stretchable pair would and
  // position again.
  env.fComposer->fJustificationData[2].fConnection = 1;
  env.fComposer->ComputeBasePositions(true, 0);
  ExpectNear(Xs(*env.fComposer), {0, 6.6f, 12.6f}, "actual");
  ExpectNear(Floats(env.fComposer->GetIdealX().PeekArray(), 4), {0, 6.6f, 13.2f, 19.2f},
             "ideal");
}

TEST(BasePositions, GivenWidthsWinOverTheFontAdvance) {
  Env env;
  env.fClient.fDefault.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  env.SetText(U"abc");
  ASSERT_EQ(env.fComposer->DoShaping(0), 3);
  env.fComposer->fJustificationData[1].fAdvance = 2;
  env.fComposer->ComputeBasePositions(true, 0);
  ExpectNear(Xs(*env.fComposer), {0, 6, 8}, "x");
  EXPECT_FLOAT_EQ(env.fComposer->GetGlyphWidths()[1], 2);
  EXPECT_FLOAT_EQ(env.fComposer->GetWidth(), 14);
}

TEST(BasePositions, TrailingSpacesCountOnlyWithThePolicyFlag) {
  for (bool flag : {false, true}) {
    Env env;
    env.fClient.fDefault.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
    env.fComposer->SetFont(env.Add(PosFont()), kSize);
    env.fComposer->SetJustification(1 | (flag ? int(kZuJustTrailingSpaces) : 0), nullptr, 0);
    env.SetText(U"ab  ");
    ASSERT_EQ(env.fComposer->DoShaping(0), 4);
    EXPECT_EQ(env.fComposer->GetTrailingCount(), flag ? 2 : 0);
    EXPECT_FLOAT_EQ(env.fComposer->GetTrailingWidth(), flag ? 12 : 0);
    EXPECT_FLOAT_EQ(env.fComposer->GetWidth(), 24);
    // The tab-area pass marks the spaces ending an area as trailing either
    // way; the flag decides whether the line counts them.
    EXPECT_EQ(env.fComposer->fJustificationData[3].fCharType, kCalyraCharTrailingSpace);
    // The target becomes the width without the trailing spaces.
    EXPECT_FLOAT_EQ(env.fComposer->GetJustificationWidth(), flag ? 12 : 24);
  }
}

TEST(BasePositions, OpticalMarginsOnlyInLeftToRightParagraphs) {
  struct {
    uint8_t base;
    std::u32string text;
    float left, right;
  } cases[] = {
      {0, U"ab", 0.5f, 0.25f},
      {1, U"ab", 0, 0},
      // Hebrew at the ends of a left-to-right paragraph gets none.
      {0, U"\u05E9a\u05E9", 0, 0},
  };
  for (const auto& c : cases) {
    Env env;
    FakeFont latin = PosFont();
    latin.fCmap[0x05E9] = 42;
    env.fComposer->SetFont(env.Add(latin), kSize);
    env.fClient.fDefault.fLeftMargin = 0.5f;
    env.fClient.fDefault.fRightMargin = 0.25f;
    env.fComposer->SetJustification(1, nullptr, 40);
    env.SetText(c.text);
    env.SetLevels(std::vector<uint8_t>(c.text.size(), c.base), c.base);
    ASSERT_EQ(env.fComposer->DoShaping(0), int(c.text.size()));
    EXPECT_FLOAT_EQ(env.fComposer->GetLeftOpticalMargin(), c.left);
    EXPECT_FLOAT_EQ(env.fComposer->GetRightOpticalMargin(), c.right);
    EXPECT_FLOAT_EQ(env.fComposer->GetJustificationWidth(), 40 - c.left - c.right);
  }
}

TEST(BasePositions, IdealPositionsShareTheMissingWidth) {
  Env env;
  env.fClient.fDefault.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  env.fComposer->SetJustification(1 | kZuJustAlignMask, nullptr, 40);
  env.SetText(U"ab cd");
  ASSERT_EQ(env.fComposer->DoShaping(0), 5);
  // Four slots share 10 units; justification then gives all of them to
  // the word space, so the actual line ends on the target too.
  ExpectNear(Floats(env.fComposer->GetIdealX().PeekArray(), 6), {0, 8.5f, 17, 25.5f, 34, 40},
             "ideal");
  ExpectNear(Xs(*env.fComposer), {0, 6, 12, 28, 34}, "actual");
  EXPECT_FLOAT_EQ(env.fComposer->GetWidth(), 40);
  EXPECT_EQ(env.fComposer->GetJustificationAlign(), 0x6000);
}

TEST(BasePositions, WithoutAWordSpaceTheSecondAlignmentApplies) {
  Env env;
  env.fClient.fDefault.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  env.fComposer->SetJustification(1 | kZuJustAlignMask | 0x0800, nullptr, 40);
  env.SetText(U"abcd");
  ASSERT_EQ(env.fComposer->DoShaping(0), 4);
  EXPECT_EQ(env.fComposer->GetJustificationAlign(), 0x2000);
}

TEST(BasePositions, ATargetOfZeroBecomesTheLinesOwnWidthForEachLine) {
  Env env;
  env.fClient.fDefault.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  env.fComposer->SetJustification(1, nullptr, 0);
  env.SetText(U"ab");
  ASSERT_EQ(env.fComposer->DoShaping(0), 2);
  EXPECT_FLOAT_EQ(env.fComposer->GetJustificationWidth(), 12);
  // The next line starts again from the host's target.
  env.SetText(U"abcd");
  ASSERT_EQ(env.fComposer->DoShaping(0), 4);
  EXPECT_FLOAT_EQ(env.fComposer->GetJustificationWidth(), 24);
  EXPECT_FLOAT_EQ(env.fComposer->GetHostJustificationWidth(), 0);
}

TEST(BasePositions, PartialPassRelaysFromTheIdealPosition) {
  Env env;
  env.fClient.fDefault.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  env.fComposer->SetJustification(1 | kZuJustAlignMask, nullptr, 40);
  env.SetText(U"ab cd");
  ASSERT_EQ(env.fComposer->DoShaping(0), 5);
  std::vector<float> ideal = Floats(env.fComposer->GetIdealX().PeekArray(), 6);
  env.fComposer->ComputeBasePositions(false, 3);
  ExpectNear(Xs(*env.fComposer), {0, 6, 12, 25.5f, 31.5f}, "relaid");
  ExpectNear(Floats(env.fComposer->GetIdealX().PeekArray(), 6), ideal, "ideal kept");
}

TEST(BasePositions, PositionAccessors) {
  Env env;
  env.fClient.fDefault.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  env.SetText(U"abc");
  ASSERT_EQ(env.fComposer->DoShaping(0), 3);
  CalyraImpl& c = *env.fComposer;
  EXPECT_FLOAT_EQ(c.GetXPosition(3), 18);  // past the strikes: the width
  EXPECT_FLOAT_EQ(c.GetWidth(1, 2), 12);
  c.HorizontalShift(1, 2);
  ExpectNear(Xs(c), {0, 8, 14}, "shifted");
  EXPECT_FLOAT_EQ(c.GetWidth(), 20);
  c.MoveXPosition(5, 1);
  EXPECT_FLOAT_EQ(c.GetWidth(), 21);
  EXPECT_FLOAT_EQ(c.GetAdvanceWidth(2), 7);
  // A quarter into a glyph widened by spacing before it: the spacing counts
  // first.
  EXPECT_FLOAT_EQ(c.GetPosition(0, 25), 0 + 8 - 6 + 1.5f);
  EXPECT_FLOAT_EQ(c.GetPosition(0, 100), 8);
  EXPECT_FLOAT_EQ(c.GetPositionNoTrailing(0, 50), 3);
  // Out of range and non-finite kerning is ignored.
  c.SetKernOffsets(-1, 1, 1);
  c.SetKernOffsets(99, 1, 1);
  c.SetKernOffsets(0, NAN, INFINITY);
  EXPECT_EQ(c.GetKernXOffsets()[0], 0);
  EXPECT_EQ(c.GetKernYOffsets()[0], 0);
}

// Hidden characters take the pen position of what follows them: one after
// a ligature that swallowed another stands at the line's end, as in a line
// of hidden characters only.
TEST(BasePositions, AHiddenCharacterAfterALigatureStandsAtTheLineWidth) {
  struct {
    std::u32string text;
    std::vector<int> glyphs;
    float width;
  } cases[] = {
      {U"f~i~", {900, 3}, 6},
      {U"~~", {3, 3}, 0},
  };
  for (const auto& c : cases) {
    Env env;
    FakeFont font = PosFont();
    font.fFeatures.push_back({Tag("liga"), "", ""});
    font.fRules.push_back({Tag("liga"), {G('f'), G('i')}, {900}});
    env.fComposer->SetFont(env.Add(font), kSize);
    LineStyle style;
    style.fExceptions['~'] = {kCalyraExceptionHidden, 0, 0};
    style.fLigatures = true;
    env.SetText(c.text);
    env.fComposer->CreateRun(&style, 0, int(c.text.size()));
    ASSERT_EQ(env.fComposer->DoShaping(0), int(c.text.size()));
    EXPECT_EQ(env.Glyphs(), c.glyphs);
    EXPECT_FLOAT_EQ(env.fComposer->GetWidth(), c.width);
    int n = env.fComposer->GetNumStrikes();
    EXPECT_FLOAT_EQ(env.fComposer->GetStrikes()[n - 1].fX, c.width);
  }
}
