// Feature sets: merging, removal; and the per-language feature lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "ZuTestHooks.h"
#include "composer/CalyraFeatureSet.h"

using namespace zutest;

namespace {

// A readable copy of a set entry, with the tag as text. The defaulted comparison covers all four
// fields, so a wrong choice fails a case just as a wrong range does.
struct F {
  std::string fTag;
  int fChoice, fFirst, fLast;
  bool operator==(const F& o) const = default;
};

// Lets GoogleTest print an entry as "liga/-1 0-9" when a comparison fails.
std::ostream& operator<<(std::ostream& os, const F& f) {
  return os << f.fTag << "/" << f.fChoice << " " << f.fFirst << "-" << f.fLast;
}

// Copies the characters in memory order, so the number depends on the machine's byte order, but
// Entries reads the bytes back the same way. Missing characters stay zero, and an empty string
// gives 0.
ZuOTTag Tag(const std::string& t) {
  ZuOTTag tag = 0;
  std::memcpy(&tag, t.data(), std::min<std::size_t>(4, t.size()));
  return tag;
}

// A removal does not use fChoice, so the rows pass 0 there.
struct Op {
  enum { kAdd, kRemove } fKind;
  F fFeature;  // remove: tag ("" any), first, last
};

// The tag has no terminator inside the entry, hence the explicit length of 4.
std::vector<F> Entries(const CalyraFeatureSet& set) {
  std::vector<F> out;
  for (int i = 0; i < set.Count(); ++i)
    out.push_back({std::string(reinterpret_cast<const char*>(&set[i].fTag), 4),
                   set[i].fChoice, set[i].fFirst, set[i].fLast});
  return out;
}

struct SetCase {
  const char* fName;
  std::vector<Op> fOps;
  std::vector<F> fExpected;  // in the set's order
};

// Ranges include both ends. An added range merges with an entry of the same tag and choice when
// they overlap or touch: 0-4 and 5-9 give 0-9, while 0-9 and 11-12 stay apart. Only the first
// matching entry is widened: adding 2-9 to 5-6 and 9-10 gives 2-9 and leaves 9-10. At INT_MAX the
// test for touching must not overflow by adding 1 to the last position. Removing 3-5 from 0-9
// leaves 0-2 and 6-9.
const SetCase kSetCases[] = {
    {"touching ranges of one choice merge",
     {{Op::kAdd, {"liga", -1, 0, 4}}, {Op::kAdd, {"liga", -1, 5, 9}}},
     {{"liga", -1, 0, 9}}},
    {"another choice stays apart",
     {{Op::kAdd, {"liga", -1, 0, 4}}, {Op::kAdd, {"liga", 1, 5, 9}}},
     {{"liga", -1, 0, 4}, {"liga", 1, 5, 9}}},
    {"adjacent after merges, a gap does not",
     {{Op::kAdd, {"liga", -1, 0, 9}},
      {Op::kAdd, {"liga", -1, 10, 12}},
      {Op::kAdd, {"liga", -1, 14, 15}}},
     {{"liga", -1, 0, 12}, {"liga", -1, 14, 15}}},
    {"11-12 does not touch 0-9",
     {{Op::kAdd, {"liga", -1, 0, 9}}, {Op::kAdd, {"liga", -1, 11, 12}}},
     {{"liga", -1, 0, 9}, {"liga", -1, 11, 12}}},
    {"a range before and overlapping widens the first entry only",
     {{Op::kAdd, {"liga", -1, 5, 6}},
      {Op::kAdd, {"liga", -1, 9, 10}},
      {Op::kAdd, {"liga", -1, 2, 9}}},
     {{"liga", -1, 2, 9}, {"liga", -1, 9, 10}}},
    {"another tag stays apart",
     {{Op::kAdd, {"liga", -1, 0, 9}}, {Op::kAdd, {"kern", -1, 0, 9}}},
     {{"liga", -1, 0, 9}, {"kern", -1, 0, 9}}},
    {"merge at the int limit",
     {{Op::kAdd, {"liga", -1, INT_MAX - 1, INT_MAX - 1}},
      {Op::kAdd, {"liga", -1, INT_MAX, INT_MAX}},
      {Op::kAdd, {"liga", -1, 0, 3}}},
     {{"liga", -1, INT_MAX - 1, INT_MAX}, {"liga", -1, 0, 3}}},
    {"removing the middle splits",
     {{Op::kAdd, {"liga", -1, 0, 9}}, {Op::kRemove, {"", 0, 3, 5}}},
     {{"liga", -1, 0, 2}, {"liga", -1, 6, 9}}},
    {"removing another tag changes nothing",
     {{Op::kAdd, {"liga", -1, 0, 9}}, {Op::kRemove, {"kern", 0, 3, 5}}},
     {{"liga", -1, 0, 9}}},
    {"removal splits one entry and drops the inner one",
     {{Op::kAdd, {"liga", -1, 0, 10}},
      {Op::kAdd, {"liga", 2, 4, 6}},
      {Op::kRemove, {"", 0, 3, 7}}},
     {{"liga", -1, 0, 2}, {"liga", -1, 8, 10}}},
    {"removal cuts heads and tails",
     {{Op::kAdd, {"liga", -1, 0, 4}},
      {Op::kAdd, {"kern", -1, 6, 9}},
      {Op::kAdd, {"ss01", -1, 20, 30}},
      {Op::kRemove, {"", 0, 3, 7}}},
     {{"liga", -1, 0, 2}, {"kern", -1, 8, 9}, {"ss01", -1, 20, 30}}},
    {"removing all drops every entry and keeps none examined twice",
     {{Op::kAdd, {"liga", -1, 0, 1}},
      {Op::kAdd, {"kern", -1, 10, 20}},
      {Op::kAdd, {"ss01", -1, 2, 3}},
      {Op::kAdd, {"ss02", -1, 4, 5}},
      {Op::kRemove, {"", 0, 0, 5}}},
     {{"kern", -1, 10, 20}}},
    {"split pieces survive the removal of later entries",
     {{Op::kAdd, {"liga", -1, 0, 20}},
      {Op::kAdd, {"kern", -1, 6, 7}},
      {Op::kAdd, {"ss01", -1, 8, 9}},
      {Op::kRemove, {"", 0, 5, 10}}},
     {{"liga", -1, 0, 4}, {"liga", -1, 11, 20}}},
    {"an empty removal range does nothing",
     {{Op::kAdd, {"liga", -1, 0, 9}}, {Op::kRemove, {"", 0, 5, 4}}},
     {{"liga", -1, 0, 9}}},
};

class FeatureSets : public ::testing::TestWithParam<int> {};

}  // namespace

