// Extracting the log of a stretch and joining logs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "../sublog/SLTestLogs.h"
#include "support/ZuTestHooks.h"
#include "zuvari/ZuSubstitutionLog.h"

using namespace sltest;

namespace {

// Checks the operations that work on a whole substitution log: Extract, which cuts out the log of
// a stretch of input, and Catenate, which appends one log to another. Most checks compare raw
// storage, so the helpers copy records, cluster words and run map into vectors that compare by
// value. RandomLog fills a log from a seed, and cutting a joined log at the seam must give back
// both parts. The remaining tests use literal words, failing allocations and arbitrary contents.
std::vector<uint16_t> Words(const SubstitutionLog& log) {
  return std::vector<uint16_t>(log.GetSubs(), log.GetSubs() + log.GetSubsSize());
}
std::vector<uint16_t> ClusterWords(const SubstitutionLog& log) {
  return std::vector<uint16_t>(log.Clusters().PeekArray(),
                               log.Clusters().PeekArray() + log.GetClustersSize());
}
std::vector<int32_t> Runs(const SubstitutionLog& log) {
  return std::vector<int32_t>(log.RunMap().PeekArray(),
                              log.RunMap().PeekArray() + log.RunMap().Size());
}

::testing::AssertionResult SameLog(const SubstitutionLog& a, const SubstitutionLog& b) {
  // The run map is left out of this comparison, so a test that cares about runs must compare Runs
  // itself.
  if (Words(a) != Words(b)) return ::testing::AssertionFailure() << "records differ";
  if (ClusterWords(a) != ClusterWords(b)) return ::testing::AssertionFailure() << "clusters differ";
  if (a.GetInputCount() != b.GetInputCount() || a.GetOutputCount() != b.GetOutputCount())
    return ::testing::AssertionFailure() << "counts " << a.GetInputCount() << "/"
                                         << a.GetOutputCount() << " vs " << b.GetInputCount()
                                         << "/" << b.GetOutputCount();
  return ::testing::AssertionSuccess();
}

// An assertion that fails in here leaves just this helper, and the calling test goes on with a
// partly filled log.
void RandomLog(SubstitutionLog& log, unsigned seed, int start, int calls) {
  int n = start;
  Generator gen(seed, kAllKinds, start + 300);
  log.SetInputCount(start);
  // The counts are set before recording because records adjust the output count, as a deletion
  // does.
  log.SetOutputCount(start);
  for (const Call& c : gen.Calls(n, calls)) ASSERT_EQ(Record(log, c), 0);
  // Starts are 9 apart and lengths run from 2 to 4, so clusters ascend without overlapping. The
  // bound s + 3 < start keeps even the longest one inside the input.
  for (int s = seed % 5; s + 3 < start; s += 9) log.AppendCluster(s, static_cast<unsigned char>(2 + s % 3));
}

TEST(WholeLog, ExtractOfTheWholeTextReproducesTheLog) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SubstitutionLog log, part;
    // Every third seed uses 33000 characters, so indices can pass 0x7FFF and need the long form.
    RandomLog(log, seed, seed % 3 ? 30 : 33000, 25);
    ASSERT_EQ(log.Extract(part, 0, log.GetInputCount()), 0) << seed;
    EXPECT_TRUE(SameLog(part, log)) << seed;
  }
}

TEST(WholeLog, ExtractOfEachHalfOfACatenation) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SubstitutionLog a, b;
    RandomLog(a, seed, 20 + seed % 13, 15);
    RandomLog(b, 500 + seed, seed % 4 ? 25 : 33000, 15);
    // Just b has runs, so the joined run map must equal b's.
    b.AppendUTFMappingRange(3, 2);
    SubstitutionLog joined;
    ASSERT_EQ(joined.Copy(a), 0);
    ASSERT_EQ(joined.Catenate(b), 0);
    EXPECT_EQ(joined.GetInputCount(), a.GetInputCount() + b.GetInputCount());
    EXPECT_EQ(joined.GetOutputCount(), a.GetOutputCount() + b.GetOutputCount());
    EXPECT_EQ(joined.Verify(joined.GetInputCount(), -1), kSLVerifyOK) << seed;
    EXPECT_EQ(Runs(joined), Runs(b));

    SubstitutionLog first, second;
    ASSERT_EQ(joined.Extract(first, 0, a.GetInputCount()), 0) << seed;
    EXPECT_TRUE(SameLog(first, a)) << seed;
    // The second half starts at a's input count, so Extract has to undo the raising of indices
    // that Catenate did, for records and clusters alike.
    ASSERT_EQ(joined.Extract(second, a.GetInputCount(), b.GetInputCount()), 0) << seed;
    EXPECT_TRUE(SameLog(second, b)) << seed;
  }
}

