// Replay over parallel arrays: typed, untyped with callbacks, run lists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "support/ZuTestHooks.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

void Ligature(SubstitutionLog& log, std::vector<int> comps, int td) {
  log.StartLigature(int(comps.size()), td);
  for (int c : comps) log.LigatureComponent(c);
  log.EndLigature(int(comps.size()), td);
}

std::vector<int> ReplayInts(const SubstitutionLog& log, std::vector<int> values,
                            int firstToken = 0) {
  int n = int(values.size());
  // The array needs room for the largest count reached on the way, which may be more than the
  // final one: a multiple followed by a delete grows it before it shrinks.
  values.resize(log.MaxExtent(n, firstToken));
  int got = ReplayLog(log, values.data(), n, int(values.size()), firstToken);
  // A refusal comes back as the single element -1, which none of the expected results contains.
  if (got < 0) return {-1};
  values.resize(got);
  return values;
}

TEST(Replay, Records) {
  // Copies come from the first element of what is replaced: a group of 20, 30 becoming three gives
  // 20, 20, 20. A ligature keeps its first component's place and value and closes the gaps of the
  // others, so components 0, 2, 3, 5 of 1 to 7 leave 1, 2, 5, 7. A merge removes the component and
  // keeps the ligature's own value. The destination of a move is counted after the moved part is
  // taken out.
  const struct {
    const char* name;
    std::function<void(SubstitutionLog&)> record;
    std::vector<int> in, out;
  } cases[] = {
      {"multiple", [](SubstitutionLog& l) { l.RecordMultiple(3, 1); }, {10, 20, 30},
       {10, 20, 20, 20, 30}},
      {"multiple of one", [](SubstitutionLog& l) { l.RecordMultiple(1, 1); }, {10, 20, 30},
       {10, 20, 30}},
      {"multiple into none", [](SubstitutionLog& l) { l.RecordMultiple(0, 1); }, {10, 20, 30},
       {10, 30}},
      {"ligature 0 2", [](SubstitutionLog& l) { Ligature(l, {0, 2}, 0); }, {10, 20, 30, 40},
       {10, 20, 40}},
      {"ligature 1 3", [](SubstitutionLog& l) { Ligature(l, {1, 3}, 0); }, {10, 20, 30, 40},
       {10, 20, 30}},
      {"ligature 0 2 3 5", [](SubstitutionLog& l) { Ligature(l, {0, 2, 3, 5}, 1); },
       {1, 2, 3, 4, 5, 6, 7}, {1, 2, 5, 7}},
      {"delete", [](SubstitutionLog& l) { l.RecordDelete(2, 1); }, {10, 20, 30, 40}, {10, 40}},
      {"delete none", [](SubstitutionLog& l) { l.RecordDelete(0, 1); }, {10, 20}, {10, 20}},
      {"reverse", [](SubstitutionLog& l) { l.RecordReverse(3, 0); }, {1, 2, 3, 4}, {3, 2, 1, 4}},
      {"move back", [](SubstitutionLog& l) { l.RecordMove(2, 0, 2); }, {1, 2, 3, 4, 5},
       {3, 4, 1, 2, 5}},
      {"move on", [](SubstitutionLog& l) { l.RecordMove(0, 2, 2); }, {1, 2, 3, 4, 5},
       {3, 4, 1, 2, 5}},
      {"move in place", [](SubstitutionLog& l) { l.RecordMove(1, 1, 2); }, {1, 2, 3}, {1, 2, 3}},
      {"group grows", [](SubstitutionLog& l) { l.RecordGroup(2, 1, 3); }, {10, 20, 30, 40},
       {10, 20, 20, 20, 40}},
      {"group shrinks", [](SubstitutionLog& l) { l.RecordGroup(3, 0, 1); }, {10, 20, 30, 40},
       {10, 40}},
      {"group at the end", [](SubstitutionLog& l) { l.RecordGroup(2, 2, 3); }, {10, 20, 30, 40},
       {10, 20, 30, 30, 30}},
      {"merge", [](SubstitutionLog& l) { l.RecordMergeToLiga(30, 1, 2); }, {10, 20, 30},
       {10, 30}},
      {"single", [](SubstitutionLog& l) { l.RecordSingle(1); }, {10, 20}, {10, 20}},
  };
  for (const auto& c : cases) {
    SubstitutionLog log;
    c.record(log);
    EXPECT_EQ(ReplayInts(log, c.in), c.out) << c.name;
  }
}

