// A composer made directly over the fake host: its defaults, its lifetime,
// the inputs a host gives it and the accessors of the engines and fonts.
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ComposerFixture.h"
#include "composer/CalyraScript.h"

using namespace zutest;

namespace {

constexpr ZuOTTag kLiga = ZuMakeOTTag("liga");

// Flattens the feature set into comparable pairs, in the set's own order. A feature on positions 0
// to 2 with choice -1 becomes {"liga 0-2", -1}; the second number is the last position covered,
// not a length.
std::vector<std::pair<std::string, int>> FeatureList(CalyraImpl& c) {
  std::vector<std::pair<std::string, int>> out;
  CalyraFeatureSet& set = c.GetFeatureSet();
  for (int i = 0; i < set.Count(); ++i) {
    // The fifth byte stays zero and ends the string, since the tag itself is four characters with
    // no terminator.
    char tag[5] = {};
    std::memcpy(tag, &set[i].fTag, 4);
    out.emplace_back(std::string(tag) + " " + std::to_string(set[i].fFirst) +
                         "-" + std::to_string(set[i].fLast),
                     set[i].fChoice);
  }
  return out;
}

std::vector<unsigned int> Text(CalyraImpl& c) {
  return std::vector<unsigned int>(c.GetUnicodes(),
                                   c.GetUnicodes() + c.GetUnicodeSize());
}

// The level array has no size of its own here: it runs parallel to the text, so the text's size
// bounds it.
std::vector<uint8_t> Levels(CalyraImpl& c) {
  return std::vector<uint8_t>(c.GetLevels(), c.GetLevels() + c.GetUnicodeSize());
}

}  // namespace

