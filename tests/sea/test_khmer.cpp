// The Khmer engine on the fake host: reordered syllables, the features and
// ranges each syllable's font call carries, dotted circles, the group in
// the composer's log, and syllables the font merges, deletes or fails.
#include <algorithm>
#include <string>
#include <vector>

#include "SeaEnv.h"
#include "composer/CalyraFont.h"
#include "composer/CalyraScript.h"
#include "zuvari/ZuFontCache.h"
#include "scripts/sea/ZuKhmerScript.h"
#include "zuvari/ZuOTFeatureInfo.h"

using namespace seatest;

namespace {

ZuOTTag T(const char* s) {
  const char t[5] = {s[0], s[1], s[2], s[3], 0};
  return ZuMakeOTTag(t);
}
constexpr int kKaSub = 0xE100, kKhaSub = 0xE102, kRoPre = 0xE101;
constexpr uint32_t KA = 0x1780, KHA = 0x1781, RO = 0x179A, COENG = 0x17D2, DC = 0x25CC;

// Ligatures of a subscript and of COENG + RO, as a Khmer font's tables.
FakeFont KhmerFont(bool dottedCircle = true) {
  FontSpec spec;
  spec.fFirst = 0x1780;
  spec.fLast = 0x17FF;
  spec.fScript = "khmr";
  spec.fDottedCircle = dottedCircle;
  spec.fMarks = {0x17C6};
  FakeFont f = SeaFont(spec);
  f.fRules.push_back({T("blwf"), {int32_t(COENG), int32_t(KA)}, {kKaSub}});
  f.fRules.push_back({T("blwf"), {int32_t(COENG), int32_t(KHA)}, {kKhaSub}});
  f.fRules.push_back({T("pref"), {int32_t(COENG), int32_t(RO)}, {kRoPre}});
  return f;
}

struct Range {
  const char* fTag;
  int fFirst, fLast;
};

struct Syllable {
  std::vector<int> fReceived;  // the glyphs of the syllable the host got
  std::vector<Range> fRanges;  // the syllable's own tags, as clipped
};

struct Row {
  const char* fName;
  std::u32string fText;
  std::vector<Syllable> fSyllables;  // per syllable call, in order
  std::vector<int> fStrikes;
  std::vector<Group> fGroups;
};

// Every syllable call also carries these over the whole syllable.
const char* const kCommon[] = {"pres", "abvs", "abvf", "blws", "psts", "clig", "ccmp"};

const Row kRows[] = {
    {"Subscript", U"\u1780\u17D2\u1780",
     {{{0x1780, 0x17D2, 0x1780}, {{"blwf", 1, 2}, {"pstf", 1, 2}}}},
     {0x1780, kKaSub},
     {{3, 0, 2}}},
    {"SecondSubscriptGetsCfar", U"\u1780\u17D2\u1780\u17D2\u1781",
     {{{0x1780, 0x17D2, 0x1780, 0x17D2, 0x1781},
       {{"blwf", 1, 4}, {"pstf", 1, 4}, {"cfar", 2, 4}}}},
     {0x1780, kKaSub, kKhaSub},
     {{5, 0, 3}}},
    {"CoengRoBeforeTheBase", U"\u1780\u17D2\u179A",
     {{{0x17D2, 0x179A, 0x1780}, {{"pref", 0, 2}}}},
     {kRoPre, 0x1780},
     {{3, 0, 2}}},
    {"PreBaseVowelFirst", U"\u1780\u17C1", {{{0x17C1, 0x1780}, {}}}, {0x17C1, 0x1780},
     {{2, 0, 2}}},
    // The split vowel gets its pre-base part inserted.
    {"SplitVowel", U"\u1780\u17BE",
     {{{0x17C1, 0x1780, 0x17BE}, {{"abvf", 1, 2}, {"pstf", 1, 2}}}},
     {0x17C1, 0x1780, 0x17BE},
     {{2, 0, 3}}},
    // Every node adds a 'blwf' range, the first from before the syllable
    // (clipped to it).
    {"ShifterBeforeAboveVowel", U"\u1780\u17C9\u17B7",
     {{{0x1780, 0x17C9, 0x17B7}, {{"blwf", 0, 2}}}},
     {0x1780, 0x17C9, 0x17B7},
     {{3, 0, 3}}},
    {"CoengAtTextStart", U"\u17D2\u1780",
     {{{DC, 0x17D2, 0x1780}, {{"blwf", 1, 2}, {"pstf", 1, 2}}}},
     {DC, kKaSub},
     {{2, 0, 2}}},
    {"CoengAfterSpace", U"\u1780 \u17D2\u1780",
     {{{0x1780}, {}}, {{DC, 0x17D2, 0x1780}, {{"blwf", 3, 4}, {"pstf", 3, 4}}}},
     {0x1780, ' ', DC, kKaSub},
     {{1, 0, 1}, {2, 2, 2}}},
    {"CoengAfterSyllable", U"\u1780\u17B6\u17D2\u1780",
     {{{0x1780, 0x17B6}, {}}, {{0x17D2, 0x1780}, {{"blwf", 2, 3}, {"pstf", 2, 3}}}},
     {0x1780, 0x17B6, kKaSub},
     {{2, 0, 2}, {2, 2, 1}}},
    // Latin first: the Khmer run still starts the text for the circle.
    {"CoengAfterLatinAtLineStart", U"a\u17D2\u1780",
     {{{DC, 0x17D2, 0x1780}, {{"blwf", 2, 3}, {"pstf", 2, 3}}}},
     {'a', DC, kKaSub},
     {{2, 1, 2}}},
    // A split vowel after a pre-base vowel would overwrite it: it goes
    // alone, nothing is lost.
    {"SplitVowelAfterPreBaseVowel", U"\u1780\u17C2\u17BE",
     {{{0x17C2, 0x1780}, {}}},
     {0x17C2, 0x1780, 0x17BE},
     {{2, 0, 2}}},
    {"TwoCoengRo", U"\u1780\u17D2\u179A\u17D2\u179A",
     {{{0x17D2, 0x179A, 0x1780}, {{"pref", 0, 2}}}, {{0x17D2, 0x179A}, {{"pref", 2, 3}}}},
     {kRoPre, 0x1780, kRoPre},
     {{3, 0, 2}, {2, 2, 1}}},
};

std::vector<const zutest::FakeLayoutCall*> SyllableCalls(const Env& env) {
  std::vector<const zutest::FakeLayoutCall*> calls;
  for (const zutest::FakeLayoutCall& call : env.fAccess.fLayoutCalls)
    if (std::find(call.fTags.begin(), call.fTags.end(), T("pres")) != call.fTags.end())
      calls.push_back(&call);
  return calls;
}

class KhmerRows : public ::testing::TestWithParam<Row> {};

}  // namespace

