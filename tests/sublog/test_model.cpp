// Random logs against the naive model: replay, extent and every mapping
// query must agree with what the model did to its array.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "SLTestLogs.h"
#include "zuvari/ZuSubstitutionLog.h"

using namespace sltest;

namespace {

struct Scenario {
  int start;
  std::vector<Call> calls;
  std::vector<int> bounds;                  // token index before each call
  std::vector<std::vector<Element>> states; // model before each call, and final
  size_t longest = 0;
  SubstitutionLog log;
};

void Build(Scenario& s, unsigned seed, unsigned kinds, int start, int calls) {
  s.start = start;
  int n = start;
  Generator gen(seed, kinds, start + 400);
  s.calls = gen.Calls(n, calls);
  std::vector<Element> model = ModelStart(start);
  s.longest = model.size();
  s.log.SetInputCount(start);
  s.log.SetOutputCount(start);
  for (const Call& c : s.calls) {
    s.bounds.push_back(s.log.GetSubsSize());
    s.states.push_back(model);
    ASSERT_EQ(Record(s.log, c), 0);
    ModelApply(model, c);
    s.longest = std::max(s.longest, model.size());
  }
  s.bounds.push_back(s.log.GetSubsSize());
  s.states.push_back(model);
  ASSERT_EQ(s.log.Verify(start, int(model.size())), kSLVerifyOK);
}

const std::vector<Element>& Final(const Scenario& s) { return s.states.back(); }

std::vector<int> Values(const std::vector<Element>& m) {
  std::vector<int> v;
  for (const Element& e : m) v.push_back(e.value);
  return v;
}

std::set<int> Surviving(const std::vector<Element>& m) {
  std::set<int> ids;
  for (const Element& e : m) ids.insert(e.ids.begin(), e.ids.end());
  return ids;
}

// Typed and untyped replay over arrays of exactly MaxExtent elements, from
// the start and from a record boundary in the middle.
void CheckReplay(const Scenario& s) {
  const std::vector<Element>& want = Final(s);
  int extent = s.log.MaxExtent(s.start, 0);
  ASSERT_EQ(extent, int(s.longest) + 1);

  std::vector<int> typed(extent);
  for (int i = 0; i < s.start; ++i) typed[i] = 1000 + i;
  int n = ReplayLog(s.log, typed.data(), s.start, extent, 0);
  ASSERT_EQ(n, int(want.size()));
  typed.resize(n);
  ASSERT_EQ(typed, Values(want));

  struct Wide {
    int value;
    int pad[2];
  };
  std::vector<Wide> wide(extent);
  for (int i = 0; i < s.start; ++i) wide[i] = {1000 + i, {i, -i}};
  n = s.log.Replay(nullptr, nullptr, wide.data(), s.start, extent, sizeof(Wide), 0);
  ASSERT_EQ(n, int(want.size()));
  for (int i = 0; i < n; ++i) ASSERT_EQ(wide[i].value, want[i].value) << i;

  size_t k = s.calls.size() / 2;
  std::vector<int> mid = Values(s.states[k]);
  int midCount = int(mid.size());
  mid.resize(s.log.MaxExtent(midCount, s.bounds[k]));
  n = ReplayLog(s.log, mid.data(), midCount, int(mid.size()), s.bounds[k]);
  ASSERT_EQ(n, int(want.size()));
  mid.resize(n);
  ASSERT_EQ(mid, Values(want));
}

// The input elements that a delete record touched, wholly or through one of
// the pieces they were split into.
std::set<int> Deleted(const Scenario& s, bool onlyPartly) {
  std::set<int> touched;
  for (size_t k = 0; k < s.calls.size(); ++k) {
    const Call& c = s.calls[k];
    if (c.kind != kDelete) continue;
    std::set<int> after = Surviving(s.states[k + 1]);
    for (int e = c.b; e < c.b + c.a; ++e)
      for (int id : s.states[k][e].ids)
        if (!onlyPartly || after.count(id)) touched.insert(id);
  }
  return touched;
}

// Every surviving input place lands on an element that stands for it; every
// output place comes from an input element that its element stands for.
void CheckPlaces(const Scenario& s) {
  const std::vector<Element>& out = Final(s);
  std::set<int> alive = Surviving(out);
  // A place on an element split into pieces maps to one piece, which may have
  // been deleted while others stayed.
  std::set<int> damaged = Deleted(s, true);
  for (int i : alive) {
    if (damaged.count(i)) continue;
    for (int h : {0, 50, 100}) {
      I2OMapping m(i, h);
      s.log.InputToOutput(m, 0);
      int j = m.fOutput.fIndex;
      ASSERT_TRUE(j >= 0 && j < int(out.size())) << i << "," << h << " -> " << j;
      ASSERT_TRUE(Holds(out[j], i)) << i << "," << h << " -> " << j;
    }
  }
  for (int j = 0; j < int(out.size()); ++j) {
    for (int h : {0, 50, 100}) {
      int hh = h;
      int i = s.log.OutputToInput(j, hh, 0);
      ASSERT_TRUE(i >= 0 && i < s.start) << j << "," << h << " <- " << i;
      ASSERT_TRUE(Holds(out[j], i)) << j << "," << h << " <- " << i;
    }
  }
}

// A range over one element maps onto elements that stand for it, and to
// nothing once the element is deleted; back from one output element, onto
// elements its element stands for (or deleted ones).
void CheckRanges(const Scenario& s) {
  const std::vector<Element>& out = Final(s);
  std::set<int> alive = Surviving(out);
  auto covered = [](const SLRange& r, std::vector<int>& idx) {
    SLPosition a = r.fStart, b = r.fEnd;
    a.RemoveHundreds();
    int last = b.fHundredths > 0 ? b.fIndex : b.fIndex - 1;
    for (int k = a.fIndex; k <= last; ++k) idx.push_back(k);
  };
  for (int i = 0; i < s.start; ++i) {
    SLRangeList list;
    list.Append(SLRange(SLPosition(i, 0), SLPosition(i, 100)));
    s.log.InputToOutputRanges(list, 0);
    if (!alive.count(i)) {
      ASSERT_EQ(list.Size(), 0) << i;
      continue;
    }
    std::vector<int> idx;
    for (int r = 0; r < list.Size(); ++r) covered(list[r], idx);
    for (int j : idx) {
      ASSERT_TRUE(j >= 0 && j < int(out.size())) << i << " -> " << j;
      ASSERT_TRUE(Holds(out[j], i)) << i << " -> " << j;
    }
  }
  std::set<int> deleted = Deleted(s, false);
  for (int j = 0; j < int(out.size()); ++j) {
    SLRangeList list;
    list.Append(SLRange(SLPosition(j, 0), SLPosition(j, 100)));
    s.log.OutputToInputRanges(list, 0);
    std::vector<int> idx;
    for (int r = 0; r < list.Size(); ++r) covered(list[r], idx);
    // A deleted element (or piece) next to the range goes back into it; an
    // element split into more than a hundred pieces has pieces too thin to
    // keep, so the list may also be empty.
    for (int i : idx)
      ASSERT_TRUE(Holds(out[j], i) || deleted.count(i)) << j << " <- " << i;
  }
}

// Without records that join or split elements, the two directions are
// exact inverses on every surviving place.
void CheckInverse(const Scenario& s) {
  const std::vector<Element>& out = Final(s);
  for (int j = 0; j < int(out.size()); ++j) {
    ASSERT_EQ(out[j].ids.size(), 1u);
    int i = out[j].ids[0];
    for (int h : {0, 30, 100}) {
      I2OMapping m(i, h);
      s.log.InputToOutput(m, 0);
      int hh = m.fOutput.fHundredths;
      ASSERT_EQ(s.log.OutputToInput(m.fOutput.fIndex, hh, 0), i) << i << "," << h;
      ASSERT_EQ(hh, h) << i << "," << h;

      hh = h;
      int back = s.log.OutputToInput(j, hh, 0);
      I2OMapping m2(back, hh);
      s.log.InputToOutput(m2, 0);
      ASSERT_EQ(m2.fOutput.fIndex, j) << j << "," << h;
      ASSERT_EQ(m2.fOutput.fHundredths, h) << j << "," << h;
    }
  }
}

TEST(Model, SmallLogsOfAllKinds) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    Scenario s;
    Build(s, seed, kAllKinds, 20 + seed % 40, 4 + seed % 30);
    SCOPED_TRACE(seed);
    CheckReplay(s);
    CheckPlaces(s);
  }
}

