// Justified and tabbed lines composed on the reference host with DejaVu
// Sans, beside HarfBuzz shaping the same text with the same font and
// features. HarfBuzz does not justify: the glyphs and the natural advances
// are compared, and each difference is a row of JustificationDifferences.inc.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ZuComposerOnHost.h"
#include "ZuSkip.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>

#include "HarfBuzzOracle.h"

namespace {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kSize = 20;

struct Difference {
  const char* row;
  const char* reason;
};
const Difference kDifferences[] = {
#include "JustificationDifferences.inc"
};

// The row a test accepts a difference under; it must be in the table.
std::string Row(const char* row) {
  for (const Difference& d : kDifferences)
    if (std::string(d.row) == row) return row;
  ADD_FAILURE() << "no row " << row << " in JustificationDifferences.inc";
  return row;
}

struct Stop {
  ZuTabStopType type;
  float position;
  unsigned int alignChar;
  const unsigned int* leader;
};

struct Line {
  std::vector<int> glyphs;
  std::vector<float> x, advances;
  float width = 0;
};

class JustifiedOnHost : public ZuComposerOnHost {
 protected:
  void SetUp() override {
    ZuComposerOnHost::SetUp();
    if (!std::filesystem::exists(kDejaVu)) return;
    fAccess.AddPath(kDejaVu);
    fFont = fAccess.FindFont("DejaVu Sans");
    fStyle.fFont = fFont;
    fStyle.fH = fStyle.fV = kSize;
    fStyle.fLigatures = true;
    for (const char* tag : {"rlig", "clig", "calt"})
      fStyle.fFeatures.push_back({int(ZuMakeOTTag(*reinterpret_cast<const char(*)[5]>(tag))), -1});
    fStyle.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
    fStyle.fExceptions['\t'] = {kCalyraExceptionTab, 0, 0};
  }

  Line Compose(const std::u32string& text, ZuJustificationPolicy policy, float width,
               const std::vector<Stop>& stops = {}) {
    Line line;
    EXPECT_EQ(fComposer->SetJustification(policy, nullptr, width), 0);
    fComposer->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), int(text.size()));
    fComposer->CreateRun(&fStyle, 0, int(text.size()));
    for (const Stop& s : stops)
      EXPECT_EQ(fComposer->AddTabStop(s.type, s.position, s.alignChar, s.leader), 0);
    EXPECT_EQ(fComposer->DoShaping(1), int(text.size()));
    int n = fComposer->GetNumStrikes();
    EXPECT_EQ(fComposer->GetLog().Verify(int(text.size()), n), 0);
    for (int i = 0; i < n; ++i) {
      line.glyphs.push_back(fComposer->GetStrikes()[i].fGlyphID);
      line.x.push_back(fComposer->GetStrikes()[i].fX);
      line.advances.push_back(fComposer->GetAdvanceWidth(i));
    }
    line.width = fComposer->GetWidth();
    return line;
  }

  // HarfBuzz's glyphs and advances at the size, default features.
  hosttest::Shaped HarfBuzz(const std::u32string& text) {
    hosttest::HarfBuzzOracle oracle(kDejaVu);
    fScale = kSize / float(oracle.UnitsPerEm());
    return oracle.Shape(std::vector<uint32_t>(text.begin(), text.end()), HB_DIRECTION_LTR,
                        HB_SCRIPT_LATIN);
  }
  float Advance(const hosttest::Shaped& s, size_t i) { return float(s.pos[i].xAdvance) * fScale; }
  float Sum(const hosttest::Shaped& s) {
    float w = 0;
    for (size_t i = 0; i < s.glyphs.size(); ++i) w += Advance(s, i);
    return w;
  }

  ZuFontDict* fFont = nullptr;
  zutest::LineStyle fStyle;
  float fScale = 0;
};

constexpr ZuJustificationPolicy kJustified = 1 | kZuJustAlignMask;

