// Lines composed with a legacy Arabic font on the fake host (glyph for byte
// b is 1000 + b): the cache makes the legacy class, the Arabic engine joins,
// the encoding's ligatures form, and the marks are placed by the boxes.
#include <gtest/gtest.h>

#include "../composer_fonts/SvrTestFont.h"
#include "../composer_positioning/PositioningEnv.h"
#include "composer/CalyraFontSvr.h"
#include "zuvari/ZuFontCache.h"
#include "zuvari/ZuFontInfo.h"

using namespace postest;
using svrtest::B;

namespace {

const ZuOTTag kRlig = ZuMakeOTTag("rlig");

// Letters 0.5 em wide with a box from the baseline up to 0.6 em; marks of
// no advance above (vowels, madda, hamza) or below (kasra, hamza below).
FakeFont SvrFont(int16_t platform = 1) {
  FakeFont f = svrtest::SvrFont(platform);
  f.fAscent = -0.8f;
  f.fBoxes[B(0x70)] = {-0.15f, 0.1f, 0.15f, 0.3f};   // kasra
  f.fBoxes[B(0x45)] = {-0.15f, 0.05f, 0.15f, 0.25f}; // hamza below
  return f;
}

struct SvrLine {
  Env env;
  LineStyle style;
  ZuFontDict* dict = nullptr;
  SvrLine(const FakeFont& font, int policy, uint8_t level = 1) : fLevel(level) {
    dict = env.Add(font, 4);
    env.fInfo.fFacts[dict].fTech = kZuTechSahvar;
    env.fComposer->SetFont(dict, kSize);
    style.fDiacPosPolicy = policy;
    style.fFeatures = {{int(kRlig), -1}};
  }
  int Shape(const std::u32string& text) {
    env.SetText(text);
    env.fComposer->CreateRun(&style, 0, int(text.size()));
    env.SetLevels(std::vector<uint8_t>(text.size(), fLevel), fLevel);
    return env.fComposer->DoShaping(1);
  }
  float X(int i) { return env.fComposer->GetDiacXOffsets()[i]; }
  float Y(int i) { return env.fComposer->GetDiacYOffsets()[i]; }
  uint8_t fLevel;
};

}  // namespace