// Applies the operations of one row in order to a new set, then compares entries and their order.
// The parameter is an index into kSetCases.
TEST_P(FeatureSets, Case) {
  const SetCase& k = kSetCases[GetParam()];
  SCOPED_TRACE(k.fName);
  CalyraFeatureSet set;
  for (const Op& op : k.fOps) {
    if (op.fKind == Op::kAdd) {
      ASSERT_EQ(set.Add(int(Tag(op.fFeature.fTag)), op.fFeature.fChoice,
                        op.fFeature.fFirst, op.fFeature.fLast),
                0);
    } else {
      // Remove takes tag 0 as every tag, which is what an empty string in a row stands for.
      int tag = !op.fFeature.fTag.empty() ? int(Tag(op.fFeature.fTag)) : 0;
      // Finding nothing to remove still counts as success, as with another tag or the empty range
      // 5-4.
      ASSERT_EQ(set.Remove(op.fFeature.fFirst, op.fFeature.fLast, tag), 0);
    }
  }
  EXPECT_EQ(Entries(set), k.fExpected);
  // Copies copy the entries.
  CalyraFeatureSet copy = set;
  EXPECT_EQ(Entries(copy), k.fExpected);
  CalyraFeatureSet assigned;
  // CopyFrom returns a status, which a copy constructor cannot do, so both ways of copying are
  // checked.
  ASSERT_EQ(assigned.CopyFrom(set), 0);
  EXPECT_EQ(Entries(assigned), k.fExpected);
}

// The end of the range is exclusive and taken from the table, so a new row is run without a change
// here.
INSTANTIATE_TEST_SUITE_P(Composer, FeatureSets,
                         ::testing::Range(0, int(std::size(kSetCases))));

