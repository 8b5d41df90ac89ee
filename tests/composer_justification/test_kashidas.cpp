// Kashidas on the fake host: their insertion into one join, the even
// spread of method 2, the one lengthening per word of method 3, the undoing
// of a trial, and a leader tab after lengthened text.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>

#include "ArabicJustificationEnv.h"
#include "ZuTestHooks.h"

using namespace arabtest;

namespace {

// beh beh beh beh, composed only: strikes 5 apart.
void ComposeFourBeh(ArabicLine& line) {
  ASSERT_EQ(line.Compose({kBeh, kBeh, kBeh, kBeh}, 0, 0), 4);
  ASSERT_EQ(line.c().GetNumStrikes(), 4);
}

}  // namespace

TEST(Kashidas, InsertKashidaFillsTheAmountFromAPartialFirstKashida) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* fName;
    int fGlyph;
    float fWidth, fAmount;
    std::vector<float> fAdvances;  // of the kashidas inserted before glyph 2
  } cases[] = {
      {"a partial and two whole", 0x640, 10, 25, {5, 10, 10}},
      {"two whole", 0x640, 10, 20, {10, 10}},
      {"below one width", 0x640, 10, 5, {}},
      {"nothing asked", 0x640, 10, 0, {}},
      {"a negative amount", 0x640, 10, -30, {}},
      {"no kashida glyph", -1, 10, 25, {}},
      {"a zero-advance kashida", 0x640, 0, 25, {}},
      {"a negative width", 0x640, -10, 25, {}},
      {"an infinite amount", 0x640, 10, inf, {}},
      {"a width that is not a number", 0x640, nan, 25, {}},
      {"far too many", 0x640, 1e-6f, 1e6f, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fName);
    ArabicLine line;
    ComposeFourBeh(line);
    pipetest::Probe& c = line.c();
    std::vector<ZuRealGlyphPoint> before(c.GetStrikes(), c.GetStrikes() + 4);
    int logSize = c.GetLog().GetSubsSize();
    float width = c.GetWidth();
    float inserted = c.InsertKashida(k.fGlyph, k.fWidth, 2, k.fAmount);
    int total = int(k.fAdvances.size());
    float sum = 0;
    for (float a : k.fAdvances) sum += a;
    EXPECT_FLOAT_EQ(inserted, sum);
    ASSERT_EQ(c.GetNumStrikes(), 4 + total);
    EXPECT_FLOAT_EQ(c.GetWidth(), width + sum);
    // The kashidas stand from where glyph 2 stood; it and glyph 3 move by
    // the whole amount.
    float x = before[2].fX;
    for (int j = 0; j < total; ++j) {
      EXPECT_EQ(c.GetStrikes()[2 + j].fGlyphID, k.fGlyph);
      EXPECT_FLOAT_EQ(c.GetStrikes()[2 + j].fX, x);
      EXPECT_FLOAT_EQ(c.fGlyphWidths[2 + j], k.fAdvances[size_t(j)]);
      x += k.fAdvances[size_t(j)];
    }
    for (int j = 2; j < 4; ++j) {
      EXPECT_EQ(c.GetStrikes()[j + total].fGlyphID, before[size_t(j)].fGlyphID);
      EXPECT_FLOAT_EQ(c.GetStrikes()[j + total].fX, before[size_t(j)].fX + sum);
    }
    // One record: glyph 2 became the kashidas and itself.
    const uint16_t* words = c.GetLog().GetSubs();
    if (total == 0) {
      EXPECT_EQ(c.GetLog().GetSubsSize(), logSize);
    } else {
      ASSERT_EQ(c.GetLog().GetSubsSize(), logSize + 2);
      EXPECT_EQ(words[logSize], 0x8100 | (total + 1));
      EXPECT_EQ(words[logSize + 1], 2);
      EXPECT_EQ(c.GetLog().Verify(4, 4 + total), 0);
    }
    // Every per-strike array stays one longer than the strikes, with zero
    // kern points for the kashidas.
    for (int size : {c.fGlyphWidths.Size(), c.fKernXOffsets.Size(), c.fKernYOffsets.Size(),
                     c.fDistDiacShifts.Size()})
      EXPECT_EQ(size, 5 + total);
    for (int j = 0; j < total; ++j) {
      EXPECT_EQ(c.fDistDiacShifts[2 + j].fX, 0);
      EXPECT_EQ(c.fDistDiacShifts[2 + j].fY, 0);
      EXPECT_EQ(c.fKernXOffsets[2 + j], 0);
    }
    EXPECT_EQ(c.InsertKashida(0x640, 10, -1, 25), 0) << "an index outside the line";
    EXPECT_EQ(c.InsertKashida(0x640, 10, c.GetNumStrikes(), 25), 0);
  }
}

