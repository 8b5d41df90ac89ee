// Tab leaders: the tab glyph becomes as many leader glyphs as fit, spread to
// end on the tab's end, recorded in the log as one multiple substitution,
// with every per-strike array grown with the strikes.
#include "JustificationEnv.h"
#include "ZuTestHooks.h"

using namespace justtest;

namespace {

constexpr int kSpace = 3;  // the tab glyph is the font's space
constexpr unsigned int kDots[] = {'.', 0};
constexpr unsigned int kDashDot[] = {'-', '.', 0};
constexpr unsigned int kEmpty[] = {0};

// A full stop 4 units wide and a hyphen 3 units wide at size 12.
FakeFont LeaderFont(float dot = 4.0f / 12) {
  FakeFont f = postest::PosFont();
  f.fWidths[G('.')] = dot;
  f.fWidths[G('-')] = 3.0f / 12;
  return f;
}

// The glyphs, with the tab glyph written '\t'.
std::string Spelled(const std::vector<int>& glyphs) {
  std::string s;
  for (int g : glyphs) s += g == kSpace ? '\t' : char(g + 0x1D);
  return s;
}

}  // namespace

// A tab 30 wide and a leader of one full stop 4 wide: seven dots (28 of the
// 30), the spare 2 spread so that dot i moves right by i * 2 / 6.
TEST(TabLeaders, DotsFillTheTabAndEndOnItsEnd) {
  Line line(12, LeaderFont());
  line.Compose(U"ab\tc", 1, 0, kZuDefaultJustificationParams, [](pipetest::Probe& c) {
    ASSERT_EQ(c.AddTabStop(kZuTabLeft, 42, 0, kDots), 0);
  });
  EXPECT_EQ(Spelled(line.env.Glyphs()), "ab.......c");
  std::vector<float> x = {0, 6};
  for (int i = 0; i < 7; ++i) x.push_back(12 + 4 * float(i) + float(i) * 2 / 6);
  x.push_back(42);
  ExpectNear(line.X(), x, "x");
  for (int i = 2; i < 9; ++i) EXPECT_FLOAT_EQ(line.c().GetGlyphWidths()[i], 4) << i;
  // The log ends with one record: the tab glyph became seven glyphs.
  SubstitutionLog& log = line.c().GetLog();
  SubstitutionLog record;
  record.SetInputCount(4);
  record.SetOutputCount(4);
  ASSERT_EQ(record.RecordMultiple(7, 2), 0);
  ASSERT_GE(log.GetSubsSize(), record.GetSubsSize());
  EXPECT_EQ(std::vector<uint16_t>(log.GetSubs() + log.GetSubsSize() - record.GetSubsSize(),
                                  log.GetSubs() + log.GetSubsSize()),
            std::vector<uint16_t>(record.GetSubs(), record.GetSubs() + record.GetSubsSize()));
  // The same line without a leader has the log without that record.
  Line plain(12, LeaderFont());
  plain.Compose(U"ab\tc", 1, 0, kZuDefaultJustificationParams,
                [](pipetest::Probe& c) { c.AddTabStop(kZuTabLeft, 42, 0, nullptr); });
  EXPECT_EQ(plain.c().GetLog().GetSubsSize(), log.GetSubsSize() - record.GetSubsSize());
  // The tab character became the seven dots.
  for (int g = 2; g < 9; ++g) {
    int hundredths = 0;
    EXPECT_EQ(log.OutputToInput(g, hundredths, 0), 2) << g;
  }
  int hundredths = 0;
  EXPECT_EQ(log.OutputToInput(9, hundredths, 0), 3);
  ExpectInStep(line);
}

TEST(TabLeaders, WhichTabsGetLeaders) {
  struct Stop {
    ZuTabStopType type;
    float position;
    const unsigned int* leader;
  };
  struct Case {
    const char* name;
    std::u32string text;
    std::vector<Stop> stops;
    float autoInterval = 0;
    float dot = 4.0f / 12;
    float width = 0;
    std::string glyphs;
  };
  const Case cases[] = {
      {"a tab narrower than a dot keeps its glyph", U"ab\tc", {{kZuTabLeft, 15, kDots}}, 0,
       4.0f / 12, 0, "ab\tc"},
      // 3 + 4 + 3 + 4 + 3 + 4 + 3 + 4 = 28 of 30.
      {"two characters alternate", U"ab\tc", {{kZuTabLeft, 42, kDashDot}}, 0, 4.0f / 12, 0,
       "ab-.-.-.-.c"},
      {"an empty leader", U"ab\tc", {{kZuTabLeft, 42, kEmpty}}, 0, 4.0f / 12, 0, "ab\tc"},
      {"a dot without an advance ends the filling", U"ab\tc", {{kZuTabLeft, 42, kDots}}, 0, 0,
       0, "ab\tc"},
      // Filled from the last tab to the first.
      {"two tabs with leaders", U"a\tb\tc", {{kZuTabLeft, 22, kDots}, {kZuTabRight, 50, kDashDot}},
       0, 4.0f / 12, 0, "a....b-.-.c"},
      // The stop with a leader lies before the pen: the grid serves.
      {"an automatic tab", U"ab\tc", {{kZuTabLeft, 5, kDots}}, 36, 4.0f / 12, 0, "ab\tc"},
      {"a margin tab", U"ab|c", {{kZuTabLeft, 42, kDots}}, 0, 4.0f / 12, 100, "ab\tc"},
      {"an indent tab", U"ab>c", {{kZuTabLeft, 42, kDots}}, 0, 4.0f / 12, 0, "ab\tc"},
  };
  for (const Case& k : cases) {
    Line line(12, LeaderFont(k.dot));
    line.c().SetAutoTabs(k.autoInterval, 0);
    line.Compose(k.text, 1, k.width, kZuDefaultJustificationParams, [&](pipetest::Probe& c) {
      for (const Stop& s : k.stops) ASSERT_EQ(c.AddTabStop(s.type, s.position, 0, s.leader), 0);
    });
    EXPECT_EQ(Spelled(line.env.Glyphs()), k.glyphs) << k.name;
    // A tab left as it is records nothing: the log is the one of the same
    // line without leaders.
    if (k.glyphs.size() == k.text.size()) {
      Line plain(12, LeaderFont(k.dot));
      plain.c().SetAutoTabs(k.autoInterval, 0);
      plain.Compose(k.text, 1, k.width, kZuDefaultJustificationParams, [&](pipetest::Probe& c) {
        for (const Stop& s : k.stops) c.AddTabStop(s.type, s.position, 0, nullptr);
      });
      EXPECT_EQ(line.c().GetLog().GetSubsSize(), plain.c().GetLog().GetSubsSize()) << k.name;
      ExpectNear(line.X(), plain.X(), k.name);
    }
    ExpectInStep(line);
  }
}

