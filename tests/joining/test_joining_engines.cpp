// The joining engines one operation at a time: form tags, run
// compatibility, the forms of a run that starts inside the line, bounds,
// and the OpenType font's commit call with what the host answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "JoiningEnv.h"
#include "ZuSkip.h"
#include "composer_fonts/FontTestEnv.h"
#include "composer_fonts/RunComposer.h"
#include "composer/ZuScriptServer.h"
#include "scripts/joining/ZuArabicScript.h"
#include "scripts/joining/ZuSyriacScript.h"
#include "zuvari/ZuSubstitutionLog.h"

using namespace jointest;
using fonttest::FontEnv;
using fonttest::RunComposer;
using zutest::FakeLayoutAnswer;
using zutest::FakeSubst;

TEST(JoiningEngines, FormTagsOfBothEngines) {
  CalyraImpl composer;
  ZuArabicScript arabic(&composer);
  ZuSyriacScript syriac(&composer);
  const char* kTags[9] = {"", "isol", "init", "medi", "fina", "fin2", "fin3", "med2", ""};
  for (int form = -1; form <= 8; ++form) {
    SCOPED_TRACE(form);
    ZuOTTag syriacTag = form >= 1 && form <= 7 ? Tag(kTags[form]) : 0;
    ZuOTTag arabicTag = form >= 1 && form <= 4 ? syriacTag : 0;
    EXPECT_EQ(arabic.CursivityFormToOTTag(form), arabicTag);
    EXPECT_EQ(syriac.CursivityFormToOTTag(form), syriacTag);
  }
  EXPECT_EQ(arabic.CursivityFormToOTTag(1 << 30), 0u);
}

TEST(JoiningEngines, RunCompatibility) {
  CalyraImpl composer;
  ZuScriptServer& server = composer.GetScriptServer();
  IZuScript* arabic = server.GetScript(short(4));
  IZuScript* syriac = server.GetScript(short(86));
  ASSERT_STREQ(arabic->GetScriptName(), "Arabic");
  ASSERT_STREQ(syriac->GetScriptName(), "Syriac");
  EXPECT_STREQ(arabic->GetOTScriptTag(), "arab");
  EXPECT_STREQ(syriac->GetOTScriptTag(), "syrc");
  struct Case {
    IZuScript* fEngine;
    short fRunScript;
    unsigned fCh;
    bool fAccepted;
  } cases[] = {
      {arabic, 4, '(', true},     {arabic, 4, 0x00AB, true}, {arabic, 4, 0xFD3D, true},
      {arabic, 4, 0xF650, true},  {arabic, 4, 'a', false},   {arabic, 4, 0x05D0, false},
      {arabic, 4, 0x0712, false}, {syriac, 86, 0x060C, true}, {syriac, 86, 0x0640, true},
      {syriac, 86, 0x0651, true}, {syriac, 86, 0x0331, true}, {syriac, 86, 0x05D0, false},
      {syriac, 86, 0x0628, false}, {syriac, 86, '(', ZuScriptServer::GetCharScript('(') < 0},
      // Another run script keeps the base test.
      {arabic, 0, 0x00AB, ZuScriptServer::GetCharScript(0x00AB) <= 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fEngine->GetScriptName() << " U+" << std::hex << c.fCh);
    short run = c.fRunScript;
    EXPECT_EQ(c.fEngine->IsCharCompatible(run, c.fCh), c.fAccepted);
  }
}

namespace {

// A composer over the OpenType class of the joining font, its run set.
struct CommitFixture {
  FontEnv fEnv;
  std::unique_ptr<CalyraFontOT> fFont;
  RunComposer fComposer{fEnv.fContext};

  CommitFixture() : CommitFixture(JoiningFont()) {}
  explicit CommitFixture(const FakeFont& font) { fFont = fEnv.Make<CalyraFontOT>(fEnv.Add(font)); }
  ZuCursiveScript* Engine() { return static_cast<ZuCursiveScript*>(fComposer.CurrentScriptObj()); }
  std::vector<FakeLayoutCall> Commits() {
    std::vector<FakeLayoutCall> out;
    for (const FakeLayoutCall& c : fEnv.fAccess.fLayoutCalls)
      if (Has(c, "calt")) out.push_back(c);
    return out;
  }
};

}  // namespace

TEST(JoiningEngines, RunInsideTheLineIndexesFormsFromItsStart) {
  CommitFixture f;
  // a b | beh beh beh | c: the run is glyphs 2-4.
  std::vector<int> glyphs = {'a', 'b', 0x628, 0x628, 0x628, 'c'};
  ASSERT_TRUE(f.fComposer.SetRun(f.fFont.get(), 4, 1, glyphs,
                                 {'a', 'b', 0x628, 0x628, 0x628, 'c'}, 2, 3));
  f.Engine()->ComputeCursivity(2, 3, 1);
  ZuVector<int>& forms = f.fComposer.GetShapingBuffer();
  ASSERT_EQ(forms.Size(), 3);
  EXPECT_EQ(forms[0], 2);
  EXPECT_EQ(forms[1], 3);
  EXPECT_EQ(forms[2], 4);
}

