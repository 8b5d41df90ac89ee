// The Tamil, Telugu, Kannada, Malayalam, Sinhala, Tibetan and Myanmar
// engines as the composer meets them: their tables and the generator that
// writes them, names and tags, run compatibility and digits, the Tibetan
// run-level call, Myanmar's mark positioning and a Tibetan stack longer
// than any cluster.
#include <algorithm>
#include <string>
#include <vector>

#include "IndicEnv.h"
#include "ZuRunTool.h"
#include "ZuSkip.h"
#include "scripts/indic/ZuBurmeseScript.h"
#include "scripts/indic/ZuIndicSouthTables.h"
#include "scripts/indic/ZuKannadaScript.h"
#include "scripts/indic/ZuMalayalamScript.h"
#include "scripts/indic/ZuSinhaleseScript.h"
#include "scripts/indic/ZuTamilScript.h"
#include "scripts/indic/ZuTeluguScript.h"
#include "scripts/indic/ZuTibetanScript.h"
#include "zuvari/ZuOTFeatureInfo.h"
#include "zuvari/ZuPlatformUtils.h"

using namespace indictest;
using namespace zuindic;

namespace {

TEST(SouthIndicTables, GeneratorReproducesTheTables) {
  const ZuToolRun run =
      ZuRunCommand(ZuToolCommand("tools/gen_indic_south_tables.py", "--check"));
  ASSERT_TRUE(run.fStarted && run.fExited) << run.fOutput;
  if (run.fStatus == 127) ZU_SKIP_MISSING() << "python3 is missing: " << run.fOutput;
  EXPECT_EQ(run.fStatus, 0) << run.fOutput;
}

// The matras that NFD text reaches past the split rows have no row; the
// engines give them the parts decided for them.
TEST(SouthIndicTables, MatrasPastTheSplitRows) {
  for (auto [table, block, matra] : {std::tuple{&kTamilSplit, 0x0B80, 0x0BD7},
                                     std::tuple{&kMalayalamSplit, 0x0D00, 0x0D57},
                                     std::tuple{&kTibetanSplit, 0x0F00, 0x0F80},
                                     std::tuple{&kTibetanSplit, 0x0F00, 0x0F81},
                                     std::tuple{&kSinhalaSplit, 0x0D80, 0x0DF4},
                                     std::tuple{&kMyanmarSplit, 0x1000, 0x1033}})
    EXPECT_EQ(IndicMatraRow(*table, block, matra), nullptr) << std::hex << matra;
  Env env;
  ZuTamilScript tamil(env.fComposer);
  ZuMalayalamScript mlym(env.fComposer);
  ZuTibetanScript tibt(env.fComposer);
  ZuKannadaScript knda(env.fComposer);
  ZuSinhaleseScript sinh(env.fComposer);
  struct Case {
    ZuIndicScript* fEngine;
    int fBlock, fMatra;
    std::vector<unsigned int> fParts;  // pre, below, above, post, extra
  } cases[] = {
      {&tamil, 0x0B80, 0x0BD7, {0, 0, 0, 0x0BD7, 0}},
      {&tamil, 0x0B80, 0x0BCC, {0x0BC6, 0, 0, 0x0BD7, 0}},
      {&mlym, 0x0D00, 0x0D57, {0, 0, 0, 0x0D57, 0}},
      {&tibt, 0x0F00, 0x0F80, {0, 0, 0x0F80, 0, 0}},
      {&tibt, 0x0F00, 0x0F81, {0, 0x0F71, 0x0F80, 0, 0}},
      {&tibt, 0x0F00, 0x0F77, {0, 0x0FB2, 0x0F81, 0, 0}},
      {&knda, 0x0C80, 0x0CCB, {0, 0, 0x0CC6, 0x0CC2, 0x0CD5}},
      {&knda, 0x0C80, 0x0CE3, {0, 0x0CE3, 0, 0, 0}},
      {&sinh, 0x0D80, 0x0DDD, {0x0DD9, 0, 0, 0x0DCF, 0x0DCA}},
  };
  for (const Case& k : cases) {
    std::vector<unsigned int> parts;
    for (int part = 0; part < 5; ++part)
      parts.push_back(k.fEngine->GetIndicMatraPosition(k.fBlock, k.fMatra, part));
    EXPECT_EQ(parts, k.fParts) << std::hex << k.fMatra;
  }
  // Telugu's below-first consonants, and nothing outside its 39 entries.
  EXPECT_TRUE(TeluguBelowFirst(0x0C17));
  EXPECT_FALSE(TeluguBelowFirst(0x0C15));
  EXPECT_TRUE(TeluguBelowFirst(0x0C39));
  EXPECT_FALSE(TeluguBelowFirst(0x0C14));
  EXPECT_FALSE(TeluguBelowFirst(0x0C3C));
}

struct Engines {
  explicit Engines(CalyraImpl* c)
      : taml(c), telu(c), knda(c), mlym(c), mlm2(c), sinh(c), tibt(c), mymr(c) {}
  ZuTamilScript taml;
  ZuTeluguScript telu;
  ZuKannadaScript knda;
  ZuMalayalamScript mlym;
  ZuMalayalamScript2 mlm2;
  ZuSinhaleseScript sinh;
  ZuTibetanScript tibt;
  ZuBurmeseScript mymr;
};

TEST(SouthIndicEngines, NamesCodesTagsAndMarkPositioning) {
  Env env;
  Engines e(env.fComposer);
  struct Case {
    IZuScript* fEngine;
    const char* fName;
    ZuScriptCode fCode;
    const char* fTag;
    std::vector<std::string> fMarkTags;
  } cases[] = {
      {&e.taml, "Tamil", 14, "taml", {"abvm", "blwm"}},
      {&e.telu, "Telugu", 15, "telu", {"abvm", "blwm"}},
      {&e.knda, "Kannada", 16, "knda", {"abvm", "blwm"}},
      {&e.mlym, "Malayalam", 17, "mlym", {"abvm", "blwm"}},
      {&e.mlm2, "Malayalam", 17, "mlm2", {"abvm", "blwm"}},
      {&e.sinh, "Sinhalese", 18, "sinh", {"abvm", "blwm"}},
      {&e.tibt, "Tibetan", 26, "tibt", {"abvm", "blwm", "mark", "mkmk"}},
      {&e.mymr, "Myanmar", 19, "mymr", {"kern"}},
  };
  for (const Case& k : cases) {
    EXPECT_STREQ(k.fEngine->GetScriptName(), k.fName);
    EXPECT_EQ(k.fEngine->GetScriptID(), k.fCode);
    EXPECT_STREQ(k.fEngine->GetOTScriptTag(), k.fTag);
    _t_ZuOTFeatureInfo info{};
    k.fEngine->SetMarkPositionOTFeature(info);
    std::vector<std::string> tags;
    for (int t = 0; t < info.fCount; ++t) tags.push_back(TagName(info.fTags[t]));
    EXPECT_EQ(tags, k.fMarkTags) << k.fTag;
  }
  // The script server builds each from its code.
  ZuScriptServer& server = env.fComposer->GetScriptServer();
  for (const Case& k : cases) {
    if (std::string(k.fTag) == "mlm2") continue;
    IZuScript* built = server.GetScript(short(k.fCode));
    ASSERT_NE(built, nullptr);
    EXPECT_STREQ(built->GetOTScriptTag(), k.fTag);
  }
}

// The Devanagari dandas stay in the runs of the engines with the danda
// rule; Sinhala and Tibetan keep the base rule, so a character of another
// script ends their runs.
TEST(SouthIndicEngines, DandasAndRunCompatibility) {
  Env env;
  Engines e(env.fComposer);
  struct Case {
    IZuScript* fEngine;
    unsigned int fCh;
    bool fCompatible;
  } cases[] = {
      {&e.taml, 0x0964, true},  {&e.telu, 0x0965, true},  {&e.knda, 0x0964, true},
      {&e.mlym, 0x0965, true},  {&e.mlm2, 0x0964, true},  {&e.mymr, 0x0964, true},
      {&e.taml, 0x0915, false}, {&e.mymr, 0x0915, false}, {&e.sinh, 0x0915, false},
      {&e.tibt, 0x0915, false}, {&e.sinh, 0x0020, true},  {&e.tibt, 0x0F40, true},
  };
  for (const Case& k : cases) {
    short run = k.fEngine->GetScriptID();
    short before = run;
    EXPECT_EQ(k.fEngine->IsCharCompatible(run, k.fCh), k.fCompatible)
        << k.fEngine->GetOTScriptTag() << " " << std::hex << k.fCh;
    EXPECT_EQ(run, before);
  }
  // Whether the dandas join a Sinhala or Tibetan run is the base rule's
  // answer for them.
  ZuScript base(env.fComposer);
  for (unsigned int danda : {0x0964u, 0x0965u})
    for (IZuScript* engine : {static_cast<IZuScript*>(&e.sinh), static_cast<IZuScript*>(&e.tibt)}) {
      short run = engine->GetScriptID(), baseRun = run;
      EXPECT_EQ(engine->IsCharCompatible(run, danda), base.IsCharCompatible(baseRun, danda));
    }
}

// Each engine's native digits; Sinhala has none of its own.
TEST(SouthIndicEngines, NativeDigits) {
  Env env;
  Engines e(env.fComposer);
  struct Case {
    IZuScript* fEngine;
    ZuDigitSet fSet;
    unsigned int fZero;
  } cases[] = {
      {&e.taml, kZuDigitsTamil, 0x0BE6},     {&e.telu, kZuDigitsTelugu, 0x0C66},
      {&e.knda, kZuDigitsKannada, 0x0CE6},   {&e.mlym, kZuDigitsMalayalam, 0x0D66},
      {&e.tibt, kZuDigitsTibetan, 0x0F20},   {&e.mymr, kZuDigitsBurmese, 0x1040},
  };
  for (const Case& k : cases) {
    const unsigned int* set = k.fEngine->GetDigitSet(k.fSet);
    for (int d = 0; d < 10; ++d) EXPECT_EQ(set[d], k.fZero + unsigned(d)) << std::hex << k.fZero;
    EXPECT_EQ(set[10], 0x25u);
    EXPECT_EQ(set[11], 0x2Eu);
    EXPECT_EQ(set[12], 0x2Cu);
  }
  for (int set = kZuDigitsThai; set <= kZuDigitsBurmese; ++set) {
    unsigned int zero = e.sinh.GetDigitSet(ZuDigitSet(set))[0];
    EXPECT_FALSE(zero >= 0x0D80 && zero <= 0x0DFF) << set;
  }
}

FakeFont TibetanFont() {
  FontSpec spec;
  spec.fFirst = 0x0F00;
  spec.fScript = "tibt";
  spec.fRules = {{T("locl"), {0x0F40}, {0xE640}}, {T("ccmp"), {0x0F42, 0x0FB7}, {0xE642}}};
  FakeFont f = IndicFont(spec);
  for (uint32_t c = 0x0F80; c < 0x1000; ++c) f.fCmap[c] = int32_t(c);
  return f;
}

// The run gets one call with "locl" only; each cluster's call carries
// "ccmp" over the cluster.
TEST(SouthIndicEngines, TibetanLoclOverTheRunCcmpPerCluster) {
  Env env;
  env.fComposer->SetFont(env.Add(TibetanFont(), 26), 10);
  std::u32string text = U"\u0F40\u0F74\u0F0B\u0F42\u0FB7";
  ASSERT_EQ(env.SetText(text), 0);
  ASSERT_EQ(env.fComposer->DoShaping(0), int(text.size()));
  ExpectLine(*env.fComposer, int(text.size()));
  int runCalls = 0, ccmpCalls = 0;
  for (const zutest::FakeLayoutCall& call : env.fAccess.fLayoutCalls) {
    if (call.fFlags != kZuOTSubstitute) continue;
    if (std::find(call.fTags.begin(), call.fTags.end(), T("locl")) != call.fTags.end()) {
      ++runCalls;
      EXPECT_EQ(call.fTags, std::vector<ZuOTTag>{T("locl")});
      ASSERT_EQ(call.fRanges.size(), 2u);
      // Over the run's glyphs, after the clusters were shaped.
      EXPECT_EQ(call.fRanges[0], 0);
      EXPECT_EQ(call.fRanges[1], env.fComposer->GetNumStrikes() - 1);
    }
    if (std::find(call.fTags.begin(), call.fTags.end(), T("ccmp")) != call.fTags.end()) ++ccmpCalls;
  }
  EXPECT_EQ(runCalls, 1);
  // The two stacks; the tsheg is shaped on its own.
  EXPECT_EQ(ccmpCalls, 2);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{0xE640, 0x0F74, 0x0F0B, 0xE642}));
}