TEST_P(KhmerRows, SequenceFeaturesStrikesAndLog) {
  const Row& row = GetParam();
  Env env;
  env.fComposer->SetFont(env.Add(KhmerFont(), 20), 10);
  ASSERT_EQ(env.SetText(row.fText), 0);
  int n = int(row.fText.size());
  EXPECT_EQ(env.fComposer->DoShaping(0), n);
  EXPECT_EQ(env.Glyphs(), row.fStrikes);
  EXPECT_EQ(LogWords(*env.fComposer), GroupWords(row.fGroups));
  ExpectLine(*env.fComposer, n);

  std::vector<const zutest::FakeLayoutCall*> calls = SyllableCalls(env);
  ASSERT_EQ(calls.size(), row.fSyllables.size());
  int out = 0;  // where the syllable's glyphs start in the call
  for (size_t s = 0; s < calls.size(); ++s) {
    const zutest::FakeLayoutCall& call = *calls[s];
    const Syllable& want = row.fSyllables[s];
    // Glyphs before the syllable are the line's so far.
    out = int(call.fGlyphsIn.size()) - int(want.fReceived.size());
    std::vector<int> received;
    for (size_t k = size_t(out); k < call.fGlyphsIn.size(); ++k)
      received.push_back(call.fGlyphsIn[k].fGlyphID);
    EXPECT_EQ(received, want.fReceived) << s;
    EXPECT_EQ(call.fScript, "khmr");
    std::vector<std::pair<ZuOTTag, std::pair<int, int>>> got, expected;
    for (size_t k = 0; k < call.fTags.size(); ++k)
      got.push_back({call.fTags[k], {call.fRanges[2 * k], call.fRanges[2 * k + 1]}});
    for (const Range& r : want.fRanges) expected.push_back({T(r.fTag), {r.fFirst, r.fLast}});
    int last = out + int(want.fReceived.size()) - 1;
    // A tag already requested takes the syllable's range into its own.
    for (const char* tag : kCommon) {
      auto same = std::find_if(expected.begin(), expected.end(),
                               [&](const auto& e) { return e.first == T(tag); });
      if (same == expected.end()) {
        expected.push_back({T(tag), {out, last}});
      } else {
        same->second.first = std::min(same->second.first, out);
        same->second.second = std::max(same->second.second, last);
      }
    }
    EXPECT_EQ(got, expected) << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Sea, KhmerRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.fName);
                         });

