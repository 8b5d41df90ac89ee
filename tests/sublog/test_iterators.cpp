// Decoding the token stream in both directions, and verification.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "SLTestLogs.h"
#include "zuvari/ZuSubstitutionLog.h"

using namespace sltest;

namespace {

// Decodes word streams of a substitution log forwards and backwards and checks that both
// directions give the same records, and that verification returns the expected code. Forward and
// Backward wrap a stream in an iterator, and this template drains it into Decoded values that the
// tests compare with expected lists. The first tests pin exact words and codes; the later ones use
// generated calls, streams cut short and arbitrary words. GetRecord has to return true before the
// accessors describe a record, so each walk starts with it.
template <class It>
std::vector<Decoded> ReadAll(It it) {
  std::vector<Decoded> out;
  while (it.GetRecord()) out.push_back(Read(it));
  return out;
}

// The start is a word index into the stream, not a record number, so it has to fall on a record
// boundary for the decoded records to make sense.
std::vector<Decoded> Forward(const std::vector<uint16_t>& w, int first = 0) {
  return ReadAll(SubstitutionLogIterator(w.data(), int(w.size()), first));
}

// Reads the records lying in words first up to but not including last, the latest record first.
// Passing 0 and the stream size walks the whole stream.
std::vector<Decoded> Backward(const std::vector<uint16_t>& w, int first, int last) {
  return ReadAll(SubstitutionLogBackwardIterator(w.data(), int(w.size()), first, last));
}

// A single carries nothing but its index, so the fields after the target stay zero and the
// component list stays empty.
Decoded Single(int t) { return {kSLSingle, t, 0, 0, 0, 0, {}}; }

TEST(Iterators, StreamsOfTheFormat) {
  const struct {
    const char* name;
    // A word without bit 15 is a single, the word being its index. Otherwise the word is a token:
    // 0x8105 is operation 1 with low byte 5, followed by index 3. A ligature token packs two
    // numbers into its low byte: 0x23 is 3 components in the low five bits and 1 mark in the upper
    // three. Bit 14 selects the long form, where each index takes two words, high word first, and
    // the opening token is repeated at the end.
    std::vector<uint16_t> words;
    // Some counts are derived from an end index in the stream. The move stores 10, 2 and 13,
    // giving count 13 - 10 = 3; the end-index multiple stores 5 and 0x84 (132), giving 127; the
    // reverse stores 1 and 4, giving 3.
    std::vector<Decoded> records;  // in stream order
  } cases[] = {
      {"empty", {}, {}},
      {"multiple then single", {0x8105, 0x0003, 0x0007},
       {{kSLMultiple, 3, 5, 0, 0, 0, {}}, Single(7)}},
      {"two singles", {0x0009, 0x000A}, {Single(9), Single(10)}},
      {"ligature then single", {0x8023, 0x0003, 0x0004, 0x0007, 0x8023, 0x0009},
       {{kSLLigature, 0, 3, 0, 0, 1, {3, 4, 7}}, Single(9)}},
      {"group", {0x8602, 0x000A, 0x8603}, {{kSLGroup, 10, 2, 0, 3, 0, {}}}},
      {"singles around a move", {0x0001, 0x8400, 0x000A, 0x0002, 0x000D, 0x0005, 0x0006},
       {Single(1), {kSLMove, 10, 3, 2, 0, 0, {}}, Single(5), Single(6)}},
      {"end-index multiple", {0x8800, 0x0005, 0x0084, 0x0002},
       {{kSLMultiple, 5, 127, 0, 0, 0, {}}, Single(2)}},
      {"long forms", {0xC500, 0x0000, 0x8000, 0xC500, 0x0004, 0xC202, 0x0001, 0x9000, 0xC202},
       {Single(0x8000), Single(4), {kSLDelete, 0x19000, 2, 0, 0, 0, {}}}},
      {"long ligature", {0xC022, 0x0000, 0x0003, 0x0001, 0x0000, 0xC022, 0x0007},
       {{kSLLigature, 0, 2, 0, 0, 1, {3, 0x10000}}, Single(7)}},
      {"merge and reverse", {0x8732, 0x0004, 0x0009, 0x0003, 0x8300, 0x0001, 0x0004, 0x0008},
       {{kSLMergeToLiga, 4, 50, 9, 0, 0, {}}, Single(3), {kSLReverse, 1, 3, 0, 0, 0, {}}, Single(8)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Forward(c.words), c.records) << c.name;
    // One expected list serves both directions: the backward walk has to deliver the same records,
    // only in the opposite order.
    std::vector<Decoded> reversed(c.records.rbegin(), c.records.rend());
    EXPECT_EQ(Backward(c.words, 0, int(c.words.size())), reversed) << c.name;
  }
}

TEST(Iterators, LigatureAccessors) {
  std::vector<uint16_t> w{0x8023, 0x0003, 0x0004, 0x0007, 0x8023, 0x0009};
  SubstitutionLogBackwardIterator back(w.data(), int(w.size()), 0, int(w.size()));
  ASSERT_TRUE(back.GetRecord());
  EXPECT_EQ(back.Operation(), kSLSingle);
  ASSERT_TRUE(back.GetRecord());
  EXPECT_EQ(back.Operation(), kSLLigature);
  // Components 3, 4 and 7 leave elements 5 and 6 out between them. The run 3, 4, 5 below has no
  // such gap and gives true.
  EXPECT_FALSE(back.NoMarkSkipped());
  EXPECT_FALSE(back.GetRecord());

  std::vector<uint16_t> consecutive{0x8003, 0x0003, 0x0004, 0x0005, 0x8003};
  SubstitutionLogBackwardIterator b2(consecutive.data(), 5, 0, 5);
  ASSERT_TRUE(b2.GetRecord());
  EXPECT_TRUE(b2.NoMarkSkipped());

  SubstitutionLogIterator fwd(w.data(), int(w.size()), 0);
  ASSERT_TRUE(fwd.GetRecord());
  // GetComp steps through the components one call at a time, while GetNthComp picks one by its
  // zero-based number. Reading them must not disturb the walk: the next GetRecord still finds the
  // single 9 after the closing token.
  EXPECT_EQ(fwd.GetComp(), 3);
  EXPECT_EQ(fwd.GetComp(), 4);
  EXPECT_EQ(fwd.GetComp(), 7);
  EXPECT_EQ(fwd.GetNthComp(1), 4);
  ASSERT_TRUE(fwd.GetRecord());
  EXPECT_EQ(fwd.GetTarget(), 9);
}

TEST(Iterators, UpdateTermDiacs) {
  SubstitutionLog log;
  log.StartLigature(3, 0);
  for (int c : {3, 4, 7}) log.LigatureComponent(c);
  log.EndLigature(3, 0);
  log.RecordSingle(1);
  {
    SubstitutionLogIterator it(&log, 0);
    ASSERT_TRUE(it.GetRecord());
    // The argument is added to the mark count already stored, not put in its place: 0 + 1 gives 1.
    EXPECT_EQ(it.UpdateTermDiacs(1), 0);
    EXPECT_EQ(it.TermDiacs(), 1);
    // Eight is masked to nothing; three more would reach the count.
    EXPECT_EQ(it.UpdateTermDiacs(8), 0);
    // 1 + 2 = 3 would equal the component count, and a ligature needs fewer marks than components.
    // The refused call leaves the stored count at 1.
    EXPECT_EQ(it.UpdateTermDiacs(2), kSLErrBadArgument);
    ASSERT_TRUE(it.GetRecord());
    EXPECT_EQ(it.UpdateTermDiacs(1), kSLErrBadArgument);  // not a ligature
  }
  // The opening and closing tokens both change from 0x8003 to 0x8023. If just one were rewritten,
  // they would differ and the stream would no longer verify.
  std::vector<uint16_t> want{0x8023, 3, 4, 7, 0x8023, 1};
  EXPECT_EQ(std::vector<uint16_t>(log.GetSubs(), log.GetSubs() + log.GetSubsSize()), want);
  // A reader of a const log cannot write.
  const SubstitutionLog& view = log;
  SubstitutionLogIterator ro(&view, 0);
  ASSERT_TRUE(ro.GetRecord());
  // 1 + 1 = 2 is still below 3 components, so the refusal comes from the const log and not from
  // the range check.
  EXPECT_EQ(ro.UpdateTermDiacs(1), kSLErrBadArgument);
  EXPECT_EQ(log.GetSubs()[0], 0x8023);
}

// Once the walk is over no ligature is at hand: the last one decoded is not
// changed, nor anything past the stream.
TEST(Iterators, UpdateTermDiacsAfterTheLastRecord) {
  SubstitutionLog log;
  log.SetOutputCount(8);
  log.StartLigature(3, 0);
  for (int c : {3, 4, 7}) log.LigatureComponent(c);
  log.EndLigature(3, 0);
  SubstitutionLogIterator it(&log, 0);
  ASSERT_TRUE(it.GetRecord());
  // This failed GetRecord is the step under test: it ends the walk, so the update that follows has
  // no current record.
  ASSERT_FALSE(it.GetRecord());
  EXPECT_EQ(it.UpdateTermDiacs(1), kSLErrBadArgument);
  std::vector<uint16_t> want{0x8003, 3, 4, 7, 0x8003};
  EXPECT_EQ(std::vector<uint16_t>(log.GetSubs(), log.GetSubs() + log.GetSubsSize()), want);
  log.SetInputCount(8);
  // Joining three elements into one removes two, so 8 in and 6 out agree with the stream as well
  // as with the counts kept by the log.
  EXPECT_EQ(log.Verify(8, 6), kSLVerifyOK);
}

TEST(Iterators, VerifyCases) {
  const struct {
    const char* name;
    std::vector<uint16_t> words;
    // Expected codes: 0 for a valid stream, 5 when words are missing at the end, 3 when a word
    // breaks a rule and 4 when the stream is well formed but ends at another element count. Many
    // rows pair a limit with its neighbour: with 5 elements, deleting 2 at 3 ends exactly at 5 and
    // passes, while deleting 3 there reaches 6 and fails. The row with bit 15 uses an array of
    // 0x9000 elements so that index 0x8001 would fit, leaving the form of the operand as the only
    // reason to reject it.
    int inCount, finalCount, result;
  } cases[] = {
      {"empty", {}, 0, 0, 0},
      {"missing move operand", {0x8400, 0x0001, 0x0002}, 5, 5, 5},
      {"missing long closing token", {0xC500, 0x0000, 0x0001}, 5, 5, 5},
      {"ligature cut short", {0x8003, 0x0001, 0x0002}, 5, 3, 5},
      {"merge hundredths 100", {0x8764, 0x0001, 0x0002}, 5, 4, 3},
      {"merge 99", {0x8763, 0x0001, 0x0002}, 5, 4, 0},
      {"move to the end", {0x8400, 0x0001, 0x0005, 0x0002}, 5, 5, 3},
      {"move block past the end", {0x8400, 0x0001, 0x0004, 0x0003}, 5, 5, 3},
      {"move to the last place", {0x8400, 0x0001, 0x0003, 0x0003}, 5, 5, 0},
      {"one-component ligature", {0x8001, 0x0002, 0x8001}, 5, 5, 3},
      {"marks not fewer than components", {0x8042, 0x0001, 0x0002, 0x8042}, 5, 4, 3},
      {"components not ascending", {0x8002, 0x0002, 0x0002, 0x8002}, 5, 4, 3},
      {"component beyond the array", {0x8002, 0x0002, 0x0005, 0x8002}, 5, 4, 3},
      {"single beyond the array", {0x0005}, 5, 5, 3},
      {"delete past the end", {0x8203, 0x0003}, 5, 2, 3},
      {"delete to the end", {0x8202, 0x0003}, 5, 3, 0},
      {"reverse of nothing", {0x8300, 0x0003, 0x0003}, 5, 5, 3},
      {"multiple end before index", {0x8800, 0x0005, 0x0004}, 9, 9, 3},
      {"group out 0", {0x8602, 0x0001, 0x8600}, 5, 3, 3},
      {"unknown operation", {0x8900}, 5, 5, 3},
      {"long closing token differs", {0xC500, 0x0000, 0x0001, 0xC501}, 5, 5, 3},
      {"ligature closing token differs", {0x8002, 0x0001, 0x0002, 0x8022}, 5, 4, 3},
      {"short operand with bit 15", {0x8201, 0x8001}, 0x9000, 0x8FFF, 3},
      {"group closed by another token", {0x8602, 0x0001, 0x8203}, 5, 6, 3},
      {"final count differs", {0x8103, 0x0001}, 5, 6, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SubstitutionLog::VerifyStream(c.words.data(), int(c.words.size()),
                                            c.inCount, c.finalCount),
              c.result)
        << c.name;
}

TEST(Iterators, VerifyCounts) {
  SubstitutionLog log;
  EXPECT_EQ(log.Verify(0, 0), kSLVerifyOK);
  EXPECT_EQ(log.Verify(1, 0), kSLVerifyInputCount);
  log.SetInputCount(4);
  log.SetOutputCount(4);
  log.RecordMultiple(3, 1);
  // The multiple turns one element into three, so the output count kept by the log goes from 4 to
  // 6.
  EXPECT_EQ(log.Verify(4, 6), kSLVerifyOK);
  // A count of -1 leaves out the comparison with the caller's number. The stream is still checked
  // against the log's own output count, which is why the last check fails once that count is set
  // to 5 while the records give 6.
  EXPECT_EQ(log.Verify(4, -1), kSLVerifyOK);
  EXPECT_EQ(log.Verify(4, 5), kSLVerifyOutputCount);
  log.SetOutputCount(5);
  EXPECT_EQ(log.Verify(4, -1), kSLVerifyFinalCount);
}

// Random recorded logs decode into their calls, forwards from the start and
// backwards between any two record boundaries, and verify.
TEST(Iterators, RandomLogsRoundTrip) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // 70000 lies above 0x8000, where an index no longer fits in 15 bits, so odd seeds bring in
    // long forms. Even seeds start with 60 and stay short.
    int start = seed % 2 ? 70000 : 60;
    int n = start;
    Generator gen(seed, kAllKinds, start + 2000);
    std::vector<Call> calls = gen.Calls(n, 120);
    ASSERT_EQ(calls.size(), 120u);
    SubstitutionLog log;
    log.SetInputCount(start);
    log.SetOutputCount(start);
    std::vector<int> bounds;
    std::vector<Decoded> want;
    for (const Call& c : calls) {
      // The word index is taken before recording, so bounds[k] is where call k begins. The size
      // added after the loop makes the end of the stream a boundary too.
      bounds.push_back(log.GetSubsSize());
      ASSERT_EQ(Record(log, c), 0);
      want.push_back(Expected(c));
    }
    bounds.push_back(log.GetSubsSize());
    ASSERT_EQ(log.GetOutputCount(), n);
    ASSERT_EQ(log.Verify(start, n), kSLVerifyOK) << seed;

    std::vector<uint16_t> w(log.GetSubs(), log.GetSubs() + log.GetSubsSize());
    ASSERT_EQ(Forward(w), want) << seed;
    // Long arrays give both index forms, short ones only the short form.
    int longForms = 0, kinds = 0;
    for (SubstitutionLogIterator it(&log, 0); it.GetRecord();) longForms += it.IsLongForm();
    for (int k = 0; k < kKindCount; ++k)
      kinds += std::any_of(calls.begin(), calls.end(), [&](const Call& c) { return c.kind == k; });
    // Guards the strength of the test itself: a seed that left out a kind of call would pass
    // without having covered it.
    EXPECT_EQ(kinds, int(kKindCount)) << seed;
    if (start > 0x8000) {
      EXPECT_GT(longForms, 10) << seed;
      EXPECT_LT(longForms, 110) << seed;
    } else {
      EXPECT_EQ(longForms, 0) << seed;
    }
    for (size_t k = 0; k < bounds.size(); k += 1 + seed % 5) {
      std::vector<Decoded> tail(want.begin() + k, want.end());
      ASSERT_EQ(Forward(w, bounds[k]), tail) << seed << " from " << k;
      std::vector<Decoded> back(tail.rbegin(), tail.rend());
      ASSERT_EQ(Backward(w, bounds[k], int(w.size())), back) << seed << " back to " << k;
      // The first k records in reverse order: for k = 2 this is want[1], then want[0].
      std::vector<Decoded> head(want.rend() - k, want.rend());
      ASSERT_EQ(Backward(w, 0, bounds[k]), head) << seed << " back from " << k;
    }
  }
}

// A stream cut anywhere is read without a word beyond its end (the copy is
// exactly as long as the cut); the cut record is reported.
TEST(Iterators, CutStreamsStayInside) {
  for (unsigned seed = 100; seed < 110; ++seed) {
    int n = 40000;
    Generator gen(seed, kAllKinds, 42000);
    std::vector<Call> calls = gen.Calls(n, 40);
    SubstitutionLog log;
    log.SetInputCount(40000);
    std::vector<int> bounds;
    for (const Call& c : calls) {
      bounds.push_back(log.GetSubsSize());
      ASSERT_EQ(Record(log, c), 0);
    }
    int size = log.GetSubsSize();
    for (int cut = 0; cut < size; ++cut) {
      // With cut 0 one word is still allocated, but the length passed on stays 0.
      uint16_t* words = new uint16_t[cut > 0 ? cut : 1];
      std::copy(log.GetSubs(), log.GetSubs() + cut, words);
      bool boundary = std::find(bounds.begin(), bounds.end(), cut) != bounds.end();
      int result = SubstitutionLog::VerifyStream(words, cut, 40000, -1);
      // A cut on a boundary leaves whole records, so the only thing left to object to is the final
      // count, and -1 can never match a real one.
      if (boundary)
        EXPECT_EQ(result, kSLVerifyFinalCount) << seed << " cut " << cut;
      else
        EXPECT_TRUE(result == kSLVerifyTruncated || result == kSLVerifyMalformed)
            << seed << " cut " << cut << " gave " << result;
      SubstitutionLogIterator it(words, cut, 0);
      // Asks for one component more than the record claims to have, so a read past the last
      // component is exercised too.
      while (it.GetRecord())
        if (it.Operation() == kSLLigature)
          for (int i = 0; i < it.Count() + 1; ++i) (void)it.GetComp();
      // The backward walk starts at the cut itself, which is often inside a record, so it may take
      // operands for records. Only staying within the words matters here, not what is decoded.
      SubstitutionLogBackwardIterator back(words, cut, 0, cut);
      while (back.GetRecord())
        if (back.Operation() == kSLLigature)
          for (int i = 0; i < back.Count(); ++i) (void)back.GetNthComp(i);
      delete[] words;
    }
  }
}

// Arbitrary words: verification, the queries and replay stay inside the
// stream and the array, whatever the words say.
TEST(Iterators, ArbitraryWordsAreHarmless) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    SubstitutionLog log;
    int size = int(rng() % 40);
    AppendArbitraryWords(log, rng, size);
    log.SetInputCount(10);
    (void)log.Verify(10, -1);
    I2OMapping m(3, 50);
    log.InputToOutput(m, 0);
    int h = 20;
    (void)log.OutputToInput(4, h, 0);
    SLRangeList list;
    list.Append(SLRange(SLPosition(1, 0), SLPosition(6, 0)));
    log.InputToOutputRanges(list, 0);
    log.OutputToInputRanges(list, 0);
    SLRange r;
    (void)log.GetGroup(2, r);
    int cap = log.MaxExtent(10, 0);
    // Arbitrary words can describe enormous growth; such rounds are dropped before the array is
    // allocated.
    if (cap > 4096) continue;
    // The ten starting elements are written whatever the extent is, so the array never gets
    // smaller than ten. Replay is still told the real capacity.
    std::vector<int> a(cap > 10 ? cap : 10);
    for (int i = 0; i < 10; ++i) a[i] = i;
    int got = ReplayLog(log, a.data(), 10, cap, 0);
    // Only a truncated stream has a fixed outcome, a replay result of -1. In other rounds the test
    // is that the calls return at all.
    if (SubstitutionLog::VerifyStream(log.GetSubs(), size, 10, -1) == kSLVerifyTruncated) {
      EXPECT_EQ(got, -1);
    }
  }
}

}  // namespace
