// The shaping pipeline end to end on the fake host: compositions, the
// ligature retry, failures and a throwing style callback.
#include <chrono>
#include <future>
#include <stdexcept>

#include "PipelineEnv.h"
#include "ZuTestHooks.h"
#include "composer/CalyraFont.h"
#include "composer/CalyraScript.h"
#include "composer/ZuFontCacheImpl.h"
#include "composer/ZuScriptServer.h"
#include "zuvari/ZuMem.h"
#include "zuvari/ZuFontCache.h"

using namespace pipetest;

namespace {

constexpr ZuOTTag kLiga = ZuMakeOTTag("liga");
constexpr int kFiGlyph = 900;
constexpr int kSpaceGlyph = 3;

// Glyph id these tests expect for a plain character: its code minus 0x1D. 'a' (97) gives 68, and a
// space (32) gives 3, which is kSpaceGlyph.
int G(char c) { return int(c) - 0x1D; }

// A Latin font with "fi" as a standard ligature of its own tables.
FakeFont LigatingFont(float spaceWidth = 0.5f) {
  FakeFont f = LatinFont();
  // The feature entry and the rule go together: the entry lists 'liga' among the font's features,
  // and the rule says what it does, here the glyphs 73 and 76 of 'f' and 'i' becoming 900.
  f.fFeatures.push_back({kLiga, "", ""});
  f.fRules.push_back({kLiga, {G('f'), G('i')}, {kFiGlyph}});
  // The space's advance is a parameter because the retry test needs a narrow space; the other
  // callers keep half an em.
  f.fWidths[kSpaceGlyph] = spaceWidth;
  return f;
}

}  // namespace

// Hyphens are set for both ends of the line to show that they add no strikes when there is no text
// between them.
TEST(Pipeline, EmptyLineGivesNoStrikes) {
  Env env;
  env.fComposer->SetFont(env.Add(LatinFont()), 12);
  ASSERT_EQ(env.SetText(U""), 0);
  unsigned int dash = '-';
  env.fComposer->SetStartOfLineHyphen(&dash, 1);
  env.fComposer->SetEndOfLineHyphen(&dash, 1);
  EXPECT_EQ(env.fComposer->DoShaping(0), 0);
  EXPECT_EQ(env.fComposer->GetNumStrikes(), 0);
  ExpectConsistent(*env.fComposer, 0);
}

// Ties the glyph ids, the per-glyph records and the line's measures together for text that no
// feature changes.
TEST(Pipeline, PlainTextGivesNominalGlyphsAndRecords) {
  Env env;
  env.fComposer->SetFont(env.Add(LatinFont()), 12);
  env.SetText(U"ab c");
  EXPECT_EQ(env.fComposer->DoShaping(0), 4);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{G('a'), G('b'), kSpaceGlyph, G('c')}));
  ExpectConsistent(*env.fComposer, 4);
  const JustificationData& r = env.fComposer->fJustificationData[0];
  EXPECT_EQ(r.fHSize, 12);
  EXPECT_EQ(r.fAdvance, kCalyraNaturalWidth);
  EXPECT_EQ(r.fSegment, -1);
  // Laid side by side from the fake font's half-em advances.
  EXPECT_FLOAT_EQ(env.fComposer->GetStrikes()[3].fX, 18);
  // Each advance is 0.5 * 12 = 6, so the fourth strike starts at 3 * 6 = 18 and the line ends at 4
  // * 6 = 24.
  EXPECT_FLOAT_EQ(env.fComposer->GetWidth(), 24);
  EXPECT_FLOAT_EQ(env.fComposer->GetAscent(), 0.8f * 12);
  EXPECT_FLOAT_EQ(env.fComposer->GetDescent(), 0.2f * 12);
}

// DoShaping answers in characters, not glyphs: "fit" gives 3 although the line holds two glyphs,
// the ligature and 't'.
TEST(Pipeline, FiLigatesThroughTheHostSubstitution) {
  Env env;
  FakeStyle style;
  style.fLigatures = true;
  env.fComposer->SetFont(env.Add(LigatingFont()), 12);
  env.SetText(U"fit");
  env.fComposer->CreateRun(&style, 0, 3);
  EXPECT_EQ(env.fComposer->DoShaping(0), 3);
  EXPECT_EQ(env.Glyphs(), (std::vector<int>{kFiGlyph, G('t')}));
  ExpectConsistent(*env.fComposer, 3);
  // The ligature keeps the last component's end style and one record.
  EXPECT_EQ(env.fComposer->fEndStyles[0], &style);
}

