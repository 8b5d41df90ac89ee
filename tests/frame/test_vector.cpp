/*
 * Checks a growable array that takes its storage from the host's allocator, so that the tests can
 * count allocations and make them fail. Growth reserves 128 elements beyond the need, and storage
 * is kept when the size shrinks, until Clear gives it back. A table runs the editing operations on
 * small vectors and compares contents. The last tests require that a request which cannot be met
 * leaves elements, capacity and storage pointer untouched, since callers may go on using the
 * vector after an error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZuTestHooks.h"
#include "zuvari/ZuVector.h"

namespace {

using Vec = ZuVector<int>;

Vec Make(std::initializer_list<int> items) {
  Vec v;
  for (int x : items) EXPECT_EQ(v.Append(x), 0);
  return v;
}

std::vector<int> Items(const Vec& v) {
  // For a vector without storage this is null plus 0, an empty range.
  return std::vector<int>(v.PeekArray(), v.PeekArray() + v.Size());
}

}  // namespace

TEST(Vector, NewVectorOwnsNothing) {
  long calls = zutest::MallocCalls();
  Vec v;
  EXPECT_EQ(v.PeekArray(), nullptr);
  EXPECT_EQ(v.Size(), 0);
  EXPECT_EQ(v.Alloc(), 0);
  // Capacity is already enough for a size of 0, so the slack of 128 is not added and no block is
  // requested.
  EXPECT_EQ(v.Resize(0), 0);
  EXPECT_EQ(v.PeekArray(), nullptr);
  EXPECT_EQ(zutest::MallocCalls(), calls);
}

TEST(Vector, GrowthReservesTheNeedPlus128) {
  Vec v;
  ASSERT_EQ(v.Append(1), 0);
  EXPECT_EQ(v.Alloc(), 129);
  // Index i receives the value i, up to index 128, which fills the capacity of 1 + 128 exactly.
  // The next append needs 130 elements and so reserves 130 + 128 = 258.
  for (int i = 1; i < 129; ++i) ASSERT_EQ(v.Append(i), 0);
  EXPECT_EQ(v.Alloc(), 129);
  ASSERT_EQ(v.Append(129), 0);
  EXPECT_EQ(v.Alloc(), 258);
  for (int i = 1; i < 130; ++i) ASSERT_EQ(v[i], i);

  ZuVector<double> d;
  ASSERT_EQ(d.Resize(10), 0);
  EXPECT_EQ(d.Alloc(), 138) << "the slack is in elements, whatever their size";
  ASSERT_EQ(d.Resize(3), 0);
  EXPECT_EQ(d.Alloc(), 138);
  EXPECT_EQ(d.Size(), 3);
}

TEST(Vector, Operations) {
  struct Case {
    const char* name;
    std::vector<int> start;
    std::function<void(Vec&)> op;
    std::vector<int> expected;
  } cases[] = {
      {"insert at end appends", {1, 2}, [](Vec& v) { v.Insert(9, 2); }, {1, 2, 9}},
      {"insert three at front", {1, 2}, [](Vec& v) { v.Insert(7, 0, 3); }, {7, 7, 7, 1, 2}},
      {"insert in the middle", {1, 2, 3}, [](Vec& v) { v.Insert(5, 1); }, {1, 5, 2, 3}},
      {"remove two", {1, 2, 3, 4}, [](Vec& v) { v.Remove(1, 2); }, {1, 4}},
      {"remove the tail", {1, 2, 3}, [](Vec& v) { v.Remove(1, 2); }, {1}},
      {"resize with fill never shrinks", {1, 2, 3, 4, 5, 6, 7},
       [](Vec& v) { EXPECT_EQ(v.Resize(5, 9), 0); }, {1, 2, 3, 4, 5, 6, 7}},
      {"resize with fill appends", {1}, [](Vec& v) { v.Resize(3, 8); }, {1, 8, 8}},
      {"append count", {1}, [](Vec& v) { v.Append(4, 2); }, {1, 4, 4}},
      {"reset a range", {1, 2, 3, 4}, [](Vec& v) { v.Reset(1, 2, 0); }, {1, 0, 0, 4}},
      {"reset all", {1, 2, 3}, [](Vec& v) { v.Reset(6); }, {6, 6, 6}},
      {"zero fill", {1, 2}, [](Vec& v) { v.FillWithZeros(); }, {0, 0}},
      {"copy tail", {1, 2, 3},
       [](Vec& v) {
         Vec other = Make({10, 11, 12, 13});
         // The first 2 elements of v stay, those of the other vector from index 2 on follow, and v
         // takes the other's size of 4.
         v.CopyTail(other, 2);
       },
       {1, 2, 12, 13}},
      {"assign", {1, 2, 3},
       [](Vec& v) {
         Vec other = Make({4, 5});
         v = other;
       },
       {4, 5}},
      {"self-assign", {1, 2, 3}, [](Vec& v) { v = v; }, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Vec v;
    for (int x : c.start) v.Append(x);
    c.op(v);
    EXPECT_EQ(Items(v), c.expected) << c.name;
  }
}

TEST(Vector, ResetBeyondTheSizeGrowsAndWritesTheRange) {
  Vec v = Make({1, 2, 3});
  // The range covers indices 4 and 5, so the size becomes 4 + 2 = 6. Index 3 lies between the old
  // end and the range; its value is not checked, and callers should not count on one.
  v.Reset(4, 2, 7);
  ASSERT_EQ(v.Size(), 6);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[4], 7);
  EXPECT_EQ(v[5], 7);
}

TEST(Vector, SwapAndClear) {
  Vec a = Make({1, 2});
  Vec b = Make({3});
  // Taken before the swap, to show afterwards that the block itself changed hands and no elements
  // were copied.
  int* storageA = a.PeekArray();
  long calls = zutest::MallocCalls();
  a.SwapContent(b);
  EXPECT_EQ(zutest::MallocCalls(), calls);
  EXPECT_EQ(Items(a), std::vector<int>{3});
  EXPECT_EQ(b.PeekArray(), storageA);
  long live = zutest::LiveBlocks();
  b.Clear();
  EXPECT_EQ(zutest::LiveBlocks(), live - 1);
  EXPECT_EQ(b.Size(), 0);
  EXPECT_EQ(b.Alloc(), 0);
  EXPECT_EQ(b.PeekArray(), nullptr);
}

TEST(Vector, CopyConstructionCopiesTheElements) {
  Vec a = Make({1, 2, 3});
  Vec b(a);
  EXPECT_EQ(Items(b), Items(a));
  // Each vector must own its block, because two owners of one block would both free it.
  EXPECT_NE(b.PeekArray(), a.PeekArray());
}

// Every growing operation, with its k-th allocation failing, answers 5 (or
// does nothing) and leaves the vector exactly as it was.
TEST(Vector, FailedGrowthLeavesTheVectorAsItWas) {
  struct Op {
    const char* name;
    std::function<int(Vec&)> run;  // answers the status, 0 for void ops
  } ops[] = {
      {"Append", [](Vec& v) { return v.Append(1); }},
      {"Append count", [](Vec& v) { return v.Append(1, 300); }},
      {"Insert", [](Vec& v) { return v.Insert(1, 0, 200); }},
      {"Resize", [](Vec& v) { return v.Resize(500); }},
      {"Resize fill", [](Vec& v) { return v.Resize(500, 3); }},
      {"EnsureSpace", [](Vec& v) { return v.EnsureSpace(1000); }},
      {"Reset range", [](Vec& v) { v.Reset(400, 2, 9); return 0; }},
      {"CopyTail", [](Vec& v) {
         // The caller has already armed the failure, which would otherwise hit the building of the
         // source vector. It is lifted here and armed again just before the operation under test.
         zutest::FailNone();
         Vec big;
         EXPECT_EQ(big.Resize(600, 4), 0);
         zutest::FailNthMalloc(1);
         v.CopyTail(big, 1);
         return 0;
       }},
      {"assign", [](Vec& v) {
         zutest::FailNone();
         Vec big;
         EXPECT_EQ(big.Resize(600, 4), 0);
         zutest::FailNthMalloc(1);
         v = big;
         return 0;
       }},
  };
  // The count of 129 equals the capacity the first append reserves, so the vector ends up with no
  // slack and even a single further element forces an allocation.
  std::vector<int> full;
  for (int i = 0; i < 129; ++i) full.push_back(i);
  for (const Op& op : ops) {
    // Full to capacity, so that every operation must grow.
    Vec v;
    for (int x : full) v.Append(x);
    ASSERT_EQ(v.Alloc(), 129);
    const int* storage = v.PeekArray();
    zutest::FailNthMalloc(1);
    int status = op.run(v);
    zutest::FailNone();
    // Operations without a status report 0 here even though their allocation failed, so only the
    // comparisons below can judge them.
    if (status != 0) {
      EXPECT_EQ(status, kZuErrNoMemory) << op.name;
    }
    EXPECT_EQ(Items(v), full) << op.name;
    EXPECT_EQ(v.Alloc(), 129) << op.name;
    // An unchanged pointer means the old block is not given up before a new one has been obtained.
    EXPECT_EQ(v.PeekArray(), storage) << op.name;
  }
}

TEST(Vector, HugeRequestsAnswerNoMemoryInsteadOfOverflowing) {
  ZuVector<uint64_t> v;
  long calls = zutest::MallocCalls();
  EXPECT_EQ(v.EnsureSpace(0x7FFFFFF0), kZuErrNoMemory);  // n + 128 overflows int
  // At 8 bytes each, 0x20000000 elements take exactly 2^32 bytes, one more than 32 bits can
  // express, even before the slack is added.
  EXPECT_EQ(v.Resize(0x20000000), kZuErrNoMemory);       // bytes exceed 32 bits
  EXPECT_EQ(v.Size(), 0);
  EXPECT_EQ(v.Alloc(), 0);
  EXPECT_EQ(zutest::MallocCalls(), calls) << "refused before asking the host";
}

// A count that would carry size + count past the int range is a request the
// vector cannot hold: it answers 5 and writes nothing.
TEST(Vector, CountsPastTheIntRangeAnswerNoMemory) {
  Vec v = Make({1, 2, 3});
  const int* storage = v.PeekArray();
  long calls = zutest::MallocCalls();
  EXPECT_EQ(v.Append(9, INT32_MAX), kZuErrNoMemory);
  // The sum is 3 + 2147483646 = 2147483649, two past the largest int. Wrapped to a negative number
  // it would look as if it fitted the capacity, and elements would be written past the block.
  EXPECT_EQ(v.Insert(9, 1, INT32_MAX - 1), kZuErrNoMemory);
  // Here start plus count overflows, not size plus count. Reset has no status to return, so the
  // checks below are what shows the refusal.
  v.Reset(2, INT32_MAX, 9);
  EXPECT_EQ(zutest::MallocCalls(), calls) << "refused before asking the host";
  EXPECT_EQ(Items(v), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(v.PeekArray(), storage);
}
