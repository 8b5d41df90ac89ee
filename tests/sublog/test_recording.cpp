// Recording: the exact words of every record form, refused operands, and
// the log's state operations.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/ZuTestHooks.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

// The raw words are compared, so a changed encoding fails here even if the reading side were
// changed to match it.
std::vector<uint16_t> Words(const SubstitutionLog& log) {
  return std::vector<uint16_t>(log.GetSubs(), log.GetSubs() + log.GetSubsSize());
}

// An ASSERT in a helper leaves only the helper, so the test goes on to its own checks after a
// refused call.
void Ligature(SubstitutionLog& log, std::vector<int> comps, int termDiacs) {
  ASSERT_EQ(log.StartLigature(int(comps.size()), termDiacs), 0);
  for (int c : comps) ASSERT_EQ(log.LigatureComponent(c), 0);
  ASSERT_EQ(log.EndLigature(int(comps.size()), termDiacs), 0);
}

struct WordCase {
  const char* name;
  std::function<void(SubstitutionLog&)> record;
  std::vector<uint16_t> words;
  // Change of the output count, for example 2 for one item becoming three and -2 for three
  // becoming one.
  int outputDelta;
};

TEST(Recording, WordVectors) {
  // Short forms hold each operand in one word up to 0x7FFF. If one operand is larger, the whole
  // record turns long: bit 0x4000 is set in the first word, operands take two words, high half
  // first, and a closing word follows. Stored ends are exclusive and count too: 200 items from
  // 0x7F37 end at 0x7FFF and stay short, from 0x7F38 they end at 0x8000 and do not. A multiple
  // keeps its count in the low byte up to 126; from 127 on it uses another first word and stores
  // the end instead.
  const WordCase cases[] = {
      {"single 7FFF", [](SubstitutionLog& l) { l.RecordSingle(0x7FFF); }, {0x7FFF}, 0},
      {"single 8000", [](SubstitutionLog& l) { l.RecordSingle(0x8000); },
       {0xC500, 0x0000, 0x8000, 0xC500}, 0},
      {"single 12345678", [](SubstitutionLog& l) { l.RecordSingle(0x12345678); },
       {0xC500, 0x1234, 0x5678, 0xC500}, 0},
      {"multiple 126", [](SubstitutionLog& l) { l.RecordMultiple(126, 5); }, {0x817E, 0x0005}, 125},
      {"multiple 127", [](SubstitutionLog& l) { l.RecordMultiple(127, 5); },
       {0x8800, 0x0005, 0x0084}, 126},
      {"multiple long", [](SubstitutionLog& l) { l.RecordMultiple(3, 0x8000); },
       {0xC103, 0x0000, 0x8000, 0xC103}, 2},
      {"multiple 127 end long", [](SubstitutionLog& l) { l.RecordMultiple(200, 0x10000); },
       {0xC800, 0x0001, 0x0000, 0x0001, 0x00C8, 0xC800}, 199},
      {"multiple 127 end 8000", [](SubstitutionLog& l) { l.RecordMultiple(200, 0x7F38); },
       {0xC800, 0x0000, 0x7F38, 0x0000, 0x8000, 0xC800}, 199},
      {"multiple 127 end 7FFF", [](SubstitutionLog& l) { l.RecordMultiple(200, 0x7F37); },
       {0x8800, 0x7F37, 0x7FFF}, 199},
      {"multiple 0 is a delete", [](SubstitutionLog& l) { l.RecordMultiple(0, 5); },
       {0x8201, 0x0005}, -1},
      {"delete short", [](SubstitutionLog& l) { l.RecordDelete(3, 4); }, {0x8203, 0x0004}, -3},
      {"delete long", [](SubstitutionLog& l) { l.RecordDelete(2, 0x9000); },
       {0xC202, 0x0000, 0x9000, 0xC202}, -2},
      {"delete 255", [](SubstitutionLog& l) { l.RecordDelete(255, 0); }, {0x82FF, 0x0000}, -255},
      {"reverse short", [](SubstitutionLog& l) { l.RecordReverse(3, 1); },
       {0x8300, 0x0001, 0x0004}, 0},
      {"reverse end long", [](SubstitutionLog& l) { l.RecordReverse(2, 0x7FFE); },
       {0xC300, 0x0000, 0x7FFE, 0x0000, 0x8000, 0xC300}, 0},
      {"move short", [](SubstitutionLog& l) { l.RecordMove(10, 2, 3); },
       {0x8400, 0x000A, 0x0002, 0x000D}, 0},
      {"move long destination", [](SubstitutionLog& l) { l.RecordMove(1, 0x10000, 2); },
       {0xC400, 0x0000, 0x0001, 0x0001, 0x0000, 0x0000, 0x0003, 0xC400}, 0},
      {"group short", [](SubstitutionLog& l) { l.RecordGroup(2, 10, 3); },
       {0x8602, 0x000A, 0x8603}, 1},
      {"group long", [](SubstitutionLog& l) { l.RecordGroup(4, 0x8001, 1); },
       {0xC604, 0x0000, 0x8001, 0xC601}, -3},
      {"merge short", [](SubstitutionLog& l) { l.RecordMergeToLiga(50, 4, 9); },
       {0x8732, 0x0004, 0x0009}, -1},
      {"merge long", [](SubstitutionLog& l) { l.RecordMergeToLiga(99, 4, 0x8000); },
       {0xC763, 0x0000, 0x0004, 0x0000, 0x8000, 0xC763}, -1},
      {"ligature short", [](SubstitutionLog& l) { Ligature(l, {3, 4, 7}, 1); },
       {0x8023, 0x0003, 0x0004, 0x0007, 0x8023}, -2},
      {"ligature 7FFF", [](SubstitutionLog& l) { Ligature(l, {3, 0x7FFF}, 0); },
       {0x8002, 0x0003, 0x7FFF, 0x8002}, -1},
      {"ligature stays long", [](SubstitutionLog& l) { Ligature(l, {3, 0x8000}, 1); },
       {0xC022, 0x0000, 0x0003, 0x0000, 0x8000, 0xC022}, -1},
      {"ligature of 31", [](SubstitutionLog& l) {
         std::vector<int> c;
         // The components have to ascend, and 60 as the largest keeps the record in its short
         // form.
         for (int i = 0; i < 31; ++i) c.push_back(2 * i);
         Ligature(l, c, 7);
       },
       [] {
         // The low byte holds the marks above five bits of count: 7 << 5 | 31 = 0xFF, the largest
         // values both fields can take.
         std::vector<uint16_t> w{0x80FF};
         for (int i = 0; i < 31; ++i) w.push_back(uint16_t(2 * i));
         w.push_back(0x80FF);
         return w;
       }(),
       -30},
  };
  for (const WordCase& c : cases) {
    SubstitutionLog log;
    // Starting from 1000 shows that a record adjusts the count and does not set it, and keeps the
    // result positive even for the delete of 255.
    log.SetOutputCount(1000);
    c.record(log);
    EXPECT_EQ(Words(log), c.words) << c.name;
    EXPECT_EQ(log.GetOutputCount(), 1000 + c.outputDelta) << c.name;
  }
}

