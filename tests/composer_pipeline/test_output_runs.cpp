// Output runs forward and backward, reversal into visual order and visual
// glyph runs, on hand-built state and on composed lines.
#include <fstream>
#include <sstream>

#include "PipelineEnv.h"
#include "ZuSkip.h"

using namespace pipetest;

namespace {

// Checks how a line's glyphs are cut into output runs by level, font, style and script, and how
// those runs are put into visual order. Build writes the composer's arrays and an empty log
// directly, so most tests need no shaping. Forward and Backward start an enumeration, drain it and
// return start and count pairs in line order, which lets both directions be compared. The later
// tests call PrepareGlyphRuns, which reorders the strikes, and check the order, the pens and the
// log; one of them takes its cases from the Unicode bidi test data.
struct GlyphSpec {
  uint8_t level;
  FakeStyle* style;
  int8_t script = 0;
  int8_t comp = 0;
  CalyraCharType type = kCalyraCharNormal;
};

// Strikes at x = 10 i with glyph i, one record each.
void Build(Probe& c, const std::vector<GlyphSpec>& glyphs) {
  int n = int(glyphs.size());
  // All these arrays share one index, so they are resized together.
  c.fStrikes.Resize(n);
  c.fJustificationData.Resize(n);
  c.fStyles.Resize(n);
  c.fEndStyles.Resize(n);
  c.fLevels.Resize(n);
  c.fCompIndexes.Resize(n);
  for (int i = 0; i < n; ++i) {
    // The glyph ID is the logical index, so after a reordering the IDs spell out the permutation.
    c.fStrikes[i] = {i, 10.0f * i, 0};
    JustificationData r{};
    r.fCharType = glyphs[i].type;
    r.fScript = glyphs[i].script;
    r.fKashidaGlyph = -1;
    r.fScale = 1;
    r.fSegment = -1;
    c.fJustificationData[i] = r;
    c.fStyles[i] = c.fEndStyles[i] = glyphs[i].style;
    c.fLevels[i] = glyphs[i].level;
    c.fCompIndexes[i] = glyphs[i].comp;
  }
  // The last glyph has no successor to measure against, so the width gives it its advance: with
  // three glyphs, 30 - 20 = 10.
  c.fWidth = 10.0f * n;
  // Clears what an earlier Build or reordering left, so one composer can serve many lines.
  c.GetLog().Reset();
  c.GetLog().SetInputCount(n);
  c.GetLog().SetOutputCount(n);
}

using Runs = std::vector<std::pair<int, int>>;

Runs Forward(Probe& c, int flags, std::vector<void*>* styles = nullptr) {
  Runs runs;
  CalyraOutputRun run;
  c.InitOutputRunEnum(0);
  while (c.NextOutputRun(run, flags)) {
    runs.push_back({run.fStart, run.fCount});
    if (styles) styles->push_back(run.fStyle);
  }
  return runs;
}

// Runs arrive last first; inserting at the front restores line order.
Runs Backward(Probe& c, int flags, std::vector<void*>* styles = nullptr) {
  Runs runs;
  CalyraOutputRun run;
  c.InitOutputRunEnumBackward();
  while (c.NextOutputRunBackward(run, flags)) {
    runs.insert(runs.begin(), {run.fStart, run.fCount});
    if (styles) styles->insert(styles->begin(), run.fStyle);
  }
  return runs;
}

}  // namespace