TEST(KhmerEngine, NamesAndMarkFeatures) {
  Env env;
  ZuKhmerScript khmer(env.fComposer);
  EXPECT_EQ(khmer.GetScriptID(), 20);
  EXPECT_STREQ(khmer.GetScriptName(), "Khmer");
  EXPECT_STREQ(khmer.GetOTScriptTag(), "khmr");
  EXPECT_EQ(khmer.GetDigitSet(ZuDigitSet(17))[0], 0x17E0u);
  _t_ZuOTFeatureInfo info{};
  khmer.SetMarkPositionOTFeature(info);
  ASSERT_EQ(info.fCount, 3);
  EXPECT_EQ(info.fTags[0], T("abvm"));
  EXPECT_EQ(info.fTags[1], T("blwm"));
  EXPECT_EQ(info.fTags[2], T("mark"));
}

// Without U+25CC the circle reaches the host as -1 and ends as .notdef.
TEST(KhmerEngine, FontWithoutDottedCircle) {
  Env env;
  env.fComposer->SetFont(env.Add(KhmerFont(false), 20), 10);
  env.SetText(U"\u17D2\u1780");
  EXPECT_EQ(env.fComposer->DoShaping(0), 2);
  std::vector<const zutest::FakeLayoutCall*> calls = SyllableCalls(env);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0]->fGlyphsIn.size(), 3u);
  EXPECT_EQ(calls[0]->fGlyphsIn[0].fGlyphID, -1);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{0, kKaSub}));
  ExpectLine(*env.fComposer, 2);
}

// A line composed after lines that end differently, and twice, gives the
// same glyphs: whether a COENG gets a circle depends on this line only.
TEST(KhmerEngine, CircleDependsOnTheLineOnly) {
  Env env;
  env.fComposer->SetFont(env.Add(KhmerFont(), 20), 10);
  const std::vector<int> expected{'a', int(DC), kKaSub};
  for (const char32_t* before : {U"\u1780", U"\u1780 ", U"a\u17D2\u1780"}) {
    env.SetText(before);
    ASSERT_GT(env.fComposer->DoShaping(0), 0);
    env.SetText(U"a\u17D2\u1780");
    EXPECT_EQ(env.fComposer->DoShaping(0), 3);
    EXPECT_EQ(env.Glyphs(), expected);
    ExpectLine(*env.fComposer, 3);
  }
}

// Letter spacing outside the ligature band makes the composer shape the
// line a second time: a COENG after Latin at the line start gets its
// circle in that attempt too, whatever the first one ended on.
TEST(KhmerEngine, SecondAttemptGivesTheSameSyllables) {
  Env env;
  env.fComposer->SetFont(env.Add(KhmerFont(), 20), 10);
  ZuJustificationParams params = kZuDefaultJustificationParams;
  params.fOptLetterSpacing = 500;
  env.fComposer->SetJustification(0, &params, 0);
  env.SetText(U"a\u17D2\u1780");
  EXPECT_EQ(env.fComposer->DoShaping(0), 3);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{'a', int(DC), kKaSub}));
  ExpectLine(*env.fComposer, 3);
  std::vector<const zutest::FakeLayoutCall*> calls = SyllableCalls(env);
  ASSERT_EQ(calls.size(), 2u);  // one syllable call per attempt
  for (const zutest::FakeLayoutCall* call : calls) {
    ASSERT_EQ(call->fGlyphsIn.size(), 4u);
    EXPECT_EQ(call->fGlyphsIn[1].fGlyphID, int(DC));
  }
}

// The font deletes a whole syllable, merges one into a ligature with a
// mark after it, or fails: the log stays in step with the strikes.
TEST(KhmerEngine, HostDeletesMergesOrFails) {
  struct Case {
    const char* fName;
    std::vector<zutest::FakeLayoutAnswer> fAnswers;
    std::vector<int> fStrikes;
    std::vector<Group> fGroups;
  };
  using zutest::FakeSubst;
  auto answer = [](int result, std::vector<FakeSubst> substs) {
    zutest::FakeLayoutAnswer a;
    a.fResult = result;
    a.fSubsts = std::move(substs);
    return std::vector<zutest::FakeLayoutAnswer>{a};
  };
  const Case cases[] = {
      {"Deleted",
       answer(0, {{FakeSubst::kDelete, 0, {}}, {FakeSubst::kDelete, 0, {}}}),
       {}, {{2, 0, 0}}},
      {"Merged", answer(0, {{FakeSubst::kLigature, 0, {0xE200}, 2}}), {0xE200}, {{2, 0, 1}}},
      // The reordered nominal glyphs stay, as one group.
      {"Failed", answer(1, {}), {0x17C1, 0x1780}, {{2, 0, 2}}},
  };
  for (const Case& k : cases) {
    Env env;
    env.fComposer->SetFont(env.Add(KhmerFont(), 20), 10);
    env.fAccess.fLayoutAnswers.assign(k.fAnswers.begin(), k.fAnswers.end());
    env.fAccess.fAnswersOnlyWith = T("pres");
    env.SetText(U"\u1780\u17C1");
    EXPECT_EQ(env.fComposer->DoShaping(0), 2) << k.fName;
    EXPECT_EQ(env.Glyphs(), k.fStrikes) << k.fName;
    EXPECT_EQ(LogWords(*env.fComposer), GroupWords(k.fGroups)) << k.fName;
    ExpectLine(*env.fComposer, 2);
  }
}