// The positioning calls a line of the script makes on a fake font of its
// block that holds the given feature, with mark offsets.
std::vector<zutest::FakeLayoutCall> PositioningCalls(unsigned int block, const char* script,
                                                     const char* feature, ZuScriptCode code,
                                                     const std::u32string& text) {
  Env env;
  FontSpec spec;
  spec.fFirst = block;
  spec.fScript = script;
  FakeFont f = IndicFont(spec);
  f.fFeatures.push_back({T(feature), script, ""});
  env.fComposer->SetFont(env.Add(f, code), 10);
  std::vector<zutest::FakeLayoutCall> calls;
  EXPECT_EQ(env.SetText(text), 0);
  EXPECT_EQ(env.fComposer->DoShaping(1), int(text.size()));
  ExpectLine(*env.fComposer, int(text.size()));
  for (const zutest::FakeLayoutCall& call : env.fAccess.fLayoutCalls)
    if (call.fFlags & kZuOTPosition) calls.push_back(call);
  return calls;
}

// Myanmar's positioning call asks for "kern" alone.
TEST(SouthIndicEngines, MyanmarPositionsMarksThroughKern) {
  std::vector<zutest::FakeLayoutCall> positioning =
      PositioningCalls(0x1000, "mymr", "kern", 19, U"\u1000\u102F\u1000\u1039\u1000");
  ASSERT_FALSE(positioning.empty());
  bool kernAlone = std::any_of(positioning.begin(), positioning.end(), [](const auto& call) {
    return call.fTags == std::vector<ZuOTTag>{T("kern")};
  });
  EXPECT_TRUE(kernAlone);
  for (const auto& call : positioning) {
    EXPECT_EQ(std::count(call.fTags.begin(), call.fTags.end(), T("abvm")), 0);
    EXPECT_EQ(std::count(call.fTags.begin(), call.fTags.end(), T("blwm")), 0);
  }
}

