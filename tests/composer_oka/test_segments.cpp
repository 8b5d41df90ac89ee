// The segments of the engine's output: word spaces at a segment's ends,
// glyphs that carry no character, a segment cut into runs by a style
// change, and hidden characters inside a segment; each glyph is laid out
// and drawn from its own segment strike.
#include "OKAEnv.h"

using namespace okatest;

namespace {

constexpr char32_t kBeh = 0x0628, kLam = 0x0644, kFatha = 0x064E;
using Records = std::vector<ZuOKAOutputRecord>;

// Per glyph of the output runs enumerated with flag 1, as the host draws
// them: glyph and engine offsets, logical order restored.
struct Drawn {
  int glyph;
  float dx, dy;
};

std::vector<Drawn> DrawnOffsets(Probe& c) {
  std::vector<Drawn> out;
  c.InitOutputRunEnum(0);
  CalyraOutputRun run;
  while (c.NextOutputRun(run, 1)) {
    std::vector<Drawn> part;
    for (int i = run.fStart; i < run.fStart + run.fCount; ++i)
      part.push_back({c.GetStrikes()[i].fGlyphID, c.fDiacXOffsets[i], c.fDiacYOffsets[i]});
    if (run.fLevel & 1) std::reverse(part.begin(), part.end());
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

}  // namespace

TEST(Segments, LeadingAndTrailingWordSpacesTakeTheEngineSpaceWidth) {
  OKAEnv e;
  e.engine.fSpaceWidth = 300;  // 3 at size 10
  // Default clusters: each space a space cluster of advance 5.
  ASSERT_EQ(e.Compose(U"  \u0628\u0644 "), 5);
  // The space ending the line's one tab area is a trailing space.
  EXPECT_EQ(e.Types(), (std::vector<int>{2, 2, 0, 0, 8}));
  ASSERT_EQ(e.C().fSegments.Size(), 1);
  std::vector<float> advances;
  for (int j = 0; j < 5; ++j) advances.push_back(e.C().fSegmentStrikes[j].fAdvance);
  ExpectNear(advances, {3, 3, 10, 10, 3}, "extra 0 + the engine's space width");
  EXPECT_NEAR(e.C().fSegments[0].fAdvance, 29, 1e-4);
  ExpectNear(e.Xs(), {0, 3, 6, 16, 26}, "laid out from the segment strikes");
}

TEST(Segments, AGlyphWithoutRecordsAndOffsetsPerGlyph) {
  OKAEnv e;
  // beh drawn as beh + fatha (the mark raised), then lam.
  e.engine.fShaper = [](const std::vector<uint32_t>&) {
    return Records{OKARecord(kBeh, 0, 1, 2, 0, 1, 0, 10), OKAMore(kFatha, false, -6, -4, 0),
                   OKARecord(kLam, 1, 1, 1, 0, 2, 1, 12)};
  };
  ASSERT_EQ(e.Compose(U"\u0628\u0644"), 2);
  EXPECT_EQ(e.Glyphs(), (std::vector<int>{ArabicGlyph(kBeh), ArabicGlyph(kFatha), ArabicGlyph(kLam)}));
  ASSERT_EQ(e.C().fSegments.Size(), 1);
  EXPECT_EQ(e.C().fSegments[0].fRecordCount, 2);
  EXPECT_EQ(e.C().fSegments[0].fGlyphCount, 3);
  pipetest::ExpectConsistent(e.C(), 2);
  ExpectNear(e.Xs(), {0, 10, 10}, "x");
  std::vector<Drawn> drawn = DrawnOffsets(e.C());
  ASSERT_EQ(drawn.size(), 3u);
  const float want[3][2] = {{1, 0}, {-6, -4}, {2, 1}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(drawn[k].dx, want[k][0], 1e-4) << k;
    EXPECT_NEAR(drawn[k].dy, want[k][1], 1e-4) << k;
  }
}

// A style change inside the engine's stretch cuts the segment into two
// output runs: the second run takes the advances and offsets of its own
// glyphs, not those of the segment's first glyphs.
TEST(Segments, ACutSegmentPositionsAndDrawsEachRunFromItsOwnGlyphs) {
  OKAEnv e;
  e.engine.fShaper = [](const std::vector<uint32_t>& text) {
    Records r;
    for (int i = 0; i < int(text.size()); ++i)
      r.push_back(OKARecord(int32_t(text[size_t(i)]), i, 1, 1, 0, float(i + 1), float(-i),
                            float(10 * (i + 1))));
    return r;
  };
  LineStyle a, b;
  for (LineStyle* s : {&a, &b}) {
    s->fFont = e.font;
    s->fH = s->fV = kSize;
    s->fShapingGroup = 1;  // one slice, one engine call
  }
  e.env.SetText(U"\u0628\u0644\u0628\u0644");
  e.env.SetLevels({1, 1, 1, 1}, 1);
  e.C().CreateRun(&a, 0, 2);
  e.C().CreateRun(&b, 2, 2);
  ASSERT_EQ(e.C().DoShaping(1), 4);
  ASSERT_EQ(e.C().fSegments.Size(), 1);
  EXPECT_EQ(e.engine.Calls("ShapeText").size(), 1u);
  ExpectNear(e.Xs(), {0, 10, 30, 60}, "x");
  ExpectNear(e.Widths(), {10, 20, 30, 40}, "widths");
  std::vector<Drawn> drawn = DrawnOffsets(e.C());
  ASSERT_EQ(drawn.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(drawn[size_t(k)].dx, float(k + 1), 1e-4) << k;
    EXPECT_NEAR(drawn[size_t(k)].dy, float(-k), 1e-4) << k;
  }
}

TEST(Segments, HiddenCharactersInsideDoNotShiftTheGlyphsAfterThem) {
  OKAEnv e;
  e.engine.fShaper = [](const std::vector<uint32_t>& text) {
    Records r;
    for (int i = 0; i < int(text.size()); ++i)
      r.push_back(OKARecord(int32_t(text[size_t(i)]), i, 1, 1, 0, float(i + 1), 0,
                            float(10 * (i + 1))));
    return r;
  };
  LineStyle style;
  style.fFont = e.font;
  style.fH = style.fV = kSize;
  style.fExceptions[0x200D] = {kCalyraExceptionHidden, 0, 0};
  e.env.SetText(U"\u0628\u0644\u200D\u0628");
  e.env.SetLevels({1, 1, 1, 1}, 1);
  e.C().CreateRun(&style, 0, 4);
  ASSERT_EQ(e.C().DoShaping(1), 4);
  pipetest::ExpectConsistent(e.C(), 4);
  // The engine shaped the three letters; the hidden glyph sits between.
  EXPECT_EQ(e.engine.ContextOf(1)->fLastText, (std::vector<uint32_t>{kBeh, kLam, kBeh}));
  ASSERT_EQ(e.C().GetNumStrikes(), 4);
  EXPECT_EQ(e.Types()[2], kCalyraCharHidden);
  ExpectNear({e.Xs()[0], e.Xs()[1], e.Xs()[2], e.Xs()[3]}, {0, 10, 30, 30}, "x");
  EXPECT_NEAR(e.C().GetWidth(), 60, 1e-4);
  std::vector<Drawn> drawn = DrawnOffsets(e.C());
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_NEAR(drawn[0].dx, 1, 1e-4);
  EXPECT_NEAR(drawn[1].dx, 2, 1e-4);
  EXPECT_NEAR(drawn[3].dx, 3, 1e-4);
}