TEST(Pipeline, StyleWithoutFontUsesTheSetFontFontInEveryPass) {
  // With CreateRun and a style that has no font, and without CreateRun
  // (a null style): the SetFont font makes the glyphs and the ligature.
  for (bool withRun : {true, false}) {
    // A new Env for each pass, so that the run created in the first one cannot supply the feature
    // in the second.
    Env env;
    FakeStyle style;
    style.fLigatures = true;
    env.fComposer->SetFont(env.Add(LigatingFont()), 10);
    env.SetText(U"fi");
    // Two routes to the same ligature: the style's fLigatures reaches the composer through
    // CreateRun, while AddOTFeature asks for 'liga' directly and leaves the characters without a
    // style.
    if (withRun)
      env.fComposer->CreateRun(&style, 0, 2);
    else
      env.fComposer->AddOTFeature(int(kLiga), -1, 0, 1);
    EXPECT_EQ(env.fComposer->DoShaping(0), 2);
    EXPECT_EQ(env.Glyphs(), (std::vector<int>{kFiGlyph})) << withRun;
    EXPECT_EQ(env.fComposer->fStyles[0], withRun ? &style : nullptr);
    ExpectConsistent(*env.fComposer, 2);
  }
}

// Auto text makes the composed line longer than the host's text, so a second DoShaping can tell
// whether the composer went back to the original characters before shaping again.
TEST(Pipeline, RepeatWithoutNewInputComposesTheSameLine) {
  Env env;
  FakeStyle style;
  style.fExceptions['#'] = {kCalyraExceptionAutoText};
  style.fAutoTexts[1] = {{'1', '2', '3'}};
  env.fComposer->SetFont(env.Add(LatinFont()), 12);
  env.SetText(U"a#b");
  env.fComposer->CreateRun(&style, 0, 3);
  ASSERT_EQ(env.fComposer->DoShaping(0), 3);
  std::vector<int> first = env.Glyphs();
  // 'a', then '1', '2', '3' in place of '#', then 'b': five glyphs, while DoShaping still counts
  // the three characters of the host.
  EXPECT_EQ(first.size(), 5u);
  EXPECT_EQ(env.fComposer->DoShaping(0), 3);
  EXPECT_EQ(env.Glyphs(), first);
  ExpectConsistent(*env.fComposer, 3);
  // An input operation after shaping works on the host's text again.
  EXPECT_EQ(env.fComposer->CreateRun(&style, 2, 1), 0);
  // Were the expanded line still in place, the size would be 5 and index 1 would hold '1' instead
  // of '#'.
  EXPECT_EQ(env.fComposer->GetUnicodeSize(), 3);
  EXPECT_EQ(env.fComposer->GetUnicode(1), unsigned('#'));
}