// Wider and narrower, inside the word room (stage 1) and beyond it.
TEST_F(JustifiedOnHost, LatinLinesEndOnTheirWidth) {
  if (!fFont) {
    ZU_SKIP_MISSING() << "DejaVu Sans is missing (fonts-dejavu-core)";
  }
  const std::u32string text = U"The quick brown fox jumps over the lazy dog.";
  hosttest::Shaped hb = HarfBuzz(text);
  float natural = Sum(hb);
  float space = 0;
  int spaces = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == ' ') {
      space = Advance(hb, i);
      ++spaces;
    }
  ASSERT_GT(spaces, 0);
  // The word room: a third more, a fifth less of the spaces' width.
  struct {
    const char* name;
    float width;
    bool lettersKeep;  // letters keep HarfBuzz's advances
  } widths[] = {
      {"wider within the word room", natural + 0.3f * space * float(spaces), true},
      {"narrower within the word room", natural - 0.15f * space * float(spaces), true},
      {"far wider", natural * 1.5f, true},
      // Beyond the word minimum the letters give the rest.
      {"far narrower", natural - 0.5f * space * float(spaces), false},
  };
  for (const auto& w : widths) {
    Line line = Compose(text, kJustified, w.width);
    EXPECT_NEAR(line.width, w.width, 1e-3) << w.name;
    EXPECT_EQ(line.glyphs, hb.glyphs) << w.name;
    ASSERT_EQ(line.advances.size(), hb.glyphs.size()) << w.name;
    std::set<long> spaceAdvances;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') {
        spaceAdvances.insert(std::lround(line.advances[i] * 1000));
        EXPECT_NE(std::lround(line.advances[i] * 1000), std::lround(Advance(hb, i) * 1000))
            << w.name << " " << Row("word-space-advance");
      } else if (w.lettersKeep) {
        EXPECT_NEAR(line.advances[i], Advance(hb, i), 2e-3) << w.name << " " << i;
      }
    }
    if (w.lettersKeep) {
      EXPECT_EQ(spaceAdvances.size(), 1u) << w.name;
    }
    EXPECT_EQ(fComposer->GetTrailingWidth(), 0) << w.name;
  }
  // Unjustified, the line is HarfBuzz's.
  Line plain = Compose(text, 0, 0);
  for (size_t i = 0; i < text.size(); ++i) EXPECT_NEAR(plain.advances[i], Advance(hb, i), 2e-3);
}

// After the last tab, end and centre alignment move the text by the whole
// and by half of the slack; its advances stay HarfBuzz's.
TEST_F(JustifiedOnHost, EndAndCentreAfterTheLastTab) {
  if (!fFont) {
    ZU_SKIP_MISSING() << "DejaVu Sans is missing (fonts-dejavu-core)";
  }
  const std::u32string text = U"Contents\tab cd";
  const float stop = 150, width = 400;
  std::vector<Stop> stops = {{kZuTabLeft, stop, 0, nullptr}};
  Line start = Compose(text, 1, width, stops);
  hosttest::Shaped hb = HarfBuzz(U"ab cd");
  float after = Sum(hb);
  float slack = width - stop - after;
  EXPECT_NEAR(start.x[9], stop, 1e-3) << Row("aligned-text-offset");
  for (auto [align, share] : {std::pair{0x2000u, 1.0f}, {0x4000u, 0.5f}}) {
    Line moved = Compose(text, 1 | align, width, stops);
    EXPECT_EQ(moved.glyphs, start.glyphs);
    for (size_t i = 9; i < moved.x.size(); ++i) {
      EXPECT_NEAR(moved.x[i], start.x[i] + share * slack, 2e-3) << align << " " << i;
      EXPECT_NEAR(moved.advances[i], Advance(hb, i - 9), 2e-3) << align << " " << i;
    }
    for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(moved.x[i], start.x[i], 1e-4);
  }
  // The text before the tab is HarfBuzz's.
  hosttest::Shaped contents = HarfBuzz(U"Contents");
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(start.glyphs[i], contents.glyphs[i]);
    EXPECT_NEAR(start.advances[i], Advance(contents, i), 2e-3);
  }
}

