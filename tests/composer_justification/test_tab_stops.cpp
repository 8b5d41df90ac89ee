// Tab stops: the host's stops and automatic grid, and the widths the
// positioning pass gives tab glyphs, seen through whole compositions.
#include <cmath>
#include <limits>

#include "JustificationEnv.h"

using namespace justtest;

namespace {

std::vector<float> StopPositions(const pipetest::Probe& c) {
  std::vector<float> p;
  for (int i = 0; i < c.GetTabStops().Size(); ++i)
    p.push_back(c.GetTabStops().PeekArray()[i].GetPosition());
  return p;
}

}  // namespace

TEST(TabStops, AddTabStopKeepsPositionsAscending) {
  Line line;
  pipetest::Probe& c = line.c();
  line.env.SetText(U"a");
  for (float p : {100.0f, 50.0f, 75.0f}) ASSERT_EQ(c.AddTabStop(kZuTabLeft, p, 0, nullptr), 0);
  // A second stop at 75 goes after the first one.
  ASSERT_EQ(c.AddTabStop(kZuTabRight, 75, 0, nullptr), 0);
  EXPECT_EQ(StopPositions(c), (std::vector<float>{50, 75, 75, 100}));
  EXPECT_EQ(c.GetTabStops().PeekArray()[1].GetType(), kZuTabLeft);
  EXPECT_EQ(c.GetTabStops().PeekArray()[2].GetType(), kZuTabRight);
  // Bad types and positions add nothing.
  EXPECT_EQ(c.AddTabStop(ZuTabStopType(4), 10, 0, nullptr), 3);
  EXPECT_EQ(c.AddTabStop(ZuTabStopType(-1), 10, 0, nullptr), 3);
  EXPECT_EQ(c.AddTabStop(kZuTabLeft, std::numeric_limits<float>::quiet_NaN(), 0, nullptr), 3);
  EXPECT_EQ(c.AddTabStop(kZuTabLeft, std::numeric_limits<float>::infinity(), 0, nullptr), 3);
  EXPECT_EQ(c.GetTabStopCount(), 4);
  // The stops live with the text.
  line.env.SetText(U"b");
  EXPECT_EQ(c.GetTabStopCount(), 0);
}

TEST(TabStops, SetAutoTabsStoresTheOffsetWithinOneInterval) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct {
    float interval, offset, storedInterval, storedOffset;
  } cases[] = {
      {36, 10, 36, -26}, {36, -80, 36, -8}, {36, -36, 36, 0}, {36, 0, 36, 0},
      {0, 17, 0, 17},
      // Kept, and automatic tabs stay off.
      {-36, 10, -36, 10},
      // Large offsets in one step, not one interval at a time.
      {1, 1e8f, 1, 0}, {36, -1e9f, 36, -28},
      {nan, 5, 0, 5}, {36, std::numeric_limits<float>::infinity(), 0, 0},
  };
  for (const auto& k : cases) {
    Line line;
    line.c().SetAutoTabs(k.interval, k.offset);
    EXPECT_EQ(line.c().GetAutoTabInterval(), k.storedInterval) << k.interval << " " << k.offset;
    EXPECT_NEAR(line.c().GetAutoTabOffset(), k.storedOffset, 1e-3)
        << k.interval << " " << k.offset;
  }
}

TEST(TabStops, StopIndexAfterAndTabWidth) {
  Line line;
  pipetest::Probe& c = line.c();
  line.env.SetText(U"a");
  c.AddTabStop(kZuTabLeft, 100, 0, nullptr);
  c.AddTabStop(kZuTabLeft, 200, 0, nullptr);
  // The stop must lie at least 0.1 beyond the pen.
  EXPECT_EQ(c.GetTabStopIndexAfter(99.8f), 0);
  EXPECT_EQ(c.GetTabStopIndexAfter(99.95f), 1);
  EXPECT_EQ(c.GetTabStopIndexAfter(250), -1);
  struct {
    float x, stop;
    ZuTabStopType type;
    float following, width;
  } widths[] = {
      {30, 100, kZuTabLeft, 0, 70},    {30, 100, kZuTabRight, 20, 50},
      {30, 100, kZuTabCenter, 20, 60}, {30, 100, kZuTabRight, 80, 0},
      {120, 100, kZuTabLeft, 0, 0},
  };
  for (const auto& w : widths)
    EXPECT_FLOAT_EQ(c.GetTabWidth(w.x, w.stop, w.type, w.following), w.width)
        << w.x << " " << w.stop << " " << w.type << " " << w.following;
}

