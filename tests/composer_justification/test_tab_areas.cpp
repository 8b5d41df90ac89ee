// Tab areas: measuring an area, its visual ends, and the re-alignment of an
// area on the stop of the tab before it. The area members are set by hand
// on a composed line, as the pass would set them.
#include "JustificationEnv.h"

using namespace justtest;

namespace {

void SetArea(pipetest::Probe& c, int start, int length, int trailing, int index) {
  c.fTabAreaStart = start;
  c.fTabAreaLength = length;
  c.fTabAreaTrailing = trailing;
  c.fTabAreaIndex = index;
}

void SetXs(pipetest::Probe& c, const std::vector<float>& x) {
  for (size_t i = 0; i < x.size(); ++i) c.fStrikes[int(i)].fX = x[i];
}

}  // namespace

TEST(TabAreas, AnAreaEndsAtTheTabAndTurnsItsEndSpacesTrailing) {
  for (ZuJustificationPolicy policy : {0u, 1u}) {
    Line line;
    line.Compose(U"ab  \tcd", policy, 0);
    pipetest::Probe& c = line.c();
    c.fJustificationData[2].fCharType = c.fJustificationData[3].fCharType = kCalyraCharWordSpace;
    SetArea(c, 0, 0, 0, 0);
    c.DetermineTabArea();
    EXPECT_EQ(c.GetTabAreaLength(), 4) << policy;
    EXPECT_EQ(c.GetTabAreaTrailing(), 2) << policy;
    EXPECT_EQ(c.fJustificationData[2].fCharType, kCalyraCharTrailingSpace);
    EXPECT_EQ(c.fJustificationData[3].fCharType, kCalyraCharTrailingSpace);
    EXPECT_EQ(c.fJustificationData[1].fCharType, kCalyraCharNormal);
    // The area after the tab runs to the line's end.
    SetArea(c, 5, 0, 0, 1);
    c.DetermineTabArea();
    EXPECT_EQ(c.GetTabAreaLength(), 2) << policy;
    EXPECT_EQ(c.GetTabAreaTrailing(), 0) << policy;
  }
}

TEST(TabAreas, VisualEndsOfAnArea) {
  // Glyphs 5 to 9 follow a tab at 4; where they are right-to-left (level
  // 1) the visually first is the logically last.
  struct {
    const char* name;
    uint8_t base;
    std::vector<uint8_t> levels;
    int mark;  // glyph made a mark, -1 none
    int first, last;
  } cases[] = {
      {"right-to-left area in a left-to-right line", 0, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, -1, 9, 5},
      {"stepping back over a mark", 0, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, 9, 8, 5},
      {"left-to-right area", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1, 5, 9},
      {"left-to-right area in a right-to-left line", 1, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}, -1, 5, 9},
      {"right-to-left area in a right-to-left line", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, -1, 9,
       5},
  };
  for (const auto& k : cases) {
    Line line;
    line.env.SetText(U"abcd\tefghi");
    line.env.SetLevels(k.levels, k.base);
    ASSERT_EQ(line.c().SetJustification(1, nullptr, 0), 0);
    ASSERT_EQ(line.c().DoShaping(0), 10);
    pipetest::Probe& c = line.c();
    if (k.mark >= 0) c.fJustificationData[k.mark].fCharType = kCalyraCharMark;
    SetArea(c, 5, 5, 0, 1);
    EXPECT_EQ(c.GetFirstGlyphIndexInTabArea(), k.first) << k.name;
    EXPECT_EQ(c.GetLastGlyphIndexInTabArea(), k.last) << k.name;
  }
}

