// The North Indian engines as the composer meets them: which version the
// font chooses, run compatibility of the dandas, the khanda-ta probe, long
// clusters, fonts that delete or multiply a cluster, failing allocations
// and repeated lines.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "IndicEnv.h"
#include "ZuTestHooks.h"
#include "composer/CalyraFont.h"
#include "composer/ZuScriptServer.h"
#include "zuvari/ZuFontCache.h"
#include "scripts/indic/ZuBengaliScript.h"
#include "scripts/indic/ZuDevanagariScript.h"
#include "scripts/indic/ZuGujaratiScript.h"
#include "scripts/indic/ZuGurmukhiScript.h"
#include "scripts/indic/ZuOriyaScript.h"
#include "scripts/indic/ZuOriyaScript2.h"

using namespace indictest;

namespace {

// The script tags of the cluster calls ("pres") and the line calls
// ("locl"), in order, without repeats in a row.
std::vector<std::string> CallScripts(const std::vector<zutest::FakeLayoutCall>& calls) {
  std::vector<std::string> scripts;
  for (const zutest::FakeLayoutCall& call : calls) {
    bool engineCall = std::find(call.fTags.begin(), call.fTags.end(), T("pres")) != call.fTags.end() ||
                      std::find(call.fTags.begin(), call.fTags.end(), T("locl")) != call.fTags.end();
    if (engineCall && (scripts.empty() || scripts.back() != call.fScript))
      scripts.push_back(call.fScript);
  }
  return scripts;
}

int ChainLength(ZuScriptList* head) {
  int n = 0;
  for (; head; head = head->Next()) ++n;
  return n;
}

// A stand-in for the node-model engine: the first engine under the new
// tag, shaping each character alone.
class StandInDevanagari2 : public ZuDevanagariScript {
 public:
  using ZuDevanagariScript::ZuDevanagariScript;
  const char* GetOTScriptTag() const override { return "dev2"; }
};
IZuScript* MakeStandIn(CalyraImpl* c) { return new StandInDevanagari2(c); }

// Registers the stand-in as the node model for the test's lifetime.
struct NodeModelStandIn {
  NodeModelStandIn() : fSaved(gZuIndicNodeModel) { gZuIndicNodeModel.fMakeDevanagari2 = &MakeStandIn; }
  ~NodeModelStandIn() { gZuIndicNodeModel = fSaved; }
  ZuIndicNodeModel fSaved;
};

struct VersionCase {
  const char* fName;
  ZuScriptCode fCode;
  std::u32string fText;
  uint32_t fBlock;
  const char* fProbe;   // the feature that chooses the second version
  const char* fSecond;  // its script tag
  const char* fFirst;
};

const VersionCase kVersionCases[] = {
    {"Devanagari", 9, U"\u0915\u094D\u0937", 0x0900, "rkrf", "dev2", "deva"},
    {"Oriya", 12, U"\u0B15\u0B4D\u0B37", 0x0B00, "haln", "ory2", "orya"},
    {"Malayalam", 17, U"\u0D15\u0D4D\u0D37", 0x0D00, "pref", "mlm2", "mlym"},
};

FakeFont VersionFont(const VersionCase& k, bool second) {
  FontSpec spec;
  spec.fFirst = k.fBlock;
  spec.fScript = k.fFirst;
  spec.fRules = {{T("half"), {int32_t(k.fBlock + 0x15), int32_t(k.fBlock + 0x4D)}, {0xE000}}};
  FakeFont f = IndicFont(spec);
  f.fName = second ? "Second" : "First";
  if (second) f.fFeatures.push_back({T(k.fProbe), k.fSecond, ""});
  return f;
}

class VersionChoice : public ::testing::TestWithParam<VersionCase> {};

// The font decides the version; one composer switches back and forth
// without building a third engine.
TEST_P(VersionChoice, FontChoosesAndTheComposerSwitchesBack) {
  const VersionCase& k = GetParam();
  NodeModelStandIn standIn;
  Env env;
  ZuFontDict* second = env.Add(VersionFont(k, true), k.fCode);
  ZuFontDict* first = env.Add(VersionFont(k, false), k.fCode);
  env.SetText(k.fText);
  int n = int(k.fText.size());
  for (ZuFontDict* font : {second, first, second, first}) {
    env.fAccess.fLayoutCalls.clear();
    env.fComposer->SetFont(font, 10);
    ASSERT_EQ(env.fComposer->DoShaping(0), n);
    ExpectLine(*env.fComposer, n);
    EXPECT_EQ(CallScripts(env.fAccess.fLayoutCalls), std::vector<std::string>{font == second ? k.fSecond : k.fFirst});
  }
  EXPECT_EQ(ChainLength(env.fComposer->GetScriptServer().Slot(k.fCode + 2)), 2);
}

// Two fonts of the script in one line, one with the probe feature: each
// run gets its own version.
TEST_P(VersionChoice, EachRunOfALineGetsItsFontsVersion) {
  const VersionCase& k = GetParam();
  NodeModelStandIn standIn;
  Env env;
  pipetest::FakeStyle a, b;
  a.fFont = env.Add(VersionFont(k, true), k.fCode);
  b.fFont = env.Add(VersionFont(k, false), k.fCode);
  a.fH = a.fV = b.fH = b.fV = 10;
  std::u32string text = k.fText + U" " + k.fText;
  env.SetText(text);
  int n = int(k.fText.size());
  env.fComposer->CreateRun(&a, 0, n + 1);
  env.fComposer->CreateRun(&b, n + 1, n);
  ASSERT_EQ(env.fComposer->DoShaping(0), 2 * n + 1);
  ExpectLine(*env.fComposer, 2 * n + 1);
  // The first run gives the half form, the consonant and the space.
  const int secondRun = 3;
  std::set<std::string> first, second;
  for (const zutest::FakeLayoutCall& call : env.fAccess.fLayoutCalls) {
    if (CallScripts({call}).empty()) continue;
    int start = call.fRanges[0];
    for (size_t r = 0; r < call.fRanges.size(); r += 2) start = std::min(start, call.fRanges[r]);
    (start < secondRun ? first : second).insert(call.fScript);
  }
  EXPECT_EQ(first, std::set<std::string>{k.fSecond});
  EXPECT_EQ(second, std::set<std::string>{k.fFirst});
}

INSTANTIATE_TEST_SUITE_P(Indic, VersionChoice, ::testing::ValuesIn(kVersionCases),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                           return std::string(info.param.fName);
                         });