TEST(SvrLines, GlyphsOfJoiningFormsTailsAndLigatures) {
  struct Case {
    const char* what;
    int16_t platform;
    std::u32string text;
    std::vector<int> glyphs;
  } cases[] = {
      {"beh seen meem: the seen's tail after its medial head", 1, U"\u0628\u0633\u0645",
       {B(0x48), B(0x9D), B(0xA1), B(0xBC)}},
      {"dad three times, Windows", 1, U"\u0636\u0636\u0636",
       {B(0x56), B(0xA1), B(0xCA), B(0xA1), B(0xCA), B(0xA2)}},
      {"dad three times, Macintosh", 2, U"\u0636\u0636\u0636",
       {B(0x56), B(0xA1), B(0xA0), B(0xA1), B(0xA0), B(0xA2)}},
      {"lam alef: the required ligature", 1, U"\u0644\u0627", {B(0xD5)}},
      {"alef with madda: letter and madda glyph", 2, U"\u0622", {B(0x47), B(0x42)}},
      {"tatweel between behs", 1, U"\u0628\u0640\u0628", {B(0x48), B(0x60), B(0x85)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SvrLine line(SvrFont(c.platform), 0x80);
    ASSERT_EQ(line.Shape(c.text), int(c.text.size()));
    EXPECT_EQ(line.env.Glyphs(), c.glyphs);
    pipetest::ExpectConsistent(*line.env.fComposer, int(c.text.size()));
    EXPECT_NE(dynamic_cast<CalyraFontSvr*>(line.env.fContext->Cache()->GetFont(line.dict)), nullptr);
  }
}

TEST(SvrLines, ALamAlefTheFontCannotDrawStaysTwoGlyphs) {
  FakeFont font = SvrFont();
  font.fByteMap.erase(0xD5);
  SvrLine line(font, 0x80);
  line.Shape(U"\u0644\u0627");
  EXPECT_EQ(line.env.Glyphs(), (std::vector<int>{B(0x64), B(0x83)}));
}

// Size 12: letters 6 wide, gap set 1 gives gaps 2.4 (first) and 4.8 (second).
TEST(SvrLines, MarkOffsetsOnHandComputedBoxes) {
  struct Case {
    const char* what;
    std::u32string text;
    uint8_t level;
    int policy;
    int mark;  // strike index
    float x, y;
    std::map<int, ZuFloatRect> boxes;
  } cases[] = {
      // Beh at 0, width 6: centred is 3; right to left the origin is the
      // beh's start, left to right the mark's own pen position 6.
      {"fatha over beh, right to left", U"\u0628\u064E", 1, 0x81, 1, 3, -1.2f, {}},
      {"fatha over beh, left to right", U"\u0628\u064E", 0, 0x81, 1, -3, -1.2f, {}},
      {"no gap set: no vertical offset", U"\u0628\u064E", 1, 0x80, 1, 3, 0, {}},
      // Shadda high above: bottom -12 below top -7.2 - 2.4, r = 0.75.
      {"a high mark takes the weighted gap", U"\u0628\u0651", 1, 0x81, 1, 3, 1.8f,
       {{B(0x71), {-0.15f, -1.2f, 0.15f, -1.0f}}}},
      {"kasra below beh", U"\u0628\u0650", 1, 0x81, 1, 3, 1.2f, {}},
      // A base box below the baseline: the weighting's divisor is 0.
      {"zero divisor above", U"\u0628\u064F", 1, 0x81, 1, 3, 1.2f,
       {{B(0x86), {0.05f, 0.1f, 0.45f, 0.5f}}, {B(0x6F), {-0.15f, -0.3f, 0.15f, -0.2f}}}},
      {"zero divisor below", U"\u0628\u0650", 1, 0x81, 1, 3, -1.2f,
       {{B(0x86), {0.05f, -0.6f, 0.45f, -0.1f}}, {B(0x70), {-0.15f, 0.2f, 0.15f, 0.4f}}}},
      // Alef 47, madda 42, fatha: against the alef with the madda's top
      // (-10.8): y = -10.8 - 2.4 + 8.4.
      {"fatha over alef with madda", U"\u0622\u064E", 1, 0x81, 2, 0, -4.8f, {}},
      {"the madda itself stays where the font drew it", U"\u0622\u064E", 1, 0x81, 1, 0, 0, {}},
      // Kasra under alef with hamza below: the hamza's bottom 3.0, + 2.4 - 1.2.
      {"kasra under alef with hamza below", U"\u0625\u0650", 1, 0x81, 2, 0, 4.2f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFont font = SvrFont();
    for (const auto& b : c.boxes) font.fBoxes[b.first] = b.second;
    SvrLine line(font, c.policy, c.level);
    line.Shape(c.text);
    ASSERT_GT(line.env.fComposer->GetNumStrikes(), c.mark);
    EXPECT_NEAR(line.X(c.mark), c.x, 1e-3);
    EXPECT_NEAR(line.Y(c.mark), c.y, 1e-3);
  }
}

TEST(SvrLines, AlefWithMaddaAfterLigaturesReadsOnlyItsOwnStrikes) {
  // Three lam-alefs shrink the line by three glyphs, so the alef's input
  // index lies past the strikes.
  SvrLine line(SvrFont(), 0x81);
  line.Shape(U"\u0644\u0627\u0644\u0627\u0644\u0627 \u0622\u064E");
  ASSERT_EQ(line.env.fComposer->GetNumStrikes(), 7);
  EXPECT_EQ(line.env.Glyphs()[4], B(0x47));
  EXPECT_NEAR(line.X(6), 0, 1e-3);
  EXPECT_NEAR(line.Y(6), -4.8f, 1e-3);
}

TEST(SvrLines, WithoutTheMaddaGlyphTheAlefAloneIsTheReference) {
  FakeFont font = SvrFont();
  font.fByteMap.erase(0x42);
  SvrLine line(font, 0x81);
  line.Shape(U"\u0622\u064E");
  EXPECT_EQ(line.env.Glyphs(), (std::vector<int>{B(0x47), B(0x6E)}));
  EXPECT_NEAR(line.Y(1), -1.2f, 1e-3);
}

TEST(SvrLines, AMarkWhoseStylePolicyLacksPlacementKeepsItsOffsets) {
  SvrLine line(SvrFont(), 0x01);
  line.Shape(U"\u0628\u064E");
  ASSERT_EQ(line.env.fComposer->GetNumStrikes(), 2);
  pipetest::Probe& c = *line.env.fComposer;
  c.GetDiacXOffsets()[0] = 5;
  c.GetDiacXOffsets()[1] = 7;
  c.GetDiacYOffsets()[1] = 8;
  c.fRunStart = 0;
  c.SetCurrentRunCount(2);
  line.env.fContext->Cache()->GetFont(line.dict)->PositionMarks(&c);
  EXPECT_EQ(c.GetDiacXOffsets()[0], 0) << "a letter gets no offset";
  EXPECT_EQ(c.GetDiacXOffsets()[1], 7);
  EXPECT_EQ(c.GetDiacYOffsets()[1], 8);
}

// A font drawn twice as tall as wide: boxes and gaps scale vertically by
// the vertical size, centring by the horizontal one.
TEST(SvrLines, VerticalOffsetsScaleByTheVerticalSize) {
  struct Case {
    const char* what;
    std::u32string text;
    int mark;
    float x, y;
  } cases[] = {
      {"fatha over beh", U"\u0628\u064E", 1, 3, -2.4f},
      {"fatha over alef with madda", U"\u0622\u064E", 2, 0, -9.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SvrLine line(SvrFont(), 0x81);
    line.style.fFont = line.dict;
    line.style.fH = kSize;
    line.style.fV = 2 * kSize;
    line.Shape(c.text);
    ASSERT_GT(line.env.fComposer->GetNumStrikes(), c.mark);
    EXPECT_NEAR(line.X(c.mark), c.x, 1e-3);
    EXPECT_NEAR(line.Y(c.mark), c.y, 1e-3);
  }
}
