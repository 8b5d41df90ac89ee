// Mark offsets and the font base class's kerning and mark placement over the
// fake host, and the Hebrew engine's rules.
#include "PositioningEnv.h"
#include "ZuTestHooks.h"
#include "composer/ZuScriptServer.h"
#include "composer/engines/ZuRomanScript.h"
#include "scripts/ZuHebrewScript.h"

using namespace postest;

namespace {
// The Roman engine with the flags of a script whose marks keep their
// spacing and take no user offsets (as the second Devanagari engine's).
class RomanWithoutUserMarkOffsets : public ZuRomanScript {
 public:
  using ZuRomanScript::ZuRomanScript;
  int Init() override {
    int result = ZuRomanScript::Init();
    SetFeature(ZeroMarkSpacing, false);
    SetFeature(NoUserMarkOffsets, true);
    return result;
  }
};
IZuScript* MakeRomanWithoutUserMarkOffsets(CalyraImpl* c) {
  return new RomanWithoutUserMarkOffsets(c);
}
// The Roman engine with marks that keep their spacing and take user
// offsets (as the cluster-model Indic engines' vowel signs that a font's
// classes call marks).
class RomanKeepingMarkSpacing : public ZuRomanScript {
 public:
  using ZuRomanScript::ZuRomanScript;
  int Init() override {
    int result = ZuRomanScript::Init();
    SetFeature(ZeroMarkSpacing, false);
    return result;
  }
};
IZuScript* MakeRomanKeepingMarkSpacing(CalyraImpl* c) { return new RomanKeepingMarkSpacing(c); }

std::vector<float> Drawn(CalyraImpl& c) {
  std::vector<float> x = Xs(c);
  for (size_t i = 0; i < x.size(); ++i) x[i] += c.GetDiacXOffsets()[i];
  return x;
}
}  // namespace

TEST(MarkOffsets, UserOffsetsAddToTheFontsAndMarksLoseTheirAdvance) {
  Env env;
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  env.fClient.fDefault.fDiacUserX = 100;
  env.fClient.fDefault.fDiacUserY = 50;
  env.SetText(U"a\u0301");
  ASSERT_EQ(env.fComposer->DoShaping(1), 2);
  ExpectNear(Floats(env.fComposer->GetDiacXOffsets(), 2), {0, 1.2f}, "x");
  ExpectNear(Floats(env.fComposer->GetDiacYOffsets(), 2), {0, -0.6f}, "y");
}

// Under such an engine a mark is no mark for the offsets: it keeps the
// font's offsets (none here) and its own advance.
TEST(MarkOffsets, AnEngineWithoutUserMarkOffsetsKeepsTheFontsAndTheAdvance) {
  ZuScriptMaker saved = gZuScriptEngines.fMakers[0 + 2];
  gZuScriptEngines.fMakers[0 + 2] = &MakeRomanWithoutUserMarkOffsets;
  {
    Env env;
    env.fComposer->SetFont(env.Add(PosFont()), kSize);
    env.fClient.fDefault.fDiacUserX = 100;
    env.fClient.fDefault.fDiacUserY = 50;
    env.SetText(U"a\u0301");
    ASSERT_EQ(env.fComposer->DoShaping(1), 2);
    ExpectNear(Floats(env.fComposer->GetDiacXOffsets(), 2), {0, 0}, "x");
    ExpectNear(Floats(env.fComposer->GetDiacYOffsets(), 2), {0, 0}, "y");
    EXPECT_FLOAT_EQ(env.fComposer->GetAdvanceWidth(1), 0.3f * kSize);
  }
  gZuScriptEngines.fMakers[0 + 2] = saved;
}

TEST(MarkOffsets, WithoutFlagOneNoOffsetsAndNoFontCall) {
  for (int flags : {0, 1}) {
    Env env;
    FakeFont font = PosFont();
    font.fFeatures.push_back({Tag("mark"), "latn", ""});
    env.fComposer->SetFont(env.Add(font), kSize);
    env.fClient.fDefault.fDiacUserX = 100;
    env.SetText(U"a\u0301");
    ASSERT_EQ(env.fComposer->DoShaping(flags), 2);
    bool markCall = false;
    for (const auto& tags : PositionCallTags(env.fAccess))
      for (ZuOTTag t : tags) markCall |= t == Tag("mark");
    EXPECT_EQ(markCall, flags == 1);
    EXPECT_EQ(env.fComposer->GetDiacXOffsets()[1], flags == 1 ? 1.2f : 0);
  }
}