// Without a node-model engine registered, a font with "rkrf" under "dev2"
// keeps the first Devanagari engine.
TEST(IndicEngines, WithoutTheNodeModelTheFirstDevanagariEngineStays) {
  struct NoNodeModel {
    ZuScriptMaker fSaved = gZuIndicNodeModel.fMakeDevanagari2;
    NoNodeModel() { gZuIndicNodeModel.fMakeDevanagari2 = nullptr; }
    ~NoNodeModel() { gZuIndicNodeModel.fMakeDevanagari2 = fSaved; }
  } noNodeModel;
  Env env;
  env.fComposer->SetFont(env.Add(VersionFont(kVersionCases[0], true), 9), 10);
  env.SetText(kVersionCases[0].fText);
  ASSERT_EQ(env.fComposer->DoShaping(0), 3);
  EXPECT_EQ(CallScripts(env.fAccess.fLayoutCalls), std::vector<std::string>{"deva"});
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{0xE000, 0x0937}));
}

// One engine of each class for a composer.
struct Engines {
  explicit Engines(CalyraImpl* c) : deva(c), beng(c), guru(c), gujr(c), orya(c), ory2(c) {}
  ZuDevanagariScript deva;
  ZuBengaliScript beng;
  ZuGurmukhiScript guru;
  ZuGujaratiScript gujr;
  ZuOriyaScript orya;
  ZuOriyaScript2 ory2;
};