// Pins the state right after construction, then calls the result functions before any shaping to
// show that they return empty results. A change to a default should be made here deliberately, not
// just to get the test to pass.
TEST(Composer, ANewComposerHasTheStateTableDefaults) {
  FakeComposerHost host;
  auto c = std::make_unique<TestComposer>();
  EXPECT_EQ(c->GetFontContext(), host.fContext);
  EXPECT_EQ(c->GetNext(), nullptr);
  EXPECT_EQ(c->GetBidiAlgorithm(), ZuDSUC24Current);
  EXPECT_EQ(c->GetBidiClassProperty(), 1);
  EXPECT_EQ(c->GetComplementaryFontMode(), 1);
  EXPECT_EQ(c->GetScriptFallbackMode(), 0);
  EXPECT_EQ(c->GetJustificationPolicy(), 0u);
  // Compares raw bytes, so the whole block has to match, including the trailing fInEms.
  EXPECT_EQ(std::memcmp(&c->GetJustificationParams(),
                        &kZuDefaultJustificationParams,
                        sizeof(ZuJustificationParams)),
            0);
  // Reads the struct as an array of floats. This works only while its first eleven fields are
  // floats without gaps between them; fInEms comes after them and is checked by itself.
  const float* words =
      reinterpret_cast<const float*>(&kZuDefaultJustificationParams);
  const float expected[11] = {0.8f, 1.0f, 1.33f, 0, 0, 0,
                              1,    1,    1,     -0.2333f, 0.08f};
  for (int i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(words[i], expected[i]) << i;
  EXPECT_EQ(kZuDefaultJustificationParams.fInEms, 0);
  EXPECT_EQ(c->fGlyphScale, 1.0f);
  EXPECT_EQ(c->GetGlyphScaling(), 1.0f);
  EXPECT_EQ(c->GetDefaultFontDict(), nullptr);
  EXPECT_EQ(c->GetDefaultFontSize(), 0.0f);
  EXPECT_EQ(c->GetStyleClientControl(), nullptr);
  EXPECT_EQ(c->GetUnicodeSize(), 0);
  EXPECT_EQ(c->GetNumStrikes(), 0);
  EXPECT_EQ(c->GetNumGlyphRuns(), 0);
  EXPECT_EQ(c->GetFeatureSet().Count(), 0);
  EXPECT_EQ(c->GetLog().GetSubsSize(), 0);
  EXPECT_EQ(c->GetJustificationBadness(), 0);
  EXPECT_EQ(c->GetAutoTabInterval(), 0.0f);
  EXPECT_EQ(c->GetAutoTabOffset(), 0.0f);
  EXPECT_EQ(c->GetCalyraFont(), nullptr);
  EXPECT_EQ(c->CurrentScriptObj(), nullptr);
  EXPECT_EQ(c->fOKAContext, nullptr);
  // Members without a default start at zero.
  EXPECT_EQ(c->fComplementaryWhich, 0);
  EXPECT_EQ(c->fHSize, 0.0f);
  EXPECT_EQ(c->fLevel, 0);
  EXPECT_EQ(c->fSubSliceOutputStart, 0);
  EXPECT_EQ(c->fTabAreaStart, 0);
  EXPECT_EQ(c->fTabAreaTrailing, 0);
  EXPECT_EQ(c->GetWidth(), 0.0f);
  EXPECT_EQ(c->GetHostJustificationWidth(), 0.0f);
  EXPECT_EQ(c->CurrentRunStart(), 0);
  EXPECT_EQ(c->GetMaxEnd(), 0);
  EXPECT_EQ(c->CurrentCompIndex(), 0);
  // The results of a composer that has not shaped are empty.
  EXPECT_EQ(c->DoShaping(0), 0);
  CalyraOutputRun run{};
  // Each direction has its own start call, which comes before the first request for a run in that
  // direction.
  c->InitOutputRunEnum();
  EXPECT_FALSE(c->NextOutputRun(run, 0));
  c->InitOutputRunEnumBackward();
  EXPECT_FALSE(c->NextOutputRunBackward(run, 0));
  // Passing true does not force any work: with nothing shaped there are still no glyph runs
  // afterwards.
  EXPECT_EQ(c->PrepareGlyphRuns(true), 0);
  EXPECT_EQ(c->GetNumGlyphRuns(), 0);
  EXPECT_EQ(c->TryToShape(false, false), 0);
  // Null pointers with a zero count must be accepted and simply answer false.
  EXPECT_FALSE(c->UsesComplementaryFont(nullptr, nullptr, nullptr, 0,
                                        kZuDigitsDefault, 0, nullptr));
}

TEST(Composer, WithoutAGlobalContextItHasNone) {
  // The context is global, so this also confirms that no host from an earlier test is still
  // installed. If one were, the checks below would prove nothing.
  ASSERT_EQ(ZuvariFontContext(), nullptr);
  CalyraImpl c;
  // Everything reached through the font context answers null instead of following the missing
  // pointer, and the two switches keep their presets.
  EXPECT_EQ(c.GetFontContext(), nullptr);
  EXPECT_EQ(c.Access(), nullptr);
  EXPECT_EQ(c.Info(), nullptr);
  EXPECT_EQ(c.Cache(), nullptr);
  EXPECT_EQ(c.GetComplementaryFontMode(), 1);
  EXPECT_EQ(c.GetScriptFallbackMode(), 0);
  EXPECT_EQ(c.GetOKAContext(), nullptr);
}

TEST(Composer, DestructionGivesEveryBlockBack) {
  FakeComposerHost host;
  // Taken after the host exists, so its blocks are part of the baseline and only the composer's
  // are measured.
  long live = LiveBlocks();
  // Made with a plain new so that the delete can be placed between the two block counts.
  auto* c = new CalyraImpl;
  ASSERT_NE(c, nullptr);
  // The letters come from different scripts (Latin, Greek, Cyrillic, Thaana and Arabic), with a
  // full stop last, so the script server is asked for several scripts below.
  const unsigned int text[] = {'a', 0x3B1, 0x430, 0x780, 0x627, '.'};
  ASSERT_EQ(c->SetUnicodes(text, 6), 0);
  ASSERT_EQ(c->AddOTFeature(int(kLiga), -1, 0, 5), 0);
  ASSERT_EQ(c->SetEndOfLineHyphen(text, 2), 0);
  for (unsigned int ch : text) ASSERT_NE(c->GetScriptServer().GetScript(ch), nullptr);
  // These calls make other internal buffers grow, so that the destructor has more to give back
  // than the text and its features.
  ASSERT_NE(c->GetChanges(40), nullptr);
  ASSERT_EQ(c->ResizeOutput(3), 0);
  ASSERT_EQ(c->SaveStrikes(), 0);
  ASSERT_EQ(c->GetTempTags(12).Size(), 12);
  // Without this check the final comparison could pass trivially, with a composer that had
  // allocated nothing.
  EXPECT_GT(LiveBlocks(), live);
  delete c;
  EXPECT_EQ(LiveBlocks(), live);
}

// --- The external engine's context -------------------------------------------

namespace {
// The counters are globals because the engine table holds plain function pointers, which cannot
// carry any state of their own.
int gContextsMade = 0;
std::vector<void*> gContextsReleased;
// Only its address matters: a non-null pointer that the tests can recognize as the engine's
// context.
int gContextToken = 0;
void* NewContext() {
  ++gContextsMade;
  return &gContextToken;
}
// Records the pointer and frees nothing, as the context is a static variable. The list shows both
// how often release happened and with which pointer.
void DisposeContext(void* context) { gContextsReleased.push_back(context); }

// The engine's function table is a process-wide global, so it is cleared before and after each
// test. A table left behind would give contexts to composers in other tests, some of which expect
// none.
class EngineContext : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  // Composers local to the test body are already destroyed by now, so their contexts have been
  // released before the table is wiped.
  void TearDown() override { Clear(); }
  static void Clear() {
    // Zeroing the table also resets OKATried, which marks the table as not yet fetched.
    std::memset(&g_OKAFuncPtrs, 0, sizeof g_OKAFuncPtrs);
    gContextsMade = 0;
    gContextsReleased.clear();
  }
  // OKATried stays 0 in this table. A test that installs it directly has to set the mark itself.
  static ZuOKAFuncTable EngineTable() {
    ZuOKAFuncTable table = {};
    table.OKAPresent = 1;
    table.OKANewContext = &NewContext;
    table.OKADisposeContext = &DisposeContext;
    return table;
  }
};
}  // namespace