// A base kerned away from its marks: every mark ends on the next base's
// strike with no advance, drawn where it stood.
TEST(MarkOffsets, RunsOfMarksGiveUpTheirAdvancesFromTheLast) {
  Env env;
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  env.fClient.fDefault.fPairKerns[{G('a'), G('b')}] = {1, 0};
  env.SetText(U"a\u0301\u0301b");
  ASSERT_EQ(env.fComposer->DoShaping(1), 4);
  ExpectNear(Xs(*env.fComposer), {0, 7, 7, 7}, "strikes");
  ExpectNear(Floats(env.fComposer->GetDiacXOffsets(), 4), {0, -1, -1, 0}, "drawn back");
  EXPECT_FLOAT_EQ(env.fComposer->GetAdvanceWidth(1), 0);
  EXPECT_FLOAT_EQ(env.fComposer->GetAdvanceWidth(2), 0);
}

// A mark with an advance gives it to the glyph before it and is drawn back
// where it stood; one that begins the line has no glyph before it and keeps
// its advance, so the visual runs, which start at their first strike, draw
// the line where positioning put it and not a mark's width to the left.
TEST(MarkOffsets, AMarkBeginningTheLineKeepsItsAdvance) {
  ZuScriptMaker saved = gZuScriptEngines.fMakers[0 + 2];
  gZuScriptEngines.fMakers[0 + 2] = &MakeRomanKeepingMarkSpacing;
  const float a = 0.5f * kSize, mark = 0.3f * kSize;
  struct Row {
    const char32_t* text;
    std::vector<float> strikes, drawn;
  } rows[] = {
      {U"\u0301ab", {0, mark, mark + a}, {0, mark, mark + a}},
      {U"a\u0301b", {0, a + mark, a + mark}, {0, a, a + mark}},
  };
  for (const Row& r : rows) {
    Env env;
    env.fComposer->SetFont(env.Add(PosFont()), kSize);
    env.SetText(r.text);
    ASSERT_EQ(env.fComposer->DoShaping(1), 3);
    ExpectNear(Xs(*env.fComposer), r.strikes, "strikes");
    ExpectNear(Drawn(*env.fComposer), r.drawn, "drawn");
    ASSERT_EQ(env.fComposer->PrepareGlyphRuns(true), 0);
    ExpectNear(Drawn(*env.fComposer), r.drawn, "drawn in the visual runs");
  }
  gZuScriptEngines.fMakers[0 + 2] = saved;
}

TEST(FontKerning, NoKerningBetweenRunsOfOppositeDirections) {
  for (uint8_t second : {0, 1}) {
    Env env;
    env.fComposer->SetFont(env.Add(PosFont()), kSize);
    env.fClient.fDefault.fPairKerns[{G('b'), G('c')}] = {-2, 0};
    env.SetText(U"abcd");
    env.SetLevels({0, 0, second, second});
    ASSERT_EQ(env.fComposer->DoShaping(0), 4);
    EXPECT_FLOAT_EQ(env.fComposer->GetKernXOffsets()[2], second ? 0 : -2) << int(second);
  }
}

TEST(FontKerning, BaseClassKernsInsideARunAndLeavesALeadingMark) {
  Env env;
  ZuFontDict* dict = env.Add(PosFont());
  env.fComposer->SetFont(dict, kSize);
  env.fClient.fDefault.fPairKerns[{G('a'), G('b')}] = {-1, 0};
  env.SetText(U"\u0301a\u0301b");
  ASSERT_EQ(env.fComposer->DoShaping(0), 4);
  CalyraFont* font = env.fComposer->Cache()->GetFont(dict);
  ASSERT_NE(font, nullptr);
  CalyraOutputRun run = env.fComposer->RunAt(0);
  run.fCount = 4;
  env.fComposer->SetKernOffsets(0, 5, 5);
  env.fComposer->SetKernOffsets(2, 5, 5);
  font->CalyraFont::GetOneRunKerning(env.fComposer, run);
  ExpectNear(Floats(env.fComposer->GetKernXOffsets().PeekArray(), 4), {5, 0, 0, -1}, "x");
}