// Lines with one tab at half-em advances; the x of the first glyph after
// the tab and the stop that served it.
TEST(TabStops, LinesWithTabs) {
  struct Stop {
    ZuTabStopType type;
    float position;
    unsigned int alignChar;
  };
  struct Case {
    const char* name;
    std::u32string text;
    float size;
    std::vector<Stop> stops;
    float autoInterval;
    ZuJustificationPolicy policy;
    float width;
    float after;  // x of the glyph after the tab
    ZuTabStopType served;
    int effective;  // effective stops, the first entry included
  };
  const Case cases[] = {
      {"left", U"ab\tcd", 12, {{kZuTabLeft, 30, 0}}, 0, 1, 0, 30, kZuTabLeft, 2},
      {"right", U"ab\tcd", 12, {{kZuTabRight, 60, 0}}, 0, 1, 0, 48, kZuTabRight, 2},
      {"centre", U"ab\tcd", 12, {{kZuTabCenter, 60, 0}}, 0, 1, 0, 54, kZuTabCenter, 2},
      // The left edge of the '.' at the stop.
      {"12.5 on '.'", U"a\t12.5", 12, {{kZuTabAlign, 60, '.'}}, 0, 1, 0, 48, kZuTabAlign, 2},
      // No ',': the right edge of the last digit at the stop.
      {"125% on ','", U"a\t125%", 12, {{kZuTabAlign, 60, ','}}, 0, 1, 0, 42, kZuTabAlign, 2},
      // Neither: the text ends at the stop.
      {"abc on ':'", U"a\tabc", 12, {{kZuTabAlign, 60, ':'}}, 0, 1, 0, 42, kZuTabAlign, 2},
      {"automatic, 40 to 72", U"abcd\tx", 20, {}, 36, 1, 0, 72, kZuTabLeft, 2},
      {"automatic, 72 to 108", U"abcdef\tx", 24, {}, 36, 1, 0, 108, kZuTabLeft, 2},
      // A composed-only line keeps its grid: no lowering to a width of 0.
      {"automatic on a composed line", U"abcd\tx", 20, {}, 36, 0, 0, 72, kZuTabLeft, 2},
      {"margin tab", U"ab|cd", 12, {{kZuTabLeft, 30, 0}}, 0, 1, 100, 88, kZuTabRight, 2},
      {"indent tab", U"ab>cd", 12, {{kZuTabLeft, 30, 0}}, 0, 1, 0, 12, kZuTabLeft, 2},
      {"a stop beyond the width", U"ab\tcd", 12, {{kZuTabLeft, 500, 0}}, 0, 1, 400, 388,
       kZuTabRight, 2},
      // The tab keeps its width of 0, and no stop is recorded for it.
      {"no stop and no grid", U"ab\tcd", 12, {{kZuTabLeft, 10, 0}}, 0, 1, 0, 12, kZuTabLeft, 1},
      {"a negative interval is no grid", U"ab\tcd", 12, {}, -36, 1, 0, 12, kZuTabLeft, 1},
  };
  for (const Case& k : cases) {
    Line line(k.size);
    line.c().SetAutoTabs(k.autoInterval, 0);
    line.Compose(k.text, k.policy, k.width, kZuDefaultJustificationParams,
                 [&](pipetest::Probe& c) {
                   for (const Stop& s : k.stops)
                     ASSERT_EQ(c.AddTabStop(s.type, s.position, s.alignChar, nullptr), 0);
                 });
    int tab = line.c().NextTabIndex(0);
    ASSERT_LT(tab + 1, line.c().GetNumStrikes()) << k.name;
    EXPECT_NEAR(line.XOf(tab + 1), k.after, 1e-3) << k.name;
    const auto& effective = line.c().GetEffectiveTabStops();
    ASSERT_EQ(effective.Size(), k.effective) << k.name;
    EXPECT_EQ(effective.PeekArray()[0].GetGlyphPosition(), -1) << k.name;
    if (k.effective > 1) {
      EXPECT_EQ(effective.PeekArray()[1].GetGlyphPosition(), tab) << k.name;
      EXPECT_EQ(effective.PeekArray()[1].GetType(), k.served) << k.name;
    }
    ExpectInStep(line);
  }
}

TEST(TabStops, ALineWithoutTabsHasOnlyTheFirstEntry) {
  Line line;
  line.Compose(U"ab cd", 1, 0);
  EXPECT_EQ(line.c().ComputeTabWidths(), -1);
  ASSERT_EQ(line.c().GetEffectiveTabStops().Size(), 1);
  EXPECT_EQ(line.c().GetEffectiveTabStops().PeekArray()[0].GetType(), kZuTabLeft);
}

// A host stop beyond the width serves right-aligned at the width, yet keeps
// the host's position. A tab without a stop ends the pass: it and the tabs
// after it keep their widths of 0 and get no entry.
TEST(TabStops, EffectiveStopsKeepTheHostPosition) {
  {
    Line line;
    line.Compose(U"ab\tcd", 1, 400, kZuDefaultJustificationParams, [](pipetest::Probe& c) {
      c.AddTabStop(kZuTabLeft, 500, 0, nullptr);
    });
    const auto& effective = line.c().GetEffectiveTabStops();
    ASSERT_EQ(effective.Size(), 2);
    EXPECT_EQ(effective.PeekArray()[1].GetPosition(), 500);
    EXPECT_EQ(effective.PeekArray()[1].GetAlignPosition(), 400);
  }
  Line line;
  line.Compose(U"ab\tcd\tef\tgh", 1, 0, kZuDefaultJustificationParams,
               [](pipetest::Probe& c) { c.AddTabStop(kZuTabLeft, 100, 0, nullptr); });
  EXPECT_EQ(line.c().GetEffectiveTabStops().Size(), 2);
  ExpectNear(line.X(), {0, 6, 12, 100, 106, 112, 112, 118, 124, 124, 130}, "x");
  ExpectInStep(line);
}
