// Exceptions, automatic text, hyphens, clusters, the base engine's cluster
// step and the log-driven synchronisation.
#include "PipelineEnv.h"
#include "composer/CalyraScript.h"

using namespace pipetest;

namespace {

// Puts short lines through the composer over the fake host and checks what happens to characters
// that a style hides, replaces, expands or joins, and to line hyphens and clusters. Most tests
// build a Line, give its style exceptions or texts, call Shape, and then read glyphs, types,
// widths and levels through the probe. The style and the hyphens must be set before Shape, because
// shaping is when they take effect. Two tests write the substitution log by hand instead, so that
// a single step runs on known records. A character's expected glyph is its code less 0x1D, so 'a'
// is 0x61 - 0x1D = 68.
int G(char c) { return int(c) - 0x1D; }
constexpr int kSpace = 3;
constexpr float kNatural = kCalyraNaturalWidth;

// The font goes to the composer, not the style, so a test changes only the style's behaviour. The
// style is handed over by address in Shape, so edits made after construction still count.
struct Line {
  Env env;
  FakeStyle style;
  explicit Line(const std::u32string& text, const FakeFont& font = LatinFont()) {
    env.fComposer->SetFont(env.Add(font), 12);
    env.SetText(text);
  }
  // One run covers the whole text, so every character asks the same style. The result counts host
  // characters taken, not glyphs: "a#b" returns 3 even when '#' grows to 70 glyphs.
  int Shape(int flags = 0) {
    env.fComposer->CreateRun(&style, 0, env.fComposer->GetUnicodeSize());
    return env.fComposer->DoShaping(flags);
  }
  Probe& C() { return *env.fComposer; }
};

}  // namespace

// Glyph 77 and width 2.5 are offered in every case, so the table shows which kinds use them: kind
// 2 takes the glyph at its natural width, kind 3 takes both, and the tab kinds take neither.
TEST(Exceptions, EachKindGivesItsGlyphTypeAndWidth) {
  struct Case {
    int kind;
    // Matters to kind 9 alone, which takes its width from this later answer: 4 keeps glyph 77 with
    // an advance of 4, while 0 turns it into a hidden space.
    float exceptionWidth;  // GetExceptionWidth's answer
    int glyph;
    CalyraCharType type;
    float advance;
  } cases[] = {
      {1, 0, kSpace, kCalyraCharHidden, 0},
      {2, 0, 77, kCalyraCharNormal, kNatural},
      {3, 0, 77, kCalyraCharNormal, 2.5f},
      {4, 0, kSpace, kCalyraCharWordSpace, kNatural},
      {5, 0, kSpace, kCalyraCharFlushSpace, kNatural},
      {6, 0, kSpace, kCalyraCharTab, 0},
      {7, 0, kSpace, kCalyraCharMarginTab, 0},
      {9, 4, 77, kCalyraCharNormal, 4},
      {9, 0, kSpace, kCalyraCharHidden, 0},  // a late width of 0 hides
      {10, 0, kSpace, kCalyraCharIndentTab, 0},
      {42, 0, G('X'), kCalyraCharNormal, kNatural},  // unknown kinds count as none
  };
  // A new Line for each case keeps exceptions, log and recorded calls from leaking into the next
  // one.
  for (const Case& c : cases) {
    Line line(U"aXb");
    line.style.fExceptions['X'] = {CalyraExceptionKind(c.kind), 77, 2.5f};
    line.style.fExceptionWidth = c.exceptionWidth;
    ASSERT_EQ(line.Shape(), 3) << c.kind;
    EXPECT_EQ(line.env.Glyphs(), (std::vector<int>{G('a'), c.glyph, G('b')})) << c.kind;
    const JustificationData& r = line.C().fJustificationData[1];
    EXPECT_EQ(r.fCharType, c.type) << c.kind;
    EXPECT_EQ(r.fAdvance, c.advance) << c.kind;
    ExpectConsistent(line.C(), 3);
    // The late width is asked at the host's own position.
    if (c.kind == 9)
      for (int p : line.env.fClient.fExceptionWidthPositions) {
        EXPECT_EQ(p, 1);
      }
  }
}