TEST(Recording, LigatureIsWrittenLongThenCompacted) {
  SubstitutionLog log;
  log.StartLigature(3, 1);
  log.LigatureComponent(3);
  log.LigatureComponent(4);
  log.LigatureComponent(7);
  // The start cannot know how large the components will be, so the open record uses the long form,
  // a pair of words for each component, and has no closing word yet.
  std::vector<uint16_t> open{0xC023, 0, 3, 0, 4, 0, 7};
  EXPECT_EQ(Words(log), open);
  EXPECT_EQ(log.GetOutputCount(), -2);  // applied by the start
  log.EndLigature(3, 1);
  // The end finds that the components fit into one word each, clears bit 0x4000, packs the pairs
  // and adds the closing word: seven words become five.
  std::vector<uint16_t> closed{0x8023, 3, 4, 7, 0x8023};
  EXPECT_EQ(Words(log), closed);
}

// Operands the format cannot hold are refused whole: nothing is written and
// the output count stays.
TEST(Recording, RefusedOperandsWriteNothing) {
  // The limits follow from the fields: a delete count and both group counts must fit into a byte,
  // the merge value stops at 99, a ligature has 2 to 31 components and at most 7 marks, which must
  // be fewer than its components. Reverse, move and a group's output need a count of at least 1.
  // For the multiple, 0x7FFFFFF0 + 1000 does not fit into an int, so its end cannot be formed.
  const struct {
    const char* name;
    std::function<int(SubstitutionLog&)> record;
  } cases[] = {
      {"single negative", [](SubstitutionLog& l) { return l.RecordSingle(-1); }},
      {"multiple negative count", [](SubstitutionLog& l) { return l.RecordMultiple(-1, 0); }},
      {"multiple negative index", [](SubstitutionLog& l) { return l.RecordMultiple(2, -5); }},
      {"multiple end overflows", [](SubstitutionLog& l) { return l.RecordMultiple(1000, 0x7FFFFFF0); }},
      {"delete 256", [](SubstitutionLog& l) { return l.RecordDelete(256, 0); }},
      {"delete negative", [](SubstitutionLog& l) { return l.RecordDelete(-1, 0); }},
      {"reverse 0", [](SubstitutionLog& l) { return l.RecordReverse(0, 3); }},
      {"move 0", [](SubstitutionLog& l) { return l.RecordMove(1, 2, 0); }},
      {"move negative destination", [](SubstitutionLog& l) { return l.RecordMove(1, -2, 1); }},
      {"group in 256", [](SubstitutionLog& l) { return l.RecordGroup(256, 0, 1); }},
      {"group out 0", [](SubstitutionLog& l) { return l.RecordGroup(2, 0, 0); }},
      {"merge 100", [](SubstitutionLog& l) { return l.RecordMergeToLiga(100, 1, 2); }},
      {"merge negative", [](SubstitutionLog& l) { return l.RecordMergeToLiga(10, -1, 2); }},
      {"ligature of 32", [](SubstitutionLog& l) { return l.StartLigature(32, 0); }},
      {"ligature of 1", [](SubstitutionLog& l) { return l.StartLigature(1, 0); }},
      {"ligature marks 8", [](SubstitutionLog& l) { return l.StartLigature(10, 8); }},
      {"ligature marks = count", [](SubstitutionLog& l) { return l.StartLigature(3, 3); }},
      {"cluster negative", [](SubstitutionLog& l) { return l.AppendCluster(-1, 3); }},
  };
  for (const auto& c : cases) {
    SubstitutionLog log;
    // One word is already in the log, so the check for size 1 sees both a stray word and a lost
    // one.
    log.RecordSingle(1);
    log.SetOutputCount(50);
    EXPECT_EQ(c.record(log), kSLErrBadArgument) << c.name;
    EXPECT_EQ(log.GetSubsSize(), 1) << c.name;
    EXPECT_EQ(log.GetClustersSize(), 0) << c.name;
    EXPECT_EQ(log.GetOutputCount(), 50) << c.name;
  }
}