TEST_F(EngineContext, MadeOnceOnFirstNeedAndReleasedOnce) {
  FakeComposerHost host;
  g_OKAFuncPtrs = EngineTable();
  // Marks the table as already fetched, so that the composer uses the one installed here.
  g_OKAFuncPtrs.OKATried = 1;
  {
    // The inner block ends the composer's life early, so that the release can be checked while the
    // test is still running.
    CalyraImpl c;
    EXPECT_EQ(gContextsMade, 0) << "nothing is made before it is needed";
    EXPECT_EQ(c.GetOKAContext(), &gContextToken);
    // The second request must return the remembered pointer; the count below stays at 1.
    EXPECT_EQ(c.GetOKAContext(), &gContextToken);
    EXPECT_EQ(gContextsMade, 1);
  }
  ASSERT_EQ(gContextsReleased.size(), 1u);
  EXPECT_EQ(gContextsReleased[0], &gContextToken);
  {
    // This composer is never asked for a context, so its destructor has nothing to release and the
    // list keeps its single entry.
    CalyraImpl unused;
  }
  EXPECT_EQ(gContextsReleased.size(), 1u) << "only what was made is released";
}

// The host offers the table through its settings as raw bytes. The composer does not fetch it when
// constructed, but when a context is first requested, and it then makes the context in the same
// call.
TEST_F(EngineContext, AComposerMadeBeforeTheTableIsFetchedStillGetsOne) {
  FakeComposerHost host;
  ZuOKAFuncTable table = EngineTable();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&table);
  host.fSettings.SetBytes(kZuSettingsClassOKA, kZuSettingsCodeOKAFunc, 1,
                          std::vector<uint8_t>(bytes, bytes + sizeof table));
  CalyraImpl c;
  EXPECT_EQ(g_OKAFuncPtrs.OKATried, 0) << "construction fetches nothing";
  EXPECT_EQ(c.GetOKAContext(), &gContextToken);
  EXPECT_EQ(gContextsMade, 1);
}

// The table is all zeros and the host has no answer for it. The getter returns null, and the
// destructor must not try to release a context that was never made.
TEST_F(EngineContext, NoEngineMeansNoContext) {
  FakeComposerHost host;
  {
    CalyraImpl c;
    EXPECT_EQ(c.GetOKAContext(), nullptr);
  }
  EXPECT_EQ(gContextsMade, 0);
  EXPECT_TRUE(gContextsReleased.empty());
}

