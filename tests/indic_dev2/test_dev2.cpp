// The second Devanagari engine on the fake host (glyph = code point): for
// each cluster the host calls in order, each with the glyphs it received
// and the ranges its nodes' masks give, then the strikes and the log; and
// long clusters, failing allocations and the node pool across lines.
#include <algorithm>
#include <string>
#include <vector>

#include "ZuTestHooks.h"
#include "scripts/indic/ZuDevanagariScript2.h"
#include "sea/SeaEnv.h"
#include "zuvari/ZuOTFeatureInfo.h"

using namespace seatest;

namespace {

ZuOTTag T(const char* s) {
  const char t[5] = {s[0], s[1], s[2], s[3], 0};
  return ZuMakeOTTag(t);
}

constexpr int32_t KA = 0x0915, KHA = 0x0916, DA = 0x0926, RA = 0x0930, SSA = 0x0937,
                  H = 0x094D, NUKTA = 0x093C, I = 0x093F, U = 0x0941, E = 0x0947,
                  AA = 0x093E, ANUSVARA = 0x0902, VISARGA = 0x0903, A = 0x0905,
                  ZWJ = 0x200D, DC = 0x25CC,
                  SPACE = 0x20;
// What the font's rules make.
constexpr int kReph = 0xE000, kHalfKa = 0xE001, kKaRa = 0xE002, kBelowRa = 0xE003,
              kDaDa = 0xE004, kKssa = 0xE005, kEyelash = 0xE006, kQa = 0x0958,
              kKaI = 0xE007;

// One recognisable rule per feature, as a "dev2" font's tables.
FakeFont Dev2Font(bool rkrf = true, bool zwjGlyph = true) {
  FontSpec spec;
  spec.fFirst = 0x0900;
  spec.fLast = 0x097F;
  spec.fScript = "dev2";
  spec.fMarks = {H, NUKTA, U, E, ANUSVARA};
  FakeFont f = SeaFont(spec);
  if (!zwjGlyph) f.fCmap.erase(0x200D);
  if (rkrf) f.fFeatures.push_back({T("rkrf"), "dev2", ""});
  f.fRules.push_back({T("nukt"), {KA, NUKTA}, {kQa}});
  f.fRules.push_back({T("akhn"), {KA, H, SSA}, {kKssa}});
  f.fRules.push_back({T("rphf"), {RA, H}, {kReph}});
  f.fRules.push_back({T("rkrf"), {KA, H, RA}, {kKaRa}});
  f.fRules.push_back({T("blwf"), {H, RA}, {kBelowRa}});
  f.fRules.push_back({T("half"), {KA, H}, {kHalfKa}});
  f.fRules.push_back({T("half"), {RA, H}, {kEyelash}});
  f.fRules.push_back({T("cjct"), {DA, H, DA}, {kDaDa}});
  f.fRules.push_back({T("pres"), {I, KA}, {kKaI}});
  return f;
}

struct Range {
  const char* fTag;
  int fFirst, fLast;
};
struct Call {
  std::vector<int> fGlyphs;  // what the host received
  std::vector<Range> fRanges;
};
struct Row {
  const char* fName;
  std::u32string fText;
  std::vector<Call> fCalls;  // the engine's own calls, in order
  std::vector<int> fStrikes;
  std::vector<Group> fGroups;
};

// The last call of every cluster: the five features together over all of
// its n nodes.
Call Last(std::vector<int> glyphs) {
  int n = int(glyphs.size()) - 1;
  return {glyphs, {{"pres", 0, n}, {"abvs", 0, n}, {"blws", 0, n}, {"psts", 0, n}, {"haln", 0, n}}};
}

const Row kRows[] = {
    // RA + virama + KA: the reph goes after KA and alone allows "rphf"; the
    // reph ligature keeps RA's node, which has lost "half".
    {"Reph", U"\u0930\u094D\u0915",
     {{{KA}, {{"nukt", 0, 0}}},
      {{KA, RA, H}, {{"akhn", 0, 2}}},
      {{KA, RA, H}, {{"rphf", 1, 2}}},
      {{KA, kReph}, {{"rkrf", 0, 1}}},
      {{KA, kReph}, {{"blwf", 0, 1}}},
      {{KA, kReph}, {{"half", 0, 0}}},
      {{KA, kReph}, {{"cjct", 0, 1}}},
      Last({KA, kReph})},
     {KA, kReph},
     {{3, 0, 2}}},
    // RA + virama + ZWJ + KA: no reph; the virama allows "half", not
    // "blwf"; the ZWJ gives no glyph.
    {"RaViramaZwj", U"\u0930\u094D\u200D\u0915",
     {{{RA, H, ZWJ, KA}, {{"nukt", 0, 3}}},
      {{RA, H, ZWJ, KA}, {{"akhn", 0, 3}}},
      {{RA, H, ZWJ, KA}, {{"rkrf", 0, 3}}},
      {{RA, H, ZWJ, KA}, {{"blwf", 0, 0}, {"blwf", 2, 3}}},
      {{RA, H, ZWJ, KA}, {{"half", 0, 3}}},
      {{kEyelash, ZWJ, KA}, {{"cjct", 0, 2}}},
      Last({kEyelash, ZWJ, KA})},
     {kEyelash, KA},
     {{4, 0, 2}}},
    // KA + virama + RA: the final RA and its virama follow the base, and
    // "rkrf" joins them before "blwf" and "half" could.
    {"FinalRa", U"\u0915\u094D\u0930",
     {{{KA}, {{"nukt", 0, 0}}},
      {{KA, H, RA}, {{"akhn", 0, 2}}},
      {{KA, H, RA}, {{"rkrf", 0, 2}}},
      {{kKaRa}, {{"blwf", 0, 0}}},
      {{kKaRa}, {{"half", 0, 0}}},
      {{kKaRa}, {{"cjct", 0, 0}}},
      Last({kKaRa})},
     {kKaRa},
     {{3, 0, 1}}},
    // KA + virama + ZWNJ + KHA: the cluster stops after the ZWNJ (sent as
    // the space glyph, giving no strike), whose virama allows neither
    // "akhn", "blwf" nor "half".
    {"ZwnjEndsTheCluster", U"\u0915\u094D\u200C\u0916",
     {{{KA, H, SPACE}, {{"nukt", 0, 2}}},
      {{KA, H, SPACE}, {{"akhn", 0, 0}, {"akhn", 2, 2}}},
      {{KA, H, SPACE}, {{"rkrf", 0, 2}}},
      {{KA, H, SPACE}, {{"blwf", 0, 0}, {"blwf", 2, 2}}},
      {{KA, H, SPACE}, {{"half", 0, 0}, {"half", 2, 2}}},
      {{KA, H, SPACE}, {{"cjct", 0, 2}}},
      Last({KA, H, SPACE}),
      {{KHA}, {{"nukt", 0, 0}}},
      {{KHA}, {{"akhn", 0, 0}}},
      {{KHA}, {{"rkrf", 0, 0}}},
      {{KHA}, {{"blwf", 0, 0}}},
      {{KHA}, {{"half", 0, 0}}},
      {{KHA}, {{"cjct", 0, 0}}},
      Last({KHA})},
     {KA, H, KHA},
     {{3, 0, 2}}},
    // KA + I: the matra goes before KA, where "pres" joins them.
    {"PreBaseMatra", U"\u0915\u093F",
     {{{KA}, {{"nukt", 0, 0}}},
      {{I, KA}, {{"akhn", 0, 1}}},
      {{I, KA}, {{"rkrf", 0, 1}}},
      {{I, KA}, {{"blwf", 0, 1}}},
      {{I, KA}, {{"half", 0, 1}}},
      {{I, KA}, {{"cjct", 0, 1}}},
      Last({I, KA})},
     {kKaI},
     {{2, 0, 1}}},
    // A vowel sign first: it sits on a dotted circle, one character as two
    // glyphs.
    {"DependentVowelAtStart", U"\u0947",
     {{{DC}, {{"nukt", 0, 0}}},
      {{DC, E}, {{"akhn", 0, 1}}},
      {{DC, E}, {{"rkrf", 0, 1}}},
      {{DC, E}, {{"blwf", 0, 1}}},
      {{DC, E}, {{"half", 0, 1}}},
      {{DC, E}, {{"cjct", 0, 1}}},
      Last({DC, E})},
     {DC, E},
     {{1, 0, 2}}},
    // DA + virama + DA: DA bounds conjuncts, "cjct" is probed on the three
    // nodes and the font joins them into one glyph.
    {"BoundingConjunct", U"\u0926\u094D\u0926",
     {{{DA, H, DA}, {{"nukt", 0, 2}}},
      {{DA, H, DA}, {{"cjct", 0, 2}}},
      {{kDaDa}, {{"akhn", 0, 0}}},
      {{kDaDa}, {{"rkrf", 0, 0}}},
      {{kDaDa}, {{"blwf", 0, 0}}},
      {{kDaDa}, {{"half", 0, 0}}},
      {{kDaDa}, {{"cjct", 0, 0}}},
      Last({kDaDa})},
     {kDaDa},
     {{3, 0, 1}}},
    // KA + virama + SSA: "akhn" first.
    {"Akhand", U"\u0915\u094D\u0937",
     {{{KA, H, SSA}, {{"nukt", 0, 2}}},
      {{KA, H, SSA}, {{"akhn", 0, 2}}},
      {{kKssa}, {{"rkrf", 0, 0}}},
      {{kKssa}, {{"blwf", 0, 0}}},
      {{kKssa}, {{"half", 0, 0}}},
      {{kKssa}, {{"cjct", 0, 0}}},
      Last({kKssa})},
     {kKssa},
     {{3, 0, 1}}},
    // KA + nukta + U + anusvara: the nukta form, the below-base vowel and the
    // modifier after it.
    {"NuktaVowelModifier", U"\u0915\u093C\u0941\u0902",
     {{{KA, NUKTA}, {{"nukt", 0, 1}}},
      {{kQa, U, ANUSVARA}, {{"akhn", 0, 2}}},
      {{kQa, U, ANUSVARA}, {{"rkrf", 0, 2}}},
      {{kQa, U, ANUSVARA}, {{"blwf", 0, 2}}},
      {{kQa, U, ANUSVARA}, {{"half", 0, 2}}},
      {{kQa, U, ANUSVARA}, {{"cjct", 0, 2}}},
      Last({kQa, U, ANUSVARA})},
     {kQa, U, ANUSVARA},
     {{4, 0, 3}}},
    // An independent vowel with anusvara and a visarga after: no host call,
    // no log record; the visarga is a second modifier and goes alone.
    {"IndependentVowel", U"\u0905\u0902\u0903", {}, {A, ANUSVARA, VISARGA}, {}},
    // A lone ZWJ starts no cluster: the composer's generic step takes it
    // (as the space glyph).
    {"LoneZwj", U"\u200D\u0915",
     {{{KA}, {{"nukt", 0, 0}}},
      {{KA}, {{"akhn", 0, 0}}},
      {{KA}, {{"rkrf", 0, 0}}},
      {{KA}, {{"blwf", 0, 0}}},
      {{KA}, {{"half", 0, 0}}},
      {{KA}, {{"cjct", 0, 0}}},
      Last({KA})},
     {SPACE, KA},
     {}},
};

bool IsEngineTag(ZuOTTag t) {
  for (int b = 0; b < IndicProcessor::kFeatureBitCount; ++b)
    if (IndicProcessor::gTags[b] == t) return true;
  return false;
}

// The engine's own calls: substitution calls with ranges whose tags are
// all node features (the composer's "locl"/"ccmp" calls have others, the
// font's one-glyph form probes no ranges).
std::vector<const zutest::FakeLayoutCall*> EngineCalls(const Env& env) {
  std::vector<const zutest::FakeLayoutCall*> calls;
  for (const zutest::FakeLayoutCall& call : env.fAccess.fLayoutCalls) {
    if (call.fHasOrigin || call.fRanges.empty() || call.fTags.empty()) continue;
    if (std::all_of(call.fTags.begin(), call.fTags.end(), IsEngineTag)) calls.push_back(&call);
  }
  return calls;
}

class Dev2Rows : public ::testing::TestWithParam<Row> {};

}  // namespace