TEST(JoiningEngines, LooksStopAtTheRecordsAsWellAsTheStrikes) {
  CommitFixture f;
  std::vector<int> glyphs = {0x628, 0x628, 0x628, 0x628, 0x628};
  ASSERT_TRUE(f.fComposer.SetRun(f.fFont.get(), 4, 1, glyphs, {0x628, 0x628, 0x628, 0x628, 0x628}));
  // Fewer records than strikes, and a run reaching past both.
  f.fComposer.GetJustificationDataVector().Resize(3);
  f.Engine()->ComputeCursivity(0, 8, 1);
  ZuVector<int>& forms = f.fComposer.GetShapingBuffer();
  ASSERT_EQ(forms.Size(), 8);
  EXPECT_EQ(forms[0], 2);
  EXPECT_EQ(forms[1], 3);
  EXPECT_EQ(forms[2], 4) << "nothing to join beyond the records";
  EXPECT_EQ(forms[3], 0);
  EXPECT_EQ(forms[7], 0);
  // A run starting past the records looks back from what exists.
  f.Engine()->ComputeCursivity(4, 1, 1);
  EXPECT_EQ(forms.Size(), 1);
  EXPECT_EQ(forms[0], 0);
  // Negative and empty ranges leave an empty buffer.
  f.Engine()->ComputeCursivity(-1, 3, 1);
  EXPECT_EQ(forms.Size(), 0);
  f.Engine()->ComputeCursivity(0, 0, 1);
  EXPECT_EQ(forms.Size(), 0);
  static_cast<ZuArabicScript*>(f.Engine())->PrepareJustification(0, 50);
}

namespace {

// beh beh beh as one Arabic run with its forms computed.
void SetThreeBeh(CommitFixture& f) {
  ASSERT_TRUE(f.fComposer.SetRun(f.fFont.get(), 4, 1, {0x628, 0x628, 0x628},
                                 {0x628, 0x628, 0x628}));
  f.Engine()->ComputeCursivity(0, 3, 1);
  f.fEnv.fAccess.fLayoutCalls.clear();
}

// A commit call's scripted answer: result, needed capacity, substitutions,
// count delta; no positioning.
FakeLayoutAnswer Answer(int result, int capacity, std::vector<FakeSubst> substs = {},
                        int countDelta = 0) {
  FakeLayoutAnswer a;
  a.fResult = result;
  a.fNeededCapacity = capacity;
  a.fSubsts = std::move(substs);
  a.fCountDelta = countDelta;
  return a;
}

}  // namespace

TEST(JoiningEngines, CommitCallAndWhatReachesTheMainLog) {
  struct Case {
    const char* fName;
    std::vector<FakeLayoutAnswer> fAnswers;  // for the commit calls
    int fCalls;
    int fChange;
    std::vector<int> fGlyphs;
    bool fLogGrows;
  } cases[] = {
      // Single substitutions by the font's rules: not logged.
      {"Singles", {}, 1, 0, {0xFE91, 0xFE92, 0xFE90}, false},
      {"RetriedOnTooSmall", {Answer(6, 1000)}, 2, 0, {0xFE91, 0xFE92, 0xFE90}, false},
      {"MultipleIsLogged",
       {Answer(0, 0, {{FakeSubst::kMultiple, 2, {0xFE90, 0x640}}})}, 1, 1,
       {0x628, 0x628, 0xFE90, 0x640}, true},
      {"EventEightIsLogged", {Answer(0, 0, {{FakeSubst::kSingleOther, 0, {0xFE91}}})}, 1, 0,
       {0xFE91, 0x628, 0x628}, true},
      {"FailureLeavesStrikesAndLog",
       {Answer(1, 0, {{FakeSubst::kMultiple, 0, {0xFE91, 0x640}}})}, 1, 0, {0x628, 0x628, 0x628},
       false},
      {"UnexplainedCountLeavesStrikesAndLog", {Answer(0, 0, {}, -1)}, 1, 0,
       {0x628, 0x628, 0x628}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fName);
    CommitFixture f;
    SetThreeBeh(f);
    f.fEnv.fAccess.fAnswersOnlyWith = Tag("calt");
    for (const FakeLayoutAnswer& a : c.fAnswers) f.fEnv.fAccess.fLayoutAnswers.push_back(a);
    SubstitutionLog& log = f.fComposer.GetLog();
    int logSize = log.GetSubsSize();
    EXPECT_EQ(f.fFont->CommitCursivity(&f.fComposer), c.fChange);
    std::vector<FakeLayoutCall> calls = f.Commits();
    ASSERT_EQ(int(calls.size()), c.fCalls);
    EXPECT_EQ(calls.back().fTags,
              (std::vector<ZuOTTag>{Tag("init"), Tag("medi"), Tag("fina"), Tag("calt")}));
    EXPECT_EQ(calls.back().fRanges, (std::vector<int>{0, 0, 1, 1, 2, 2, 0, 2}));
    EXPECT_EQ(f.fComposer.Glyphs(), c.fGlyphs);
    EXPECT_EQ(log.GetSubsSize() > logSize, c.fLogGrows);
    EXPECT_EQ(log.Verify(3, f.fComposer.GetNumStrikes()), 0);
  }
}