TEST(Replay, FromTheEndChangesNothing) {
  SubstitutionLog log;
  log.RecordMultiple(3, 1);
  std::vector<int> v{1, 2, 3};
  // The last argument is the word to start from. At the end of the stream there is no record left,
  // so the count comes back as it went in.
  EXPECT_EQ(ReplayLog(log, v.data(), 3, 3, log.GetSubsSize()), 3);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
}

// Records that do not fit the array are refused before anything moves.
TEST(Replay, RecordsBeyondTheArrayAreRefused) {
  SubstitutionLog log;
  log.RecordMultiple(2, 0);
  log.RecordDelete(3, 4);  // needs 7 elements after the multiple: 6 here
  std::vector<int> v{1, 2, 3, 4, 5, 0, 0, 0};
  // The multiple alone would fit, turning 5 elements into 6, but the delete reaches 4 + 3 = 7. The
  // whole stream has to be checked first, or the array would be left half changed.
  EXPECT_EQ(ReplayLog(log, v.data(), 5, 8, 0), -1);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4, 5, 0, 0, 0}));
  // With 6 elements the multiple makes 7, the delete just fits, and 7 - 3 = 4 remain.
  EXPECT_EQ(ReplayLog(log, v.data(), 6, 8, 0), 4);
  EXPECT_EQ(ReplayLog(log, v.data(), -1, 8, 0), -1);
  // An element size of 0 is refused like the negative count above.
  EXPECT_EQ(log.Replay(nullptr, nullptr, v.data(), 6, 8, 0, 0), -1);
}

TEST(Replay, SwapRange) {
  // The end is exclusive: 1 to 4 reverses the elements 1, 2 and 3. A range that is empty, inverted
  // or reaches outside the five elements changes nothing.
  const struct {
    int start, end;
    std::vector<int> out;
  } cases[] = {
      {1, 4, {1, 4, 3, 2, 5}}, {0, 5, {5, 4, 3, 2, 1}}, {2, 2, {1, 2, 3, 4, 5}},
      {3, 6, {1, 2, 3, 4, 5}}, {-1, 2, {1, 2, 3, 4, 5}}, {4, 2, {1, 2, 3, 4, 5}},
  };
  SubstitutionLog log;
  for (const auto& c : cases) {
    std::vector<int> typed{1, 2, 3, 4, 5};
    SwapRange(typed.data(), 5, c.start, c.end);
    EXPECT_EQ(typed, c.out) << c.start << "-" << c.end;
    std::vector<int> untyped{1, 2, 3, 4, 5};
    // The untyped form gets the element size in bytes, 4 for these ints, and must give the same
    // result as the template.
    log.SwapRange(reinterpret_cast<char*>(untyped.data()), 5, 4, c.start, c.end);
    EXPECT_EQ(untyped, c.out) << c.start << "-" << c.end;
  }
}

TEST(Replay, SwapEntriesOfEverySize) {
  SubstitutionLog log;
  // Sizes such as 3 and 7 are not multiples of a machine word, so a swap that works in larger
  // steps must also handle the bytes left over.
  for (int size : {1, 2, 3, 4, 7, 12}) {
    std::vector<char> data(3 * size);
    // Each byte gets a different value, at most 35, so a byte that lands in the wrong place or
    // disturbs the middle entry is seen.
    for (int i = 0; i < 3 * size; ++i) data[i] = char(i);
    log.SwapEntries(data.data(), size, 0, 2);
    for (int k = 0; k < size; ++k) {
      EXPECT_EQ(data[k], char(2 * size + k)) << size;
      EXPECT_EQ(data[2 * size + k], char(k)) << size;
      EXPECT_EQ(data[size + k], char(size + k)) << size;
    }
  }
}

struct Call {
  int component, ligature, count, termDiacs, index;
};
// The callbacks are plain functions without a context argument, so calls are collected in a
// global; tests that use it clear it first.
std::vector<Call> gCalls;
// Start of the replayed array, which turns the ligature pointer of a call into an index. It must
// be set before the replay begins.
int* gBase;
void RecordingLigatureProc(void* component, void* ligature, int size, int count,
                           int termDiacs, int index) {
  // The component's element is still in place when its call comes.
  gCalls.push_back({*static_cast<int*>(component), int(static_cast<int*>(ligature) - gBase),
                    count, termDiacs, index});
}
void TaggingSplitProc(void* element, int size, int count) {
  int* e = static_cast<int*>(element);
  // The loop runs downwards because e[0] is the source for each of the copies and may be
  // overwritten only in the last step: 10 becomes 100, 101, 102.
  for (int i = count - 1; i >= 0; --i) e[i] = e[0] * 10 + i;
}