TEST(WholeLog, CatenateRaisesIndices) {
  SubstitutionLog a, b;
  a.SetInputCount(5);
  a.SetOutputCount(4);
  b.SetInputCount(3);
  b.SetOutputCount(3);
  b.RecordSingle(0);
  b.RecordDelete(1, 2);
  b.AppendCluster(1, 2);
  ASSERT_EQ(a.Catenate(b), 0);
  // Record indices rise by a's output count of 4: the single goes from 0 to 4 and the deletion
  // from 2 to 6, while the word 0x8201 stays as it is.
  EXPECT_EQ(Words(a), (std::vector<uint16_t>{0x0004, 0x8201, 0x0006}));
  // Cluster starts are input indices, so they rise by a's input count instead: 1 + 5 = 6. The
  // length stays 2.
  EXPECT_EQ(ClusterWords(a), (std::vector<uint16_t>{6, 2}));
  EXPECT_EQ(a.GetInputCount(), 8);
  // The deletion had already brought b from 3 glyphs down to 2, hence 4 + 2.
  EXPECT_EQ(a.GetOutputCount(), 6);

  // Indices that pass 0x7FFF take the long form.
  SubstitutionLog big, small;
  big.SetOutputCount(0x7FFF);
  small.SetInputCount(2);
  small.SetOutputCount(2);
  small.RecordMultiple(2, 1);
  ASSERT_EQ(big.Catenate(small), 0);
  // 0x7FFF + 1 is 0x8000, which no longer fits the short form. The index is split into a high word
  // 0 and a low word 0x8000, with the operation word on both sides.
  EXPECT_EQ(Words(big), (std::vector<uint16_t>{0xC102, 0x0000, 0x8000, 0xC102}));
}

TEST(WholeLog, CatenateWithItself) {
  SubstitutionLog a, copy;
  RandomLog(a, 3, 20, 10);
  ASSERT_EQ(copy.Copy(a), 0);
  // The expected log is built from a separate copy, because in the call under test the source
  // grows while it is being appended.
  SubstitutionLog want;
  ASSERT_EQ(want.Copy(a), 0);
  ASSERT_EQ(want.Catenate(copy), 0);
  ASSERT_EQ(a.Catenate(a), 0);
  EXPECT_TRUE(SameLog(a, want));
}

TEST(WholeLog, FailedCatenateLeavesTheLogAsItWas) {
  // Built outside the lambda, so its own allocations are not among those made to fail.
  SubstitutionLog b;
  RandomLog(b, 9, 40, 60);
  b.AppendUTFMappingRange(2, 3);
  zutest::ForEachFailingMalloc(
      [&] {
        SubstitutionLog a;
        a.SetInputCount(1);
        a.SetOutputCount(1);
        // The failing allocation may hit this setup step; such a round ends here without checking
        // Catenate.
        if (a.RecordSingle(0) != 0) return false;
        int status = a.Catenate(b);
        if (status != 0) {
          EXPECT_EQ(status, kZuErrNoMemory);
          // After a failure the records, clusters, runs and both counts must be those from before
          // the call, with nothing half appended.
          EXPECT_EQ(Words(a), std::vector<uint16_t>{0});
          EXPECT_EQ(a.GetOutputCount(), 1);
          EXPECT_EQ(a.GetInputCount(), 1);
          EXPECT_EQ(a.GetClustersSize(), 0);
          EXPECT_EQ(a.RunMap().Size(), 0);
        }
        return status == 0;
      },
      [](long, bool) {});
}