TEST(Exceptions, HostGlyphsWaitForTheMainFont) {
  // No locks, complementary fonts always on, script fallback never, so a glyph can come only from
  // the main or the complementary font.
  Env env(false, 1, 0);
  FakeFont comp = LatinFont("Comp");
  // Replaces the whole map, leaving no 'X' in the complementary font. The accented letter exists
  // only here, as 501, and 'X' must return to the main font, index 0, for its host glyph 77.
  comp.fCmap = {{0x20, 3}, {0xE9, 501}};
  FakeStyle style;
  style.fFont = env.Add(LatinFont());
  style.fH = style.fV = 12;
  style.fComplementary = env.Add(comp);
  style.fExceptions['X'] = {kCalyraExceptionGlyphWidth, 77, 2.5f};
  env.SetText(U"\u00E9X");
  env.fComposer->CreateRun(&style, 0, 2);
  ASSERT_EQ(env.fComposer->DoShaping(0), 2);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{501, 77}));
  EXPECT_EQ(env.fComposer->fCompIndexes[1], 0);
}

// The cases place hidden characters in the middle, at both ends, side by side and as the whole
// line. Each character keeps one glyph, so the same index serves the text and the justification
// records.
TEST(Exceptions, HiddenCharactersGoBackWhereTheyBelong) {
  struct Case {
    std::u32string text;
    std::vector<int> glyphs;
  } cases[] = {
      {U"a~b", {G('a'), kSpace, G('b')}},
      {U"~~", {kSpace, kSpace}},
      {U"ab~", {G('a'), G('b'), kSpace}},
      {U"~a~~b~", {kSpace, G('a'), kSpace, kSpace, G('b'), kSpace}},
  };
  for (const Case& c : cases) {
    Line line(c.text);
    line.style.fExceptions['~'] = {kCalyraExceptionHidden};
    int n = int(c.text.size());
    ASSERT_EQ(line.Shape(), n);
    EXPECT_EQ(line.env.Glyphs(), c.glyphs);
    for (int i = 0; i < n; ++i)
      EXPECT_EQ(line.C().fJustificationData[i].fCharType == kCalyraCharHidden,
                c.text[i] == U'~');
    ExpectConsistent(line.C(), n);
  }
}

TEST(Exceptions, HiddenCharactersInsideALigature) {
  FakeFont font = LatinFont();
  constexpr ZuOTTag kLiga = ZuMakeOTTag("liga");
  font.fFeatures.push_back({kLiga, "", ""});
  // The rule needs 'f' directly before 'i'. In "f~i~" that holds only while the hidden characters
  // are out of the way, so glyph 900 also proves that they were moved before shaping.
  font.fRules.push_back({kLiga, {G('f'), G('i')}, {900}});
  Line line(U"f~i~", font);
  line.style.fExceptions['~'] = {kCalyraExceptionHidden};
  line.style.fLigatures = true;
  ASSERT_EQ(line.Shape(), 4);
  // The first hidden glyph merges into the ligature, the last follows it.
  EXPECT_EQ(line.env.Glyphs(), (std::vector<int>{900, kSpace}));
  ExpectConsistent(line.C(), 4);
}

TEST(Exceptions, HiddenGlyphAfterAMergeReadsThePenOfTheReplayedLine) {
  // "f h1 i h2": both hidden characters moved to the front, then "fi"
  // ligated; h1 merges into the ligature and h2 ends the line.
  Env env;
  Probe& c = *env.fComposer;
  SubstitutionLog& log = c.GetLog();
  log.Reset();
  log.SetInputCount(4);
  log.SetOutputCount(4);
  // Nothing was logged before the hiding moves, so their records start at 0.
  c.fLogSizeBeforeHiding = 0;
  // The moves build on each other: "f h1 i h2" becomes "h1 f i h2", then "h1 h2 f i". The second
  // one targets 1 because h1 already holds 0, and its source is still 3 because the first move
  // shifted nothing behind position 1.
  log.RecordMove(1, 0, 1);
  log.RecordMove(3, 1, 1);
  // The ligature sits at 2, behind both hidden glyphs, and joins positions 2 and 3, leaving three
  // glyphs: h1, h2 and 900.
  log.StartLigature(2, 0);
  log.LigatureComponent(2);
  log.LigatureComponent(3);
  log.EndLigature(2, 0);
  c.fHiddenPositions.Resize(0);
  // These are positions in the input text, 1 for h1 and 3 for h2, not where the moves put them.
  c.fHiddenPositions.Append(1);
  c.fHiddenPositions.Append(3);
  c.fStrikes.Resize(3);
  c.fStrikes[0] = {3, 0, 0};
  c.fStrikes[1] = {3, 0, 0};
  c.fStrikes[2] = {900, 4, 0};
  c.fWidth = 10;
  // Every per-glyph array gets the three entries that remain after the ligature, matching the
  // strikes.
  for (ZuVector<void*>* v : {&c.fStyles, &c.fEndStyles}) v->Resize(3, nullptr);
  c.fLevels.Resize(3, 0);
  c.fUnicodes.Resize(3, 0u);
  c.fCompIndexes.Resize(3, 0);
  c.fJustificationData.Resize(3, JustificationData{});
  // Marks the arrays as already in step with the log. It has to follow the last record, or the
  // ligature would count as not yet applied to arrays that are already three long.
  c.fSyncedLogSize = log.GetSubsSize();
  c.RestoreZWS();
  ASSERT_EQ(c.GetNumStrikes(), 2);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{900, 3}));
  // h2 now ends the line, so its pen is the line width of 10, not the 0 it had at the front.
  EXPECT_FLOAT_EQ(c.fStrikes[1].fX, 10);
  EXPECT_EQ(log.Verify(4, 2), 0);
  EXPECT_EQ(c.fJustificationData.Size(), 2);
}