TEST_P(Dev2Rows, CallsInOrderStrikesAndLog) {
  const Row& row = GetParam();
  Env env;
  env.fComposer->SetFont(env.Add(Dev2Font(), 9), 10);
  ASSERT_EQ(env.SetText(row.fText), 0);
  int n = int(row.fText.size());
  EXPECT_EQ(env.fComposer->DoShaping(0), n);
  EXPECT_EQ(env.Glyphs(), row.fStrikes);
  EXPECT_EQ(LogWords(*env.fComposer), GroupWords(row.fGroups));
  ExpectLine(*env.fComposer, n);

  std::vector<const zutest::FakeLayoutCall*> calls = EngineCalls(env);
  ASSERT_EQ(calls.size(), row.fCalls.size());
  for (size_t k = 0; k < calls.size(); ++k) {
    SCOPED_TRACE(k);
    const zutest::FakeLayoutCall& call = *calls[k];
    std::vector<int> received;
    for (const ZuRealGlyphPoint& g : call.fGlyphsIn) received.push_back(g.fGlyphID);
    EXPECT_EQ(received, row.fCalls[k].fGlyphs);
    EXPECT_EQ(call.fScript, "dev2");
    EXPECT_EQ(call.fCapacity, int(received.size()));
    std::vector<std::pair<ZuOTTag, std::pair<int, int>>> got, want;
    for (size_t t = 0; t < call.fTags.size(); ++t)
      got.push_back({call.fTags[t], {call.fRanges[2 * t], call.fRanges[2 * t + 1]}});
    for (const Range& r : row.fCalls[k].fRanges) want.push_back({T(r.fTag), {r.fFirst, r.fLast}});
    EXPECT_EQ(got, want);
  }
}