// A refused ligature leaves nothing behind, whichever of its calls is
// refused, and the next record goes in as usual.
TEST(Recording, RefusedLigatureLeavesNothing) {
  // Each row breaks one rule: the count at the start, ascending order without repeats, the number
  // of components given, or the agreement between the start and end counts.
  const struct {
    const char* name;
    int startCount, termDiacs;
    std::vector<int> comps;
    int endCount;
  } cases[] = {
      {"refused start", 40, 0, {1, 2}, 40},
      {"descending components", 3, 0, {5, 4, 7}, 3},
      {"repeated component", 2, 0, {5, 5}, 2},
      {"too many components", 2, 0, {1, 2, 3}, 2},
      {"too few components", 3, 0, {1, 2}, 3},
      {"end count differs", 3, 0, {1, 2, 3}, 2},
      {"negative component", 2, 0, {-1, 2}, 2},
  };
  for (const auto& c : cases) {
    SubstitutionLog log;
    log.RecordSingle(9);
    log.SetOutputCount(20);
    // The statuses of the start and the components are passed over on purpose. A caller may look
    // only at EndLigature, so a refusal anywhere before has to be remembered and reported there.
    log.StartLigature(c.startCount, c.termDiacs);
    for (int comp : c.comps) log.LigatureComponent(comp);
    EXPECT_EQ(log.EndLigature(c.endCount, c.termDiacs), kSLErrBadArgument) << c.name;
    EXPECT_EQ(Words(log), std::vector<uint16_t>{9}) << c.name;
    // An accepted start has already lowered the count, from 20 to 18 for three components, and the
    // refusal has to give that back.
    EXPECT_EQ(log.GetOutputCount(), 20) << c.name;
    // This record must follow the 9 directly, which shows that no open ligature and no
    // half-written words remain.
    log.RecordSingle(8);
    EXPECT_EQ(Words(log), (std::vector<uint16_t>{9, 8})) << c.name;
  }
}