TEST(Kashidas, AnUndoneTrialLeavesEverythingAsBefore) {
  ArabicLine line;
  static const unsigned int kDots[] = {'.', 0};
  ASSERT_EQ(line.Compose({kBeh, kBeh, kBeh, '\t', kBeh, kBeh}, 1, 100, "",
                         [](pipetest::Probe& c) { c.AddTabStop(kZuTabLeft, 60, 0, kDots); }),
            6);
  pipetest::Probe& c = line.c();
  ASSERT_GT(c.fEffectiveTabStops.Size(), 0);
  auto strikes = [&] {
    std::vector<std::tuple<int, float, float>> s;
    for (int i = 0; i < c.GetNumStrikes(); ++i)
      s.emplace_back(c.GetStrikes()[i].fGlyphID, c.GetStrikes()[i].fX, c.GetStrikes()[i].fY);
    return s;
  };
  auto floats = [](const ZuVector<float>& v) {
    return std::vector<float>(v.PeekArray(), v.PeekArray() + v.Size());
  };
  auto words = [&] {
    return std::vector<uint16_t>(c.GetLog().GetSubs(),
                                 c.GetLog().GetSubs() + c.GetLog().GetSubsSize());
  };
  auto stops = [&] {
    std::vector<int> s;
    for (int e = 0; e < c.fEffectiveTabStops.Size(); ++e)
      s.push_back(c.fEffectiveTabStops[e].GetGlyphPosition());
    return s;
  };
  auto strikesBefore = strikes();
  auto widthsBefore = floats(c.fGlyphWidths);
  auto kernXBefore = floats(c.fKernXOffsets);
  auto wordsBefore = words();
  auto stopsBefore = stops();
  int kernPoints = c.fDistDiacShifts.Size(), output = c.GetLog().GetOutputCount();
  float width = c.GetWidth();

  ASSERT_TRUE(c.BeginJustificationTrial());
  EXPECT_GT(c.InsertKashida(0x640, 5, 2, 12), 0);
  EXPECT_GT(c.InsertKashida(0x640, 5, 1, 5), 0);
  EXPECT_NE(stops(), stopsBefore) << "the tab glyph moved on";
  c.UndoJustificationTrial();

  EXPECT_EQ(strikes(), strikesBefore);
  EXPECT_EQ(floats(c.fGlyphWidths), widthsBefore);
  EXPECT_EQ(floats(c.fKernXOffsets), kernXBefore);
  EXPECT_EQ(c.fDistDiacShifts.Size(), kernPoints);
  EXPECT_EQ(words(), wordsBefore);
  EXPECT_EQ(c.GetLog().GetOutputCount(), output);
  EXPECT_EQ(stops(), stopsBefore);
  EXPECT_EQ(c.GetWidth(), width);
}

namespace {

// Glyphs of a line written with K for a kashida, the form glyph's letter
// otherwise (b beh, s seen, j a beh alternate, r a stretched beh, _ space).
std::string Shape(const std::vector<int>& glyphs) {
  std::string s;
  for (int g : glyphs) {
    if (g == int(kTatweel))
      s += 'K';
    else if (g == ' ')
      s += '_';
    else if (g == kSeenInit)
      s += 's';
    else if (g >= 0xFE8F && g <= 0xFE92)
      s += 'b';
    else if (g == Jalt(kBehFina))
      s += 'j';
    else if (g >= Stretched(0xFE8F) && g <= Stretched(0xFEB4))
      s += 'r';
    else
      s += '?';
  }
  return s;
}

const std::u32string kFourAndTwo = {kBeh, kBeh, kBeh, kBeh, ' ', kBeh, kBeh};
const std::u32string kThreeAndThree = {kBeh, kBeh, kBeh, ' ', kBeh, kBeh, kBeh};
const std::u32string kSeenWord = {kSeen, kBeh, kBeh, ' ', kBeh, kBeh};
const std::u32string kThreeAndTwo = {kBeh, kBeh, kBeh, ' ', kBeh, kBeh};

struct MethodCase {
  const char* fName;
  int fMethod;
  std::u32string fText;
  float fWidth;
  ArabicExtras fExtras;
  std::string fStyles;
  std::string fShape;  // the glyphs after justification
  // The connection classes after it, where the case shows them (a join
  // that got its lengthening, or lost it, is consumed: 4).
  std::vector<int> fConnections = {};
};

}  // namespace