TEST(AutoText, LengthsAndAnswers) {
  struct Case {
    const char* name;
    std::vector<uint32_t> text;
    // Lengths the client reports, one per ask, in place of the real text length. With {70, 90} the
    // second answer exceeds the 70 announced first, and 70 characters are kept.
    std::vector<int> claimed;
    int shownLength;  // characters in place of '#'
    int asks;
  } cases[] = {
      {"empty text deletes the character", {}, {}, 0, 1},
      {"one character", {'x'}, {}, 1, 1},
      {"three characters", {'x', 'y', 'z'}, {}, 3, 1},
      {"over 64 asks once more", std::vector<uint32_t>(70, 'q'), {}, 70, 2},
      {"a negative length keeps the character", {'x'}, {-4}, 1, 1},
      {"a second larger answer is cut", std::vector<uint32_t>(80, 'q'), {70, 90}, 70, 2},
  };
  for (const Case& c : cases) {
    Line line(U"a#b");
    line.style.fExceptions['#'] = {kCalyraExceptionAutoText};
    line.style.fAutoTexts[1] = {c.text, c.claimed};
    ASSERT_EQ(line.Shape(), 3) << c.name;
    // The 2 stands for 'a' and 'b'; an empty text leaves just those two glyphs.
    EXPECT_EQ(line.C().GetNumStrikes(), 2 + c.shownLength) << c.name;
    EXPECT_EQ(line.env.fClient.Calls("GetAutoText"), c.asks) << c.name;
    if (c.claimed.size() == 1 && c.claimed[0] < 0) {
      EXPECT_EQ(line.env.Glyphs()[1], G('#')) << c.name;
    }
    // The neighbours keep their levels.
    EXPECT_EQ(line.C().fLevels[0], 0);
    ExpectConsistent(line.C(), 3);
  }
}

// Level 0 nests at 2, where digits stay. Level 1 nests at 3, and digits, which run left to right,
// go up to the even level 4. Near the top the result stops at 254, the largest even value a
// uint8_t holds.
TEST(AutoText, NestsOneEmbeddingAboveTheCharacter) {
  struct Case {
    const char* name;
    uint8_t level;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"digits at level 1 run left to right", 1, {4, 4}},
      {"level 0", 0, {2, 2}},
      {"levels near the top are capped, direction kept", 253, {254, 254}},
      {"the top level", 255, {254, 254}},
  };
  for (const Case& c : cases) {
    Line line(U"\u05D0#\u05D1");
    line.style.fExceptions['#'] = {kCalyraExceptionAutoText};
    line.style.fAutoTexts[1] = {{'1', '2'}};
    line.env.SetLevels({c.level, c.level, c.level}, 1);
    ASSERT_EQ(line.Shape(), 3) << c.name;
    ASSERT_EQ(line.C().GetNumStrikes(), 4);
    EXPECT_EQ(line.C().fLevels[1], c.expected[0]) << c.name;
    EXPECT_EQ(line.C().fLevels[2], c.expected[1]) << c.name;
    EXPECT_EQ(line.C().fLevels[0], c.level);
  }
}