// Whether "fi" stays a ligature depends on the space width, the tracking and the optimum letter
// spacing. The glyphs show the outcome, and the number of ZuApplyOTFeatures calls shows whether it
// took a second shaping attempt. The tracking case loses the ligature without a retry, and the
// letter spacing case loses it by one.
TEST(Pipeline, LigatureBandDecidesTheRetry) {
  struct Case {
    const char* name;
    float spaceWidth, tracking, optLetterSpacing;
    bool ligates, retries;
  } cases[] = {
      {"defaults never retry", 0.5f, 0, 0, true, false},
      {"tracking 0.1 em on a 0.25 em space drops liga at once", 0.25f, 0.1f, 0, false, false},
      {"letter spacing outside the band retries", 0.5f, 0, 500, false, true},
  };
  for (const Case& c : cases) {
    Env env;
    FakeStyle style;
    style.fLigatures = true;
    style.fTracking = c.tracking;
    env.fComposer->SetFont(env.Add(LigatingFont(c.spaceWidth)), 12);
    ZuJustificationParams params = kZuDefaultJustificationParams;
    params.fOptLetterSpacing = c.optLetterSpacing;
    // The parameters are set on this composer but not on the comparison one below, which is
    // compared by glyph ids and call counts, not by positions.
    env.fComposer->SetJustification(0, &params, 0);
    env.SetText(U"fi");
    env.fComposer->CreateRun(&style, 0, 2);
    // Cleared just before DoShaping so that the count taken below covers this composition alone.
    env.fAccess.ClearCalls();
    EXPECT_EQ(env.fComposer->DoShaping(0), 2) << c.name;
    std::vector<int> expected = c.ligates ? std::vector<int>{kFiGlyph}
                                          : std::vector<int>{G('f'), G('i')};
    EXPECT_EQ(env.Glyphs(), expected) << c.name;
    ExpectConsistent(*env.fComposer, 2);
    int calls = env.fAccess.Calls("ZuApplyOTFeatures");

    // A fresh composition without 'liga' gives the same glyphs, in one
    // attempt: the retry shaped from the restored input.
    Env fresh;
    FakeStyle plain = style;
    // The copy keeps the case's tracking and differs only in ligatures, so its call count is that
    // of one attempt without 'liga'.
    plain.fLigatures = false;
    fresh.fComposer->SetFont(fresh.Add(LigatingFont(c.spaceWidth)), 12);
    fresh.SetText(U"fi");
    fresh.fComposer->CreateRun(&plain, 0, 2);
    fresh.fAccess.ClearCalls();
    fresh.fComposer->DoShaping(0);
    // In the ligating case the two lines must differ, 900 against 73 and 76, so there is nothing
    // to compare.
    if (!c.ligates) {
      EXPECT_EQ(fresh.Glyphs(), env.Glyphs()) << c.name;
    }
    int freshCalls = fresh.fAccess.Calls("ZuApplyOTFeatures");
    // A retry runs the substitutions again and so exceeds the count of a single attempt. Without a
    // retry, asking for 'liga' may add at most one call to that count.
    if (c.retries) {
      EXPECT_GT(calls, freshCalls) << c.name;
    } else {
      EXPECT_LE(calls, freshCalls + 1) << c.name;
    }
  }
}

// The failure must come without consuming the text: after -3 both characters are still there, and
// setting a font is enough to compose them without another SetText.
TEST(Pipeline, NoFontObjectAnswersMinusThreeAndKeepsTheInput) {
  Env env;
  env.SetText(U"ab");
  EXPECT_EQ(env.fComposer->DoShaping(0), -3);
  EXPECT_EQ(env.fComposer->GetNumStrikes(), 0);
  EXPECT_EQ(env.fComposer->GetUnicodeSize(), 2);
  EXPECT_EQ(env.fComposer->GetUnicode(1), unsigned('b'));
  // With a font the same composer composes normally.
  env.fComposer->SetFont(env.Add(LatinFont()), 12);
  EXPECT_EQ(env.fComposer->DoShaping(0), 2);
  ExpectConsistent(*env.fComposer, 2);
}

