// Positions, ranges and runs, and their steps across single records.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/ZuTestHooks.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

SLPosition P(int i, int h) { return SLPosition(i, h); }
SLRange R(SLPosition a, SLPosition b) { return SLRange(a, b); }

::testing::AssertionResult Same(SLPosition got, SLPosition want) {
  // Both fields are compared on their own because operator== also holds between (3, 100) and (4,
  // 0), and the tests here must tell these two forms apart.
  if (got.fIndex == want.fIndex && got.fHundredths == want.fHundredths)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.fIndex << ", " << got.fHundredths
                                       << ") instead of (" << want.fIndex << ", "
                                       << want.fHundredths << ")";
}

std::vector<SLRange> Ranges(const SLRangeList& l) {
  return std::vector<SLRange>(l.PeekArray(), l.PeekArray() + l.Size());
}

SLRangeList List(std::initializer_list<SLRange> rs) {
  SLRangeList l;
  for (const SLRange& r : rs) l.Append(r);
  return l;
}

::testing::AssertionResult SameRanges(const SLRangeList& got, std::vector<SLRange> want) {
  // The list is copied into a vector so that sizes and elements can be compared without going
  // through the list's own operators.
  auto g = Ranges(got);
  bool ok = g.size() == want.size();
  // When the sizes differ, ok is already false and the loop does not start, so want is not indexed
  // past its end.
  for (size_t i = 0; ok && i < g.size(); ++i)
    ok = Same(g[i].fStart, want[i].fStart) && Same(g[i].fEnd, want[i].fEnd);
  if (ok) return ::testing::AssertionSuccess();
  auto f = ::testing::AssertionFailure();
  for (auto& r : g)
    f << "[(" << r.fStart.fIndex << "," << r.fStart.fHundredths << ")-(" << r.fEnd.fIndex
      << "," << r.fEnd.fHundredths << ")] ";
  return f;
}

// Statuses are not looked at here. The components must ascend and their number must match both
// calls, or the log refuses the record and the reading test finds nothing to load.
void Ligature(SubstitutionLog& log, std::vector<int> comps, int td) {
  log.StartLigature(int(comps.size()), td);
  for (int c : comps) log.LigatureComponent(c);
  log.EndLigature(int(comps.size()), td);
}

TEST(Positions, Comparison) {
  // The trailing edge of one item and the leading edge of the next are the same place, so (3, 100)
  // equals (4, 0). Ordering has to follow suit: < is false while <= and >= are both true, although
  // the indices differ.
  EXPECT_TRUE(P(3, 100) == P(4, 0));
  EXPECT_FALSE(P(3, 100) < P(4, 0));
  EXPECT_TRUE(P(3, 100) <= P(4, 0));
  EXPECT_TRUE(P(3, 100) >= P(4, 0));
  EXPECT_TRUE(P(3, 99) < P(4, 0));
  EXPECT_TRUE(P(4, 1) > P(3, 100));
  // RestoreHundreds writes a leading edge as the trailing edge of the item before it. Index 0 has
  // no such item, so (0, 0) must stay and not become (-1, 100).
  SLPosition z = P(0, 0);
  z.RestoreHundreds();
  EXPECT_TRUE(Same(z, P(0, 0)));
  SLPosition q = P(5, 0);
  q.RestoreHundreds();
  EXPECT_TRUE(Same(q, P(4, 100)));
  q.RemoveHundreds();
  EXPECT_TRUE(Same(q, P(5, 0)));
}