INSTANTIATE_TEST_SUITE_P(Indic, Dev2Rows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.fName);
                         });

TEST(Dev2Engine, IdentityClassesAndFlags) {
  Env env;
  ZuDevanagariScript2 dev2(env.fComposer);
  EXPECT_EQ(dev2.Init(), 0);
  EXPECT_EQ(dev2.GetScriptID(), 9);
  EXPECT_STREQ(dev2.GetScriptName(), "Devanagari");
  EXPECT_STREQ(dev2.GetOTScriptTag(), "dev2");
  EXPECT_TRUE(dev2.HasFeature(IZuScript::NoUserMarkOffsets));
  EXPECT_FALSE(dev2.HasFeature(IZuScript::ZeroMarkSpacing));
  struct Case {
    unsigned int ch;
    int cls;
  };
  const Case cases[] = {
      {0x200D, 3},         {0x200C, 0x103},     {0x08FF, 0x12},      {0x097F, 0x12},
      {0x11000, 0x12},     {0x0900, 0x22},      {0x0901, 0x31002},   {0x0903, 0x40002},
      {0x0905, 0x10002},   {0x0915, 0x2},       {0x0919, 0x300002},  {0x091F, 0x300002},
      {0x0922, 0x300002},  {0x0926, 0x300002},  {0x0930, 0x2},       {0x093C, 0x21002},
      {0x093D, 0x102},     {0x093E, 0x120002},  {0x093F, 0x20002},   {0x0941, 0x111002},
      {0x0945, 0x11002},   {0x094C, 0x120002},  {0x094D, 0x1002},    {0x0951, 0x41002},
      {0x0952, 0x141002},  {0x0958, 0x2},       {0x0960, 0x10002},   {0x0962, 0x11002},
      {0x0964, 0x102},     {0x0966, 0x30002},   {0x0970, 0x102},     {0x0971, 0x22},
      {0x097B, 0x2},       {0x097E, 0x2},
  };
  for (const Case& c : cases) EXPECT_EQ(dev2.GetCharType(c.ch), c.cls) << std::hex << c.ch;
}