namespace {

struct HebrewCase {
  const char* name;
  std::u32string text;
  int policy;
  uint8_t level;
  float x;  // the mark's x offset
};

}  // namespace

// Shin at 0 with 8.4 units of advance; points 2.4 units wide centred on
// their origin (holam leaning left).
TEST(FontMarks, HebrewRulesOnHandMadeBoxes) {
  const HebrewCase cases[] = {
      {"hiriq: centred", U"\u05E9\u05B4", 0x80, 0, -4.2f},
      {"sin dot: left edges", U"\u05E9\u05C2", 0x80, 0, -7.2f},
      {"shin dot: right edges", U"\u05E9\u05C1", 0x80, 0, -1.2f},
      {"holam: on its own origin", U"\u05E9\u05B9", 0x80, 0, 1.2f},
      {"a generic mark is centred", U"\u05E9\u0301", 0x80, 0, -4.2f},
      {"gap set 1: no vertical fit for Hebrew", U"\u05E9\u05C1", 0x81, 0, -1.2f},
      {"right to left: measured from the base's start", U"\u05E9\u05C1", 0x80, 1, 7.2f},
      {"the font places marks without 0x80", U"\u05E9\u05C1", 0, 0, 0},
  };
  for (const HebrewCase& c : cases) {
    Env env;
    env.fComposer->SetFont(env.Add(HebrewFont(), 5), kSize);
    env.fClient.fDefault.fDiacPosPolicy = c.policy;
    env.SetText(c.text);
    env.SetLevels({c.level, c.level}, c.level);
    ASSERT_EQ(env.fComposer->DoShaping(1), 2) << c.name;
    EXPECT_NEAR(env.fComposer->GetDiacXOffsets()[1], c.x, 1e-3) << c.name;
    EXPECT_EQ(env.fComposer->GetDiacYOffsets()[1], 0) << c.name;
  }
}

TEST(FontMarks, AHostPairKernWinsOverTheRule) {
  Env env;
  FakeFont font = HebrewFont();
  font.fKerns[{kShin, HebrewPoint(0x05C1)}] = 0.25f;
  env.fComposer->SetFont(env.Add(font, 5), kSize);
  env.fClient.fDefault.fDiacPosPolicy = 0x80;
  env.SetText(U"\u05E9\u05C1");
  env.SetLevels({0, 0});
  ASSERT_EQ(env.fComposer->DoShaping(1), 2);
  EXPECT_NEAR(env.fComposer->GetDiacXOffsets()[1], -3, 1e-3);
}

TEST(HebrewEngine, RulesForEveryMarkAndOutsideTheTable) {
  CalyraImpl composer;
  ZuHebrewScript engine(&composer);
  ASSERT_EQ(engine.Init(), 0);
  EXPECT_EQ(engine.GetScriptID(), 5);
  EXPECT_STREQ(engine.GetOTScriptTag(), "hebr");
  EXPECT_STREQ(engine.GetScriptName(), "Hebrew");
  EXPECT_TRUE(engine.HasFeature(IZuScript::ZeroMarkSpacing));
  EXPECT_TRUE(engine.HasFeature(IZuScript::LigaturesOptional));
  struct {
    unsigned int mark;
    int rule;
  } cases[] = {
      {0x05BE, 0}, {0x05C3, 0}, {0x05CF, 0}, {0x05B4, 1}, {0x0591, 1}, {0x0592, 2},
      {0x05C2, 3}, {0x05A1, 3}, {0x05C1, 4}, {0x05A0, 4}, {0x059A, 5}, {0x05B9, 6},
      // Outside the table: the base engine's centring, read from nowhere.
      {0x0301, 1}, {0xFB1E, 1}, {0x058F, 1}, {0x05D0, 1}, {0x0000, 1}, {0xFFFFFFFF, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine.GetDiacPositionRule(0x05E9, c.mark), c.rule) << std::hex << c.mark;
}

TEST(HebrewEngine, TheScriptServerMakesItForHebrew) {
  Env env;
  IZuScript* e = env.fComposer->GetScriptServer().GetScript(short(5));
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->GetOTScriptTag(), "hebr");
}