// Hyphen texts add glyphs but no input characters, so Shape still returns the length of the host's
// text and the log has to account for the extra glyphs.
TEST(Hyphens, StartAndEndTexts) {
  struct Case {
    const char* name;
    std::u32string text, start, end;
    std::vector<int> glyphs;
  } cases[] = {
      {"both", U"ab", U"<", U"->", {G('<'), G('a'), G('b'), G('-'), G('>')}},
      {"a line ending with - gets no second -", U"a-", U"", U"-", {G('a'), G('-')}},
      {"only the part after the dashes", U"a-", U"", U"--x", {G('a'), G('-'), G('x')}},
      {"Hebrew takes the maqaf", U"\u05D0", U"", U"-", {0, 0}},
      {"a start hyphen before a tab stays a character", U"\tb", U"-", U"",
       {G('-'), kSpace, G('b')}},
  };
  for (const Case& c : cases) {
    Line line(c.text);
    line.style.fExceptions['\t'] = {kCalyraExceptionTab};
    line.C().SetStartOfLineHyphen(reinterpret_cast<const unsigned int*>(c.start.data()),
                                  int(c.start.size()));
    line.C().SetEndOfLineHyphen(reinterpret_cast<const unsigned int*>(c.end.data()),
                                int(c.end.size()));
    int n = int(c.text.size());
    ASSERT_EQ(line.Shape(), n) << c.name;
    EXPECT_EQ(line.env.Glyphs(), c.glyphs) << c.name;
    ExpectConsistent(line.C(), n);
    if (c.end == U"-" && c.text == U"\u05D0") {
      // The Latin font has neither Hebrew character, so both glyphs are 0 and only the stored code
      // point tells the maqaf from a plain hyphen.
      EXPECT_EQ(line.C().fUnicodes[1], 0x5BEu);
    }
    if (c.start == U"-") {
      EXPECT_EQ(line.C().fJustificationData[0].fCharType, kCalyraCharNormal) << c.name;
      EXPECT_EQ(line.C().fJustificationData[1].fCharType, kCalyraCharTab) << c.name;
    }
  }
}

// A cluster's length is an unsigned char, so 'a' with 300 marks, 301 characters, is stored as 255
// and then 46. Characters that stand alone, such as 'x' and 'y', store nothing.
TEST(Clusters, StoredByCharacterKind) {
  std::u32string longCluster = U"a" + std::u32string(300, U'\u0301');
  struct Case {
    const char* name;
    std::u32string text;
    std::vector<std::pair<int, int>> clusters;
  } cases[] = {
      {"Devanagari letters store none", U"\u0915\u0916\u0917", {}},
      {"a base with two marks", U"xa\u0301\u0302y", {{1, 3}}},
      {"a cluster longer than 255", longCluster, {{0, 255}, {255, 46}}},
  };
  for (const Case& c : cases) {
    Line line(c.text);
    int n = int(c.text.size());
    ASSERT_EQ(line.Shape(), n) << c.name;
    std::vector<std::pair<int, int>> got;
    const SubstitutionLog& log = line.C().GetLog();
    // The token carries the position between calls and must start at 0.
    int token = 0, start = 0;
    unsigned char length = 0;
    while (log.NextCluster(token, start, length)) got.push_back({start, length});
    EXPECT_EQ(got, c.clusters) << c.name;
  }
}