// Each line ends on its width (or, too long, keeps its glyphs); the glyphs
// show where the lengthening went.
TEST(Kashidas, WhereEachMethodLengthens) {
  const ArabicExtras plain{false, false}, stretch{false, true}, halfStretch{false, true, false};
  const MethodCase cases[] = {
      // Method 2: shares of 10 and 7.5 per join, equal within a word.
      {"even: both words", 2, kFourAndTwo, 80, {}, "", "bKKbKKbKKb_bKKb"},
      // The two-letter word's share stays below one kashida: it gets none.
      {"even: a word whose share is too small", 2, kFourAndTwo, 60, {}, "", "bKKbKKbKKb_bb"},
      {"even: a frozen word", 2, kFourAndTwo, 80, {}, "FFFFFAA", "bbbb_bKKb"},
      {"even: too long", 2, kFourAndTwo, 20, {}, "", "bbbb_bb"},
      // Method 3: both alternates fit; then only one; then none.
      {"alternates: both fit", 3, kThreeAndThree, 41, {}, "", "bbj_bbj"},
      {"alternates: one fits", 3, kThreeAndThree, 38, {}, "", "bbb_bbj"},
      {"alternates: none fits", 3, kThreeAndThree, 37, {}, "", "bbb_bbb"},
      {"alternates: frozen glyphs get none", 3, kThreeAndThree, 41, {}, "FFFAAAA", "bbb_bbj"},
      {"alternates: too long", 3, kThreeAndThree, 30, {}, "", "bbb_bbb"},
      // One kashida per word, at the class 2 join after seen.
      {"Naskh: class 2 first", 3, kSeenWord, 50, plain, "", "sKbb_bKb"},
      {"Naskh: class 1", 3, kThreeAndTwo, 50, plain, "", "bbKb_bKb"},
      {"Naskh: frozen joins", 3, kThreeAndTwo, 50, plain, "FFFFFF", "bbb_bb"},
      // Stretched pairs where the font stretches both letters.
      {"stretched pairs", 3, kThreeAndTwo, 50, stretch, "", "brr_rr", {0, 4, 1, 0, 0, 1}},
      // Only the letter before the join changes: the pair goes back and the
      // word keeps its join unlengthened.
      {"half a stretched pair", 3, kThreeAndTwo, 50, halfStretch, "", "bbb_bb", {0, 4, 4, 0, 0, 4}},
  };
  for (const MethodCase& k : cases) {
    SCOPED_TRACE(k.fName);
    ArabicLine line(k.fExtras);
    int n = int(k.fText.size());
    ASSERT_EQ(line.Compose(k.fText, k.fMethod, k.fWidth, k.fStyles), n);
    pipetest::ExpectConsistent(line.c(), n);
    EXPECT_EQ(Shape(line.Glyphs()), k.fShape);
    if (!k.fConnections.empty()) {
      std::vector<int> connections;
      for (int i = 0; i < line.c().GetNumStrikes(); ++i)
        connections.push_back(line.c().fJustificationData[i].fConnection);
      EXPECT_EQ(connections, k.fConnections);
    }
    float natural = kAdvance * n;
    if (k.fWidth > natural) {
      EXPECT_NEAR(line.c().GetWidth(), k.fWidth, 1e-3f);
    }
    // Kashidas stand only at joins that may be lengthened: after a letter
    // and before one of the same word.
    std::string shape = Shape(line.Glyphs());
    for (size_t i = 0; i < shape.size(); ++i)
      if (shape[i] == 'K') {
        EXPECT_GT(i, 0u);
        EXPECT_NE(shape[i - 1], '_');
        EXPECT_LT(i + 1, shape.size());
      }
  }
}

TEST(Kashidas, EvenKashidasShareEachWordsLengthening) {
  ArabicLine line;
  ASSERT_EQ(line.Compose(kFourAndTwo, 2, 80), 7);
  // Per letter of the first word, the kashidas before it and the space
  // they take: the same at each join.
  const ZuRealGlyphPoint* s = line.c().GetStrikes();
  std::vector<float> joins;
  int previousLetter = -1;
  for (int i = 0; i < line.c().GetNumStrikes(); ++i) {
    if (s[i].fGlyphID == int(kTatweel)) continue;
    if (s[i].fGlyphID == ' ') break;
    if (previousLetter >= 0) joins.push_back(s[i].fX - s[previousLetter].fX - kAdvance);
    previousLetter = i;
  }
  ASSERT_EQ(joins.size(), 3u);
  EXPECT_GE(joins[0], kAdvance) << "at least the widest kashida";
  for (float j : joins) EXPECT_NEAR(j, joins[0], 1e-4f);
}