TEST(Replay, UntypedCallbacks) {
  SubstitutionLog log;
  Ligature(log, {1, 3, 4, 6}, 1);
  log.RecordMultiple(3, 0);
  std::vector<int> v{10, 11, 12, 13, 14, 15, 16, 17, 0, 0};
  gCalls.clear();
  gBase = v.data();
  // The ligature at 1 takes in the elements 1, 3, 4 and 6, leaving 10, 11, 12, 15, 17. The split
  // of the first element into three then gives 5 + 2 = 7.
  int n = log.Replay(RecordingLigatureProc, TaggingSplitProc, v.data(), 8, 10, 4, 0);
  ASSERT_EQ(n, 7);
  v.resize(n);
  EXPECT_EQ(v, (std::vector<int>{100, 101, 102, 11, 12, 15, 17}));
  ASSERT_EQ(gCalls.size(), 4u);
  // The first component, 11, gets a call too, with index 0 and the same element as component and
  // ligature. A callback that adds up values has to take this into account.
  const int comps[] = {11, 13, 14, 16};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(gCalls[j].component, comps[j]) << j;
    EXPECT_EQ(gCalls[j].ligature, 1) << j;
    EXPECT_EQ(gCalls[j].count, 4);
    EXPECT_EQ(gCalls[j].termDiacs, 1);
    EXPECT_EQ(gCalls[j].index, j);
  }
}

// A one-component ligature (only a raw stream can hold one) does nothing,
// and the records around it replay as usual.
TEST(Replay, OneComponentLigatureDoesNothing) {
  SubstitutionLog log;
  log.RecordMultiple(2, 0);
  // StartLigature refuses a count of 1, so the record is put together from raw words: first word,
  // component, closing word.
  log.AppendOp(0x80, 1);
  log.Append(1);
  log.AppendOp(0x80, 1);
  log.RecordDelete(1, 3);
  EXPECT_EQ(log.MaxExtent(3, 0), 5);
  std::vector<int> v{1, 2, 3, 0, 0};
  gCalls.clear();
  // The multiple gives 1, 1, 2, 3, the ligature leaves that alone, and the delete at 3 gives 1, 1,
  // 2. This comes out right only if the replay steps over the ligature's full three words.
  EXPECT_EQ(log.Replay(RecordingLigatureProc, nullptr, v.data(), 3, 5, 4, 0), 3);
  EXPECT_TRUE(gCalls.empty());
  v.resize(3);
  EXPECT_EQ(v, (std::vector<int>{1, 1, 2}));
  log.SetInputCount(3);
  log.SetOutputCount(3);
  // Replay tolerates such a record, but Verify reports it even though the counts of 3 and 3 match.
  EXPECT_EQ(log.Verify(3, 3), kSLVerifyMalformed);
}