TEST(OutputRuns, FlagsCutRunsForwardAndBackward) {
  FakeStyle a, b, kerned;
  // Equal output groups make the three styles match for output join though they remain different
  // styles. That is why flag 8 merges glyphs 0 to 2, and flag 16 separates 'a' from 'b' again.
  a.fOutputGroup = b.fOutputGroup = kerned.fOutputGroup = 0;
  kerned.SetAttribute(kZuAttrClassCore, kZuAttrManualKerning, 0.0f);
  std::vector<GlyphSpec> line = {
      {0, &a}, {0, &a}, {0, &b}, {1, &b}, {1, &b, 4}, {1, &b, 0, 1},
      {1, &b, 0, 0, kCalyraCharTab}, {1, &b},
  };
  // The flags are bits and combine. Level and font changes cut in every case: between glyphs 2 and
  // 3 for the level, and on both sides of glyph 5 for its complementary font. Only flag 4 gives
  // different lists, as the forward enumeration stops before the tab at 6 and the backward one
  // does not.
  struct Case {
    const char* name;
    int flags;
    Runs forward, backward;
  } cases[] = {
      {"levels, fonts and styles", 0, {{0, 2}, {2, 1}, {3, 2}, {5, 1}, {6, 2}},
       {{0, 2}, {2, 1}, {3, 2}, {5, 1}, {6, 2}}},
      {"styles that match for output join", 8, {{0, 3}, {3, 2}, {5, 1}, {6, 2}},
       {{0, 3}, {3, 2}, {5, 1}, {6, 2}}},
      {"scripts cut", 2 | 8, {{0, 3}, {3, 1}, {4, 1}, {5, 1}, {6, 2}},
       {{0, 3}, {3, 1}, {4, 1}, {5, 1}, {6, 2}}},
      {"shaping match asked instead", 8 | 16, {{0, 2}, {2, 1}, {3, 2}, {5, 1}, {6, 2}},
       {{0, 2}, {2, 1}, {3, 2}, {5, 1}, {6, 2}}},
      {"a tab-like glyph ends the enumeration", 4, {{0, 2}, {2, 1}, {3, 2}, {5, 1}},
       {{0, 2}, {2, 1}, {3, 2}, {5, 1}, {6, 2}}},
  };
  for (const Case& c : cases) {
    Env env;
    Build(*env.fComposer, line);
    EXPECT_EQ(Forward(*env.fComposer, c.flags), c.forward) << c.name;
    EXPECT_EQ(Backward(*env.fComposer, c.flags), c.backward) << c.name;
  }
  // A line starting with a tab: one empty run, then the end.
  Env env;
  Build(*env.fComposer, {{0, &a, 0, 0, kCalyraCharTab}, {0, &a}});
  EXPECT_EQ(Forward(*env.fComposer, 4), (Runs{{0, 0}}));
  // Manual kerning of 0 cuts only with flag 64.
  Build(*env.fComposer, {{0, &kerned}, {0, &kerned}, {0, &kerned}});
  EXPECT_EQ(Forward(*env.fComposer, 32), (Runs{{0, 3}}));
  EXPECT_EQ(Forward(*env.fComposer, 32 | 64), (Runs{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(Backward(*env.fComposer, 32 | 64), (Runs{{0, 1}, {1, 1}, {2, 1}}));
}

// Going backward, the run meets 'b' first, yet it must report the style of glyph 0, as the forward
// run does.
TEST(OutputRuns, ABackwardRunTakesItsFirstGlyphsStyle) {
  FakeStyle a, b;
  a.fOutputGroup = b.fOutputGroup = 0;
  Env env;
  Build(*env.fComposer, {{0, &a}, {0, &b}, {0, &b}});
  std::vector<void*> forward, backward;
  Forward(*env.fComposer, 8, &forward);
  Backward(*env.fComposer, 8, &backward);
  EXPECT_EQ(forward, (std::vector<void*>{&a}));
  EXPECT_EQ(backward, forward);
}

TEST(OutputRuns, ExkhDifferenceCutsForwardRunsOnly) {
  FakeStyle a, b;
  a.fOutputGroup = b.fOutputGroup = 0;
  // The styles still match for output join, so this one attribute on 'b' causes the forward cut.
  b.SetAttribute(kZuAttrClassOKA, kZuAttrOuterKernH, 90.0f);
  Env env;
  Build(*env.fComposer, {{0, &a}, {0, &b}});
  EXPECT_EQ(Forward(*env.fComposer, 8), (Runs{{0, 1}, {1, 1}}));
  EXPECT_EQ(Backward(*env.fComposer, 8), (Runs{{0, 2}}));
}

TEST(OutputRuns, ReversalKeepsPenPositionsAndLogsIt) {
  FakeStyle a;
  Env env;
  Probe& c = *env.fComposer;
  Build(c, {{0, &a}, {1, &a}, {1, &a}, {1, &a}});
  // Pens are now 0, 10, 15 and 30 with a width of 40, so glyphs 1, 2 and 3 advance by 5, 15 and
  // 10. Reversed, glyph 3 starts at 10, glyph 2 at 20 and glyph 1 at 35, and the line still ends
  // at 40.
  c.fStrikes[2].fX = 15;  // advances 10, 5, 15 in the odd run
  CalyraOutputRun run;
  c.InitOutputRunEnum(0);
  ASSERT_TRUE(c.NextOutputRun(run, 1));
  // Flag 1 reverses a run at an odd level as it is returned. The first call gives glyph 0 at level
  // 0, so the reversal happens in this second one.
  ASSERT_TRUE(c.NextOutputRun(run, 1));
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{0, 3, 2, 1}));
  EXPECT_FLOAT_EQ(c.fStrikes[1].fX, 10);
  EXPECT_FLOAT_EQ(c.fStrikes[2].fX, 20);
  EXPECT_FLOAT_EQ(c.fStrikes[3].fX, 35);
  EXPECT_EQ(c.GetLog().Verify(4, 4), 0);
  I2OMapping m(1, 0);
  c.GetLog().InputToOutput(m, 0);
  EXPECT_TRUE(m.fReversed);
}

TEST(GlyphRuns, LatinArabicLatinGivesThreeVisualRuns) {
  Env env;
  FakeFont font = LatinFont();
  font.fCmap[0x633] = 1633;
  font.fCmap[0x644] = 1644;
  env.fComposer->SetFont(env.Add(font), 12);
  env.SetText(U"ab\u0633\u0644cd");
  env.SetLevels({0, 0, 1, 1, 0, 0});
  ASSERT_EQ(env.fComposer->DoShaping(0), 6);
  // Taken after shaping, so the iterator below sees only the records that PrepareGlyphRuns adds.
  int before = env.fComposer->GetLog().GetSubsSize();
  ASSERT_EQ(env.fComposer->PrepareGlyphRuns(true), 0);
  ASSERT_EQ(env.fComposer->GetNumGlyphRuns(), 3);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{'a' - 0x1D, 'b' - 0x1D, 1644, 1633, 'c' - 0x1D,
                                            'd' - 0x1D}));
  CalyraOutputRun* runs = env.fComposer->GetGlyphRuns();
  EXPECT_EQ(runs[1].fStart, 2);
  EXPECT_EQ(runs[1].fCount, 2);
  EXPECT_EQ(runs[1].fLevel, 1);
  // The middle run's reversal is logged; runs in place move nothing.
  int moves = 0;
  SubstitutionLogIterator it(&env.fComposer->GetLog(), before);
  while (it.GetRecord()) moves += it.Operation() == kSLMove;
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(env.fComposer->GetLog().Verify(6, 6), 0);
  // Per-glyph records stay in logical order.
  EXPECT_EQ(env.fComposer->fUnicodes[2], 0x633u);
}