TEST(Kashidas, TrialsThatAreNotOneToOneKeepTheirGlyphs) {
  struct Case {
    const char* fName;
    FakeLayoutAnswer fAnswer;
  };
  FakeLayoutAnswer ligature, multiple, failed;
  ligature.fSubsts = {{FakeSubst::kLigature, 1, {0xE0FF}, 2}};
  multiple.fSubsts = {{FakeSubst::kMultiple, 2, {Jalt(kBehFina), 0x640}}};
  failed.fResult = 1;
  failed.fSubsts = {{FakeSubst::kSingle, 2, {Jalt(kBehFina)}}};
  const Case cases[] = {{"a ligature", ligature}, {"a multiple", multiple}, {"a failed call", failed}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fName);
    ArabicLine line;
    // The font's self-test (which asks for "jalt" too) runs in a first
    // composition; the answer serves the trial of the second.
    ASSERT_EQ(line.Compose(kThreeAndThree, 0, 0), 7);
    line.fEnv.fAccess.fAnswersOnlyWith = Tag("jalt");
    line.fEnv.fAccess.fLayoutAnswers.push_back(k.fAnswer);
    ASSERT_EQ(line.Compose(kThreeAndThree, 3, 41), 7);
    EXPECT_TRUE(line.fEnv.fAccess.fLayoutAnswers.empty());
    pipetest::ExpectConsistent(line.c(), 7);
    // The one run lost its alternates: no second trial, no alternate, and
    // the line still ends on its width.
    EXPECT_EQ(line.CallsWith("jalt").size(), 1u);
    EXPECT_EQ(line.Count(Jalt(kBehFina)), 0);
    EXPECT_NEAR(line.c().GetWidth(), 41, 1e-3f);
  }
}

// The alternates are asked for over the glyphs that are not frozen, with
// the first alternate; the main log records none of them.
TEST(Kashidas, AlternatesAreTriedOverUnfrozenGlyphsThroughALocalLog) {
  ArabicLine line;
  ASSERT_EQ(line.Compose(kThreeAndThree, 3, 41, "FFFAAAA"), 7);
  std::vector<zutest::FakeLayoutCall> calls = line.CallsWith("jalt");
  ASSERT_FALSE(calls.empty());
  const zutest::FakeLayoutCall& call = calls.front();
  ASSERT_EQ(call.fTags.size(), 1u);
  EXPECT_EQ(call.fRanges, (std::vector<int>{3, 6})) << "the space is not frozen";
  EXPECT_EQ(call.fChoices, (std::vector<int>{1}));
  EXPECT_EQ(line.c().GetLog().GetSubsSize(), 0) << "one-to-one alternates stay out of the log";
}

