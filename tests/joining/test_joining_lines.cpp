// Joining engines in whole compositions on the fake host: the form each
// glyph is committed with, connection classes, frozen flags and the final
// strikes, per line; the commit and composition calls; bad input.
#include <gtest/gtest.h>

#include <stdexcept>

#include "JoiningEnv.h"

using namespace jointest;
using pipetest::Env;
using pipetest::ExpectConsistent;
using pipetest::FakeStyle;

namespace {

constexpr int kSpace = 0x20;

// One line: its text, the style of each character (A or B; A and B are
// separate runs unless "same run"), which styles allow kashidas, and what
// comes out.
struct LineCase {
  const char* fName;
  std::u32string fText;
  std::string fStyles;  // one 'A' or 'B' per character; empty: all A
  bool fSameRun;        // A and B share runs
  bool fKashidasA, fKashidasB;
  // Per glyph: the form tag of the commit call ("" none), the connection
  // class, the frozen flag, the final glyph.
  std::vector<std::string> fTags;
  std::vector<int> fConnections;
  std::vector<int> fFrozen;
  std::vector<int> fGlyphs;
};

constexpr char32_t kBeh = 0x628, kAlef = 0x627, kLam = 0x644, kSeen = 0x633, kKaf = 0x643,
                   kFatha = 0x64E, kZWJ = 0x200D, kZWNJ = 0x200C, kFarsiYeh = 0x6CC,
                   kAlaph = 0x710, kBeth = 0x712, kDalath = 0x715, kWaw = 0x718,
                   kPthaha = 0x730;

int S(unsigned cp, int form) { return SyriacForm(cp, form); }

const LineCase kLines[] = {
    {"LamAlefThenNewChain", {kLam, kAlef, kBeh, kBeh}, "", false, true, true,
     {"init", "fina", "init", "fina"}, {0, 1, 0, 1}, {0, 0, 0, 0},
     {0xFEDF, 0xFE8E, 0xFE91, 0xFE90}},
    {"MarkInsideAJoin", {kBeh, kFatha, kBeh}, "", false, true, true, {"init", "", "fina"},
     {0, 5, 1}, {0, 0, 0}, {0xFE91, kFatha, 0xFE90}},
    {"MarkFirstInTheLookAhead", {kBeh, kFatha, kFatha, kBeh, kBeh}, "", false, true, true,
     {"init", "", "", "medi", "fina"}, {0, 5, 5, 1, 1}, {0, 0, 0, 0, 0},
     {0xFE91, kFatha, kFatha, 0xFE92, 0xFE90}},
    {"ZWJBetweenLetters", {kBeh, kZWJ, kBeh}, "", false, true, true, {"init", "isol", "fina"},
     {0, 1, 1}, {0, 0, 0}, {0xFE91, kSpace, 0xFE90}},
    {"ZWJEndingTheRunBefore", {kBeh, kZWJ, kBeh}, "AAB", false, true, true,
     {"init", "isol", "fina"}, {0, 1, 1}, {0, 0, 0}, {0xFE91, kSpace, 0xFE90}},
    {"MarkStartingARunLooksBackForAForcedJoinOnly", {kBeh, kFatha, kBeh}, "ABB", false, true,
     true, {"isol", "", "isol"}, {0, 5, 0}, {0, 0, 0}, {0xFE8F, kFatha, 0xFE8F}},
    {"MarkStartingARunAfterAForcedJoin", {kBeh, kZWJ, kFatha, kBeh}, "AABB", false, true, true,
     {"init", "isol", "", "fina"}, {0, 1, 5, 1}, {0, 0, 0, 0}, {0xFE91, kSpace, kFatha, 0xFE90}},
    {"LetterBeforeTheNextRun", {kBeh, kBeh}, "AB", false, true, true, {"isol", "isol"},
     {0, 0}, {0, 0}, {0xFE8F, 0xFE8F}},
    {"LetterBeforeAForcedJoinOfTheNextRun", {kBeh, kZWJ, kBeh}, "ABB", false, true, true,
     {"init", "isol", "fina"}, {0, 0, 1}, {0, 0, 0}, {0xFE91, kSpace, 0xFE90}},
    {"ZWNJBreaksTheJoin", {kBeh, kZWNJ, kBeh}, "", false, true, true, {"isol", "isol", "isol"},
     {0, 0, 0}, {0, 0, 0}, {0xFE8F, kSpace, 0xFE8F}},
    {"KashidasOffFreezeAndClassFour", {kBeh, kBeh, kBeh}, "", false, false, false,
     {"init", "medi", "fina"}, {0, 4, 4}, {1, 1, 1}, {0xFE91, 0xFE92, 0xFE90}},
    {"OnlyTheConnectionAfterAFrozenLetter", {kBeh, kBeh, kBeh}, "ABB", true, false, true,
     {"init", "medi", "fina"}, {0, 4, 1}, {1, 0, 0}, {0xFE91, 0xFE92, 0xFE90}},
    {"AfterSeenClassTwo", {kSeen, kBeh, kBeh}, "", false, true, true, {"init", "medi", "fina"},
     {0, 2, 1}, {0, 0, 0}, {0xFEB3, 0xFE92, 0xFE90}},
    {"AlifLikeAfterKafClassThree", {kKaf, kAlef, kKaf, kLam}, "", false, true, true,
     {"init", "fina", "init", "fina"}, {0, 3, 0, 3}, {0, 0, 0, 0},
     {0xFEDB, 0xFE8E, 0xFEDB, 0xFEDE}},
    {"KafAfterKafClassThree", {kKaf, kKaf}, "", false, true, true, {"init", "fina"}, {0, 3},
     {0, 0}, {0xFEDB, 0xFEDA}},
    {"FarsiYehFromTheOverrideTable", {kBeh, kFarsiYeh, kBeh}, "", false, true, true,
     {"init", "", "fina"}, {0, 1, 1}, {0, 0, 0}, {0xFE91, 0xFEF4, 0xFE90}},
    {"FarsiYehAloneFromTheOverrideTable", {kFarsiYeh}, "", false, true, true, {""}, {0}, {0},
     {0xFEEF}},
    // Syriac Alaph: after a letter that does not join it, at the end: fin2;
    // after Dalath: fin3; joined and followed by a letter: med2; joined at
    // a word end: final.
    {"AlaphFin2AfterWaw", {kWaw, kAlaph}, "", false, true, true, {"isol", "fin2"}, {0, 0},
     {0, 0}, {S(kWaw, 1), S(kAlaph, 5)}},
    {"AlaphFin3AfterDalath", {kDalath, kAlaph}, "", false, true, true, {"isol", "fin3"},
     {0, 0}, {0, 0}, {S(kDalath, 1), S(kAlaph, 6)}},
    {"AlaphMed2BetweenLetters", {kBeth, kAlaph, kPthaha, kBeth}, "", false, true, true,
     {"init", "med2", "", "isol"}, {0, 1, 5, 0}, {0, 0, 0, 0},
     {S(kBeth, 2), S(kAlaph, 7), kPthaha, S(kBeth, 1)}},
    {"AlaphFinalAtAWordEnd", {kBeth, kAlaph, ' ', kBeth}, "", false, true, true,
     {"init", "fina", "isol", "isol"}, {0, 1, 0, 0}, {0, 0, 0, 0},
     {S(kBeth, 2), S(kAlaph, 4), kSpace, S(kBeth, 1)}},
};

struct LineRun {
  Env fEnv;
  FakeStyle fA, fB;
  ZuFontDict* fFont = nullptr;