TEST(WholeLog, ExtractCases) {
  const struct {
    const char* name;
    std::function<void(SubstitutionLog&)> record;
    // The stretch is given in input characters. Result 0 means it could be cut out; 3 is expected
    // when a record ties it to characters outside or when it runs beyond the input.
    int inCount, start, length, result;
    // Indices count from the stretch's place at the time of each record. After a reversal of 10,
    // characters 6 and 7 sit at outputs 3 and 2, so the single at 3 becomes 1 and the one at 4
    // drops out.
    std::vector<uint16_t> words;
    int outCount;
  } cases[] = {
      {"multiple before the stretch",
       [](SubstitutionLog& l) { l.RecordMultiple(2, 1); l.RecordSingle(6); }, 9, 5, 3, 0, {0x0000}, 3},
      {"records after the stretch",
       [](SubstitutionLog& l) { l.RecordDelete(2, 6); l.RecordSingle(1); }, 9, 0, 3, 0, {0x0001}, 3},
      {"inside", [](SubstitutionLog& l) { l.RecordMultiple(3, 4); l.RecordMergeToLiga(20, 6, 3); },
       9, 2, 4, 0, {0x8103, 0x0002, 0x8714, 0x0004, 0x0001}, 5},
      {"reversal holding the stretch",
       [](SubstitutionLog& l) { l.RecordReverse(10, 0); l.RecordSingle(3); l.RecordSingle(4); },
       10, 6, 2, 0, {0x8300, 0x0000, 0x0002, 0x0001}, 2},
      {"move passing the stretch",
       [](SubstitutionLog& l) { l.RecordMove(0, 6, 2); l.RecordSingle(2); }, 10, 4, 2, 0, {0x0000}, 2},
      {"move passing back",
       [](SubstitutionLog& l) { l.RecordMove(7, 0, 2); l.RecordSingle(5); }, 10, 3, 3, 0, {0x0000}, 3},
      {"delete across the start", [](SubstitutionLog& l) { l.RecordDelete(3, 1); }, 9, 2, 4, 3, {}, 0},
      {"delete across the end", [](SubstitutionLog& l) { l.RecordDelete(3, 4); }, 9, 2, 4, 3, {}, 0},
      {"ligature across the start",
       [](SubstitutionLog& l) {
         l.StartLigature(2, 0);
         // Component 1 lies before the stretch and component 3 inside it, so the ligature cannot
         // be split.
         l.LigatureComponent(1);
         l.LigatureComponent(3);
         l.EndLigature(2, 0);
       },
       9, 2, 4, 3, {}, 0},
      {"group across the end", [](SubstitutionLog& l) { l.RecordGroup(2, 5, 1); }, 9, 2, 4, 3, {}, 0},
      {"reversal across the start", [](SubstitutionLog& l) { l.RecordReverse(3, 0); }, 9, 2, 4, 3, {}, 0},
      {"move out of the stretch", [](SubstitutionLog& l) { l.RecordMove(3, 7, 1); }, 9, 2, 4, 3, {}, 0},
      {"move into the stretch", [](SubstitutionLog& l) { l.RecordMove(8, 3, 1); }, 9, 2, 4, 3, {}, 0},
      {"merge into the stretch", [](SubstitutionLog& l) { l.RecordMergeToLiga(10, 7, 3); }, 9, 2, 4, 3, {}, 0},
      {"stretch beyond the input", [](SubstitutionLog&) {}, 9, 5, 5, 3, {}, 0},
  };
  for (const auto& c : cases) {
    SubstitutionLog log, part;
    log.SetInputCount(c.inCount);
    c.record(log);
    part.RecordSingle(1);  // whatever was there goes
    EXPECT_EQ(log.Extract(part, c.start, c.length), c.result) << c.name;
    EXPECT_EQ(Words(part), c.words) << c.name;
    // A refused extraction leaves an empty target, not its earlier contents.
    EXPECT_EQ(part.GetInputCount(), c.result ? 0 : c.length) << c.name;
    EXPECT_EQ(part.GetOutputCount(), c.outCount) << c.name;
  }
}

