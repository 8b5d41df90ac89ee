// Mapping queries across single records.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "zuvari/ZuSubstitutionLog.h"

namespace {

// Maps single places and ranges through logs of one or two records and compares them with results
// worked out by hand, in both directions. A place is an element index with hundredths across that
// element, and P builds one. Table rows hold a small function that records into a fresh log, so no
// row depends on another. The later tests cover starting the walk at a given token, ranges, group
// lookup and the array size a replay needs.
SLPosition P(int i, int h) { return SLPosition(i, h); }

// Start and end get the same component count and mark count, since the stream repeats the opening
// token after the components.
void Ligature(SubstitutionLog& log, std::vector<int> comps, int td) {
  log.StartLigature(int(comps.size()), td);
  for (int c : comps) log.LigatureComponent(c);
  log.EndLigature(int(comps.size()), td);
}

typedef std::function<void(SubstitutionLog&)> Recorder;

struct Forward {
  SLPosition from, to;
  // Left at zero by rows whose record neither reverses the element nor joins it into a ligature;
  // both are still compared.
  int reversed = 0, component = 0;
};

TEST(Mapping, InputToOutput) {
  const struct {
    const char* name;
    Recorder record;
    // Splits and groups scale the place over the whole run: in the group of 2 into 3, (5, 0) is
    // 100 of 200 hundredths, becomes 150 of 300 and lands on (5, 50). A place in a deleted element
    // falls to the end of the element before it, or to (0, 0) if there is none. In the ligature
    // the last component is a mark and maps to 100, while the other two share the width: (4, 30)
    // gives (100 + 30) / 2 = 65.
    std::vector<Forward> places;
  } cases[] = {
      {"no records", [](SubstitutionLog&) {},
       {{P(0, 0), P(0, 0)}, {P(5, 40), P(5, 40)}}},
      {"multiple 3 at 2", [](SubstitutionLog& l) { l.RecordMultiple(3, 2); },
       {{P(2, 50), P(3, 50)}, {P(2, 100), P(4, 100)}, {P(2, 0), P(2, 0)}, {P(3, 0), P(5, 0)},
        {P(1, 100), P(1, 100)}}},
      {"delete 2 at 3", [](SubstitutionLog& l) { l.RecordDelete(2, 3); },
       {{P(4, 40), P(2, 100)}, {P(6, 0), P(4, 0)}, {P(2, 30), P(2, 30)}}},
      {"delete 2 at 0", [](SubstitutionLog& l) { l.RecordDelete(2, 0); },
       {{P(1, 40), P(0, 0)}}},
      {"reverse 3 at 1", [](SubstitutionLog& l) { l.RecordReverse(3, 1); },
       {{P(1, 0), P(3, 100), 1}, {P(2, 30), P(2, 70), 1}, {P(4, 0), P(4, 0)}}},
      {"move 5 to 1, 2", [](SubstitutionLog& l) { l.RecordMove(5, 1, 2); },
       {{P(5, 0), P(1, 0)}, {P(1, 0), P(3, 0)}, {P(7, 0), P(7, 0)}, {P(0, 50), P(0, 50)}}},
      {"move 1 to 5, 2", [](SubstitutionLog& l) { l.RecordMove(1, 5, 2); },
       {{P(1, 0), P(5, 0)}, {P(3, 0), P(1, 0)}, {P(7, 0), P(7, 0)}}},
      {"group 2 at 4 into 3", [](SubstitutionLog& l) { l.RecordGroup(2, 4, 3); },
       {{P(4, 0), P(4, 0)}, {P(5, 0), P(5, 50)}, {P(5, 100), P(6, 100)}, {P(6, 0), P(7, 0)}}},
      {"merge 2 into 6", [](SubstitutionLog& l) { l.RecordMergeToLiga(40, 2, 6); },
       {{P(2, 0), P(5, 40)}, {P(3, 0), P(2, 0)}, {P(1, 0), P(1, 0)}}},
      {"merge 6 into 2", [](SubstitutionLog& l) { l.RecordMergeToLiga(40, 6, 2); },
       {{P(6, 0), P(2, 40)}, {P(7, 0), P(6, 0)}, {P(2, 0), P(2, 0)}}},
      {"ligature 3 4 7 with a mark", [](SubstitutionLog& l) { Ligature(l, {3, 4, 7}, 1); },
       {{P(4, 30), P(3, 65), 0, 1}, {P(7, 30), P(3, 100), 0, 2}, {P(5, 0), P(4, 0)},
        {P(8, 0), P(6, 0)}, {P(3, 0), P(3, 0)}}},
  };
  for (const auto& c : cases) {
    SubstitutionLog log;
    c.record(log);
    for (const Forward& f : c.places) {
      // The mapping object is both input and result, so each place needs a new one.
      I2OMapping m(f.from);
      log.InputToOutput(m, 0);
      EXPECT_EQ(m.fOutput.fIndex, f.to.fIndex) << c.name << " " << f.from.fIndex;
      EXPECT_EQ(m.fOutput.fHundredths, f.to.fHundredths) << c.name << " " << f.from.fIndex;
      EXPECT_EQ(m.fReversed, f.reversed) << c.name;
      EXPECT_EQ(m.fComponent, f.component) << c.name;
    }
  }
}

TEST(Mapping, OutputToInput) {
  const struct {
    const char* name;
    Recorder record;
    // The way back undoes the scaling: 65 in the ligature is 130 over two components, hence
    // component 1 at 30, which is element 4. Deletion has no exact inverse: output (3, 0) is the
    // first element after the gap, input 5.
    SLPosition out, in;
  } cases[] = {
      {"move: block", [](SubstitutionLog& l) { l.RecordMove(5, 1, 2); }, P(1, 0), P(5, 0)},
      {"move: shifted", [](SubstitutionLog& l) { l.RecordMove(5, 1, 2); }, P(3, 0), P(1, 0)},
      {"move on: block", [](SubstitutionLog& l) { l.RecordMove(1, 5, 2); }, P(6, 20), P(2, 20)},
      {"ligature", [](SubstitutionLog& l) { Ligature(l, {3, 4, 7}, 1); }, P(3, 65), P(4, 30)},
      {"multiple", [](SubstitutionLog& l) { l.RecordMultiple(3, 2); }, P(3, 50), P(2, 50)},
      {"multiple after", [](SubstitutionLog& l) { l.RecordMultiple(3, 2); }, P(6, 10), P(4, 10)},
      {"delete", [](SubstitutionLog& l) { l.RecordDelete(2, 3); }, P(3, 0), P(5, 0)},
      {"reverse", [](SubstitutionLog& l) { l.RecordReverse(3, 1); }, P(3, 100), P(1, 0)},
      {"group", [](SubstitutionLog& l) { l.RecordGroup(2, 4, 3); }, P(5, 50), P(5, 0)},
      {"group after", [](SubstitutionLog& l) { l.RecordGroup(2, 4, 3); }, P(7, 0), P(6, 0)},
      {"merge", [](SubstitutionLog& l) { l.RecordMergeToLiga(40, 2, 6); }, P(2, 0), P(3, 0)},
  };
  for (const auto& c : cases) {
    SubstitutionLog log;
    c.record(log);
    // Passed by reference: the hundredths go in with the output place and come back belonging to
    // the input place.
    int h = c.out.fHundredths;
    EXPECT_EQ(log.OutputToInput(c.out.fIndex, h, 0), c.in.fIndex) << c.name;
    EXPECT_EQ(h, c.in.fHundredths) << c.name;
  }
}

TEST(Mapping, FirstTokenRestrictsTheWalk) {
  SubstitutionLog log;
  log.RecordMultiple(3, 0);
  // The size before a record is the token index at which that record starts.
  int second = log.GetSubsSize();
  log.RecordDelete(1, 5);
  I2OMapping m(6, 0);
  log.InputToOutput(m, second);
  EXPECT_EQ(m.fOutput.fIndex, 5);
  int h = 0;
  // From the second record on, only the delete is undone, giving 6. Undoing the multiple as well
  // takes off the two added elements, giving 4.
  EXPECT_EQ(log.OutputToInput(5, h, second), 6);
  EXPECT_EQ(log.OutputToInput(5, h, 0), 4);
}

TEST(Mapping, Ranges) {
  SubstitutionLog log;
  log.RecordDelete(2, 3);
  SLRangeList list;
  list.Append(SLRange(P(0, 0), P(6, 0)));
  log.InputToOutputRanges(list, 0);
  ASSERT_EQ(list.Size(), 1);
  EXPECT_EQ(list[0].fStart.fIndex, 0);
  EXPECT_EQ(list[0].fStart.fHundredths, 0);
  // The range end comes back as the end of the last covered element, (3, 100), rather than as (4,
  // 0), the start of the next one.
  EXPECT_EQ(list[0].fEnd.fIndex, 3);
  EXPECT_EQ(list[0].fEnd.fHundredths, 100);
  log.OutputToInputRanges(list, 0);
  ASSERT_EQ(list.Size(), 1);
  // Output element 3 is input element 5, so the way back again covers both deleted elements.
  EXPECT_EQ(list[0].fEnd.fIndex, 5);
  EXPECT_EQ(list[0].fEnd.fHundredths, 100);

  // lastToken 0: nothing happens, not even the restoring of hundredths.
  SLRangeList untouched;
  untouched.Append(SLRange(P(1, 0), P(4, 0)));
  log.OutputToInputRanges(untouched, 0, 0);
  EXPECT_EQ(untouched[0].fEnd.fIndex, 4);
  EXPECT_EQ(untouched[0].fEnd.fHundredths, 0);
}

TEST(Mapping, GetGroup) {
  SubstitutionLog log;
  SLRange r;
  EXPECT_FALSE(log.GetGroup(0, r));
  log.RecordGroup(2, 4, 3);
  // The index asked for is an input index, and the end of the range is exclusive: elements 4 and 5
  // give 4 to 6.
  ASSERT_TRUE(log.GetGroup(5, r));
  EXPECT_EQ(r.fStart.fIndex, 4);
  EXPECT_EQ(r.fStart.fHundredths, 0);
  EXPECT_EQ(r.fEnd.fIndex, 6);
  EXPECT_EQ(r.fEnd.fHundredths, 0);
  EXPECT_FALSE(log.GetGroup(7, r));

  // A group recorded after a multiple is reported in input indices.
  SubstitutionLog later;
  later.RecordMultiple(3, 0);  // element 0 becomes 0..2
  later.RecordGroup(2, 4, 1);  // elements 4, 5 (input 2, 3) become one
  ASSERT_TRUE(later.GetGroup(3, r));
  EXPECT_EQ(r.fStart.fIndex, 2);
  EXPECT_EQ(r.fEnd.fIndex, 4);
  // Input 1 sits at 3 after the multiple, just before the group.
  EXPECT_FALSE(later.GetGroup(1, r));
}

TEST(Mapping, MaxExtent) {
  SubstitutionLog log;
  // One more than the largest count reached, so even an empty log asks for a spare element.
  EXPECT_EQ(log.MaxExtent(5, 0), 6);
  log.RecordMultiple(3, 1);
  log.RecordDelete(4, 0);
  // The peak counts, not the final size: 5 grows to 7 and then shrinks to 3, so the answer is 7 +
  // 1.
  EXPECT_EQ(log.MaxExtent(5, 0), 8);
  int tail = log.GetSubsSize();
  log.RecordGroup(1, 0, 9);
  EXPECT_EQ(log.MaxExtent(5, 0), 12);
  // Starting at the group, the caller gives the count at that point, 3. One element becomes nine,
  // so 3 + 8 + 1 = 12.
  EXPECT_EQ(log.MaxExtent(3, tail), 12);
}

}  // namespace