// The script server picks this engine only where the font's "dev2" has
// "rkrf".
TEST(Dev2Engine, ChosenByRkrf) {
  for (bool rkrf : {true, false}) {
    SCOPED_TRACE(rkrf);
    Env env;
    env.fComposer->SetFont(env.Add(Dev2Font(rkrf), 9), 10);
    env.SetText(U"\u0930\u094D\u0915");
    EXPECT_EQ(env.fComposer->DoShaping(0), 3);
    bool dev2 = false;
    for (const zutest::FakeLayoutCall& call : env.fAccess.fLayoutCalls)
      dev2 |= call.fScript == "dev2";
    EXPECT_EQ(dev2, rkrf);
    ExpectLine(*env.fComposer, 3);
  }
}

// Without a ZWJ glyph the joiner still gives no strike and nothing else
// is lost.
TEST(Dev2Engine, FontWithoutZwjGlyph) {
  Env env;
  env.fComposer->SetFont(env.Add(Dev2Font(true, false), 9), 10);
  env.SetText(U"\u0915\u094D\u200D\u0916");
  EXPECT_EQ(env.fComposer->DoShaping(0), 4);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{kHalfKa, KHA}));
  ExpectLine(*env.fComposer, 4);
}

// 300 consonants joined by viramas: clusters end at a fixed length, every
// group fits the log, and the records stay one per character.
TEST(Dev2Engine, LongConsonantChain) {
  Env env;
  env.fComposer->SetFont(env.Add(Dev2Font(), 9), 10);
  std::u32string text;
  for (int i = 0; i < 300; ++i) text += i ? U"\u094D\u0916" : U"\u0916";
  ASSERT_EQ(env.SetText(text), 0);
  int n = int(text.size());
  EXPECT_EQ(env.fComposer->DoShaping(0), n);
  EXPECT_EQ(env.fComposer->GetNumStrikes(), n) << "KHA has no rule: every node is a glyph";
  ExpectLine(*env.fComposer, n);
}