// "Contents", a tab and "12" with a right stop and a dotted leader: full
// stops, HarfBuzz's glyph for U+002E, as many as fit, ending exactly at
// the tab's end; "12" ends at the stop.
TEST_F(JustifiedOnHost, DottedLeaderBeforeARightStop) {
  if (!fFont) {
    ZU_SKIP_MISSING() << "DejaVu Sans is missing (fonts-dejavu-core)";
  }
  static const unsigned int kDot[] = {'.', 0};
  const float stop = 300;
  Line line = Compose(U"Contents\t12", 1, 0, {{kZuTabRight, stop, 0, kDot}});
  hosttest::Shaped contents = HarfBuzz(U"Contents"), dot = HarfBuzz(U"."),
                   digits = HarfBuzz(U"12"), whole = HarfBuzz(U"Contents\t12");
  float tabStart = Sum(contents), tabEnd = stop - Sum(digits);
  int fit = int(std::floor((tabEnd - tabStart) / Advance(dot, 0) + 1e-4f));
  ASSERT_EQ(line.glyphs.size(), 8 + size_t(fit) + 2) << Row("leaders");
  // HarfBuzz has one glyph for the tab.
  EXPECT_EQ(whole.glyphs.size(), 11u);
  EXPECT_NE(whole.glyphs[8], dot.glyphs[0]) << Row("tab-glyph");
  for (int i = 0; i < fit; ++i) EXPECT_EQ(line.glyphs[size_t(8 + i)], dot.glyphs[0]) << i;
  EXPECT_NEAR(line.x[8], tabStart, 2e-3);
  // The last dot ends on the tab's end, where "1" starts.
  EXPECT_NEAR(line.x[size_t(8 + fit)], tabEnd, 2e-3);
  EXPECT_NEAR(line.width, stop, 2e-3);
  // Each dot moved by its share of the spare width at most.
  float spare = tabEnd - tabStart - float(fit) * Advance(dot, 0);
  EXPECT_GE(spare, 0);
  EXPECT_LT(spare, Advance(dot, 0));
  for (int i = 1; i < fit; ++i)
    EXPECT_NEAR(line.x[size_t(8 + i)],
                tabStart + float(i) * Advance(dot, 0) + float(i) * spare / float(fit - 1), 2e-3);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(line.glyphs[8 + size_t(fit) + i], digits.glyphs[i]);
    EXPECT_NEAR(line.advances[8 + size_t(fit) + i], Advance(digits, i), 2e-3);
  }
}

// A decimal stop aligns "3.25" and "12.5" on the full stop's left edge.
TEST_F(JustifiedOnHost, DecimalStopAlignsOnTheFullStop) {
  if (!fFont) {
    ZU_SKIP_MISSING() << "DejaVu Sans is missing (fonts-dejavu-core)";
  }
  const float stop = 120;
  for (const std::u32string& number : {std::u32string(U"3.25"), std::u32string(U"12.5")}) {
    Line line = Compose(U"Total\t" + number, 1, 0, {{kZuTabAlign, stop, '.', nullptr}});
    size_t dot = 6 + number.find(U'.');
    EXPECT_NEAR(line.x[dot], stop, 2e-3) << Row("aligned-text-offset");
    hosttest::Shaped hb = HarfBuzz(number);
    for (size_t i = 0; i < number.size(); ++i) {
      EXPECT_EQ(line.glyphs[6 + i], hb.glyphs[i]);
      EXPECT_NEAR(line.advances[6 + i], Advance(hb, i), 2e-3);
    }
  }
}

}  // namespace

#else
TEST(JustifiedOnHost, NeedsHarfBuzz) { ZU_SKIP_MISSING() << "libharfbuzz-dev"; }
#endif
