// A composer over the fake host for justification and tab checks: the
// positioning environment's Latin font (half-em advances, so a glyph and a
// space are both size / 2 wide), with the host's exception characters:
// ' ' word space, '~' flush space, '\t' tab, '|' margin tab, '>' indent tab.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../composer_positioning/PositioningEnv.h"

namespace justtest {

using postest::Env;
using postest::ExpectNear;
using postest::FakeFont;
using postest::G;
using postest::Xs;

inline ZuJustificationParams Params(std::function<void(ZuJustificationParams&)> set) {
  ZuJustificationParams p = kZuDefaultJustificationParams;
  if (set) set(p);
  return p;
}

struct Line {
  explicit Line(float size = 12, FakeFont font = postest::PosFont()) {
    auto& ex = env.fClient.fDefault.fExceptions;
    ex[' '] = {kCalyraExceptionWordSpace, 0, 0};
    ex['~'] = {kCalyraExceptionFlushSpace, 0, 0};
    ex['\t'] = {kCalyraExceptionTab, 0, 0};
    ex['|'] = {kCalyraExceptionMarginTab, 0, 0};
    ex['>'] = {kCalyraExceptionIndentTab, 0, 0};
    env.fComposer->SetFont(env.Add(font), size);
  }
  // Composes the text; setup runs after the text is set (tab stops live
  // with the text). The composition must take the whole text.
  void Compose(const std::u32string& text, ZuJustificationPolicy policy, float width,
               const ZuJustificationParams& params = kZuDefaultJustificationParams,
               const std::function<void(pipetest::Probe&)>& setup = nullptr, int flags = 0) {
    ASSERT_EQ(c().SetJustification(policy, &params, width), 0);
    env.SetText(text);
    if (setup) setup(c());
    ASSERT_EQ(c().DoShaping(flags), int(text.size()));
    count = int(text.size());
  }
  pipetest::Probe& c() { return *env.fComposer; }
  std::vector<float> X() { return Xs(c()); }
  float XOf(int i) { return c().GetStrikes()[i].fX; }

  Env env;
  int count = 0;
};

// The checks after every composition here: the pipeline's own, and every
// per-strike array of positioning one entry longer than the strikes (the
// line's end), kern points included.
inline void ExpectInStep(Line& line) {
  pipetest::Probe& c = line.c();
  pipetest::ExpectConsistent(c, line.count);
  int n = c.GetNumStrikes();
  EXPECT_EQ(c.fGlyphWidths.Size(), n + 1);
  EXPECT_EQ(c.fKernXOffsets.Size(), n + 1);
  EXPECT_EQ(c.fKernYOffsets.Size(), n + 1);
  EXPECT_EQ(c.fDistDiacShifts.Size(), n + 1);
  EXPECT_EQ(c.GetIdealX().Size(), n + 1);
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(std::isfinite(c.GetStrikes()[i].fX)) << i;
    EXPECT_TRUE(std::isfinite(c.GetStrikes()[i].fY)) << i;
  }
  EXPECT_TRUE(std::isfinite(c.GetWidth()));
}

}  // namespace justtest