TEST(JoiningEngines, OverriddenGlyphsAreCommittedFromTheTableNotByTag) {
  CommitFixture f;
  CodeInfo* farsi = f.fFont->GetCodeInfo(0x6CC);
  ASSERT_GE(farsi->GetGlyphCursivityOverride(), 0) << "synthesised";
  int iso = farsi->GetNominalGlyphID();
  ASSERT_TRUE(f.fComposer.SetRun(f.fFont.get(), 4, 1, {0x628, iso, 0x628}, {0x628, 0x6CC, 0x628}));
  f.fComposer.Record(1).CursivityOverride();
  f.Engine()->ComputeCursivity(0, 3, 1);
  f.fEnv.fAccess.fLayoutCalls.clear();
  EXPECT_EQ(f.fFont->CommitCursivity(&f.fComposer), 0);
  ASSERT_EQ(f.Commits().size(), 1u);
  EXPECT_EQ(f.Commits()[0].fTags, (std::vector<ZuOTTag>{Tag("init"), Tag("fina"), Tag("calt")}));
  EXPECT_EQ(f.fComposer.Glyphs(), (std::vector<int>{0xFE91, 0xFEF4, 0xFE90}));
}

// A font without form lookups whose yeh lacks its medial presentation form:
// the synthesised Farsi yeh has no medial glyph in the override table, and a
// medial Farsi yeh keeps the glyph it has.
TEST(JoiningEngines, AnOverrideTheTableLacksLeavesTheGlyph) {
  FakeFont font = JoiningFont(false);
  font.fCmap.erase(0xFEF4);
  CommitFixture f(font);
  // The character records give the glyphs their forms, as composing does.
  ASSERT_NE(f.fFont->GetCodeInfo(0x628), nullptr);
  CodeInfo* farsi = f.fFont->GetCodeInfo(0x6CC);
  ASSERT_NE(farsi, nullptr);
  ASSERT_GE(farsi->GetGlyphCursivityOverride(), 0) << "synthesised";
  ASSERT_EQ(f.fFont->GetCursivityOverride(farsi->GetGlyphCursivityOverride(), 3), -1);
  int iso = farsi->GetNominalGlyphID();
  ASSERT_TRUE(f.fComposer.SetRun(f.fFont.get(), 4, 1, {0x628, iso, 0x628}, {0x628, 0x6CC, 0x628}));
  f.fComposer.Record(1).CursivityOverride();
  f.Engine()->ComputeCursivity(0, 3, 1);
  ASSERT_EQ(f.fComposer.GetShapingBuffer()[1], 3);
  EXPECT_EQ(f.fFont->CommitCursivity(&f.fComposer), 0);
  EXPECT_EQ(f.fComposer.Glyphs(), (std::vector<int>{0xFE91, iso, 0xFE90}));
}

// The Syriac letters the engine knows (their shaping properties) against
// the joining letters of Unicode's ArabicShaping.txt: the same but for the
// Persian and Sogdian letters U+072D-072F and U+074D-074F the table leaves
// out.
TEST(JoiningEngines, SyriacLettersAgainstUnicodeJoiningTypes) {
  const char* path = "/usr/share/unicode/ArabicShaping.txt";
  FILE* file = std::fopen(path, "r");
  if (!file) {
    ZU_SKIP_MISSING() << path << " is missing (unicode-data)";
  }
  std::set<unsigned> unicode, ours;
  char line[256];
  while (std::fgets(line, sizeof line, file)) {
    unsigned cp = 0;
    char type = 0;
    if (std::sscanf(line, "%x; %*[^;]; %c", &cp, &type) != 2) continue;
    if (cp >= 0x0710 && cp <= 0x074F && (type == 'D' || type == 'R')) unicode.insert(cp);
  }
  std::fclose(file);
  for (unsigned cp = 0x0700; cp <= 0x077F; ++cp)
    if (CodeInfo::GetShapingProps(cp) & GlyphInfo::kIsSeenLike && cp <= 0x074F) ours.insert(cp);
  std::set<unsigned> missing;
  for (unsigned cp : unicode)
    if (!ours.count(cp)) missing.insert(cp);
  EXPECT_EQ(missing, (std::set<unsigned>{0x072D, 0x072E, 0x072F, 0x074D, 0x074E, 0x074F}));
  for (unsigned cp : ours) EXPECT_TRUE(unicode.count(cp)) << std::hex << cp;
}