namespace {

// Thaana fits marks to their base's box. The base's box lies from 0.1 to 0.5
// em below the baseline; gap set 1 (0.2 above, 0.4 second above).
FakeFont ThaanaFont(float markBottom) {
  FakeFont f;
  f.fFamily = f.fName = "Pos Thaana";
  f.fNumGlyphs = 1000;
  f.fAscent = -0.8f;
  f.fScript = 87;
  f.fCmap[0x0780] = 800;
  f.fBoxes[800] = {0, 0.1f, 0.5f, 0.5f};
  f.fCmap[0x07A6] = 801;
  f.fBoxes[801] = {-0.1f, -0.5f, 0.1f, markBottom};
  f.fHasGDEF = true;
  f.fGlyphClasses[801] = 3;
  return f;
}

}  // namespace

TEST(FontMarks, FittingAMarkAboveItsBase) {
  struct {
    const char* name;
    float markBottom, y;
  } cases[] = {
      // Between the two gaps: weighted by base top / (mark bottom + gap).
      {"weighted", -0.3f, -2.4f},
      // Mark bottom + gap is 0: the simple rule, not a division by zero.
      {"degenerate", -0.2f, 1.2f},
  };
  for (const auto& c : cases) {
    Env env;
    env.fComposer->SetFont(env.Add(ThaanaFont(c.markBottom), 87), kSize);
    env.fClient.fDefault.fDiacPosPolicy = 0x81;
    env.SetText(U"\u0780\u07A6");
    env.SetLevels({0, 0});
    ASSERT_EQ(env.fComposer->DoShaping(1), 2) << c.name;
    EXPECT_NEAR(env.fComposer->GetDiacYOffsets()[1], c.y, 1e-3) << c.name;
  }
}

// A letter the font's tables turn into a kashida and the letter: the mark is
// centred on the letter alone.
TEST(FontMarks, ALeadingKashidaDoesNotWidenTheBase) {
  for (bool kashida : {false, true}) {
    Env env;
    FakeFont font = PosFont();
    constexpr int kKashida = 950, kOther = 951;
    font.fCmap[0x0640] = kKashida;
    font.fBoxes[kAcute] = {-0.1f, -0.9f, 0.1f, -0.8f};
    font.fFeatures.push_back({Tag("ccmp"), "", ""});
    font.fRules.push_back({Tag("ccmp"), {G('b')}, {kashida ? kKashida : kOther, G('b')}});
    env.fComposer->SetFont(env.Add(font), kSize);
    env.fClient.fDefault.fDiacPosPolicy = 0x80;
    env.SetText(U"b\u0301");
    ASSERT_EQ(env.fComposer->DoShaping(1), 2);
    ASSERT_EQ(env.Glyphs(), (std::vector<int>{kashida ? kKashida : kOther, G('b'), kAcute}));
    // The base spans 0..12 with the extra glyph, 6..12 without; the mark
    // stands at 12.
    EXPECT_NEAR(env.fComposer->GetDiacXOffsets()[2], kashida ? -3 : -6, 1e-3) << kashida;
  }
}

// Positioning and mark offsets make room as they go: whichever allocation
// fails, the line gives -5 and composes as before once memory is back.
TEST(MarkOffsets, EveryFailingAllocationGivesMinusFiveOrThePositions) {
  Env env;
  FakeFont font = PosFont();
  font.fFeatures.push_back({Tag("mark"), "latn", ""});
  ZuFontDict* dict = env.Add(font);
  env.fClient.fDefault.fDiacUserX = 100;
  env.fClient.fDefault.fPairKerns[{G('a'), G('b')}] = {1, 0};
  std::u32string text = U"a\u0301b\u0301";
  auto compose = [&](pipetest::Probe* c) {
    c->SetFontContext(env.fContext);
    c->SetStyleClientControl(&env.fClient);
    c->SetFont(dict, kSize);
    if (c->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), 4)) return -100;
    return c->DoShaping(1);
  };
  std::vector<int> glyphs;
  std::vector<float> x, dx;
  {
    pipetest::Probe warm;
    ASSERT_EQ(compose(&warm), 4);
    glyphs = pipetest::StrikeGlyphs(warm);
    x = Xs(warm);
    dx = Floats(warm.GetDiacXOffsets(), 4);
  }
  pipetest::ExpectEveryFailingAllocationRecovers(compose, 4, 1, glyphs, [&](pipetest::Probe& c) {
    ExpectNear(Xs(c), x, "x");
    ExpectNear(Floats(c.GetDiacXOffsets(), 4), dx, "dx");
  });
}