TEST(Model, LongLogsOfAllKinds) {
  for (unsigned seed = 1; seed <= 2; ++seed) {
    Scenario s;
    Build(s, 1000 + seed, kAllKinds, 33000, 60);
    SCOPED_TRACE(seed);
    CheckReplay(s);
    CheckPlaces(s);
  }
}

TEST(Model, RangesWithoutJoins) {
  const unsigned kinds = Kinds({kSingle, kMultiple, kMultipleLong, kDelete, kReverse, kMove, kGroup});
  for (unsigned seed = 1; seed <= 200; ++seed) {
    Scenario s;
    Build(s, 5000 + seed, kinds, 20 + seed % 30, 3 + seed % 20);
    SCOPED_TRACE(seed);
    CheckRanges(s);
  }
}

TEST(Model, InversesOnPermutingLogs) {
  const unsigned kinds = Kinds({kSingle, kDelete, kReverse, kMove});
  for (unsigned seed = 1; seed <= 200; ++seed) {
    Scenario s;
    Build(s, 9000 + seed, kinds, 20 + seed % 40, 5 + seed % 30);
    SCOPED_TRACE(seed);
    CheckInverse(s);
  }
  Scenario big;
  Build(big, 77, kinds, 34000, 40);
  CheckInverse(big);
}

}  // namespace