// The records the font reads for a syllable's glyphs are that syllable's,
// after one that gave more glyphs than characters: the ligature of a
// consonant and a mark takes the consonant's connection, not the mark's.
// A mark's input type stays at its character, so the component walk finds
// its base.
TEST(KhmerEngine, RecordsAndTypesFollowTheInput) {
  Env env;
  FakeFont font = KhmerFont();
  font.fRules.push_back({T("clig"), {0x1781, 0x17C6}, {0xE300}});
  ZuFontDict* dict = env.Add(font, 20);
  env.fComposer->SetFont(dict, 10);
  // KA + OE gives three glyphs for two characters.
  env.SetText(U"\u1780\u17BE\u1781\u17C6\u1780\u17C6");
  EXPECT_EQ(env.fComposer->DoShaping(0), 6);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{0x17C1, 0x1780, 0x17BE, 0xE300, 0x1780, 0x17C6}));
  ExpectLine(*env.fComposer, 6);
  CalyraFont* calyra = env.fComposer->Cache()->GetFont(dict);
  ASSERT_NE(calyra, nullptr);
  EXPECT_FALSE(calyra->GetGlyphInfo(0xE300)->ConnectsToPrevious());
  EXPECT_EQ(env.fComposer->GetInputCharType(3), kCalyraCharMark);
  EXPECT_EQ(env.fComposer->GetInputCharType(5), kCalyraCharMark);
  EXPECT_EQ(env.fComposer->GetInputCharType(4), kCalyraCharNormal);
  // The mark after the last syllable's consonant: its base is the first
  // component of that syllable's group.
  EXPECT_EQ(ZuScript::FindComponentMarkHolder(nullptr, env.fComposer, 5), 0);
}

// Hundreds of subscripts: each syllable takes two, the rest follow; the
// log verifies.
TEST(KhmerEngine, ManySubscripts) {
  std::u32string text = U"\u1780";
  for (int k = 0; k < 300; ++k) text += U"\u17D2\u1781";
  Env env;
  env.fComposer->SetFont(env.Add(KhmerFont(), 20), 10);
  env.SetText(text);
  EXPECT_EQ(env.fComposer->DoShaping(0), int(text.size()));
  ExpectLine(*env.fComposer, int(text.size()));
  // KA with two subscripts, then one syllable per remaining pair, each
  // ligated by the font.
  EXPECT_EQ(env.Glyphs().size(), size_t(3 + 298));
}

// The mark call of a Khmer run asks for the Khmer mark features over the
// run, and a mark after a ligature that the run's "ccmp" made across two
// syllables hangs on the ligature's second component.
TEST(KhmerEngine, MarkCallFeaturesAndTheMarkHolderOfALigature) {
  Env env;
  FakeFont font = KhmerFont();
  font.fFeatures.push_back({kMark, "khmr", ""});
  font.fRules.push_back({T("ccmp"), {int32_t(KA), int32_t(KHA)}, {0xE500}});
  env.fComposer->SetFont(env.Add(font, 20), 10);
  zutest::FakeLayoutAnswer mark;
  mark.fProcGlyphs = {1};
  // The same answer to the kerning, cursive and mark calls.
  env.fAccess.fPositionAnswers = {mark, mark, mark};
  // KA | KHA + NIKAHIT: two syllables, then one ligature and its mark.
  env.SetText(U"\u1780\u1781\u17C6");
  ASSERT_EQ(env.fComposer->DoShaping(1), 3);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{0xE500, 0x17C6}));
  ExpectLine(*env.fComposer, 3);
  const zutest::FakeLayoutCall* markCall = nullptr;
  for (const zutest::FakeLayoutCall& call : env.fAccess.fLayoutCalls)
    if ((call.fFlags & kZuOTPosition) && call.fHasCallbacks &&
        std::find(call.fTags.begin(), call.fTags.end(), kMark) != call.fTags.end())
      markCall = &call;
  ASSERT_NE(markCall, nullptr);
  EXPECT_EQ(markCall->fTags, (std::vector<ZuOTTag>{T("abvm"), T("blwm"), T("mark")}));
  EXPECT_EQ(markCall->fRanges, (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(markCall->fScript, "khmr");
  EXPECT_EQ(markCall->fProcResults, std::vector<int>{1});
}
