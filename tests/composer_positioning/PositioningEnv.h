// A composer over the fake host for positioning checks: the pipeline's
// environment with a Latin font whose advances are half an em, a combining
// acute that the font's classes call a mark, and a Hebrew font with boxes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../composer_pipeline/PipelineEnv.h"
#include "composer/CalyraFont.h"

namespace postest {

using pipetest::Env;
using zutest::FakeFont;
using zutest::LineStyle;

inline int G(char c) { return int(c) - 0x1D; }
constexpr int kAcute = 500;  // U+0301
constexpr float kSize = 12;

inline ZuOTTag Tag(const char* t) {
  const char name[5] = {t[0], t[1], t[2], t[3], 0};
  return ZuMakeOTTag(name);
}

inline FakeFont PosFont(const char* name = "Pos Sans") {
  FakeFont f = pipetest::LatinFont(name);
  f.fCmap[0x0301] = kAcute;
  f.fWidths[kAcute] = 0.3f;
  f.fHasGDEF = true;
  f.fGlyphClasses[kAcute] = 3;
  return f;
}

// Hebrew letters and points at glyph 600 + (code point - U+05B0) for the
// points, shin at 700; the generic acute at 701.
constexpr int kShin = 700, kHebrewAcute = 701;
inline int HebrewPoint(uint32_t c) { return 600 + int(c - 0x05B0); }

inline FakeFont HebrewFont() {
  FakeFont f;
  f.fFamily = f.fName = "Pos Hebrew";
  f.fNumGlyphs = 1000;
  f.fAscent = -0.8f;
  f.fScript = 5;
  f.fCmap[0x20] = 3;
  f.fCmap[0x05E9] = kShin;
  f.fWidths[kShin] = 0.7f;
  f.fBoxes[kShin] = {0.05f, -0.7f, 0.65f, 0};
  f.fHasGDEF = true;
  for (uint32_t c = 0x05B0; c <= 0x05C2; ++c) {
    int g = HebrewPoint(c);
    f.fCmap[c] = g;
    f.fWidths[g] = 0.2f;
    f.fBoxes[g] = {-0.1f, -0.9f, 0.1f, -0.8f};
    f.fGlyphClasses[g] = 3;
  }
  f.fCmap[0x0301] = kHebrewAcute;
  f.fBoxes[kHebrewAcute] = {-0.1f, -0.9f, 0.1f, -0.8f};
  f.fGlyphClasses[kHebrewAcute] = 3;
  // Holam's box leans left of its origin.
  f.fBoxes[HebrewPoint(0x05B9)] = {-0.3f, -0.9f, 0.1f, -0.8f};
  return f;
}

inline std::vector<float> Xs(CalyraImpl& c) {
  std::vector<float> x;
  for (int i = 0; i < c.GetNumStrikes(); ++i) x.push_back(c.GetStrikes()[i].fX);
  return x;
}

inline std::vector<float> Ys(CalyraImpl& c) {
  std::vector<float> y;
  for (int i = 0; i < c.GetNumStrikes(); ++i) y.push_back(c.GetStrikes()[i].fY);
  return y;
}

inline std::vector<float> Floats(const float* v, int n) {
  return v ? std::vector<float>(v, v + n) : std::vector<float>();
}

inline void ExpectNear(const std::vector<float>& got, const std::vector<float>& want,
                       const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-3) << what << " [" << i << "]";
}

// The tags of the layout calls that had a start point (positioning).
inline std::vector<std::vector<ZuOTTag>> PositionCallTags(const zutest::FakeFontAccess& a) {
  std::vector<std::vector<ZuOTTag>> tags;
  for (const auto& call : a.fLayoutCalls)
    if (call.fHasOrigin && (call.fFlags & kZuOTPosition)) tags.push_back(call.fTags);
  return tags;
}

}  // namespace postest