TEST(Positions, Replace) {
  // Inside the replaced span the relative place is kept: with 1 item at 2 becoming 3, (2, 50) is
  // half of three items, 1.5, hence (3, 50). Shares are cut down, so (3, 0) in 3 items becoming 1
  // gives 100 / 3 = 33. Positions behind the span move by newCount - oldCount. When the span is
  // deleted, an inner position falls to its index, but the trailing edge of its last item goes to
  // the trailing edge of the item before.
  const struct {
    int index, oldCount, newCount;
    SLPosition from, to;
  } cases[] = {
      {2, 1, 3, P(2, 50), P(3, 50)},   {2, 1, 3, P(2, 100), P(4, 100)},
      {2, 1, 3, P(5, 0), P(7, 0)},     {2, 1, 3, P(1, 70), P(1, 70)},
      {2, 3, 1, P(3, 0), P(2, 33)},    {2, 3, 1, P(4, 100), P(2, 100)},
      {2, 3, 1, P(6, 0), P(4, 0)},     {3, 2, 0, P(4, 40), P(3, 0)},
      {3, 2, 0, P(4, 100), P(2, 100)}, {3, 0, 2, P(3, 0), P(5, 0)},
  };
  for (const auto& c : cases) {
    SLPosition p = c.from;
    // Replace works in place, so each case starts from its own copy of c.from.
    p.Replace(c.index, c.oldCount, c.newCount);
    EXPECT_TRUE(Same(p, c.to)) << c.index << " " << c.oldCount << "->" << c.newCount;
  }
}

TEST(Positions, AcrossALigature) {
  for (int td : {0, 1}) {
    SubstitutionLog log;
    Ligature(log, {3, 4, 7}, td);
    // The iterator is passed on to LigatureSubs, so its record has to be loaded first; the
    // assertion ends the test if there is none.
    SubstitutionLogIterator it(&log, 0);
    ASSERT_TRUE(it.GetRecord());
    // With no marks, three components share the ligature at 3 in steps of 33: component 4 starts
    // at 33, component 7 at 66. (5, 0) directly follows component 4 and counts as its end, so it
    // also gives 66, while (6, 0) is an item of its own that only loses the one component removed
    // before it. With one mark the last component gets no share: two parts of 50 remain, and (4,
    // 30) gives 50 + 30 / 2 = 65.
    const struct {
      SLPosition from, to;
    } forward0[] = {{P(4, 0), P(3, 33)}, {P(5, 0), P(3, 66)}, {P(6, 0), P(5, 0)},
                    {P(7, 0), P(3, 66)}, {P(8, 0), P(6, 0)},  {P(3, 0), P(3, 0)},
                    {P(2, 50), P(2, 50)}},
      forward1[] = {{P(7, 0), P(3, 100)}, {P(4, 30), P(3, 65)}, {P(5, 0), P(3, 100)}};
    if (td == 0)
      for (const auto& c : forward0) {
        SLPosition p = c.from;
        p.LigatureSubs(it);
        EXPECT_TRUE(Same(p, c.to)) << "(" << c.from.fIndex << "," << c.from.fHundredths << ")";
      }
    else
      for (const auto& c : forward1) {
        SLPosition p = c.from;
        p.LigatureSubs(it);
        EXPECT_TRUE(Same(p, c.to)) << "(" << c.from.fIndex << "," << c.from.fHundredths << ")";
      }
  }
  SubstitutionLog log;
  Ligature(log, {3, 4, 7}, 0);
  SubstitutionLogBackwardIterator back(&log, 0);
  ASSERT_TRUE(back.GetRecord());
  // The way back picks the part first: 50 * 3 / 100 = 1 names component 4, and the rest is
  // stretched to its full width, (50 - 33) * 3 = 51. The trailing edge of the ligature goes to
  // that of the last component. Items behind regain the removed components, so 5 becomes 6 and 6
  // becomes 8.
  const struct {
    SLPosition from, to;
  } backward[] = {{P(3, 50), P(4, 51)}, {P(3, 100), P(7, 100)}, {P(5, 0), P(6, 0)},
                  {P(6, 0), P(8, 0)},   {P(3, 0), P(3, 0)},     {P(2, 10), P(2, 10)}};
  for (const auto& c : backward) {
    SLPosition p = c.from;
    p.Unligate(back);
    EXPECT_TRUE(Same(p, c.to)) << "(" << c.from.fIndex << "," << c.from.fHundredths << ")";
  }
}