// --- Inputs ------------------------------------------------------------------

namespace {
// A made-up address for pointer comparison only. Nothing may dereference it, so a case that uses
// it must not go on to shape text.
ZuFontDict* HostFont() { return reinterpret_cast<ZuFontDict*>(uintptr_t(0x40)); }

// A step that runs on a fresh composer and client. A failing ASSERT inside it returns from that
// step alone, which is enough because the test does nothing afterwards.
struct InputCase {
  const char* fName;
  std::function<void(TestComposer&, FakeStyleClient&)> fRun;
};

// Maps a style's capitalization value to features: 1 gives smcp, 2 gives case and cpsp, 3 gives
// smcp and c2sc. The other values tried, including -1, add nothing and are not errors. The lists
// are compared in order, so the order in which features are added counts too.
void RunCapitalization(TestComposer& c, FakeStyleClient& client) {
  const unsigned int text[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  ASSERT_EQ(c.SetUnicodes(text, 8), 0);
  c.SetStyleClientControl(&client);
  struct Row {
    int fCapitalization;
    std::vector<std::pair<std::string, int>> fFeatures;
  } rows[] = {
      {0, {}},
      {1, {{"smcp 2-4", -1}}},
      {2, {{"case 2-4", -1}, {"cpsp 2-4", -1}}},
      {3, {{"smcp 2-4", -1}, {"c2sc 2-4", -1}}},
      {4, {}},
      {5, {}},
      {6, {}},
      {-1, {}},
  };
  for (const Row& row : rows) {
    // CreateRun adds to the set and does not replace it, so without this the rows would pile up.
    c.GetFeatureSet().Clear();
    client.Style(StyleA()).fCapitalization = row.fCapitalization;
    // The arguments are a start and a length: start 2 with length 3 covers positions 2 to 4, hence
    // "2-4" in the table.
    EXPECT_EQ(c.CreateRun(StyleA(), 2, 3), 0);
    EXPECT_EQ(FeatureList(c), row.fFeatures) << row.fCapitalization;
  }
}

const InputCase kInputCases[] = {
    {"a surrogate pair stays two code points",
     [](TestComposer& c, FakeStyleClient&) {
       // The emoji takes two UTF-16 units: 0x1F600 less 0x10000 is 0xF600, which splits into
       // 0xD83D and 0xDE00. With the 'a' that makes three units, and SetUnicodes keeps them apart,
       // so positions match the host's units.
       const char16_t text[] = u"a\U0001F600";
       ASSERT_EQ(c.SetUnicodes(text, 3), 0);
       EXPECT_EQ(Text(c), (std::vector<unsigned int>{'a', 0xD83D, 0xDE00}));
       // 32-bit input is stored as given, even 0xFFFFFFFF, which lies beyond the last Unicode code
       // point.
       const unsigned int wide[] = {0x1F600, 0x10FFFF, 0xFFFFFFFF};
       ASSERT_EQ(c.SetUnicodes(wide, 3), 0);
       EXPECT_EQ(Text(c), (std::vector<unsigned int>{0x1F600, 0x10FFFF,
                                                     0xFFFFFFFF}));
     }},
    {"SetLevels with no levels sets only the base level",
     [](TestComposer& c, FakeStyleClient&) {
       const unsigned int text[] = {'a', 'b', 'c'};
       const uint8_t levels[] = {1, 2, 1};
       ASSERT_EQ(c.SetUnicodes(text, 3), 0);
       EXPECT_EQ(Levels(c), (std::vector<uint8_t>{0, 0, 0}));
       ASSERT_EQ(c.SetLevels(0, levels), 0);
       // Null levels mean "leave the levels alone": the base level goes to 1 and the array set
       // just before stays.
       ASSERT_EQ(c.SetLevels(1, nullptr), 0);
       EXPECT_EQ(c.GetBaseLevel(), 1);
       EXPECT_EQ(Levels(c), (std::vector<uint8_t>{1, 2, 1}));
       // A longer text: the new positions have level 0, the others stay.
       const unsigned int longer[] = {'a', 'b', 'c', 'd', 'e'};
       ASSERT_EQ(c.SetUnicodes(longer, 5), 0);
       EXPECT_EQ(Levels(c), (std::vector<uint8_t>{1, 2, 1, 0, 0}));
     }},
    {"new text drops features and hyphens and keeps the rest",
     [](TestComposer& c, FakeStyleClient& client) {
       const unsigned int text[] = {'a', 'b', 'c', 'd'};
       ASSERT_EQ(c.SetUnicodes(text, 4), 0);
       ZuJustificationParams params = kZuDefaultJustificationParams;
       params.fMaxWordSpacing = 2.5f;
       ASSERT_EQ(c.SetJustification(0x2001, &params, 300), 0);
       c.SetFont(HostFont(), 12);
       c.SetStyleClientControl(&client);
       c.SetBidiAlgorithm(ZuDSLv1);
       ASSERT_EQ(c.AddOTFeature(int(kLiga), -1, 0, 3), 0);
       ASSERT_EQ(c.SetStartOfLineHyphen(text, 1), 0);
       ASSERT_EQ(c.SetEndOfLineHyphen(text, 2), 0);
       // The second, shorter text is what triggers the reset. Everything set above then has to be
       // either gone or intact.
       ASSERT_EQ(c.SetUnicodes(text, 2), 0);
       EXPECT_EQ(c.GetFeatureSet().Count(), 0);
       EXPECT_EQ(c.GetStartHyphen().Size(), 0);
       EXPECT_EQ(c.GetEndHyphen().Size(), 0);
       // The stored policy differs from the 0x2001 passed in because SetJustification adds 0x0800
       // to a lone 0x2000; new text does not alter it.
       EXPECT_EQ(c.GetJustificationPolicy(), 0x2801u);
       EXPECT_EQ(c.GetJustificationParams().fMaxWordSpacing, 2.5f);
       EXPECT_EQ(c.GetHostJustificationWidth(), 300.0f);
       EXPECT_EQ(c.GetDefaultFontDict(), HostFont());
       EXPECT_EQ(c.GetDefaultFontSize(), 12.0f);
       EXPECT_EQ(c.GetStyleClientControl(), &client);
       EXPECT_EQ(c.GetBidiAlgorithm(), ZuDSLv1);
       // Every style of the new text is null.
       ASSERT_EQ(c.CreateRun(StyleA(), 0, 2), 0);
       ASSERT_EQ(c.SetUnicodes(text, 3), 0);
       for (int i = 0; i < 3; ++i) EXPECT_EQ(c.GetStyles()[i], nullptr);
     }},
    {"CreateRun capitalization", RunCapitalization},
    {"CreateRun ligatures and style features",
     [](TestComposer& c, FakeStyleClient& client) {
       const unsigned int text[] = {'a', 'b', 'c', 'd', 'e', 'f'};
       ASSERT_EQ(c.SetUnicodes(text, 6), 0);
       c.SetStyleClientControl(&client);
       FakeStyle& a = client.Style(StyleA());
       a.fLigatures = true;
       // Of these seven entries only ss01 and kern reach the set. The tags mark, mkmk, locl and
       // ccmp are filtered out, as is the entry with tag 0. The liga in front comes from the
       // ligature flag, not from this list.
       a.fFeatures = {{int(ZuMakeOTTag("mark")), -1}, {int(ZuMakeOTTag("ss01")), 2},
                      {int(ZuMakeOTTag("mkmk")), -1}, {int(ZuMakeOTTag("locl")), -1},
                      {0, 4},                         {int(ZuMakeOTTag("ccmp")), -1},
                      {int(ZuMakeOTTag("kern")), -1}};
       ASSERT_EQ(c.CreateRun(StyleA(), 0, 3), 0);
       EXPECT_EQ(FeatureList(c),
                 (std::vector<std::pair<std::string, int>>{
                     {"liga 0-2", -1}, {"ss01 0-2", 2}, {"kern 0-2", -1}}));
       for (int i = 0; i < 3; ++i) EXPECT_EQ(c.GetStyles()[i], StyleA());
       // The run ends at position 2, so the next position must still have no style.
       EXPECT_EQ(c.GetStyles()[3], nullptr);
       // "ligs" answered false wins over the style callback.
       client.SetAttribute<uint8_t>(StyleA(), kZuAttrClassStyle,
                                    kZuAttrLigatures, 0);
       a.fFeatures.clear();
       c.GetFeatureSet().Clear();
       ASSERT_EQ(c.CreateRun(StyleA(), 3, 3), 0);
       EXPECT_EQ(c.GetFeatureSet().Count(), 0);
       // A negative feature count is none.
       a.fFeatureCount = -5;
       ASSERT_EQ(c.CreateRun(StyleA(), 3, 3), 0);
       // All seven calls come from the first run, one per entry, including the entries it dropped.
       // The two later runs had no features or a negative count and must not add to the number.
       EXPECT_EQ(client.Calls("GetStyleFeature"), 7);
       // The null style is a style like any other.
       client.Style(nullptr).fLigatures = true;
       // The ligature attribute answered 0 belongs to StyleA() and has no effect here. The run
       // starts at 4 with length 2, which gives "4-5".
       ASSERT_EQ(c.CreateRun(nullptr, 4, 2), 0);
       EXPECT_EQ(FeatureList(c),
                 (std::vector<std::pair<std::string, int>>{{"liga 4-5", -1}}));
     }},
    {"CreateRun outside the text changes nothing",
     [](TestComposer& c, FakeStyleClient& client) {
       const unsigned int text[] = {'a', 'b', 'c'};
       ASSERT_EQ(c.SetUnicodes(text, 3), 0);
       c.SetStyleClientControl(&client);
       client.Style(StyleA()).fLigatures = true;
       // Pairs of start and length for a text of three characters. {2, 2} would end at 4, one past
       // the limit. In the pairs with INT32_MAX, adding start and length overflows an int, so the
       // range check cannot rely on a plain sum.
       const int bad[][2] = {{-1, 2}, {0, 4}, {2, 2}, {3, 1}, {1, -1},
                             {INT32_MAX, 1}, {1, INT32_MAX}};
       for (const auto& r : bad) {
         EXPECT_EQ(c.CreateRun(StyleA(), r[0], r[1]), 3) << r[0] << "," << r[1];
       }
       EXPECT_EQ(c.GetFeatureSet().Count(), 0);
       for (int i = 0; i < 3; ++i) EXPECT_EQ(c.GetStyles()[i], nullptr);
       // The range is checked before the client is asked for anything, so a rejected run has no
       // side effects on the host either.
       EXPECT_EQ(client.TotalCalls(), 0);
       // Start 3 plus length 0 equals the text's size, which is still within bounds. It succeeds
       // and adds no feature.
       EXPECT_EQ(c.CreateRun(StyleA(), 3, 0), 0) << "an empty run at the end";
       EXPECT_EQ(c.GetFeatureSet().Count(), 0);
     }},
    {"SetJustification policy bits",
     [](TestComposer& c, FakeStyleClient&) {
       // Bit 0x8000 is taken out and kept as the trailing-spaces flag. A lone 0x2000 gains 0x0800,
       // so 0x2002 becomes 0x2802. A lone 0x4000 gains 0x1000 and loses 0x0800, so 0x4003 becomes
       // 0x5003 and 0x5802 becomes 0x5002. With both set, 0x0800 and 0x1000 stay as given; with
       // neither, both are dropped, so 0x1801 becomes 0x0001.
       struct Row {
         ZuJustificationPolicy fIn, fStored;
         bool fTrailing;
       } rows[] = {
           {0x0001, 0x0001, false},     {0x8001, 0x0001, true},
           {0x2002, 0x2802, false},     {0x4003, 0x5003, false},
           {0x5802, 0x5002, false},     {0x6001, 0x6001, false},
           {0x7801, 0x7801, false},     {0x1801, 0x0001, false},
           {0xA803, 0x2803, true},      {0xE800, 0x6800, true},
           {0xFFFFFFFF, 0xFFFF7FFF, true},
       };
       for (const Row& r : rows) {
         EXPECT_EQ(c.SetJustification(r.fIn, nullptr, 10), 0);
         EXPECT_EQ(c.GetJustificationPolicy(), r.fStored) << std::hex << r.fIn;
         EXPECT_EQ(c.GetTrailingSpacesFlag(), r.fTrailing) << std::hex << r.fIn;
       }
     }},
    {"SetJustification with null parameters keeps them; the host width is "
     "kept apart",
     [](TestComposer& c, FakeStyleClient&) {
       // The distinct values reveal any field that is swapped or lost. The last one, 0x101, has
       // bits in two bytes, so it would not survive being reduced to a flag or a single byte.
       ZuJustificationParams params = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x101};
       ASSERT_EQ(c.SetJustification(1, &params, 250), 0);
       EXPECT_EQ(std::memcmp(&c.GetJustificationParams(), &params, sizeof params),
                 0);
       // Null keeps the earlier parameters, but the width of the same call still takes effect, as
       // the checks below show.
       ASSERT_EQ(c.SetJustification(2, nullptr, 120), 0);
       EXPECT_EQ(std::memcmp(&c.GetJustificationParams(), &params, sizeof params),
                 0);
       EXPECT_EQ(c.GetHostJustificationWidth(), 120.0f);
       EXPECT_EQ(c.GetJustificationWidth(), 120.0f);
     }},
    {"SetBidiAlgorithm sets the class property",
     [](TestComposer& c, FakeStyleClient&) {
       // The class property follows from the algorithm: value 5 gives 1, and 0 to 4 give 2. Each
       // pass overwrites the result of the one before.
       for (int a = 0; a <= 5; ++a) {
         c.SetBidiAlgorithm(ZuDSAlgorithm(a));
         EXPECT_EQ(c.GetBidiAlgorithm(), ZuDSAlgorithm(a));
         EXPECT_EQ(c.GetBidiClassProperty(), a == 5 ? 1 : 2) << a;
       }
     }},
    {"bad arguments answer 3 and change nothing",
     [](TestComposer& c, FakeStyleClient&) {
       const unsigned int text[] = {'x', 'y'};
       const unsigned short units[] = {'x'};
       ASSERT_EQ(c.SetUnicodes(text, 2), 0);
       ASSERT_EQ(c.AddOTFeature(int(kLiga), -1, 0, 1), 0);
       // The casts choose between the 32-bit and 16-bit overloads, which a bare nullptr could not
       // do. Null is refused here because the count is not zero.
       EXPECT_EQ(c.SetUnicodes(static_cast<const unsigned int*>(nullptr), 1), 3);
       EXPECT_EQ(c.SetUnicodes(static_cast<const unsigned short*>(nullptr), 1), 3);
       EXPECT_EQ(c.SetUnicodes(text, -1), 3);
       EXPECT_EQ(c.SetUnicodes(units, -2), 3);
       EXPECT_EQ(c.SetStartOfLineHyphen(nullptr, 1), 3);
       EXPECT_EQ(c.SetEndOfLineHyphen(text, -1), 3);
       EXPECT_EQ(c.AddOTFeature(int(kLiga), -1, -1, 1), 3);
       // Here the first position, 2, comes after the last, 1; the call above fails on a negative
       // first position instead.
       EXPECT_EQ(c.AddOTFeature(int(kLiga), -1, 2, 1), 3);
       // One check after all the refused calls is enough: had any of them altered the text or the
       // features, the difference would still be there.
       EXPECT_EQ(Text(c), (std::vector<unsigned int>{'x', 'y'}));
       EXPECT_EQ(c.GetFeatureSet().Count(), 1);
       // Null with no count is an empty text.
       EXPECT_EQ(c.SetUnicodes(static_cast<const unsigned int*>(nullptr), 0), 0);
       EXPECT_EQ(c.GetUnicodeSize(), 0);
     }},
};

}  // namespace