TEST(ClusterStep, VariationSelectorsAndZeroAdvanceCharacters) {
  FakeFont font = LatinFont();
  font.fVariants[{'a', 0xFE0F}] = 444;
  font.fVariants[{'b', 0xFE00}] = 0;  // .notdef: the selector is shaped apart
  // Gives each of these characters a glyph of its own, for example 1004 for U+200C and 1039 for
  // U+FE0F, so a result of 444 or 3 cannot come from a plain lookup.
  for (uint32_t c : {0x200Cu, 0x200Du, 0x200Eu, 0x200Fu, 0xDu, 0xAu, 0xFE0Fu, 0xFE00u})
    font.fCmap[c] = int32_t(1000 + c % 100);
  {
    Line line(U"a\uFE0Fc", font);
    ASSERT_EQ(line.Shape(), 3);
    EXPECT_EQ(line.env.Glyphs(), (std::vector<int>{444, G('c')}));
    // One type per input character: the pair's selector copies the base.
    EXPECT_EQ(line.C().fInputCharTypes.Size(), 3);
    ExpectConsistent(line.C(), 3);
  }
  {
    Line line(U"b\uFE00", font);
    ASSERT_EQ(line.Shape(), 2);
    // The selector's glyph becomes a zero-width space once positioned.
    EXPECT_EQ(line.env.Glyphs(), (std::vector<int>{G('b'), 3}));
    EXPECT_TRUE(line.C().fJustificationData[1].fFlags & JustificationData::kReplaceByZWSpace);
    EXPECT_EQ(line.C().GetAdvanceWidth(1), 0);
    ExpectConsistent(line.C(), 2);
  }
  Line line(U"a\u200C\u200D\u200E\u200F\r\nb", font);
  ASSERT_EQ(line.Shape(), 8);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(line.C().fJustificationData[i].fAdvance, 0) << i;
  }
  EXPECT_EQ(line.C().fJustificationData[7].fAdvance, kNatural);
  // Index 2 is the joiner U+200D and index 1 the non-joiner U+200C; both have no advance, but only
  // the joiner forces a join.
  EXPECT_TRUE(line.C().fJustificationData[2].IsJoinForced());
  EXPECT_FALSE(line.C().fJustificationData[1].IsJoinForced());
  ExpectConsistent(line.C(), 8);
}

TEST(ClusterStep, VariationSelectorPairIsOneGroupRecord) {
  FakeFont font = LatinFont();
  font.fVariants[{'a', 0xFE0F}] = 444;
  Line line(U"a\uFE0F", font);
  Probe& c = line.C();
  ASSERT_EQ(line.Shape(), 2);
  // One glyph and one group record; the two characters kept two types.
  EXPECT_EQ(c.fInputCharTypes.Size(), 2);
  EXPECT_EQ(c.GetNumStrikes(), 1);
  int groups = 0, records = 0;
  // Walks the log from its first record. One record in total means the pair was not also logged as
  // a deletion of the selector.
  SubstitutionLogIterator it(&c.GetLog(), 0);
  while (it.GetRecord()) {
    ++records;
    if (it.Operation() == kSLGroup) ++groups;
  }
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(records, 1);
}

TEST(Sync, FeaturesFollowTheLog) {
  // A feature over characters 3..5 after a one-to-two substitution at 4
  // covers glyphs 3..6.
  Env env;
  Probe& c = *env.fComposer;
  env.SetText(U"abcdefg");
  c.GetLog().Reset();
  c.GetLog().SetInputCount(7);
  c.GetLog().SetOutputCount(7);
  // Character 4 becomes glyphs 4 and 5, which pushes character 5 to glyph 6; the range's start at
  // 3 lies before the change and stays.
  c.GetLog().RecordMultiple(2, 4);
  CalyraFeatureSet source, target;
  source.Add(int(ZuMakeOTTag("smcp")), -1, 3, 5);
  ASSERT_EQ(c.SyncFeatureSet(source, target, 0), 0);
  ASSERT_EQ(target.Count(), 1);
  EXPECT_EQ(target[0].fFirst, 3);
  EXPECT_EQ(target[0].fLast, 6);
}

TEST(GlyphOutput, CleanupPassesReplacePlaceholdersAndMarkers) {
  FakeFont font = LatinFont();
  // The font has a glyph for the selector but no variant of the pair and no U+0301, so the mark
  // has to be faked and the selector is shaped on its own.
  font.fCmap[0xFE0F] = 1015;
  Line line(U"a\u0301\uFE0F", font);
  ASSERT_EQ(line.Shape(), 3);
  Probe& c = line.C();
  ASSERT_EQ(c.GetNumStrikes(), 3);
  // Positioning ran the clean-up passes: the faked mark is .notdef already,
  // and running them again changes nothing.
  EXPECT_EQ(line.env.Glyphs(), (std::vector<int>{G('a'), 0, kSpace}));
  CalyraOutputRun run;
  c.InitOutputRunEnum(0);
  ASSERT_TRUE(c.NextOutputRun(run, 0));
  // The clean-up passes work on the prepared run, so the enumeration and this call come first.
  c.PrepareRun(run);
  c.CleanupFakedGlyphs();
  c.CleanupMarkerGlyphs();
  // The faked mark becomes .notdef, the selector a zero-advance space.
  EXPECT_EQ(line.env.Glyphs(), (std::vector<int>{G('a'), 0, kSpace}));
  EXPECT_EQ(c.fJustificationData[2].fAdvance, 0);
}