TEST(GlyphRuns, RightToLeftBaseMovesRunsAndPens) {
  FakeStyle a;
  Env env;
  Probe& c = *env.fComposer;
  // "ab" at level 2 inside a right-to-left line: runs [0-1] L2, [2] L1.
  Build(c, {{2, &a}, {2, &a}, {1, &a}});
  ASSERT_EQ(c.PrepareGlyphRuns(true), 0);
  ASSERT_EQ(c.GetNumGlyphRuns(), 2);
  // The level 1 glyph moves to the left edge and the level 2 pair follows in its own order, with
  // pens laid out again from 0 in steps of 10.
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{2, 0, 1}));
  EXPECT_FLOAT_EQ(c.fStrikes[0].fX, 0);
  EXPECT_FLOAT_EQ(c.fStrikes[1].fX, 10);
  EXPECT_FLOAT_EQ(c.fStrikes[2].fX, 20);
  EXPECT_EQ(c.GetLog().Verify(3, 3), 0);
  // Starts count strikes in visual order, so the run that was logically last now starts at 0.
  EXPECT_EQ(c.GetGlyphRuns()[0].fStart, 0);
  EXPECT_EQ(c.GetGlyphRuns()[0].fLevel, 1);
}

TEST(GlyphRuns, BidiCharacterTestVisualOrder) {
  std::ifstream file("/usr/share/unicode/BidiCharacterTest.txt");
  if (!file) {
    ZU_SKIP_MISSING() << "BidiCharacterTest.txt (package unicode-data) is missing";
  }
  // One style for every glyph leaves the levels as the only reason for a cut.
  FakeStyle style;
  Env env;
  std::string line;
  int checked = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, ';');) fields.push_back(f);
    if (fields.size() < 5) continue;
    std::vector<GlyphSpec> glyphs;
    std::vector<int> logical;
    std::stringstream levels(fields[3]);
    int index = 0;
    // The index also advances for removed characters, so the logical positions stay those of the
    // full text, as the expected order counts them.
    for (std::string l; levels >> l; ++index) {
      if (l == "x") continue;  // removed by the resolution: no glyph
      glyphs.push_back({uint8_t(std::stoi(l)), &style});
      logical.push_back(index);
    }
    std::vector<int> expected;
    std::stringstream order(fields[4]);
    for (int v; order >> v;) expected.push_back(v);
    Probe& c = *env.fComposer;
    Build(c, glyphs);
    // Replaces the dense IDs from Build with positions in the full text. With levels "0 x 1" the
    // IDs become 0 and 2, comparable to the file's order.
    for (int i = 0; i < int(glyphs.size()); ++i) c.fStrikes[i].fGlyphID = logical[i];
    ASSERT_EQ(c.PrepareGlyphRuns(true), 0);
    ASSERT_EQ(env.Glyphs(), expected) << line;
    ASSERT_EQ(c.GetLog().Verify(int(glyphs.size()), int(glyphs.size())), 0) << line;
    ++checked;
  }
  // Guards against a file that opens but yields few usable lines, which would otherwise pass with
  // hardly anything compared.
  EXPECT_GT(checked, 90000);
}