// Tibetan's positioning call reaches the host with all four of its tags,
// each over the run.
TEST(SouthIndicEngines, TibetanPositionsMarksThroughFourFeatures) {
  const std::vector<ZuOTTag> four = {T("abvm"), T("blwm"), T("mark"), T("mkmk")};
  int calls = 0;
  for (const zutest::FakeLayoutCall& call :
       PositioningCalls(0x0F00, "tibt", "mark", 26, U"\u0F40\u0F72\u0F42\u0FB1\u0F74")) {
    if (call.fTags != four) continue;
    ++calls;
    ASSERT_EQ(call.fRanges.size(), 8u);
    for (size_t k = 0; k < 8; k += 2)
      EXPECT_LE(call.fRanges[k], call.fRanges[k + 1]) << "range " << k / 2;
  }
  EXPECT_EQ(calls, 1);
}

// 300 subjoined letters under one consonant: the stack ends at the
// framework's cluster bound, the rest are shaped one by one, and the log
// and the per-character arrays stay in step.
TEST(SouthIndicEngines, TibetanStackOfThreeHundredSubjoinedLetters) {
  Env env;
  env.fComposer->SetFont(env.Add(TibetanFont(), 26), 10);
  std::u32string text = U"\u0F40";
  for (int k = 0; k < 300; ++k) text += U"\u0FB1";
  ASSERT_EQ(env.SetText(text), 0);
  ASSERT_EQ(env.fComposer->DoShaping(0), int(text.size()));
  ExpectLine(*env.fComposer, int(text.size()));
  EXPECT_EQ(env.fComposer->GetNumStrikes(), int(text.size()));
  int longest = 0;
  for (const ClusterCall& call : ClusterCalls(env))
    longest = std::max(longest, int(call.fGlyphs.size()));
  EXPECT_EQ(longest, ZuIndicScript::kMaxClusterLength);
}

}  // namespace