// Every allocation failing in turn: the line fails cleanly or finishes,
// and the nodes go back to the pool, so repeated lines stay flat.
TEST(Dev2Engine, FailingAllocationsAndRepeatedLines) {
  Env env;
  env.fComposer->SetFont(env.Add(Dev2Font(), 9), 10);
  const std::u32string text = U"\u0930\u094D\u0915\u093F \u0926\u094D\u0926\u0947 \u0905\u0902";
  int n = int(text.size());
  ASSERT_EQ(env.SetText(text), 0);
  ASSERT_EQ(env.fComposer->DoShaping(0), n);
  std::vector<int> glyphs = env.Glyphs();
  zutest::ForEachFailingMalloc(
      [&] { return env.fComposer->DoShaping(0) == n; },
      [&](long k, bool ok) {
        SCOPED_TRACE(k);
        if (ok) {
          EXPECT_EQ(env.Glyphs(), glyphs);
          ExpectLine(*env.fComposer, n);
        } else {
          EXPECT_EQ(env.fComposer->GetNumStrikes(), 0);
        }
      });
  ASSERT_EQ(env.fComposer->DoShaping(0), n);
  EXPECT_EQ(env.Glyphs(), glyphs);
  long blocks = zutest::LiveBlocks();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(env.fComposer->DoShaping(0), n);
  EXPECT_EQ(zutest::LiveBlocks(), blocks);
}