TEST(IndicEngines, NamesCodesTagsAndFlags) {
  Env env;
  CalyraImpl* c = env.fComposer;
  Engines e(c);
  auto& [deva, beng, guru, gujr, orya, ory2] = e;
  struct Case {
    ZuIndicScript* fEngine;
    const char* fName;
    ZuScriptCode fCode;
    const char* fTag;
    bool fNoUserMarkOffsets;
  } cases[] = {
      {&deva, "Devanagari", 9, "deva", true}, {&beng, "Bengali", 13, "beng", false},
      {&guru, "Gurmukhi", 10, "guru", false}, {&gujr, "Gujarati", 11, "gujr", false},
      {&orya, "Oriya", 12, "orya", false},    {&ory2, "Oriya", 12, "ory2", false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.fEngine->Init(), 0);
    EXPECT_STREQ(k.fEngine->GetScriptName(), k.fName);
    EXPECT_EQ(k.fEngine->GetScriptID(), k.fCode);
    EXPECT_STREQ(k.fEngine->GetOTScriptTag(), k.fTag);
    // Indic marks take letter spacing.
    EXPECT_FALSE(k.fEngine->HasFeature(IZuScript::ZeroMarkSpacing)) << k.fTag;
    EXPECT_EQ(k.fEngine->HasFeature(IZuScript::NoUserMarkOffsets), k.fNoUserMarkOffsets) << k.fTag;
    _t_ZuOTFeatureInfo info{};
    k.fEngine->SetMarkPositionOTFeature(info);
    ASSERT_EQ(info.fCount, 2);
    EXPECT_EQ(info.fTags[0], T("abvm"));
    EXPECT_EQ(info.fTags[1], T("blwm"));
    EXPECT_EQ(k.fEngine->GetFindComponentMarkHolderProc()(nullptr, c, 3), 0);
  }
}

// The dandas of the Devanagari block join a Bengali, Gujarati, Gurmukhi or
// Oriya run (the character database gives them no script of their own, so
// they join a Devanagari run and any other too); other characters of
// another script do not; an unset run takes the character's script.
TEST(IndicEngines, DandasJoinTheRunsOfTheOtherScripts) {
  Env env;
  Engines e(env.fComposer);
  auto& [deva, beng, guru, gujr, orya, ory2] = e;
  struct Case {
    IZuScript* fEngine;
    short fRun;
    unsigned int fCh;
    bool fCompatible;
    short fRunAfter;
  } cases[] = {
      {&beng, 13, 0x0964, true, 13},  {&beng, 13, 0x0965, true, 13},
      {&gujr, 11, 0x0964, true, 11},  {&orya, 12, 0x0965, true, 12},
      {&guru, 10, 0x0964, true, 10},  {&beng, 13, 0x0915, false, 13},
      {&beng, 13, 0x0966, false, 13}, {&beng, 13, 0x0020, true, 13},
      {&beng, -1, 0x0995, true, 13},  {&beng, 9, 0x0964, true, 9},
      {&deva, 13, 0x0964, true, 13},  {&deva, 9, 0x0964, true, 9},
      {&deva, 9, 0x0995, false, 9},   {&orya, 12, 0x09E6, false, 12},
  };
  for (const Case& k : cases) {
    short run = k.fRun;
    EXPECT_EQ(k.fEngine->IsCharCompatible(run, k.fCh), k.fCompatible)
        << k.fEngine->GetOTScriptTag() << " " << std::hex << k.fCh;
    EXPECT_EQ(run, k.fRunAfter);
  }
}