TEST(WholeLog, ExtractClientEncoding) {
  SubstitutionLog log;
  // Characters 0 to 4 take one unit each, character 5 takes units 5 and 6, and characters 6 to 15
  // take units 7 to 16.
  log.AppendUTFMappingRange(5, 1);
  log.AppendUTFMappingRange(1, 2);
  log.AppendUTFMappingRange(10, 1);
  log.SetInputCount(16);
  log.SetOutputCount(16);
  log.RecordSingle(4);   // character 4, unit 4
  log.RecordSingle(6);   // character 6, unit 7
  log.RecordSingle(12);  // outside
  SubstitutionLog part;
  // Units 3 to 8 cover characters 3 to 7. The singles at 4 and 6 therefore become 1 and 3.
  ASSERT_EQ(log.ExtractClientEncoding(part, 3, 6), 0);
  // Each run packs its character count above the low four bits, which hold the units per
  // character.
  EXPECT_EQ(Runs(part), (std::vector<int32_t>{2 << 4 | 1, 1 << 4 | 2, 2 << 4 | 1}));
  EXPECT_EQ(part.GetInputCount(), 5);  // characters 3 to 7
  EXPECT_EQ(Words(part), (std::vector<uint16_t>{0x0001, 0x0003}));
  EXPECT_EQ(part.ClientEncodingToUTF32(2), 2);
  EXPECT_EQ(part.ClientEncodingToUTF32(3), 2);
  EXPECT_EQ(part.ClientEncodingToUTF32(4), 3);
}

}  // namespace

namespace {

// Arbitrary records, clusters and runs: the operations on whole logs, the
// cluster queries and the twins stay inside their storage and arrays.
TEST(WholeLog, ArbitraryLogsAreHarmless) {
  // The fixed seed makes each run of the test repeat the same logs.
  std::mt19937 rng(5);
  for (int round = 0; round < 1500; ++round) {
    SubstitutionLog log;
    int size = int(rng() % 30);
    AppendArbitraryWords(log, rng, size);
    int clusterWords = int(rng() % 6);
    for (int i = 0; i < clusterWords; ++i) {
      log.ResizeClusters(i + 1);
      // Two words in three are below 12, near the indices queried later; the others span 16 bits.
      // The number of words may also end the list inside a cluster.
      log.Clusters()[i] = uint16_t(rng() % 3 ? rng() % 12 : rng());
    }
    for (int i = int(rng() % 3); i > 0; --i)
      log.AppendUTFMappingRange(int(rng() % 5), int(1 + rng() % 4));
    // The counts are drawn independently of the records, so the two need not agree.
    log.SetInputCount(int(rng() % 12));
    log.SetOutputCount(int(rng() % 12));

    SubstitutionLog part, joined;
    (void)log.Extract(part, int(rng() % 6), int(rng() % 6));
    (void)log.ExtractClientEncoding(part, int(rng() % 8), int(rng() % 8));
    // An output count of up to 39999 lets the raised indices cross 0x7FFF.
    joined.SetOutputCount(int(rng() % 40000));
    (void)joined.Catenate(log);
    (void)joined.Catenate(joined);
    int s;
    unsigned char l;
    log.GetCluster(int(rng() % 12), s, l);
    log.GetClusterClientEncoding(int(rng() % 12), s, l);
    (void)log.FromClusterBase(int(rng() % 12), int(rng() % 101));
    SLPosition p(int(rng() % 12), int(rng() % 101));
    log.ToClusterBaseClientEncoding(p);
    bool reversed = rng() % 2;
    (void)log.VisualMoveClientEncoding(int(rng() % 5), p, reversed);
    // Replay needs the array sized to the extent the log reaches.
    int extent = log.MaxExtent(12, 0);
    // Arbitrary records can reach very far, so such logs skip the replay rather than allocate a
    // huge array.
    if (extent > 100000) continue;
    // At least 12 elements, because the count passed to the replay can be as high as 11 even if
    // the extent is smaller.
    std::vector<int> a(std::max(extent, 12), 7);
    (void)log.ReplayClientEncoding(nullptr, nullptr, a.data(), int(rng() % 12),
                                   int(a.size()), sizeof(int));
  }
}

}  // namespace