// Composing only: the stops serve, the leaders do not come.
TEST(TabLeaders, AComposedLineHasNone) {
  Line line(12, LeaderFont());
  line.Compose(U"ab\tc", 0, 0, kZuDefaultJustificationParams,
               [](pipetest::Probe& c) { c.AddTabStop(kZuTabLeft, 42, 0, kDots); });
  EXPECT_EQ(Spelled(line.env.Glyphs()), "ab\tc");
  EXPECT_FLOAT_EQ(line.XOf(3), 42);
}

// A mark after the leaders is placed from arrays still in step with the
// strikes.
TEST(TabLeaders, MarksAfterTheLeadersReadArraysInStep) {
  Line line(12, LeaderFont());
  line.Compose(U"ab\tc\u0301", 1, 0, kZuDefaultJustificationParams,
               [](pipetest::Probe& c) { c.AddTabStop(kZuTabLeft, 42, 0, kDots); }, 1);
  EXPECT_EQ(line.c().GetNumStrikes(), 11);
  EXPECT_EQ(line.env.Glyphs().back(), postest::kAcute);
  EXPECT_FLOAT_EQ(line.XOf(9), 42);
  ExpectInStep(line);
}

// A tab beyond glyph 32767 gets its leaders at its own index.
TEST(TabLeaders, ATabFarIntoALongLine) {
  constexpr int kLetters = 33000;
  Line line(12, LeaderFont());
  std::u32string text(kLetters, U'a');
  text += U"\tb";
  line.Compose(text, 1, 0, kZuDefaultJustificationParams, [](pipetest::Probe& c) {
    c.AddTabStop(kZuTabLeft, 6 * kLetters + 30, 0, kDots);
  });
  ASSERT_EQ(line.c().GetNumStrikes(), kLetters + 8);
  for (int i = kLetters; i < kLetters + 7; ++i)
    EXPECT_EQ(line.c().GetStrikes()[i].fGlyphID, G('.')) << i;
  EXPECT_EQ(line.c().GetStrikes()[kLetters + 7].fGlyphID, G('b'));
  ExpectInStep(line);
}

// Every allocation of a justified line with stops and leaders failing in
// turn: the composition fails whole (-5, no strikes) or gives the line,
// and the composer composes the same line once memory is back.
TEST(TabLeaders, EveryFailingAllocationGivesMinusFiveOrTheLine) {
  Line line(12, LeaderFont());
  std::u32string text = U"a\tb c\t12.5\u0301";
  const int n = int(text.size());
  auto compose = [&](pipetest::Probe* c) {
    c->SetFontContext(line.env.fContext);
    c->SetStyleClientControl(&line.env.fClient);
    c->SetFont(line.env.fAccess.Font(0), 12);
    c->SetAutoTabs(36, 0);
    if (c->SetJustification(1 | kZuJustAlignMask, nullptr, 200) ||
        c->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), n) ||
        c->AddTabStop(kZuTabLeft, 30, 0, kDots) || c->AddTabStop(kZuTabAlign, 90, '.', kDashDot))
      return -100;
    return c->DoShaping(1);
  };
  std::vector<int> glyphs;
  std::vector<float> x;
  {
    pipetest::Probe warm;
    ASSERT_EQ(compose(&warm), n);
    for (int i = 0; i < warm.GetNumStrikes(); ++i) {
      glyphs.push_back(warm.GetStrikes()[i].fGlyphID);
      x.push_back(warm.GetStrikes()[i].fX);
    }
  }
  // Both tabs got leaders.
  EXPECT_GT(int(glyphs.size()), n + 4);
  pipetest::ExpectEveryFailingAllocationRecovers(
      compose, n, 1, glyphs, [&](pipetest::Probe& c) { ExpectNear(Xs(c), x, "again"); });
}