// The khanda-ta probe: the host's answer of one glyph puts the pre-base
// matra first; three glyphs back, or a glyph the font lacks (no question
// asked), put it after TA + virama.
TEST(IndicEngines, KhandaTaProbe) {
  struct Case {
    const char* fName;
    bool fJoinRules;
    std::vector<uint32_t> fMissing;
    int fProbes;
    int fProbeCount;  // the count the host answered
    bool fMatraFirst;
  } cases[] = {
      {"JoinsToOne", true, {}, 1, 1, true},
      {"StaysThree", false, {}, 1, 3, false},
      {"MaMissing", true, {0x09AE}, 0, 0, false},
  };
  for (const Case& k : cases) {
    Env env;
    FontSpec spec;
    spec.fFirst = 0x0980;
    spec.fScript = "beng";
    spec.fMissing = k.fMissing;
    if (k.fJoinRules)
      spec.fRules = {{T("half"), {0x09A4, 0x09CD}, {0xE0A4}}, {T("pres"), {0xE0A4, 0x09AE}, {0xE1AE}}};
    else
      spec.fRules = {{T("blwf"), {0x09AC, 0x09CD}, {0xE1AC}}};
    env.fComposer->SetFont(env.Add(IndicFont(spec), 13), 10);
    env.SetText(U"\u09A4\u09CD\u09AE\u09C7");
    ASSERT_EQ(env.fComposer->DoShaping(0), 4) << k.fName;
    ExpectLine(*env.fComposer, 4);
    int probes = 0;
    for (const zutest::FakeLayoutCall& call : env.fAccess.fLayoutCalls) {
      if (call.fTags != std::vector<ZuOTTag>{T("half"), T("pres")} || call.fGlyphsIn.size() != 3)
        continue;
      ++probes;
      EXPECT_EQ(call.fGlyphsIn[0].fGlyphID, 0x09A4);
      EXPECT_EQ(call.fGlyphsIn[1].fGlyphID, 0x09CD);
      EXPECT_EQ(call.fGlyphsIn[2].fGlyphID, 0x09AE);
      EXPECT_EQ(call.fRanges, (std::vector<int32_t>{0, 1, 0, 2}));
      EXPECT_EQ(call.fScript, "beng");
      EXPECT_EQ(call.fVersion, 3);
      EXPECT_FALSE(call.fHasOrigin);
    }
    EXPECT_EQ(probes, k.fProbes) << k.fName;
    std::vector<ClusterCall> calls = ClusterCalls(env);
    ASSERT_EQ(calls.size(), 1u) << k.fName;
    ClusterCall cluster = FromCluster(calls[0], int(calls[0].fGlyphs.size()) - 4);
    EXPECT_EQ(cluster.fGlyphs[0] == 0x09C7, k.fMatraFirst) << k.fName << Describe(calls);
  }
}

// An engine that checks, after each cluster, that the composer still has
// one justification record and one character type per input character.
class CheckingDevanagari : public ZuDevanagariScript {
 public:
  using ZuDevanagariScript::ZuDevanagariScript;
  void ReorderSequence(int index, int outputIndex, int basePosition, int next) override {
    ZuDevanagariScript::ReorderSequence(index, outputIndex, basePosition, next);
    CalyraImpl* c = GetShaper();
    ++fClusters;
    fLongest = std::max(fLongest, next - index);
    if (c->GetJustificationDataVector().Size() != next) ++fRecordMisses;
    if (static_cast<Probe*>(c)->fInputCharTypes.Size() != next) ++fTypeMisses;
  }
  static int fClusters, fLongest, fRecordMisses, fTypeMisses;
};
int CheckingDevanagari::fClusters, CheckingDevanagari::fLongest, CheckingDevanagari::fRecordMisses,
    CheckingDevanagari::fTypeMisses;
IZuScript* MakeChecking(CalyraImpl* c) { return new CheckingDevanagari(c); }

// 300 consonants joined by viramas: bounded clusters whose groups the log
// holds, one record and type per character at every cluster end.
TEST(IndicEngines, ThreeHundredConsonantsJoinedByViramas) {
  ZuScriptMaker saved = gZuScriptEngines.fMakers[9 + 2];
  gZuScriptEngines.fMakers[9 + 2] = &MakeChecking;
  CheckingDevanagari::fClusters = CheckingDevanagari::fLongest = 0;
  CheckingDevanagari::fRecordMisses = CheckingDevanagari::fTypeMisses = 0;
  std::u32string text;
  for (int k = 0; k < 299; ++k) text += U"\u0915\u094D";
  text += U"\u0915";
  {
    Env env;
    FontSpec spec;
    spec.fRules = {{T("half"), {0x0915, 0x094D}, {0xE015}}};
    env.fComposer->SetFont(env.Add(IndicFont(spec), 9), 10);
    env.SetText(text);
    EXPECT_EQ(env.fComposer->DoShaping(0), int(text.size()));
    ExpectLine(*env.fComposer, int(text.size()));
    // Clusters of 16 consonants with their viramas: 15 half forms, the
    // base and its virama; the last cluster 11 half forms and KA.
    EXPECT_EQ(env.fComposer->GetNumStrikes(), 18 * 17 + 12);
  }
  gZuScriptEngines.fMakers[9 + 2] = saved;
  EXPECT_EQ(CheckingDevanagari::fClusters, 19);
  EXPECT_EQ(CheckingDevanagari::fLongest, ZuIndicScript::kMaxClusterLength);
  EXPECT_EQ(CheckingDevanagari::fRecordMisses, 0);
  EXPECT_EQ(CheckingDevanagari::fTypeMisses, 0);
}