// With six or more equal parts the truncated share overshoots; the answer
// stays on the component's trailing edge.
TEST(Positions, UnligateOfManyPartsStaysWithinTheComponent) {
  SubstitutionLog log;
  Ligature(log, {0, 1, 2, 3, 4, 5}, 0);
  SubstitutionLogBackwardIterator back(&log, 0);
  ASSERT_TRUE(back.GetRecord());
  for (int h = 0; h < 100; ++h) {
    SLPosition p = P(0, h);
    p.Unligate(back);
    EXPECT_GE(p.fHundredths, 0) << h;
    EXPECT_LE(p.fHundredths, 100) << h;
    // The components are 0 to 5, so the part number h * 6 / 100 is itself the expected index.
    EXPECT_EQ(p.fIndex, h * 6 / 100) << h;
  }
  // Part 99 * 6 / 100 = 5 begins at 5 * 16 = 80 with the truncated share, and (99 - 80) * 6 = 114
  // has to be held at 100.
  SLPosition p = P(0, 99);
  p.Unligate(back);
  EXPECT_TRUE(Same(p, P(5, 100)));
}

TEST(RangeLists, SortAndMerge) {
  // Ranges that only touch, at (5, 0), are joined, and the empty range at 9 disappears.
  SLRangeList l = List({R(P(5, 0), P(7, 0)), R(P(2, 0), P(5, 0)), R(P(9, 0), P(9, 0))});
  l.SortAndMerge();
  EXPECT_TRUE(SameRanges(l, {R(P(2, 0), P(7, 0))}));

  // Overlapping ranges are joined, but (4, 40) and (4, 100) leave a gap inside one item, so those
  // two stay apart. The start (4, 100) also keeps its form and is not rewritten as (5, 0).
  SLRangeList m = List({R(P(8, 0), P(9, 0)), R(P(1, 0), P(2, 0)), R(P(1, 50), P(3, 0)),
                        R(P(4, 100), P(6, 0)), R(P(4, 0), P(4, 40))});
  m.SortAndMerge();
  EXPECT_TRUE(SameRanges(m, {R(P(1, 0), P(3, 0)), R(P(4, 0), P(4, 40)),
                             R(P(4, 100), P(6, 0)), R(P(8, 0), P(9, 0))}));
  SLRangeList empty;
  empty.SortAndMerge();
  EXPECT_EQ(empty.Size(), 0);
}

