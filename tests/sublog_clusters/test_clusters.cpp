// Clusters, carets on cluster bases and visual caret movement.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../sublog/SLTestLogs.h"
#include "zuvari/ZuSubstitutionLog.h"

using namespace sltest;

namespace {

// Checks how a substitution log groups characters into clusters, converts carets to and from a
// cluster's base, and moves a caret through the output order. The first tests hold small
// hand-built logs against literal tables. The movement tests then compare VisualMove with Oracle,
// a brute-force search that maps the carets to their output places, sorts them and picks a
// neighbour. A caret is an index plus hundredths, and a move also reads and updates a direction
// flag, so successive calls must pass both on.
TEST(Clusters, GetCluster) {
  SubstitutionLog log;
  log.AppendCluster(2, 3);
  log.AppendCluster(40000, 4);
  const struct {
    int index, start, length;
  } cases[] = {{3, 2, 3}, {2, 2, 3}, {4, 2, 3}, {5, 5, 1}, {1, 1, 1},
               {40003, 40000, 4}, {40004, 40004, 1}, {39999, 39999, 1}};
  for (const auto& c : cases) {
    int s = -1;
    unsigned char l = 0;
    log.GetCluster(c.index, s, l);
    EXPECT_EQ(s, c.start) << c.index;
    EXPECT_EQ(l, c.length) << c.index;
  }
  // The token is a word offset into the cluster storage. The first cluster takes two words, so it
  // becomes 2; the start 40000 needs one word more, so it becomes 5.
  int token = 0, s;
  unsigned char l;
  ASSERT_TRUE(log.NextCluster(token, s, l));
  EXPECT_EQ(token, 2);
  ASSERT_TRUE(log.NextCluster(token, s, l));
  EXPECT_EQ(s, 40000);
  EXPECT_EQ(token, 5);
  EXPECT_FALSE(log.NextCluster(token, s, l));
  // A list cut inside a cluster reads nothing more.
  log.ResizeClusters(4);
  // Four words hold the first cluster and two of the second's three, so the call must fail and
  // leave the token alone.
  token = 2;
  EXPECT_FALSE(log.NextCluster(token, s, l));
  EXPECT_EQ(token, 2);
}

TEST(Clusters, FromAndToClusterBase) {
  SubstitutionLog log;
  log.AppendCluster(2, 3);
  // Inside the cluster the expected carets fit 2 + 3 * h / 100 rounded down: 50 gives 3 and 84
  // gives 4. Outside a cluster the nearer edge wins, and 50 goes to the leading one.
  const struct {
    int index, h, caret;
  } from[] = {{2, 20, 2}, {2, 33, 2}, {2, 50, 3}, {2, 66, 3}, {2, 84, 4}, {2, 100, 5},
              {3, 10, 2}, {7, 50, 7}, {7, 51, 8}, {7, 0, 7}};
  for (const auto& c : from) EXPECT_EQ(log.FromClusterBase(c.index, c.h), c.caret) << c.index << "," << c.h;

  // Read back through the rule above, the edges survive: {3, 0} becomes 66, which gives caret 3,
  // and {3, 100} becomes 82, which gives caret 4.
  const struct {
    SLPosition in, out;
  } to[] = {{{2, 90}, {2, 60}}, {{3, 0}, {2, 66}},   {{4, 50}, {2, 90}}, {{4, 100}, {2, 100}},
            {{7, 40}, {7, 0}},  {{7, 100}, {7, 100}}, {{3, 100}, {2, 82}}};
  for (const auto& c : to) {
    SLPosition p = c.in;
    log.ToClusterBase(p);
    EXPECT_EQ(p.fIndex, c.out.fIndex) << c.in.fIndex << "," << c.in.fHundredths;
    EXPECT_EQ(p.fHundredths, c.out.fHundredths) << c.in.fIndex << "," << c.in.fHundredths;
  }
}

TEST(Clusters, VisualMoveWithoutRecords) {
  SubstitutionLog log;
  log.SetInputCount(3);
  // The end of one character and the start of the next share an output place. Going back from {2,
  // 0} therefore skips {1, 100} and reaches the place shared by {1, 0} and {0, 100}, where the
  // trailing edge wins. A failed move leaves the position unchanged.
  const struct {
    int direction;
    SLPosition from;
    bool found;
    SLPosition to;
  } cases[] = {
      {1, {1, 0}, true, {1, 100}}, {2, {1, 0}, true, {0, 0}}, {3, {1, 0}, true, {2, 100}},
      {0, {0, 0}, false, {0, 0}},  {0, {2, 0}, true, {0, 100}}, {4, {1, 0}, false, {1, 0}},
      {-1, {1, 0}, false, {1, 0}},
  };
  for (const auto& c : cases) {
    SLPosition p = c.from;
    bool reversed = false;
    EXPECT_EQ(log.VisualMove(c.direction, p, reversed), c.found) << c.direction;
    EXPECT_EQ(p.fIndex, c.to.fIndex) << c.direction;
    EXPECT_EQ(p.fHundredths, c.to.fHundredths) << c.direction;
  }
  SubstitutionLog none;
  for (int d = 0; d < 4; ++d) {
    SLPosition p(0, 0);
    bool reversed = false;
    EXPECT_FALSE(none.VisualMove(d, p, reversed)) << d;
  }
}

// The oracle: every caret's output place, sorted; the neighbours of the
// current place. Among equal places the last one (in the order the carets
// are tried) whose direction flag matches wins, else the first.
struct Caret {
  // Rank in the order of trial, kept because sorting moves the carets and ties are settled by it.
  int order;
  I2OMapping m;
};

bool Oracle(const SubstitutionLog& log, int direction, SLPosition& place, bool& reversed) {
  I2OMapping cur(place);
  log.InputToOutput(cur, 0);
  // Where the direction changes between two characters, their shared edge has two output places. A
  // flag that disagrees with this character selects the end of the one before; index 0 has none
  // before it.
  if (bool(cur.fReversed) != reversed && place.fIndex > 0) {
    cur = I2OMapping(place.fIndex - 1, 100);
    log.InputToOutput(cur, 0);
  }
  std::vector<Caret> carets;
  // Leading edges come before trailing ones, so a trailing edge has the higher rank in a tie.
  for (int h : {0, 100})
    for (int i = 0; i < log.GetInputCount(); ++i) {
      Caret c{int(carets.size()), I2OMapping(i, h)};
      log.InputToOutput(c.m, 0);
      carets.push_back(c);
    }
  std::stable_sort(carets.begin(), carets.end(),
                   [](const Caret& a, const Caret& b) { return a.m.fOutput < b.m.fOutput; });
  // The group of equal places wanted, as [lo, hi) in the sorted list.
  size_t lo = 0, hi = 0;
  auto groupAt = [&](size_t k) {
    lo = hi = k;
    while (lo > 0 && carets[lo - 1].m.fOutput == carets[k].m.fOutput) --lo;
    while (hi < carets.size() && carets[hi].m.fOutput == carets[k].m.fOutput) ++hi;
  };
  // Must come before the group is chosen, since size() - 1 would wrap around on an empty list.
  if (carets.empty()) return false;
  if (direction == 2) groupAt(0);
  else if (direction == 3) groupAt(carets.size() - 1);
  else if (direction == 1) {
    // Strictly greater, so carets at the current place are passed over and the move makes visible
    // progress.
    size_t k = 0;
    while (k < carets.size() && !(carets[k].m.fOutput > cur.fOutput)) ++k;
    if (k == carets.size()) return false;
    groupAt(k);
  } else {
    size_t k = carets.size();
    while (k > 0 && !(carets[k - 1].m.fOutput < cur.fOutput)) --k;
    if (k == 0) return false;
    groupAt(k - 1);
  }
  const Caret* win = nullptr;
  const Caret* first = nullptr;
  for (size_t k = lo; k < hi; ++k) {
    const Caret& c = carets[k];
    if (!first || c.order < first->order) first = &c;
    if (bool(c.m.fReversed) == reversed && (!win || c.order > win->order)) win = &c;
  }
  // The first of the group is taken first; later ones replace it only with
  // a matching flag.
  if (!win || win->order < first->order) win = first;
  place = win->m.fInput;
  reversed = win->m.fReversed != 0;
  return true;
}

TEST(Clusters, VisualMoveAgreesWithTheOracle) {
  const unsigned kinds = Kinds({kReverse, kLigature, kSingle, kMultiple, kMove, kDelete});
  int checked = 0;
  for (unsigned seed = 1; seed <= 120; ++seed) {
    int start = 12 + seed % 20, n = start;
    Generator gen(seed, kinds, start + 30);
    std::vector<Call> calls = gen.Calls(n, 3 + seed % 6);
    bool reverse = false, ligature = false;
    for (const Call& c : calls) {
      reverse |= c.kind == kReverse;
      ligature |= c.kind == kLigature;
    }
    // Logs lacking either a reversal or a ligature are skipped; the count at the end shows that
    // enough remain.
    if (!reverse || !ligature) continue;
    ++checked;
    SubstitutionLog log;
    log.SetInputCount(start);
    for (const Call& c : calls) ASSERT_EQ(Record(log, c), 0);
    for (int i = 0; i < start; ++i)
      for (int h : {0, 100})
        for (bool flag : {false, true})
          for (int d = 0; d < 4; ++d) {
            SLPosition p(i, h), q(i, h);
            bool r1 = flag, r2 = flag;
            bool f1 = log.VisualMove(d, p, r1);
            bool f2 = Oracle(log, d, q, r2);
            ASSERT_EQ(f1, f2) << seed << " " << i << "," << h << " d" << d;
            ASSERT_EQ(p.fIndex, q.fIndex) << seed << " " << i << "," << h << " d" << d;
            ASSERT_EQ(p.fHundredths, q.fHundredths) << seed << " " << i << "," << h << " d" << d;
            ASSERT_EQ(r1, r2) << seed << " " << i << "," << h << " d" << d;
          }
  }
  EXPECT_GT(checked, 20);
}

// Through a reversed run, moving right in output order walks the input
// backwards.
TEST(Clusters, VisualMoveThroughAReversal) {
  SubstitutionLog log;
  log.SetInputCount(4);
  log.RecordReverse(4, 0);
  SLPosition p(3, 100);
  bool reversed = true;
  std::vector<int> seen;
  while (log.VisualMove(1, p, reversed)) {
    // The move lands on {2, 100}, which is the same edge as {3, 0}; normalizing it makes the first
    // index seen 3 rather than 2.
    SLPosition n = p;
    n.RemoveHundreds();
    seen.push_back(n.fIndex);
    // Stops the loop if a move ever fails to advance.
    ASSERT_LT(seen.size(), 10u);
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_TRUE(reversed);
}

}  // namespace