class Inputs : public ::testing::TestWithParam<int> {};

// The host is made first, so that the composer finds its context; the case then gets a composer
// and client nobody has used.
TEST_P(Inputs, Case) {
  const InputCase& k = kInputCases[GetParam()];
  SCOPED_TRACE(k.fName);
  FakeComposerHost host;
  FakeStyleClient client;
  TestComposer c;
  k.fRun(c, client);
}

INSTANTIATE_TEST_SUITE_P(Composer, Inputs,
                         ::testing::Range(0, int(std::size(kInputCases))));

// Each allocation of an input operation failing in turn: the operation
// answers 5 and the composer keeps what it had.
TEST(Composer, InputsOutOfMemoryChangeNothing) {
  FakeComposerHost host;
  FakeStyleClient client;
  client.Style(StyleA()).fLigatures = true;
  client.Style(StyleA()).fFeatures = {{int(ZuMakeOTTag("ss02")), -1}};
  const unsigned int old[] = {'o', 'l', 'd'};
  // At 400 entries these inputs far exceed the three characters the composer already holds, so its
  // buffers have to grow.
  std::vector<unsigned int> text(400, 'n');
  std::vector<uint16_t> units(400, 'u');
  std::vector<uint8_t> levels(400, 1);
  // Each operation reduces to its result code, so a single loop can test them all. The lambdas
  // capture the inputs by reference, and those outlive the loop.
  struct Op {
    const char* fName;
    std::function<int(CalyraImpl&)> fRun;
  } ops[] = {
      {"SetUnicodes 32", [&](CalyraImpl& c) { return c.SetUnicodes(text.data(), 400); }},
      {"SetUnicodes 16",
       [&](CalyraImpl& c) {
         return c.SetUnicodes(reinterpret_cast<const unsigned short*>(units.data()),
                              400);
       }},
      {"hyphen", [&](CalyraImpl& c) { return c.SetEndOfLineHyphen(text.data(), 400); }},
      {"CreateRun", [&](CalyraImpl& c) { return c.CreateRun(StyleA(), 0, 3); }},
      {"AddOTFeature",
       [&](CalyraImpl& c) { return c.AddOTFeature(int(ZuMakeOTTag("ss03")), 1, 0, 2); }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.fName);
    // Fails the first allocation, then the second, and so on, until the operation finishes with
    // fewer than k. An operation that needs two allocations answers 5 for k = 1 and 2, then
    // succeeds at k = 3 and ends the loop.
    for (long k = 1;; ++k) {
      // A new composer for every k, so that a failed attempt cannot leave larger buffers behind
      // and lower the number of allocations in the next one.
      CalyraImpl c;
      c.SetStyleClientControl(&client);
      ASSERT_EQ(c.SetUnicodes(old, 3), 0);
      ASSERT_EQ(c.AddOTFeature(int(kLiga), -1, 0, 2), 0);
      // Fill the feature set's slack so that one more feature needs memory.
      for (int i = 1;
           c.GetFeatureSet().Count() < c.GetFeatureSet().Entries().Alloc(); ++i)
        c.AddOTFeature(int(ZuMakeOTTag("aalt")), i, 0, 0);
      // Taken after the filling loop, because the number of features added depends on how much
      // room the set had.
      int features = c.GetFeatureSet().Count();
      long before = MallocCalls();
      FailNthMalloc(k);
      int result = op.fRun(c);
      long made = MallocCalls() - before;
      // Switched off before the checks, so that the injected failure can hit nothing but the
      // operation itself.
      FailNone();
      // Fewer than k allocations means the failure was never reached, so the operation must have
      // succeeded. If that happened at k = 1 it would have allocated nothing, and the test would
      // have exercised no failure at all.
      if (made < k) {
        EXPECT_EQ(result, 0) << k;
        EXPECT_GT(k, 1) << "the operation needs memory";
        break;
      }
      EXPECT_EQ(result, 5) << k;
      EXPECT_EQ(Text(c), (std::vector<unsigned int>{'o', 'l', 'd'}));
      // CreateRun has two features to add, liga and ss02. If memory runs out, neither may remain
      // in the set, and the styles checked below must not be assigned either.
      EXPECT_EQ(c.GetFeatureSet().Count(), features);
      EXPECT_EQ(c.GetEndHyphen().Size(), 0);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(c.GetStyles()[i], nullptr);
    }
  }
  // SetLevels cannot run out: the levels follow the text's size.
  CalyraImpl c;
  // Makes room for the 400 levels as well, which is why the next call can do without memory.
  ASSERT_EQ(c.SetUnicodes(text.data(), 400), 0);
  FailAllMallocs();
  EXPECT_EQ(c.SetLevels(1, levels.data()), 0);
  FailNone();
  // Checks the last position, to show that the levels were really copied to the end while every
  // allocation was set to fail.
  EXPECT_EQ(c.GetLevels()[399], 1);
}