TEST(RangeLists, Operations) {
  struct Case {
    const char* name;
    std::vector<SLRange> in;
    std::function<void(SLRangeList&)> op;
    std::vector<SLRange> out;
  };
  // MoveSegment takes start, count and the destination counted after the segment is taken out: (1,
  // 2, 5) sends items 1 and 2 to 5 and 6, and 3 to 6 move down to 1 to 4. A start given as a
  // trailing edge, (4, 100), must act like (5, 0). Merging component 2 into 6 removes the item at
  // 2, so a range over it alone vanishes. A cut puts its second piece at the end of the list, and
  // a cut at a range's start does nothing.
  const Case cases[] = {
      {"mirror", {R(P(0, 0), P(1, 0))}, [](SLRangeList& l) { l.MirrorSegment(0, 3); },
       {R(P(2, 0), P(3, 0))}},
      {"mirror straddling", {R(P(2, 0), P(5, 0))}, [](SLRangeList& l) { l.MirrorSegment(0, 3); },
       {R(P(0, 0), P(1, 0)), R(P(3, 0), P(5, 0))}},
      {"move back", {R(P(5, 0), P(7, 0))}, [](SLRangeList& l) { l.MoveSegment(5, 2, 1); },
       {R(P(1, 0), P(3, 0))}},
      {"move back, shifted", {R(P(1, 0), P(2, 0))}, [](SLRangeList& l) { l.MoveSegment(5, 2, 1); },
       {R(P(3, 0), P(4, 0))}},
      {"move on", {R(P(1, 0), P(3, 0))}, [](SLRangeList& l) { l.MoveSegment(1, 2, 5); },
       {R(P(5, 0), P(7, 0))}},
      {"move on, shifted", {R(P(3, 0), P(7, 0))}, [](SLRangeList& l) { l.MoveSegment(1, 2, 5); },
       {R(P(1, 0), P(5, 0))}},
      {"move start as trailing edge", {R(P(4, 100), P(7, 0))},
       [](SLRangeList& l) { l.MoveSegment(5, 2, 1); }, {R(P(1, 0), P(3, 0))}},
      {"crop", {R(P(0, 0), P(6, 0))}, [](SLRangeList& l) { l.CropAt(P(2, 0), P(4, 0)); },
       {R(P(2, 0), P(4, 0))}},
      {"crop keeps order", {R(P(5, 0), P(9, 0)), R(P(0, 0), P(3, 0))},
       [](SLRangeList& l) { l.CropAt(P(2, 0), P(6, 0)); },
       {R(P(5, 0), P(6, 0)), R(P(2, 0), P(3, 0))}},
      {"replace delete", {R(P(0, 0), P(6, 0))}, [](SLRangeList& l) { l.Replace(3, 2, 0); },
       {R(P(0, 0), P(4, 0))}},
      {"merge", {R(P(2, 0), P(3, 0)), R(P(4, 0), P(8, 0))},
       [](SLRangeList& l) { l.MergeToLiga(2, 6, 40); }, {R(P(3, 0), P(7, 0))}},
      {"merge start as trailing edge", {R(P(1, 100), P(3, 0))},
       [](SLRangeList& l) { l.MergeToLiga(2, 6, 40); }, {}},
      {"cut", {R(P(0, 0), P(6, 0)), R(P(8, 0), P(9, 0))},
       [](SLRangeList& l) { l.CutAt(P(3, 50)); l.CutAt(P(8, 0)); },
       {R(P(0, 0), P(3, 50)), R(P(8, 0), P(9, 0)), R(P(3, 50), P(6, 0))}},
      {"offset", {R(P(1, 0), P(2, 50))}, [](SLRangeList& l) { l.Offset(3); },
       {R(P(4, 0), P(5, 50))}},
  };
  for (const Case& c : cases) {
    SLRangeList l;
    // The ranges go in as written, unsorted, since the crop and cut cases depend on the order of
    // the list.
    for (const SLRange& r : c.in) l.Append(r);
    c.op(l);
    EXPECT_TRUE(SameRanges(l, c.out)) << c.name;
  }
}

// A cut whose piece cannot be stored leaves the range whole.
TEST(RangeLists, FailedCutLosesNothing) {
  SLRangeList l;
  for (int i = 0; i < 129; ++i) l.Append(R(P(10 * i, 0), P(10 * i + 8, 0)));
  ASSERT_EQ(l.Size(), l.Alloc());  // the next append must grow
  {
    // The inner block limits the time during which allocations fail; the same cut has to succeed
    // after it.
    zutest::FailingScope failing;
    EXPECT_EQ(l.CutAt(P(10 * 128 + 4, 0)), kZuErrNoMemory);
  }
  EXPECT_EQ(l.Size(), 129);
  // The range may be shortened only once its second piece is stored. Otherwise 1284 to 1288 would
  // be lost from both.
  EXPECT_TRUE(Same(l[128].fEnd, P(10 * 128 + 8, 0)));
  EXPECT_EQ(l.CutAt(P(10 * 128 + 4, 0)), 0);
  EXPECT_EQ(l.Size(), 130);
  EXPECT_TRUE(Same(l[128].fEnd, P(10 * 128 + 4, 0)));
}

TEST(Runs, Length) {
  SLRunList runs;
  EXPECT_EQ(runs.GetLength(), 0);
  runs.Append(SLRun(2, 7));
  runs.Append(SLRun(5, 8));
  // The length is the sum of the run lengths, 2 + 5; the values 7 and 8 play no part.
  EXPECT_EQ(runs.GetLength(), 7);
  I2OMapping m(4, 30);
  EXPECT_TRUE(Same(m.fInput, P(4, 30)));
  I2OMapping n(P(2, 10));
  EXPECT_TRUE(Same(n.fInput, P(2, 10)));
}

}  // namespace