TEST(Kashidas, StretchRequestsBecomeOnePairPerWord) {
  struct Case {
    const char* fName;
    std::vector<std::pair<int, int>> fRequests;  // "strr" ranges
    std::vector<std::pair<std::string, int>> fAsked;  // what the font is asked for
    std::vector<int> fConnections;
    std::string fShape;
  } cases[] = {
      // The last requested letter of each word before a stretchable join.
      {"one pair per word", {{0, 1}, {4, 5}},
       {{"strr", 1}, {"strl", 2}, {"strr", 5}, {"strl", 6}}, {0, 4, 4, 0, 0, 4, 4}, "brr_brr"},
      {"a word without a request keeps its joins", {{0, 0}}, {{"strr", 0}, {"strl", 1}},
       {0, 4, 4, 0, 0, 1, 1}, "rrb_bbb"},
      // A request on the line's last glyph has no join after it.
      {"the last glyph", {{6, 6}}, {}, {0, 1, 1, 0, 0, 1, 1}, "bbb_bbb"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fName);
    ArabicLine line({false, true});
    ASSERT_EQ(line.Compose(kThreeAndThree, 0, 0, "",
                           [&](pipetest::Probe& c) {
                             for (auto [first, last] : k.fRequests)
                               EXPECT_EQ(c.AddOTFeature(int(Tag("strr")), 1, first, last), 0);
                           }),
              7);
    pipetest::ExpectConsistent(line.c(), 7);
    std::vector<std::pair<std::string, int>> asked;
    for (const zutest::FakeLayoutCall& call : line.CallsWith("strl")) {
      for (size_t t = 0; t < call.fTags.size(); ++t) {
        std::string tag = jointest::TagName(call.fTags[t]);
        if (tag != "strr" && tag != "strl") continue;
        EXPECT_EQ(call.fChoices[t], 1);
        for (int i = call.fRanges[2 * t]; i <= call.fRanges[2 * t + 1]; ++i) asked.push_back({tag, i});
      }
    }
    std::sort(asked.begin(), asked.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(asked, k.fAsked);
    std::vector<int> connections;
    for (int i = 0; i < 7; ++i) connections.push_back(line.c().fJustificationData[i].fConnection);
    EXPECT_EQ(connections, k.fConnections);
    EXPECT_EQ(Shape(line.Glyphs()), k.fShape);
  }
}

// Kashidas move the tab glyphs after them, and the stops that leaders are
// later laid out from follow.
TEST(Kashidas, KashidasMoveTheTabGlyphsAfterThem) {
  static const unsigned int kDots[] = {'.', 0};
  ArabicLine line;
  std::u32string text = {kBeh, kBeh, '\t', kBeh, kBeh, '\t', kBeh};
  ASSERT_EQ(line.Compose(text, 1, 0, "",
                         [](pipetest::Probe& c) {
                           c.AddTabStop(kZuTabLeft, 30, 0, nullptr);
                           c.AddTabStop(kZuTabLeft, 60, 0, kDots);
                         }),
            7);
  pipetest::Probe& c = line.c();
  auto stops = [&] {
    std::vector<int> g;
    for (int e = 0; e < c.fEffectiveTabStops.Size(); ++e)
      g.push_back(c.fEffectiveTabStops[e].GetGlyphPosition());
    return g;
  };
  std::vector<int> before = stops();
  ASSERT_GE(before.size(), 2u);
  // Two kashidas in the first word move every stop; then one before the
  // second word's last letter moves only the stops after it.
  ASSERT_GT(c.InsertKashida(0x640, 5, 1, 10), 0);
  std::vector<int> moved = stops();
  for (size_t e = 0; e < before.size(); ++e)
    EXPECT_EQ(moved[e], before[e] >= 1 ? before[e] + 2 : before[e]);
  int at = moved[0] + 2;
  ASSERT_GT(c.InsertKashida(0x640, 5, at, 5), 0);
  std::vector<int> after = stops();
  for (size_t e = 0; e < before.size(); ++e)
    EXPECT_EQ(after[e], moved[e] >= at ? moved[e] + 1 : moved[e]);
  for (int g : after) {
    if (g < 0) continue;
    ASSERT_LT(g, c.GetNumStrikes());
    EXPECT_NE(c.GetStrikes()[g].fGlyphID, int(kTatweel)) << "the stop still names its tab";
    EXPECT_TRUE(c.GetStrikes()[g].fGlyphID < 0xFE8F || c.GetStrikes()[g].fGlyphID > 0xFE92);
  }
}

// Every allocation of a line lengthened by alternates, stretched pairs and
// kashidas failing in turn: the composition fails whole (-5, no strikes) or
// gives the line, and gives the same line again once memory is back.
TEST(Kashidas, EveryFailingAllocationGivesMinusFiveOrTheLine) {
  const std::u32string text = {kSeen, kBeh, kBeh, ' ', kBeh, kBeh, kBeh, ' ', kBeh, kBeh};
  const int n = int(text.size());
  struct Case {
    int fMethod;
    ArabicExtras fExtras;
    bool fKashidas;  // else alternates or stretched pairs
  } cases[] = {{2, {true, true}, true}, {3, {true, true}, false}, {3, {false, false}, true}};
  for (const Case& k : cases) {
    const int method = k.fMethod;
    SCOPED_TRACE(method);
    ArabicLine line(k.fExtras);
    auto compose = [&](pipetest::Probe* c) {
      c->SetFontContext(line.fEnv.fContext);
      c->SetStyleClientControl(&line.fEnv.fClient);
      c->SetFont(line.fFont, kSize);
      std::vector<uint8_t> levels(text.size(), 1);
      if (c->SetJustification(ZuJustificationPolicy(method | 0x6000), nullptr, 90) ||
          c->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), n) ||
          c->SetLevels(1, levels.data()) || c->CreateRun(&line.fStyle, 0, n))
        return -100;
      return c->DoShaping(0);
    };
    std::vector<int> glyphs;
    {
      pipetest::Probe warm;
      ASSERT_EQ(compose(&warm), n);
      glyphs = pipetest::StrikeGlyphs(warm);
    }
    if (k.fKashidas) {
      ASSERT_GT(int(glyphs.size()), n);
    } else {
      ASSERT_TRUE(std::any_of(glyphs.begin(), glyphs.end(), [](int g) { return g >= 0xE000; }));
    }
    pipetest::ExpectEveryFailingAllocationRecovers(compose, n, 0, glyphs, [](pipetest::Probe&) {});
  }
}