// An exception from the host's style passes through DoShaping to its caller. The test checks what
// must hold afterwards: no strikes, the host's text back in place, no hold on the cache, and a
// composer that can be used again.
TEST(Pipeline, ThrowingStyleCallbackLeavesTheCacheClosed) {
  // The callbacks asked while the font cache is held, and one asked before.
  for (const char* thrower : {"GetStyleCapitalization", "GetStyleFont", "GetAutoText"}) {
    Env env(/*locks=*/true);
    FakeStyle style;
    style.fExceptions['#'] = {kCalyraExceptionAutoText};
    style.fAutoTexts[1] = {{'x'}};
    env.fComposer->SetFont(env.Add(LatinFont()), 12);
    env.SetText(U"a#b");
    env.fComposer->CreateRun(&style, 0, 3);
    std::string name = thrower;
    // The hook runs before a client call and throws at the one named by this pass, so each pass
    // interrupts the composition at a different point.
    env.fClient.fBefore = [name](const std::string& call) {
      if (call == name) throw std::runtime_error(name);
    };
    EXPECT_THROW(env.fComposer->DoShaping(0), std::runtime_error) << thrower;
    EXPECT_EQ(env.fComposer->GetNumStrikes(), 0);
    EXPECT_EQ(env.fComposer->GetUnicodeSize(), 3);
    EXPECT_EQ(env.fComposer->GetUnicode(1), unsigned('#'));
    // No read hold is left: invalidating the cache does not block.
    IZuFontCache* cache = env.fContext->Cache();
    // Invalidate runs on another thread, so a read hold kept by this one shows up as a wait that
    // is not over within ten seconds.
    auto done = std::async(std::launch::async, [cache] { cache->Invalidate(); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << thrower;
    // The hook has to go before the composer is used again, or the same callback would throw once
    // more. The line then shows 'x' in place of '#'.
    env.fClient.fBefore = nullptr;
    EXPECT_EQ(env.fComposer->DoShaping(0), 3) << thrower;
    EXPECT_EQ(env.Glyphs(), (std::vector<int>{G('a'), G('x'), G('b')}));
    ExpectConsistent(*env.fComposer, 3);
  }
}

// The text mixes auto text, a hidden character, a ligature inside the auto text and an end-of-line
// hyphen, so that allocations from many steps of a composition get their turn to fail.
TEST(Pipeline, EveryFailingAllocationGivesMinusFiveOrALine) {
  Env env;
  FakeStyle style;
  style.fLigatures = true;
  style.fExceptions['#'] = {kCalyraExceptionAutoText};
  style.fExceptions['~'] = {kCalyraExceptionHidden};
  style.fAutoTexts[1] = {{'1', '2', 'f', 'i'}};
  env.fComposer->SetFont(env.Add(LigatingFont()), 12);
  unsigned int dash = '-';
  std::u32string text = U"f#~i ab";
  // A fresh composer each time, so that every allocation of a composition
  // is made (a reused one keeps its room).
  auto compose = [&](Probe* c) {
    c->SetFontContext(env.fContext);
    c->SetStyleClientControl(&env.fClient);
    c->SetFont(env.fAccess.Font(0), 12);
    // A failed input call answers -100, which cannot be mistaken for the 7 characters of a good
    // line or for the error codes DoShaping gives in these tests.
    if (c->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), 7) ||
        c->CreateRun(&style, 0, 7) || c->SetEndOfLineHyphen(&dash, 1))
      return -100;
    return c->DoShaping(0);
  };
  std::vector<int> expected;
  {
    Probe warm;
    // This composition runs before failures are injected and supplies the glyphs that the
    // recovered lines have to match.
    ASSERT_EQ(compose(&warm), 7);
    expected = StrikeGlyphs(warm);
  }
  // A failed composition keeps its input.
  ExpectEveryFailingAllocationRecovers(compose, 7, 0, expected, [](Probe&) {}, [](Probe& c) {
    EXPECT_EQ(c.GetUnicodeSize(), 7);
    EXPECT_EQ(c.GetUnicode(1), unsigned('#'));
  });
}

namespace {
// An engine that shapes one character and claims far more.
class Greedy : public ZuScript {
 public:
  using ZuScript::ZuScript;
  ZuScriptCode GetScriptID() const override { return 87; }
  // Appends one nominal glyph for the character at index, then sets the run count to 1000, far
  // beyond the three characters of the test's line.
  int GetNextClusterNominalGlyphs(int index, int) override {
    unsigned int ch = GetShaper()->GetUnicode(index);
    float scale = 1;
    GetShaper()->AppendNominalForm(GetShaper()->GetAdjustedCodeInfo(ch, index, scale), scale,
                                   true);
    GetShaper()->SetCurrentRunCount(1000);
    return -1;
  }
};
IZuScript* MakeGreedy(CalyraImpl* c) { return new Greedy(c); }
}  // namespace

// Puts Greedy in the maker table for script 87, whose slot is 87 + 2, and composes Thaana text
// with it. The overlong claim must turn into an error that leaves no strikes and keeps the input.
TEST(Pipeline, AnEngineClaimingMoreThanRemainsEndsTheLineCleanly) {
  ZuScriptMaker saved = gZuScriptEngines.fMakers[87 + 2];
  gZuScriptEngines.fMakers[87 + 2] = &MakeGreedy;
  {
    Env env;
    env.fComposer->SetFont(env.Add(LatinFont()), 12);
    env.SetText(U"\u0780\u0781\u0782");  // Thaana
    EXPECT_EQ(env.fComposer->DoShaping(0), -kZuErrNoMemory);
    EXPECT_EQ(env.fComposer->GetNumStrikes(), 0);
    EXPECT_EQ(env.fComposer->GetUnicodeSize(), 3);
  }
  // The maker table is global, so the saved entry goes back for later tests. The checks above are
  // EXPECTs, which do not leave the function, so this line is reached even when one of them fails.
  gZuScriptEngines.fMakers[87 + 2] = saved;
}

