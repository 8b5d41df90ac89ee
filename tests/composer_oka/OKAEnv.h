// A composer over the fake host with a font of the external Arabic engine:
// the pipeline's environment, the scripted engine installed in its client
// settings (the engine table fetched afresh for every test), and an Arabic
// font with letters, marks, the signs and digits with boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../composer_pipeline/PipelineEnv.h"
#include "ZuFakeOKAEngine.h"
#include "composer/CalyraFont.h"
#include "zuvari/ZuClientSettings.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace okatest {

using pipetest::Env;
using pipetest::Probe;
using zutest::FakeFont;
using zutest::FakeOKAEngine;
using zutest::LineStyle;
using zutest::OKAMore;
using zutest::OKARecord;

constexpr float kSize = 10;
constexpr int kSpaceGlyph = 3;
// Arabic letters and marks at 100 + (code point - U+0600); the digit sets
// at 400 + digit (U+0660), 420 + digit (U+06F0) and 440 + digit (ASCII).
constexpr int ArabicGlyph(uint32_t c) { return 100 + int(c - 0x0600); }
constexpr int kYearSignGlyph = ArabicGlyph(0x0601);
constexpr int kAyahGlyph = 100 + (0x06DD - 0x0600);
inline int DigitGlyph(uint32_t c) {
  if (c >= 0x0660 && c <= 0x0669) return 400 + int(c - 0x0660);
  if (c >= 0x06F0 && c <= 0x06F9) return 420 + int(c - 0x06F0);
  return 440 + int(c - 0x30);
}

inline FakeFont ArabicFont(const char* name = "Engine Naskh") {
  FakeFont f;
  f.fFamily = f.fName = name;
  f.fScript = 4;
  f.fNumGlyphs = 1000;
  f.fAscent = -0.8f;
  f.fDescent = 0.3f;
  f.fCmap[0x20] = kSpaceGlyph;
  f.fWidths[kSpaceGlyph] = 0.25f;
  for (uint32_t c = 0x0600; c <= 0x06FF; ++c) f.fCmap[c] = ArabicGlyph(c);
  for (uint32_t c = 0x0660; c <= 0x0669; ++c) f.fCmap[c] = DigitGlyph(c);
  for (uint32_t c = 0x06F0; c <= 0x06F9; ++c) f.fCmap[c] = DigitGlyph(c);
  for (uint32_t c = 0x30; c <= 0x39; ++c) f.fCmap[c] = DigitGlyph(c);
  for (uint32_t c = 0x41; c <= 0x5A; ++c) f.fCmap[c] = int32_t(c - 0x1D);
  // The year sign: 0.6 em wide, left bearing 0.1; the ring 1 em.
  f.fWidths[kYearSignGlyph] = 0.7f;
  f.fBoxes[kYearSignGlyph] = {0.1f, -0.5f, 0.7f, 0.1f};
  f.fWidths[kAyahGlyph] = 1.0f;
  f.fBoxes[kAyahGlyph] = {0.0f, -0.9f, 1.0f, 0.1f};
  // Digits half an em wide and 0.6 em high; the extended Arabic-Indic
  // ones a quarter em wide.
  for (int d = 0; d < 10; ++d) {
    for (int g : {400 + d, 420 + d, 440 + d}) {
      f.fWidths[g] = g >= 420 && g < 440 ? 0.25f : 0.5f;
      f.fBoxes[g] = {0.05f, -0.6f, 0.45f, 0.0f};
    }
  }
  return f;
}

// The test's own engine, fetched by the composer's first question.
struct OKAEnv {
  explicit OKAEnv(bool withEngine = true) {
    FakeOKAEngine::Reset();
    if (withEngine) engine.Install(env.fSettings);
    font = env.Add(ArabicFont(), 4);
    env.fInfo.fFacts[font].fTech = kZuTechOKA;
    env.fComposer->SetFont(font, kSize);
  }
  ~OKAEnv() { FakeOKAEngine::Reset(); }

  // Sets the text right to left (levels 1, ASCII digits and letters 2).
  int Compose(const std::u32string& text, int flags = 1) {
    env.SetText(text);
    std::vector<uint8_t> levels;
    for (char32_t c : text) levels.push_back(c < 0x80 && c != 0x20 ? 2 : 1);
    env.SetLevels(levels, 1);
    return env.fComposer->DoShaping(flags);
  }
  Probe& C() { return *env.fComposer; }
  std::vector<int> Glyphs() const { return env.Glyphs(); }
  std::vector<float> Xs() {
    std::vector<float> x;
    for (int i = 0; i < C().GetNumStrikes(); ++i) x.push_back(C().GetStrikes()[i].fX);
    return x;
  }
  std::vector<float> Widths() {
    std::vector<float> w;
    for (int i = 0; i < C().GetNumStrikes(); ++i) w.push_back(C().fGlyphWidths[i]);
    return w;
  }
  std::vector<int> Types() {
    std::vector<int> t;
    for (int i = 0; i < C().fJustificationData.Size(); ++i)
      t.push_back(C().fJustificationData[i].fCharType);
    return t;
  }
  std::vector<int> SegmentsOfGlyphs() {
    std::vector<int> s;
    for (int i = 0; i < C().fJustificationData.Size(); ++i)
      s.push_back(C().fJustificationData[i].fSegment);
    return s;
  }
  std::vector<uint16_t> LogWords() {
    const SubstitutionLog& log = C().GetLog();
    return std::vector<uint16_t>(log.GetSubs(), log.GetSubs() + log.GetSubsSize());
  }

  FakeOKAEngine engine;
  Env env;
  ZuFontDict* font = nullptr;
};

// Whether the words hold the sequence.
inline bool Contains(const std::vector<uint16_t>& words, const std::vector<uint16_t>& part) {
  if (part.empty()) return true;
  for (size_t i = 0; i + part.size() <= words.size(); ++i)
    if (std::equal(part.begin(), part.end(), words.begin() + long(i))) return true;
  return false;
}

inline void ExpectNear(const std::vector<float>& got, const std::vector<float>& want,
                       const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-3) << what << " [" << i << "]";
}

}  // namespace okatest