TEST(FeatureSet, AFailedAppendOrSplitLeavesTheSetAsItWas) {
  CalyraFeatureSet set;
  ASSERT_EQ(set.Add(int(Tag("liga")), -1, 0, 9), 0);
  // Fills the storage to its last slot, so that the next new entry has to allocate. The fillers
  // share tag and range, and only a different choice each time keeps them from merging into one.
  while (set.Count() < set.Entries().Alloc())
    ASSERT_EQ(set.Add(int(Tag("aalt")), set.Count(), 100, 100), 0);
  int n = set.Count();
  FailAllMallocs();
  EXPECT_EQ(set.Add(int(Tag("kern")), -1, 0, 1), kZuErrNoMemory);
  // Cutting 3-5 out of 0-9 needs a new entry for 6-9. The old entry may be shortened to 0-2 only
  // once that piece is stored; otherwise the failure would lose 6-9.
  EXPECT_EQ(set.Remove(3, 5, int(Tag("liga"))), kZuErrNoMemory);
  FailNone();
  EXPECT_EQ(set.Count(), n);
  EXPECT_EQ(set[0].fFirst, 0);
  EXPECT_EQ(set[0].fLast, 9) << "an entry whose piece was not stored stays whole";
  set.Clear();
  EXPECT_EQ(set.Count(), 0);
  EXPECT_GT(set.Entries().Alloc(), 0) << "the storage is kept";
}

TEST(FeatureCaches, OneEntryPerLanguageAndEachArrayFreedOnce) {
  // Counted before the inner block, whose end destroys the caches, so a leaked array shows up as a
  // higher count afterwards.
  long live = LiveBlocks();
  {
    AvailableFeaturesCacheSet caches;
    AvailableFeaturesCache* e = caches.Get(5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->fLanguage, AvailableFeaturesCache::kUnfilled);
    EXPECT_EQ(e->fCount, 0);
    EXPECT_EQ(e->fTags, nullptr);
    // Get hands out a new entry still marked kUnfilled, so whoever fills it has to set the
    // language too.
    e->fLanguage = 5;
    ASSERT_EQ(e->Alloc(3), 0);
    e->fTags[0] = Tag("liga");
    e->fTags[1] = Tag("kern");
    e->fTags[2] = Tag("mark");
    // The marker is a zero tag after the last one. Alloc(3) leaves room for it at index 3, beyond
    // the count.
    e->AddEndMarker();
    ZuOTTag* tags = e->fTags;
    EXPECT_EQ(tags[3], 0u);
    EXPECT_EQ(caches.Get(5)->fTags, tags) << "the same language, the same list";
    EXPECT_EQ(caches.Count(), 1);
    // This Get may grow the vector and move its entries, so e must not be used from here on. The
    // tags pointer stays good because the arrays do not move.
    AvailableFeaturesCache* other = caches.Get(7);
    ASSERT_NE(other, nullptr);
    other->fLanguage = 7;
    // Even an empty list gets an array, with room for the end marker.
    ASSERT_EQ(other->Alloc(0), 0);
    other->AddEndMarker();
    EXPECT_EQ(other->fTags[0], 0u);
    EXPECT_EQ(caches.Count(), 2);
    // Entries move as the vector grows; their arrays stay.
    for (unsigned short lang = 100; lang < 400; ++lang) {
      AvailableFeaturesCache* n = caches.Get(lang);
      ASSERT_NE(n, nullptr);
      n->fLanguage = lang;
      // Gives lists of 0, 1 and 2 tags in turn.
      ASSERT_EQ(n->Alloc(lang % 3), 0);
    }
    EXPECT_EQ(caches.Get(5)->fTags, tags);
    EXPECT_EQ(caches.Get(5)->fCount, 3);
    // Languages 5 and 7 plus the 300 from 100 to 399.
    EXPECT_EQ(caches.Count(), 302);
  }
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(FeatureCaches, AllocFailingLeavesAnEmptyEntry) {
  AvailableFeaturesCacheSet caches;
  AvailableFeaturesCache* e = caches.Get(1);
  ASSERT_NE(e, nullptr);
  // Gives the entry an array first, so the failing call below has something to drop. The entry
  // must then be empty, not left with a count or pointer from before.
  ASSERT_EQ(e->Alloc(2), 0);
  FailAllMallocs();
  EXPECT_EQ(e->Alloc(4), kZuErrNoMemory);
  FailNone();
  EXPECT_EQ(e->fCount, 0);
  EXPECT_EQ(e->fTags, nullptr);
  e->AddEndMarker();  // nothing to mark
  // A negative count is taken as 0. The list is already ended here, without a call to
  // AddEndMarker.
  EXPECT_EQ(e->Alloc(-3), 0);
  EXPECT_EQ(e->fCount, 0);
  ASSERT_NE(e->fTags, nullptr);
  EXPECT_EQ(e->fTags[0], 0u);
}
