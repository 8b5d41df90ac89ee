// Arabic lines for the kashida, alternate and stretch checks: the joining
// font of the fake host (glyph = code point, half-em advances, the forms
// from per-tag rules) with justification alternates and stretched forms of
// its own, at size 10, so that every glyph, a space and a kashida are 5
// wide. A justification alternate is 8 wide, a stretched form 7.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../joining/JoiningEnv.h"

namespace arabtest {

using jointest::Tag;
using zutest::FakeFont;
using zutest::FakeLayoutAnswer;
using zutest::FakeSubst;

constexpr char32_t kBeh = 0x628, kSeen = 0x633, kKaf = 0x643, kLam = 0x644, kAlef = 0x627,
                   kFatha = 0x64E, kTatweel = 0x640;
constexpr int kBehInit = 0xFE91, kBehMedi = 0xFE92, kBehFina = 0xFE90, kSeenInit = 0xFEB3;
// The wider glyphs: justification alternates and stretched forms of the
// form glyph g.
constexpr int Jalt(int g) { return 0xE000 + (g - 0xFE80); }
constexpr int Stretched(int g) { return 0xE100 + (g - 0xFE80); }
constexpr float kSize = 10, kAdvance = 5, kJaltAdvance = 8, kStretchedAdvance = 7;

// What the font offers beyond its forms.
struct ArabicExtras {
  // Finals (beh, kaf, lam) and the medial kaf get a wider "jalt" glyph.
  bool fJalt = true;
  // Beh's forms get "strr" glyphs, and with fStretchLeft "strl" glyphs.
  bool fStretch = false;
  bool fStretchLeft = true;
};

inline FakeFont ArabicFont(ArabicExtras extras = {}) {
  FakeFont f = jointest::JoiningFont();
  f.fFamily = f.fName = "Justify Arabic";
  auto add = [&](const char* tag, int from, int to, float width) {
    f.fRules.push_back({Tag(tag), {from}, {to}});
    f.fWidths[to] = width;
  };
  if (extras.fJalt) {
    for (int g : {kBehFina, 0xFEDA, 0xFEDC, 0xFEDE}) add("jalt", g, Jalt(g), 0.8f);
    f.fFeatures.push_back({Tag("jalt"), "arab", ""});
  }
  if (extras.fStretch) {
    for (int g : {kBehInit, kBehMedi, 0xFEB3, 0xFEB4}) add("strr", g, Stretched(g), 0.7f);
    if (extras.fStretchLeft)
      for (int g : {kBehMedi, kBehFina}) add("strl", g, Stretched(g), 0.7f);
    f.fFeatures.push_back({Tag("strr"), "arab", ""});
    f.fFeatures.push_back({Tag("strl"), "arab", ""});
  }
  return f;
}

// One right-to-left Arabic line in one style that allows kashidas, with a
// word-space exception for ' ' and a tab for '\t'.
struct ArabicLine {
  explicit ArabicLine(ArabicExtras extras = {}) {
    fFont = fEnv.Add(ArabicFont(extras), kZuScriptArabic);
    fEnv.fInfo.fScripts[fFont] = {-1, 0, 4, 5, 86};
    fStyle.fFont = fFont;
    fStyle.fH = fStyle.fV = kSize;
    fStyle.fKashidas = true;
    fStyle.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
    fStyle.fExceptions['\t'] = {kCalyraExceptionTab, 0, 0};
    fFrozen = fStyle;
    fFrozen.fKashidas = false;
    fEnv.fComposer->SetFont(fFont, kSize);
  }
  // Composes text at width with the method (alignment justified); styles
  // holds 'F' for each character in the style without kashidas (empty:
  // none). setup runs after the text is set.
  int Compose(const std::u32string& text, int method, float width,
              const std::string& styles = "",
              const std::function<void(pipetest::Probe&)>& setup = nullptr) {
    ZuJustificationParams params = kZuDefaultJustificationParams;
    EXPECT_EQ(c().SetJustification(ZuJustificationPolicy(method | 0x6000), &params, width), 0);
    fEnv.fAccess.fLayoutCalls.clear();
    fEnv.SetText(text);
    fEnv.SetLevels(std::vector<uint8_t>(text.size(), 1), 1);
    size_t i = 0;
    while (i < text.size()) {
      bool frozen = !styles.empty() && styles[i] == 'F';
      size_t j = i;
      while (j < text.size() && (!styles.empty() && styles[j] == 'F') == frozen) ++j;
      c().CreateRun(frozen ? &fFrozen : &fStyle, int(i), int(j - i));
      i = j;
    }
    if (setup) setup(c());
    fCount = int(text.size());
    return c().DoShaping(0);
  }
  pipetest::Probe& c() { return *fEnv.fComposer; }
  std::vector<int> Glyphs() const { return fEnv.Glyphs(); }
  int Count(int glyph) const {
    int k = 0;
    for (int g : Glyphs()) k += g == glyph;
    return k;
  }
  // The substitution calls that asked for tag.
  std::vector<zutest::FakeLayoutCall> CallsWith(const char* tag) const {
    std::vector<zutest::FakeLayoutCall> out;
    for (const zutest::FakeLayoutCall& call : fEnv.fAccess.fLayoutCalls)
      if ((call.fFlags & kZuOTSubstitute) && call.fVersion != 2 && jointest::Has(call, tag))
        out.push_back(call);
    return out;
  }

  pipetest::Env fEnv;
  ZuFontDict* fFont = nullptr;
  zutest::LineStyle fStyle, fFrozen;
  int fCount = 0;
};

}  // namespace arabtest