// The font deletes a cluster, multiplies it past what one group holds, or
// fails: the log stays in step with the strikes.
TEST(IndicEngines, FontDeletesMultipliesOrFails) {
  using zutest::FakeSubst;
  struct Case {
    const char* fName;
    std::vector<zutest::FakeLayoutAnswer> fAnswers;
    std::vector<FakeRule> fRules;
    std::vector<int> fStrikes;
  };
  zutest::FakeLayoutAnswer deleted, failed;
  deleted.fSubsts = {{FakeSubst::kDelete, 0, {}}, {FakeSubst::kDelete, 0, {}}};
  failed.fResult = 1;
  std::vector<int> many(300, 0xE777);
  many.push_back(0x094D);
  const Case cases[] = {
      {"Deleted", {deleted}, {}, {}},
      {"MultipliedPast255", {}, {{T("pres"), {0x0915}, std::vector<int32_t>(300, 0xE777)}}, many},
      // The reordered nominal glyphs stay, as one group.
      {"Failed", {failed}, {}, {0x0915, 0x094D}},
  };
  for (const Case& k : cases) {
    Env env;
    FontSpec spec;
    spec.fRules = k.fRules;
    env.fComposer->SetFont(env.Add(IndicFont(spec), 9), 10);
    env.fAccess.fLayoutAnswers.assign(k.fAnswers.begin(), k.fAnswers.end());
    env.fAccess.fAnswersOnlyWith = T("pres");
    env.SetText(U"\u0915\u094D");
    EXPECT_EQ(env.fComposer->DoShaping(0), 2) << k.fName;
    EXPECT_EQ(env.Glyphs(), k.fStrikes) << k.fName;
    ExpectLine(*env.fComposer, 2);
  }
}

// Devanagari and Bengali lines with every allocation failing in turn:
// each composition finishes or fails with -5 and its input intact, the
// composer then composes the line, and nothing is left behind.
TEST(IndicEngines, EveryFailingAllocationFinishesOrFailsCleanly) {
  struct Line {
    ZuScriptCode fCode;
    FontSpec fSpec;
    std::u32string fText;
  };
  FontSpec deva;
  deva.fRules = {{T("half"), {0x0915, 0x094D}, {0xE015}}, {T("rphf"), {0x0930, 0x094D}, {0xE030}}};
  FontSpec beng;
  beng.fFirst = 0x0980;
  beng.fScript = "beng";
  beng.fRules = {{T("half"), {0x09A4, 0x09CD}, {0xE0A4}}, {T("pres"), {0xE0A4, 0x09AE}, {0xE1AE}}};
  FontSpec mlym;
  mlym.fFirst = 0x0D00;
  mlym.fScript = "mlym";
  mlym.fRules = {{T("half"), {0x0D15, 0x0D4D}, {0xE315}}};
  FontSpec sinh;
  sinh.fFirst = 0x0D80;
  sinh.fScript = "sinh";
  sinh.fRules = {{T("rphf"), {0x0DBB, 0x0DCA, 0x200D}, {0xE5BB}}};
  FontSpec tibt;
  tibt.fFirst = 0x0F00;
  tibt.fScript = "tibt";
  tibt.fRules = {{T("locl"), {0x0F40}, {0xE640}}};
  const Line lines[] = {
      {9, deva, U"\u0930\u094D\u0915\u093F \u0915\u094D\u0937\u093F\u0902"},
      {13, beng, U"\u09A4\u09CD\u09AE\u09C7 \u0995\u09CB\u09CE"},
      {17, mlym, U"\u0D15\u0D4D\u0D15\u0D46 \u0D15\u0D4D\u0D30"},
      {18, sinh, U"\u0DBB\u0DCA\u200D\u0D9A\u0DCF \u0D9A\u0DCA"},
      {26, tibt, U"\u0F40\u0F71\u0F74\u0F0B\u0F43"},
  };
  for (const Line& line : lines) {
    Env env;
    ZuFontDict* font = env.Add(IndicFont(line.fSpec), line.fCode);
    const int n = int(line.fText.size());
    auto compose = [&](Probe* c) {
      c->SetFontContext(env.fContext);
      c->SetStyleClientControl(&env.fClient);
      c->SetFont(font, 12);
      if (c->SetUnicodes(reinterpret_cast<const unsigned int*>(line.fText.data()), n)) return -100;
      return c->DoShaping(0);
    };
    std::vector<int> expected;
    {
      Probe warm;
      ASSERT_EQ(compose(&warm), n);
      expected = pipetest::StrikeGlyphs(warm);
    }
    pipetest::ExpectEveryFailingAllocationRecovers(
        compose, n, 0, expected, [&](Probe& c) { ExpectLine(c, n); },
        [&](Probe& c) { EXPECT_EQ(c.GetUnicodeSize(), n); });
  }
}