// With flag 2 the trailing space and CR (indexes 4 and 5) go from level 0 to 1, the second
// argument of SetLevels. The space at index 2 keeps level 0 because 'c' follows it. With flags 0
// no level changes.
TEST(Pipeline, TrailingDirectionFix) {
  for (int flags : {0, 2}) {
    Env env;
    env.fComposer->SetFont(env.Add(LatinFont()), 12);
    env.SetText(U"ab c \r");
    env.SetLevels({0, 0, 0, 0, 0, 0}, 1);
    ASSERT_EQ(env.fComposer->DoShaping(flags), 6);
    std::vector<int> levels(env.fComposer->fLevels.PeekArray(),
                            env.fComposer->fLevels.PeekArray() + 6);
    // Only the trailing spaces and CR, up to the first other character.
    std::vector<int> expected = flags ? std::vector<int>{0, 0, 0, 0, 1, 1}
                                      : std::vector<int>{0, 0, 0, 0, 0, 0};
    EXPECT_EQ(levels, expected) << flags;
    ExpectConsistent(*env.fComposer, 6);
  }
}

namespace {
// A font cache that cannot serve one handle.
class RefusingCache : public ZuFontCacheImpl {
 public:
  RefusingCache(ZuAllocPool* codes, ZuAllocPool* glyphs)
      : ZuFontCacheImpl(nullptr, nullptr, codes, glyphs) {}
  // Compares handles by address and answers null for the refused one; other handles go to the real
  // cache. While fRefused is null, just a null handle is refused.
  CalyraFont* GetFont(ZuFontDict* font) override {
    return font == fRefused ? nullptr : ZuFontCacheImpl::GetFont(font);
  }
  // Changed between compositions, so one composer sees the same font served at one time and
  // refused at another.
  ZuFontDict* fRefused = nullptr;
};
}  // namespace

TEST(Pipeline, AHandleTheCacheCannotServeAnswersMinusThree) {
  // Declared before the cache, which is given pointers to both pools, so that they are destroyed
  // after it.
  ZuAllocPool codes(kZuCodeInfoNodeSize, 256, nullptr), glyphs(kZuGlyphInfoNodeSize, 256, nullptr);
  RefusingCache cache(&codes, &glyphs);
  zutest::FakeFontAccess access;
  FallbackFontInfo info;
  zutest::LineStyleClient client;
  ZuFontContextImpl context;
  context.Init(&access, &info, &cache, nullptr, nullptr);
  {
    Probe c;
    c.SetFontContext(&context);
    c.SetStyleClientControl(&client);
    FakeStyle style;
    style.fFont = access.AddFont(LatinFont());
    style.fH = style.fV = 12;
    FakeFont compFont = LatinFont("Comp");
    // The main font has no e-acute, so glyph 501 in the line proves that the complementary font
    // was used, and glyph 0 that it was not.
    compFont.fCmap[0xE9] = 501;
    style.fComplementary = access.AddFont(compFont);
    std::u32string text = U"a\u00E9";
    c.SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), 2);
    c.CreateRun(&style, 0, 2);
    // A complementary font the cache cannot serve is no complementary font.
    cache.fRefused = style.fComplementary;
    // Losing the complementary font costs one glyph and not the line: both characters are
    // composed, the second as glyph 0.
    EXPECT_EQ(c.DoShaping(0), 2);
    EXPECT_EQ(c.GetStrikes()[1].fGlyphID, 0);
    // Nor can the main font be served: nothing is composed.
    cache.fRefused = style.fFont;
    EXPECT_EQ(c.DoShaping(0), -3);
    EXPECT_EQ(c.GetNumStrikes(), 0);
    EXPECT_EQ(c.GetUnicodeSize(), 2);
    // With the refusal lifted the same composer gives the full line, so neither earlier answer has
    // stuck to it.
    cache.fRefused = nullptr;
    EXPECT_EQ(c.DoShaping(0), 2);
    EXPECT_EQ(c.GetStrikes()[1].fGlyphID, 501);
  }
  // The inner scope ends first, so the composer is destroyed before the context it points to is
  // terminated.
  context.Terminate();
}