  explicit LineRun(bool withForms = true) : LineRun(JoiningFont(withForms)) {}
  explicit LineRun(const FakeFont& f) {
    fFont = fEnv.Add(f, kZuScriptArabic);
    fEnv.fInfo.fScripts[fFont] = {-1, 0, 4, 5, 86};
    fA.fFont = fB.fFont = fFont;
    fA.fH = fA.fV = fB.fH = fB.fV = 1;
    // "rlig" marks the composition calls apart from the commit calls.
    fA.fFeatures = fB.fFeatures = {{int(Tag("rlig")), -1}};
    fEnv.fComposer->SetFont(fFont, 1);
  }
  // Composes text with the styles per character; returns DoShaping's answer.
  int Compose(const std::u32string& text, const std::string& styles = "",
              std::vector<uint8_t> levels = {}) {
    fEnv.fAccess.fLayoutCalls.clear();
    fEnv.SetText(text);
    if (levels.empty()) levels.assign(text.size(), 1);
    fEnv.SetLevels(levels, 1);
    size_t i = 0;
    while (i < text.size()) {
      char s = styles.empty() ? 'A' : styles[i];
      size_t j = i;
      while (j < text.size() && (styles.empty() ? 'A' : styles[j]) == s) ++j;
      fEnv.fComposer->CreateRun(s == 'A' ? &fA : &fB, int(i), int(j - i));
      i = j;
    }
    return fEnv.fComposer->DoShaping(0);
  }
};

// The form tag each glyph got in the commit calls.
std::vector<std::string> CommittedTags(const zutest::FakeFontAccess& access, int n) {
  std::vector<std::string> tags(static_cast<size_t>(n), std::string());
  for (const FakeLayoutCall& call : CommitCalls(access)) {
    for (size_t k = 0; k + 1 < call.fTags.size(); ++k) {
      int first = call.fRanges[2 * k], last = call.fRanges[2 * k + 1];
      EXPECT_EQ(first, last) << "a form tag covers one glyph";
      if (first >= 0 && first < n) tags[size_t(first)] = TagName(call.fTags[k]);
    }
  }
  return tags;
}

}  // namespace