// The same lines again and again: the engines keep their storage, nothing
// grows.
TEST(IndicEngines, RepeatedLinesKeepLiveBlocksFlat) {
  Env env;
  FontSpec deva;
  deva.fRules = {{T("half"), {0x0915, 0x094D}, {0xE015}}};
  FontSpec beng;
  beng.fFirst = 0x0980;
  beng.fScript = "beng";
  ZuFontDict* fonts[2] = {env.Add(IndicFont(deva), 9), env.Add(IndicFont(beng), 13)};
  const std::u32string texts[2] = {U"\u0930\u094D\u0915\u093F \u0915\u094D\u0937\u093F",
                                   U"\u09A4\u09CD\u09AE\u09C7 \u0995\u09CB"};
  long after = 0;
  for (int round = 0; round < 20; ++round) {
    for (int k = 0; k < 2; ++k) {
      env.fComposer->SetFont(fonts[k], 10);
      env.SetText(texts[k]);
      ASSERT_EQ(env.fComposer->DoShaping(0), int(texts[k].size()));
    }
    if (round == 2) after = zutest::LiveBlocks();
  }
  EXPECT_EQ(zutest::LiveBlocks(), after);
}

// The font reads each glyph's own justification record while the records
// are still one per input character: after a cluster that gave more glyphs
// than characters, the ligature of DDA and its nukta takes DDA's
// connection, not the nukta's, and the nukta keeps its mark type at its
// character.
TEST(IndicEngines, TheFontReadsEachGlyphsOwnRecord) {
  Env env;
  FontSpec spec;
  spec.fFirst = 0x0980;
  spec.fScript = "beng";
  spec.fRules = {{T("nukt"), {0x09A1, 0x09BC}, {0xE0DC}}};
  FakeFont font = IndicFont(spec);
  font.fHasGDEF = true;
  font.fGlyphClasses[0x09BC] = 3;
  ZuFontDict* dict = env.Add(font, 13);
  env.fComposer->SetFont(dict, 10);
  // KA + O gives three glyphs for two characters.
  env.SetText(U"\u0995\u09CB\u09A1\u09BC");
  ASSERT_EQ(env.fComposer->DoShaping(0), 4);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{0x09C7, 0x0995, 0x09BE, 0xE0DC}));
  ExpectLine(*env.fComposer, 4);
  CalyraFont* calyra = env.fComposer->Cache()->GetFont(dict);
  ASSERT_NE(calyra, nullptr);
  EXPECT_FALSE(calyra->GetGlyphInfo(0xE0DC)->ConnectsToPrevious());
  EXPECT_EQ(env.fComposer->GetInputCharType(3), kCalyraCharMark);
  EXPECT_EQ(env.fComposer->GetInputCharType(2), kCalyraCharNormal);
}

}  // namespace