TEST(Replay, VisualMoveCallbacks) {
  SLValueWidth e[3] = {{7, 3.0f}, {0, 0}, {0, 0}};
  // The first element's value goes to each copy and its width is shared out equally, 3 / 3 = 1, so
  // the total width stays the same.
  VisualMoveSplitProc(e, sizeof(SLValueWidth), 3);
  for (auto& x : e) {
    EXPECT_EQ(x.fValue, 7);
    EXPECT_FLOAT_EQ(x.fWidth, 1.0f);
  }
  // Through replay: the ligature's width is the sum of its components'.
  SubstitutionLog log;
  // Components 0, 2 and 3 give 1 + 4 + 8 = 13. The element between them moves to 1, where the
  // split halves its width of 2.
  Ligature(log, {0, 2, 3}, 0);
  log.RecordMultiple(2, 1);
  SLValueWidth a[5] = {{1, 1.0f}, {2, 2.0f}, {3, 4.0f}, {4, 8.0f}, {}};
  int n = log.Replay(VisualMoveLigatureProc, VisualMoveSplitProc, a, 4, 5,
                     sizeof(SLValueWidth), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(a[0].fValue, 1);
  EXPECT_FLOAT_EQ(a[0].fWidth, 13.0f);
  EXPECT_EQ(a[1].fValue, 2);
  EXPECT_FLOAT_EQ(a[1].fWidth, 1.0f);
  EXPECT_EQ(a[2].fValue, 2);
  EXPECT_FLOAT_EQ(a[2].fWidth, 1.0f);
  // The merge procedure in its own argument order.
  SLValueWidth lig{1, 1.0f}, comp{2, 2.5f};
  // Index 0 is the ligature's own element, so its width must not be added a second time; from
  // index 1 on it is added, 1 + 2.5 = 3.5.
  VisualMoveMergeProc(&comp, &lig, sizeof lig, 2, 0);
  EXPECT_FLOAT_EQ(lig.fWidth, 1.0f);
  VisualMoveMergeProc(&comp, &lig, sizeof lig, 2, 1);
  EXPECT_FLOAT_EQ(lig.fWidth, 3.5f);
}

std::vector<std::pair<int, int>> Runs(const SLRunList& r) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < r.Size(); ++i) out.push_back({r[i].fLength, r[i].fValue});
  return out;
}

TEST(Replay, RunLists) {
  SubstitutionLog log;
  log.RecordMultiple(2, 2);
  SLRunList runs;
  runs.Append(SLRun(2, 'A'));
  runs.Append(SLRun(1, 'B'));
  // For run lists success is 0, not the new length as with arrays. Item 2 is the single B, so only
  // that run grows.
  EXPECT_EQ(log.Replay(runs, 0), 0);
  EXPECT_EQ(Runs(runs), (std::vector<std::pair<int, int>>{{2, 'A'}, {2, 'B'}}));

  // Equal neighbours come together; a run that loses all its elements goes.
  SubstitutionLog del;
  del.RecordDelete(1, 2);
  SLRunList r2;
  r2.Append(SLRun(2, 'A'));
  r2.Append(SLRun(1, 'B'));
  r2.Append(SLRun(1, 'A'));
  EXPECT_EQ(del.Replay(r2, 0), 0);
  EXPECT_EQ(Runs(r2), (std::vector<std::pair<int, int>>{{3, 'A'}}));

  // Out of memory: the list stays as it was.
  SLRunList r3;
  r3.Append(SLRun(2, 'A'));
  r3.Append(SLRun(1, 'B'));
  {
    zutest::FailingScope failing;
    EXPECT_EQ(log.Replay(r3, 0), kZuErrNoMemory);
  }
  EXPECT_EQ(Runs(r3), (std::vector<std::pair<int, int>>{{2, 'A'}, {1, 'B'}}));
  // Records beyond the list's length are refused.
  SLRunList r4;
  // The list holds two items, and the multiple at index 2 would need a third.
  r4.Append(SLRun(2, 'A'));
  EXPECT_EQ(log.Replay(r4, 0), -1);
}

TEST(Replay, EveryElementType) {
  // Two elements a, b become a, a, b and then b, a, a, which the checks below look for in each
  // type.
  SubstitutionLog log;
  log.RecordMultiple(2, 0);
  log.RecordReverse(3, 0);
  ZuRealGlyphPoint g[3] = {{5, 1.0f, 2.0f}, {6, 3.0f, 4.0f}, {}};
  ASSERT_EQ(ReplayLog(log, g, 2, 3, 0), 3);
  EXPECT_EQ(g[0].fGlyphID, 6);
  EXPECT_EQ(g[2].fGlyphID, 5);
  EXPECT_FLOAT_EQ(g[2].fY, 2.0f);
  unsigned char b[3] = {1, 2, 0};
  ASSERT_EQ(ReplayLog(log, b, 2, 3, 0), 3);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 1);
  void* p[3] = {g, b, nullptr};
  ASSERT_EQ(ReplayLog(log, p, 2, 3, 0), 3);
  EXPECT_EQ(p[0], static_cast<void*>(b));
  EXPECT_EQ(p[2], static_cast<void*>(g));
  float f[3] = {1.5f, 2.5f, 0};
  ASSERT_EQ(ReplayLog(log, f, 2, 3, 0), 3);
  EXPECT_FLOAT_EQ(f[0], 2.5f);
}

}  // namespace