// Whatever allocation fails, a record is in the stream whole or not at all.
TEST(Recording, MemoryFailureKeepsRecordsWhole) {
  // The three kinds are a move, a multiple in its long form and a ligature, which is built over
  // several calls and so can fail halfway.
  for (int kind = 0; kind < 3; ++kind) {
    zutest::ForEachFailingMalloc(
        [&] {
          SubstitutionLog log;
          int status = 0;
          for (int i = 0; i < 300 && status == 0; ++i) {
            if (kind == 0) status = log.RecordMove(i, i + 1, 0x8000);
            if (kind == 1) status = log.RecordMultiple(130, 0x9000 + i);
            if (kind == 2) {
              status = log.StartLigature(3, 1);
              // After a failed component the body does not call EndLigature, so the failing call
              // itself has to remove the open record and restore the output count.
              if (!status) status = log.LigatureComponent(i);
              if (!status) status = log.LigatureComponent(i + 1);
              if (!status) status = log.LigatureComponent(0x8000 + i);
              if (!status) status = log.EndLigature(3, 1);
            }
          }
          // Long forms have a first word, two words for each operand and a closing word: 1 + 3 * 2
          // + 1 = 8 for the move and the ligature, 1 + 2 * 2 + 1 = 6 for the multiple. The
          // operands from 0x8000 up force this form, so the size of the stream must divide evenly.
          int words = kind == 0 ? 8 : kind == 1 ? 6 : 8;
          EXPECT_EQ(log.GetSubsSize() % words, 0);
          int records = log.GetSubsSize() / words;
          // Each complete multiple adds 130 - 1 = 129 and each ligature 1 - 3 = -2. A count that
          // does not match the records in the stream would mean that one was changed without the
          // other.
          int perRecord = kind == 1 ? 129 : kind == 2 ? -2 : 0;
          EXPECT_EQ(log.GetOutputCount(), records * perRecord);
          return status == 0;
        },
        [](long, bool) {});
  }
}

TEST(Recording, Clusters) {
  SubstitutionLog log;
  log.AppendCluster(12, 3);
  log.AppendCluster(40000, 3);
  log.AppendCluster(0x7FFF, 255);
  // A start up to 0x7FFF takes one word. 40000 is 0x9C40 and needs two, the first with its top bit
  // set to mark the pair: 0x8000, 0x9C40. The length follows as a word of its own.
  std::vector<uint16_t> want{0x000C, 0x0003, 0x8000, 0x9C40, 0x0003, 0x7FFF, 0x00FF};
  std::vector<uint16_t> got(log.Clusters().PeekArray(),
                            log.Clusters().PeekArray() + log.GetClustersSize());
  EXPECT_EQ(got, want);
}

TEST(Recording, ResetAndResize) {
  SubstitutionLog log;
  log.SetInputCount(5);
  log.RecordMultiple(3, 2);
  log.AppendCluster(1, 2);
  // Both counts return to 0 as well, including the 2 that the multiple had added to the output
  // count.
  log.Reset();
  EXPECT_EQ(log.GetSubsSize(), 0);
  EXPECT_EQ(log.GetClustersSize(), 0);
  EXPECT_EQ(log.GetInputCount(), 0);
  EXPECT_EQ(log.GetOutputCount(), 0);

  log.RecordSingle(1);
  log.RecordSingle(2);
  EXPECT_EQ(log.ResizeSubs(1), 0);
  EXPECT_EQ(Words(log), std::vector<uint16_t>{1});
  EXPECT_EQ(log.ResizeSubs(3), 0);  // extended with zero words
  EXPECT_EQ(Words(log), (std::vector<uint16_t>{1, 0, 0}));
  // A negative size is refused and the three words stay.
  EXPECT_EQ(log.ResizeSubs(-1), kSLErrBadArgument);
  EXPECT_EQ(log.GetSubsSize(), 3);
}