// "ab", a tab (glyph 2), "cd" and two trailing spaces (glyphs 3 to 6 from
// 10, 5 units a glyph), then the next tab (glyph 7) at 30 right after them,
// and "z". The glyphs after the area keep their places, so an area moved
// right has that much less room for its trailing spaces.
TEST(TabAreas, RightAndCentreTabsRealignTheirArea) {
  struct {
    const char* name;
    ZuJustificationPolicy policy;
    ZuTabStopType type;
    float stop;
    float tabX;               // the tab glyph's x
    std::vector<float> area;  // x of glyphs 3 to 6 afterwards
  } cases[] = {
      {"right, in place", 1, kZuTabRight, 20, 5, {10, 15, 20, 25}},
      {"right, to the left", 1, kZuTabRight, 18, 5, {8, 13, 18, 23}},
      // Room for 5 of the trailing spaces' 10: the second moves to half its
      // offset.
      {"right, the trailing squeeze", 1, kZuTabRight, 25, 5, {15, 20, 25, 27.5f}},
      {"centre, the trailing squeeze", 1, kZuTabCenter, 20, 5, {15, 20, 25, 27.5f}},
      {"right, no room left", 1, kZuTabRight, 30, 5, {20, 25, 30, 30}},
      // Pushed past the next tab glyph: no room, and not a reversed one.
      {"right, past the next tab", 1, kZuTabRight, 35, 5, {25, 30, 35, 35}},
      {"a right stop before the tab glyph", 1, kZuTabRight, 15, 8, {8, 13, 18, 23}},
      {"left stays", 1, kZuTabLeft, 60, 5, {10, 15, 20, 25}},
      {"align on a character stays", 1, kZuTabAlign, 60, 5, {10, 15, 20, 25}},
      // Composing only: the area moves onto the tab glyph's place.
      {"composed only", 0, kZuTabRight, 60, 8, {8, 13, 18, 23}},
  };
  for (const auto& k : cases) {
    Line line(10);
    line.Compose(U"ab\tcd  \tz", k.policy, 0);
    pipetest::Probe& c = line.c();
    SetXs(c, {0, 5, k.tabX, 10, 15, 20, 25, 30, 35});
    c.fEffectiveTabStops.Resize(2);
    c.fEffectiveTabStops[1] = EffectiveTabStop(k.type, k.stop, '.', nullptr, 2);
    c.fEffectiveTabStops[1].SetAlignPosition(k.stop);
    SetArea(c, 3, 4, 2, 1);
    c.AdjustTabGlyphWidth();
    std::vector<float> x = Xs(c);
    ExpectNear(std::vector<float>(x.begin() + 3, x.begin() + 7), k.area, k.name);
    EXPECT_FLOAT_EQ(x[7], 30) << k.name;
    EXPECT_FLOAT_EQ(x[2], k.tabX) << k.name;
  }
}

// Re-alignment takes the position the positioning pass aligned on (the
// width, for a host stop beyond it), not the host's stop.
TEST(TabAreas, RealignmentUsesTheAlignedPosition) {
  Line line(10);
  line.Compose(U"ab\tcd\tz", 1, 200, kZuDefaultJustificationParams,
               [](pipetest::Probe& c) { c.AddTabStop(kZuTabRight, 300, 0, nullptr); });
  // "cd" ends at the width, then the second tab found the same stop, at
  // the width again, and "z" stands there.
  ExpectNear(line.X(), {0, 5, 10, 190, 195, 200, 200}, "x");
  ExpectInStep(line);
}

// A right tab at 300 whose area is 50 wide: the area starts at 250, or at
// the tab glyph when that stands further right (260).
TEST(TabAreas, ARightTabAtThreeHundred) {
  for (float before : {10.0f, 260.0f}) {
    Line line(10);
    line.Compose(U"ab\tcdefghijkl\tz", 1, 0, kZuDefaultJustificationParams,
                 [](pipetest::Probe& c) {
                   c.AddTabStop(kZuTabRight, 300, 0, nullptr);
                   c.AddTabStop(kZuTabLeft, 400, 0, nullptr);
                 });
    pipetest::Probe& c = line.c();
    // As if justification had left the area elsewhere.
    std::vector<float> x = Xs(c);
    x[2] = before;
    for (int i = 3; i <= 13; ++i) x[i] = 100 + 5 * float(i - 3);
    SetXs(c, x);
    SetArea(c, 3, 10, 0, 1);
    c.AdjustTabGlyphWidth();
    EXPECT_FLOAT_EQ(c.GetStrikes()[3].fX, before < 250 ? 250 : 260) << before;
    EXPECT_FLOAT_EQ(c.GetStrikes()[12].fX, (before < 250 ? 250 : 260) + 45) << before;
  }
}