TEST(JoiningLines, FormsConnectionsAndFrozenFlagsPerLine) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.fName);
    LineRun line;
    line.fA.fKashidas = c.fKashidasA;
    line.fB.fKashidas = c.fKashidasB;
    if (c.fSameRun) line.fA.fShapingGroup = line.fB.fShapingGroup = 1;
    int n = int(c.fText.size());
    ASSERT_EQ(line.Compose(c.fText, c.fStyles), n);
    Env& env = line.fEnv;
    ExpectConsistent(*env.fComposer, n);
    ASSERT_EQ(env.fComposer->GetNumStrikes(), n);
    EXPECT_EQ(CommittedTags(env.fAccess, n), c.fTags);
    std::vector<int> connections, frozen;
    for (int i = 0; i < n; ++i) {
      connections.push_back(env.fComposer->fJustificationData[i].fConnection);
      frozen.push_back(env.fComposer->fJustificationData[i].IsFrozen());
    }
    EXPECT_EQ(connections, c.fConnections);
    EXPECT_EQ(frozen, c.fFrozen);
    EXPECT_EQ(env.Glyphs(), c.fGlyphs);
  }
}

TEST(JoiningLines, OneCommitCallPerJoiningRunWithCaltOverTheRun) {
  LineRun line;
  // Latin, then two Arabic runs of two styles.
  std::u32string text = {'a', 'b', ' ', kBeh, kBeh, kLam, kAlef};
  ASSERT_EQ(line.Compose(text, "AAAAABB", {0, 0, 0, 1, 1, 1, 1}), 7);
  ExpectConsistent(*line.fEnv.fComposer, 7);
  std::vector<FakeLayoutCall> calls = CommitCalls(line.fEnv.fAccess);
  ASSERT_EQ(calls.size(), 2u) << "the Latin run commits nothing";
  // Backwards: the lam-alef run first.
  EXPECT_EQ(calls[0].fTags, (std::vector<ZuOTTag>{Tag("init"), Tag("fina"), Tag("calt")}));
  EXPECT_EQ(calls[0].fRanges, (std::vector<int>{5, 5, 6, 6, 5, 6}));
  EXPECT_EQ(calls[1].fTags, (std::vector<ZuOTTag>{Tag("init"), Tag("fina"), Tag("calt")}));
  EXPECT_EQ(calls[1].fRanges, (std::vector<int>{3, 3, 4, 4, 3, 4}));
  for (const FakeLayoutCall& call : calls) {
    EXPECT_EQ(call.fScript, "arab");
    EXPECT_TRUE(call.fHasCallbacks);
  }
  EXPECT_EQ(line.fEnv.Glyphs(), (std::vector<int>{'a', 'b', kSpace, 0xFE91, 0xFE90, 0xFEDF,
                                                  0xFE8E}));
}

TEST(JoiningLines, FontWithoutFormFeaturesTakesThePresentationForms) {
  LineRun line(false);
  std::u32string text = {kLam, kAlef, kBeh, kBeh, kBeh};
  ASSERT_EQ(line.Compose(text), 5);
  ExpectConsistent(*line.fEnv.fComposer, 5);
  EXPECT_TRUE(CommitCalls(line.fEnv.fAccess).empty()) << "no commit layout call";
  EXPECT_EQ(line.fEnv.Glyphs(), (std::vector<int>{0xFEDF, 0xFE8E, 0xFE91, 0xFE92, 0xFE90}));
}