TEST(Recording, ResizeDropsAnOpenLigature) {
  SubstitutionLog log;
  log.SetOutputCount(10);
  log.RecordSingle(1);
  log.StartLigature(2, 0);
  log.LigatureComponent(3);
  // StartLigature has lowered the output count from 10 to 9. Cutting the stream drops the open
  // record, so the count must return to 10, and the later component and end calls must find no
  // ligature to continue.
  EXPECT_EQ(log.ResizeSubs(0), 0);
  EXPECT_EQ(log.LigatureComponent(4), kSLErrBadArgument);
  EXPECT_EQ(log.EndLigature(2, 0), kSLErrBadArgument);
  EXPECT_EQ(log.GetSubsSize(), 0);
  EXPECT_EQ(log.GetOutputCount(), 10);
  log.RecordSingle(2);
  EXPECT_EQ(Words(log), std::vector<uint16_t>{2});
}

// The raw appends write words without the checks of the Record calls, so even the index -2 goes
// in, as 0xFFFF and 0xFFFE. AppendOp puts its first argument into the high byte, and a long index
// is written high half first.
TEST(Recording, RawAppends) {
  SubstitutionLog log;
  log.Append(0x1234);
  log.Append(0x12345678);  // low 16 bits
  log.AppendOp(0x82, 0x05);
  log.AppendLongIndex(0x00098765);
  log.AppendLongIndex(-2);
  std::vector<uint16_t> want{0x1234, 0x5678, 0x8205, 0x0009, 0x8765, 0xFFFF, 0xFFFE};
  EXPECT_EQ(Words(log), want);
}

TEST(Recording, CopyAndAssignment) {
  SubstitutionLog a;
  a.SetInputCount(7);
  a.RecordMultiple(3, 2);
  a.AppendCluster(1, 2);
  SubstitutionLog b;
  EXPECT_EQ(b.Copy(a), 0);
  EXPECT_EQ(Words(b), Words(a));
  EXPECT_EQ(b.GetInputCount(), 7);
  EXPECT_EQ(b.GetOutputCount(), 2);
  // The cluster size counts words, not clusters: one start and one length.
  EXPECT_EQ(b.GetClustersSize(), 2);
  SubstitutionLog c;
  c = a;
  EXPECT_EQ(Words(c), Words(a));
  // Copying a log onto itself must not empty the target before the source is read.
  EXPECT_EQ(c.Copy(c), 0);
  EXPECT_EQ(Words(c), Words(a));
}

TEST(Recording, FailedCopyLeavesTargetEmpty) {
  SubstitutionLog a;
  a.SetInputCount(7);
  a.RecordMultiple(3, 2);
  a.AppendCluster(1, 2);
  long made = zutest::ForEachFailingMalloc(
      [&] {
        SubstitutionLog b;
        // The target gets contents of its own first, so a failed copy that merely left the old
        // data in place would be noticed. The status of RecordSingle is not checked, since its
        // allocation may be the one that fails.
        b.SetInputCount(3);
        b.RecordSingle(1);
        int status = b.Copy(a);
        if (status != 0) {
          EXPECT_EQ(status, kZuErrNoMemory);
          EXPECT_EQ(b.GetSubsSize(), 0);
          EXPECT_EQ(b.GetClustersSize(), 0);
          EXPECT_EQ(b.GetInputCount(), 0);
          EXPECT_EQ(b.GetOutputCount(), 0);
        } else {
          EXPECT_EQ(Words(b), Words(a));
        }
        return status == 0;
      },
      [](long, bool) {});
  // A result of zero would mean that the failing path was not exercised and the checks above
  // proved nothing.
  EXPECT_GT(made, 0);
}

}  // namespace