// The cursive call's answer is read as accumulated offsets: a chain of beh
// raised letter by letter, the first shortened; the mark rides on its base
// and the space after the chain is back on the baseline.
TEST(JoiningLines, CursiveAttachmentRaisesTheChainAndShiftsWhatFollows) {
  const std::u32string text = {kBeh, kBeh, kFatha, kBeh, U' ', kBeh};
  FakeFont font = JoiningFont();
  font.fFeatures.push_back({Tag("curs"), "arab", ""});
  std::vector<float> plainX, plainY;
  {
    LineRun line(font);
    ASSERT_EQ(line.Compose(text), 6);
    for (int i = 0; i < 6; ++i) {
      plainX.push_back(line.fEnv.fComposer->GetStrikes()[i].fX);
      plainY.push_back(line.fEnv.fComposer->GetStrikes()[i].fY);
    }
  }
  LineRun line(font);
  zutest::FakeLayoutAnswer kern, curs;
  // Em offsets, y down: the host's answer for a chain whose first letter
  // gave up 0.05 of its advance.
  curs.fOffsets = {{0, -0.3f}, {-0.05f, -0.1f}, {-0.05f, 0}, {-0.05f, 0}, {-0.05f, 0}, {-0.05f, 0}};
  line.fEnv.fAccess.fPositionAnswers = {kern, curs};
  ASSERT_EQ(line.Compose(text), 6);
  ExpectConsistent(*line.fEnv.fComposer, 6);
  const float wantDX[6] = {0, -0.05f, -0.05f, -0.05f, -0.05f, -0.05f};
  const float wantY[6] = {-0.3f, -0.1f, -0.1f, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(line.fEnv.fComposer->GetStrikes()[i].fX - plainX[size_t(i)], wantDX[i], 1e-4) << i;
    EXPECT_NEAR(line.fEnv.fComposer->GetStrikes()[i].fY - plainY[size_t(i)], wantY[i], 1e-4) << i;
  }
}

// Every form of noon is its skeleton and its dot: each one-glyph probe
// answers that one glyph is too few, and still the letter has its forms.
TEST(JoiningLines, FormsThatAreAllMultipleSubstitutionsStillJoin) {
  constexpr char32_t kNoon = 0x646;
  constexpr int kDot = 0x1F00;
  FakeFont font = JoiningFont();
  font.fCmap[kNoon] = int32_t(kNoon);
  const int forms[4] = {0xFEE5, 0xFEE7, 0xFEE8, 0xFEE6};
  const char* tags[4] = {"isol", "init", "medi", "fina"};
  for (int f = 0; f < 4; ++f) font.fRules.push_back({Tag(tags[f]), {int32_t(kNoon)}, {forms[f], kDot}});
  LineRun line(font);
  ASSERT_EQ(line.Compose({kBeh, kNoon, kNoon, kNoon}), 4);
  ExpectConsistent(*line.fEnv.fComposer, 4);
  EXPECT_EQ(line.fEnv.Glyphs(),
            (std::vector<int>{0xFE91, 0xFEE8, kDot, 0xFEE8, kDot, 0xFEE6, kDot}));
}

TEST(JoiningLines, SyriacFirstRunAsksForCaltOverTheWholeLine) {
  struct Case {
    const char* fName;
    std::u32string fText;
    std::vector<uint8_t> fLevels;
    bool fCalt;
  } cases[] = {
      {"SyriacFirst", {kBeth, kBeth, ' ', 'a', 'b'}, {1, 1, 1, 2, 2}, true},
      {"LatinFirst", {'a', 'b', ' ', kBeth, kBeth}, {0, 0, 0, 1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fName);
    LineRun line;
    ASSERT_EQ(line.Compose(c.fText, "", c.fLevels), 5);
    ExpectConsistent(*line.fEnv.fComposer, 5);
    std::vector<FakeLayoutCall> calls = CompositionCalls(line.fEnv.fAccess);
    ASSERT_EQ(calls.size(), 2u);
    for (const FakeLayoutCall& call : calls) EXPECT_EQ(Has(call, "calt"), c.fCalt);
  }
}

TEST(JoiningLines, ThrowingKashidaQuestionLeavesTheComposerReusable) {
  LineRun line;
  line.fA.fKashidas = true;
  std::u32string text = {kBeh, kBeh, kBeh};
  line.fEnv.fClient.fBefore = [](const std::string& name) {
    if (name == "AreStyleKashidasEnabled") throw std::runtime_error("host");
  };
  EXPECT_THROW(line.Compose(text), std::runtime_error);
  line.fEnv.fClient.fBefore = nullptr;
  ASSERT_EQ(line.Compose(text), 3);
  ExpectConsistent(*line.fEnv.fComposer, 3);
  EXPECT_EQ(line.fEnv.Glyphs(), (std::vector<int>{0xFE91, 0xFE92, 0xFE90}));
}

TEST(JoiningLines, LongRunsOfMarksAndJoinersCompose) {
  for (char32_t filler : {kFatha, kZWJ}) {
    SCOPED_TRACE(int(filler));
    LineRun line;
    std::u32string text(302, filler);
    text.front() = kBeh;
    text.back() = kBeh;
    ASSERT_EQ(line.Compose(text), 302);
    ExpectConsistent(*line.fEnv.fComposer, 302);
    std::vector<int> glyphs = line.fEnv.Glyphs();
    ASSERT_EQ(glyphs.size(), 302u);
    EXPECT_EQ(glyphs.front(), 0xFE91);
    EXPECT_EQ(glyphs.back(), 0xFE90);
  }
}
