// The OpenType font class over the fake host's layout engine: support
// probes with the Arabic self-test, glyph classes, contextual forms, the
// feature application and its log, feature lists, tag functions.
#include <gtest/gtest.h>

#include <climits>

#include "FontTestEnv.h"
#include "RunComposer.h"

using namespace fonttest;
using zutest::FakeFeature;
using zutest::FakeLayoutAnswer;
using zutest::FakeRule;

namespace {

// The parameter is an array of five chars, four letters and the closing zero, so a tag of another
// length does not compile.
constexpr ZuOTTag T(const char (&t)[5]) { return ZuMakeOTTag(t); }
// The first letter goes into the lowest byte, so "medi" becomes 0x6964656D. Its tags are matched
// against those made by T, so both must build the same number. The string needs at least four
// characters, and the uint8_t casts keep a negative char from spreading its sign over the other
// bytes.
ZuOTTag TagOf(const std::string& s) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}
// The glyph number the Latin test font gives a character: 'a' is 0x61 - 0x1D = 68.
constexpr int GL(char c) { return c - 0x1D; }

// Arabic letters of the self-test and of the form tests.
enum : int {
  // Names without a value count on from the one before, so beh's forms are 101 to 104. The gaps
  // between the letters keep the glyph numbers distinct.
  kBeh = 100, kBehIsol, kBehInit, kBehMedi, kBehFina,
  kKaf = 110, kKafInit, kKafMedi, kKafAlt,
  kAlefHamza = 120, kLam = 130, kAlef = 140,
  kReh = 150, kRehFina,
  kTatweel = 160,
  kShadda = 170, kFatha, kLamAlef,
};

FakeFont ArabicFont(bool jalt) {
  FakeFont f = LatinFont("Test Naskh");
  f.fCmap[0x0628] = kBeh;
  f.fCmap[0x0643] = kKaf;
  f.fCmap[0x0623] = kAlefHamza;
  f.fCmap[0x0644] = kLam;
  f.fCmap[0x0627] = kAlef;
  f.fCmap[0x0631] = kReh;
  f.fCmap[0x0640] = kTatweel;
  f.fCmap[0x0651] = kShadda;
  f.fCmap[0x064E] = kFatha;
  for (const char* t : {"medi", "init", "fina", "isol", "rlig", "curs", "mark"})
    f.fFeatures.push_back({TagOf(t), "arab", ""});
  // Each rule is a tag, the glyphs it matches and the glyphs that replace them. Two gaps matter to
  // the form tests: kaf has no final rule, and reh's medial rule gives the same glyph as its final
  // one.
  f.fRules = {
      {T("medi"), {kKaf}, {kKafMedi}}, {T("init"), {kKaf}, {kKafInit}},
      {T("isol"), {kBeh}, {kBehIsol}}, {T("init"), {kBeh}, {kBehInit}},
      {T("medi"), {kBeh}, {kBehMedi}}, {T("fina"), {kBeh}, {kBehFina}},
      {T("fina"), {kReh}, {kRehFina}}, {T("medi"), {kReh}, {kRehFina}},
      {T("rlig"), {kLam, kShadda, kAlef}, {kLamAlef}},
  };
  if (jalt) {
    f.fFeatures.push_back({T("jalt"), "arab", ""});
    // This rule matches kaf's medial glyph and not the plain letter, so it can take effect only
    // after the medial rule has run.
    f.fRules.push_back({T("jalt"), {kKafMedi}, {kKafAlt}});
  }
  f.fHasGDEF = true;
  // Shadda and fatha are marks (3) and the lam-alef is a ligature (2). Form lookup and the
  // counting of marks after a ligature rest on these classes.
  f.fGlyphClasses = {{kShadda, 3}, {kFatha, 3}, {kLamAlef, 2}};
  return f;
}

using Sel = IZuFont::ScriptSupportSelector;


}  // namespace

TEST(FontOT, ArabicSupportComesFromTheFeaturesAndTheSelfTest) {
  // Selector 5, the justification alternates, is the one answer that changes: 2 with the jalt
  // feature and 0 without.
  for (bool jalt : {false, true}) {
    SCOPED_TRACE(jalt ? "with jalt" : "without jalt");
    FontEnv env;
    // The first Arabic query comes from Init itself (the kashida's forms).
    auto font = env.Make<CalyraFontOT>(env.Add(ArabicFont(jalt)));
    struct Case {
      int fSel, fLevel;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2},  {5, jalt ? 2 : 0}, {6, 0},
                 {7, 2}, {8, 1}, {9, 1}, {10, 1}, {11, 2}, {12, 2}, {13, 2}};
    for (const Case& c : cases)
      EXPECT_EQ(font->ProbeBasicSupport(kZuScriptArabic, Sel(c.fSel)), c.fLevel) << c.fSel;
    int selfTests = 0;
    for (const auto& call : env.fAccess.fLayoutCalls) {
      // The self-test is told from the single-glyph form queries by its version number, 2 against
      // 3.
      if (call.fVersion != 2) continue;
      ++selfTests;
      EXPECT_EQ(call.fScript, "arab");
      EXPECT_EQ(call.fLanguage, "dflt");
      EXPECT_EQ(call.fTags, (std::vector<ZuOTTag>{T("medi"), T("init"), T("fina"), T("jalt"),
                                                  T("rlig"), T("strr")}));
      // Eight glyphs go in with room for exactly eight, so a rule that made the text longer would
      // not fit.
      EXPECT_EQ(call.fGlyphsIn.size(), 8u);
      EXPECT_EQ(call.fCapacity, 8);
    }
    // Init and fourteen probes all need the result, but the host may be asked for it once only.
    EXPECT_EQ(selfTests, 1);
  }
}

TEST(FontOT, TheArabicSelfTestThatCannotRunLeavesTheFlagsClear) {
  // Joining forms drop to 1 when the self-test has no instance, has no beh to work with, or gets a
  // failing answer. An answer of 6 still leaves them at 2. In all four rows the justification
  // alternates are 0, although the font has the feature.
  struct Case {
    const char* fWhat;
    bool fNoBeh, fNoInstance;
    int fResult;  // scripted answer of the self-test, 0: none
    int fSel0, fSel5;
  } cases[] = {
      {"no instance", false, true, 0, 1, 0},
      {"no beh", true, false, 0, 1, 0},
      {"a failing call", false, false, 9, 1, 0},
      {"an array too small", false, false, 6, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fWhat);
    FontEnv env;
    NoInstanceAccess noInstance;
    FakeFontAccess& access = c.fNoInstance ? noInstance : env.fAccess;
    FakeFont f = ArabicFont(true);
    if (c.fNoBeh) f.fCmap.erase(0x0628);
    ZuFontDict* dict = access.AddFont(f);
    // The scripted answer is queued before Init, because Init itself makes the first Arabic query
    // and would otherwise have run the self-test already.
    if (c.fResult) {
      FakeLayoutAnswer a;
      a.fResult = c.fResult;
      access.fLayoutAnswers.push_back(a);
    }
    ZuFontContextImpl context;
    context.Init(&access, &env.fInfo, &env.fCache, &env.fPool, nullptr);
    {
      CalyraFontOT font(&context, &env.fCodeNodes, &env.fGlyphNodes);
      font.Init(dict);
      // Without an instance the first query is this one, and answers 1.
      EXPECT_EQ(font.ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelJoiningForms), c.fSel0);
      EXPECT_EQ(font.ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelJustificationAlternates),
                c.fSel5);
      // The second ask must agree with the first, so a self-test that could not run is not taken
      // for a different answer later.
      EXPECT_EQ(font.ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelJoiningForms), c.fSel0);
      // Discretionary ligatures answer 2 in all four rows, so this selector does not hang on the
      // self-test.
      EXPECT_EQ(font.ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelDiscretionaryLigatures), 2);
    }
    context.Terminate();
  }
}

// Each script is judged by features registered for its own tag: the ligatures of "latn" give
// script 0 a 2 for selector 1 but leave script 5 at 0. Script numbers -2 and 88 answer as script 0
// does for the same selectors, 2 for selector 7 and 1 for selector 3.
TEST(FontOT, OtherScriptsAnswerByTheirGroupsFeatures) {
  FontEnv env;
  FakeFont f = LatinFont();
  f.fFeatures = {{T("liga"), "latn", ""}, {T("smcp"), "latn", ""}, {T("mark"), "hebr", ""},
                 {T("ccmp"), "thai", ""}};
  auto font = env.Make<CalyraFontOT>(env.Add(f));
  struct Case {
    short fScript;
    int fSel, fLevel;
  } cases[] = {
      {0, 1, 2},  {0, 3, 1},  {0, 4, 1},  {0, 7, 2},  {0, 8, 1},  {0, 9, 1},  {0, 10, 2},
      {0, 0, 1},  {0, 5, 1},  {5, 1, 0},  {5, 2, 0},  {5, 3, 0},  {5, 4, 2},  {5, 7, 2},
      {5, 0, 1},  {21, 4, 1}, {21, 7, 2}, {21, 0, 1}, {22, 7, 1}, {22, 4, 1}, {9, 0, 2},
      {9, 13, 2}, {20, 5, 2}, {26, 1, 2}, {86, 4, 2}, {87, 0, 2}, {7, 7, 2},  {7, 1, 1},
      {-2, 7, 2}, {88, 3, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(font->ProbeBasicSupport(c.fScript, Sel(c.fSel)), c.fLevel)
        << c.fScript << " " << c.fSel;
  // The loop has already probed scripts 0 and 5, so their groups are settled and two more
  // selectors must cost no host call.
  int asked = env.fAccess.Calls("ZuHasOTFeature");
  font->ProbeBasicSupport(0, IZuFont::kSelSmallCaps);
  font->ProbeBasicSupport(5, IZuFont::kSelMarkPositioning);
  EXPECT_EQ(env.fAccess.Calls("ZuHasOTFeature"), asked) << "each group asks once";
  // ProbeMark takes the script tag directly and accepts a null language. Only "hebr" has the mark
  // feature in this font.
  EXPECT_TRUE(font->ProbeMark("hebr", nullptr));
  EXPECT_FALSE(font->ProbeMark("latn", nullptr));
}

TEST(FontOT, KernProbeRemembersTheLastTagsAsked) {
  FontEnv env;
  FakeFont f = LatinFont();
  f.fFeatures = {{T("kern"), "latn", ""}};
  auto font = env.Make<CalyraFontOT>(env.Add(f));
  const char* latn = "latn";
  const char* dflt = "dflt";
  EXPECT_TRUE(font->ProbeKern(latn, dflt));
  int asked = env.fAccess.Calls("ZuHasOTFeature");
  // The same two pointers are passed again, so the answer has to come from memory.
  EXPECT_TRUE(font->ProbeKern(latn, dflt));
  EXPECT_EQ(env.fAccess.Calls("ZuHasOTFeature"), asked);
  // A new script tag cannot use the remembered answer. It costs exactly one host call, and the
  // result is false because kern is registered for "latn" alone.
  EXPECT_FALSE(font->ProbeKern("arab", dflt));
  EXPECT_EQ(env.fAccess.Calls("ZuHasOTFeature"), asked + 1);
}

TEST(FontOT, GlyphClassesComeFromTheFontsDefinitionTable) {
  FontEnv env;
  FakeFont f = LatinFont();
  f.fHasGDEF = true;
  // These are the OpenType glyph classes: 3 is a mark, 2 a ligature and 1 a base glyph.
  f.fGlyphClasses = {{50, 3}, {51, 2}, {52, 1}};
  auto font = env.Make<CalyraFontOT>(env.Add(f));
  GlyphInfo* mark = font->GetGlyphInfo(50);
  EXPECT_TRUE(mark->IsDiac());
  // A mark has no joining forms to look up, so its record is complete at once. The ligature's
  // record is not yet.
  EXPECT_TRUE(mark->IsInited());
  GlyphInfo* lig = font->GetGlyphInfo(51);
  EXPECT_TRUE(lig->IsLigature());
  EXPECT_FALSE(lig->IsInited());
  GlyphInfo* base = font->GetGlyphInfo(52);
  EXPECT_FALSE(base->IsDiac() || base->IsLigature());

  FontEnv env2;
  auto noGDEF = env2.Make<CalyraFontOT>(env2.Add(LatinFont()));
  GlyphInfo plain;
  plain.Init(60);
  // The property is set by hand before the fill, so a fill that cleared it for lack of a class
  // table would be noticed.
  plain.SetProperties(GlyphInfo::kIsDiac);
  noGDEF->FillGlyphInfo(&plain, 60);
  EXPECT_TRUE(plain.IsDiac()) << "no table: the properties stay";
  int asked = env2.fAccess.Calls("ZuGetGlyphClasses");
  noGDEF->FillGlyphInfo(&plain, -20);
  EXPECT_EQ(env2.fAccess.Calls("ZuGetGlyphClasses"), asked) << "placeholders are not asked";
}

TEST(FontOT, FormsComeFromFourOneGlyphCalls) {
  FontEnv env;
  auto font = env.Make<CalyraFontOT>(env.Add(ArabicFont(false)));
  // This makes sure the self-test is over before the call list is cleared, so the calls counted
  // next belong to beh alone.
  font->ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelJoiningForms);
  env.fAccess.fLayoutCalls.clear();
  // The character's first lookup is what triggers the form queries, in the order isolated,
  // initial, medial, final. That matches form numbers 1 to 4.
  EXPECT_EQ(font->GetNominalGlyphID(0x0628), kBeh);
  ASSERT_EQ(env.fAccess.fLayoutCalls.size(), 4u);
  const char* tags[4] = {"isol", "init", "medi", "fina"};
  for (int i = 0; i < 4; ++i) {
    const auto& call = env.fAccess.fLayoutCalls[size_t(i)];
    EXPECT_EQ(call.fTags, (std::vector<ZuOTTag>{TagOf(tags[i])}));
    EXPECT_EQ(call.fGlyphsIn.size(), 1u);
    // With room for one glyph only, a feature that turns the letter into several cannot supply a
    // form.
    EXPECT_EQ(call.fCapacity, 1);
    EXPECT_EQ(call.fVersion, 3);
    EXPECT_EQ(call.fFlags, kZuOTSubstitute);
    EXPECT_EQ(call.fScript, "arab");
    EXPECT_EQ(call.fLanguage, "dflt");
    EXPECT_TRUE(call.fHasCallbacks);
  }
  // Beh has a rule for each form. Kaf has none for isolated, which stays the letter's own glyph,
  // and none for final, which stays -1. The kashida has no rules and stands for itself in all four
  // forms, since it joins on both sides.
  struct Case {
    uint32_t fChar;
    int fForms[4];
  } cases[] = {
      {0x0628, {kBehIsol, kBehInit, kBehMedi, kBehFina}},
      // medi gives the final glyph: reh keeps the forms it has.
      {0x0631, {kReh, -1, -1, kRehFina}},
      {0x0640, {kTatweel, kTatweel, kTatweel, kTatweel}},
      {0x0643, {kKaf, kKafInit, kKafMedi, -1}},
  };
  for (const Case& c : cases) {
    GlyphInfo* g = font->GetGlyphInfo(font->GetNominalGlyphID(c.fChar));
    for (int form = 1; form <= 4; ++form)
      EXPECT_EQ(g->GetAllographID(form), c.fForms[form - 1]) << std::hex << c.fChar << " " << form;
  }
  // Connectivity is stored in the records of the form glyphs too: a medial glyph joins the one
  // before it and an initial glyph does not. Being like kaf is passed on to the forms in the same
  // way.
  EXPECT_TRUE(font->GetGlyphInfo(kBehMedi)->ConnectsToPrevious());
  EXPECT_FALSE(font->GetGlyphInfo(kBehInit)->ConnectsToPrevious());
  EXPECT_TRUE(font->GetGlyphInfo(kKafInit)->IsKafLike());

  // A mark asks for no forms; a Latin letter takes the library's way.
  env.fAccess.fLayoutCalls.clear();
  EXPECT_EQ(font->GetNominalGlyphID(0x0651), kShadda);
  EXPECT_TRUE(font->IsMark(kShadda));
  EXPECT_EQ(font->GetNominalGlyphID('b'), GL('b'));
  EXPECT_TRUE(env.fAccess.fLayoutCalls.empty());
}

TEST(FontOT, ShapedGlyphsGetTheirFormsForTheRunsLanguage) {
  FontEnv env;
  FakeFont f = ArabicFont(false);
  // The extra rule gives the medial kaf an initial form, so one of the four queries changes the
  // glyph and the other three return it as it was.
  f.fRules.push_back({T("init"), {kKafMedi}, {kKafInit}});
  auto font = env.Make<CalyraFontOT>(env.Add(f));
  GlyphInfo* g = font->GetGlyphInfo(kKafMedi);
  env.fAccess.fLayoutCalls.clear();
  // Language 1 reaches the host as "ARA ", where the lookup by character asks with "dflt".
  font->FillAllographs(g, kZuScriptArabic, 1);
  ASSERT_EQ(env.fAccess.fLayoutCalls.size(), 4u);
  EXPECT_EQ(env.fAccess.fLayoutCalls[0].fLanguage, "ARA ");
  EXPECT_EQ(g->GetAllographID(1), kKafMedi) << "unchanged forms are not stored";
  EXPECT_EQ(g->GetAllographID(2), kKafInit);
  // The glyph is itself the medial kaf, yet its medial form reads -1, because the query returned
  // the same glyph.
  EXPECT_EQ(g->GetAllographID(3), -1);
  EXPECT_TRUE(g->IsCursivityInited());
  // The glyph found as a form is marked as done along with the one it came from.
  EXPECT_TRUE(font->GetGlyphInfo(kKafInit)->IsCursivityInited());

  GlyphInfo* mark = font->GetGlyphInfo(kFatha);
  env.fAccess.fLayoutCalls.clear();
  // The mark is flagged as done without a single host call, as it has no forms to find.
  font->FillAllographs(mark, kZuScriptArabic, 1);
  EXPECT_TRUE(env.fAccess.fLayoutCalls.empty());
  EXPECT_TRUE(mark->IsCursivityInited());
}

// ---- feature application ----

namespace {

// Change attributes must cover the whole array the host may use.
class AttribsCheckingAccess : public FakeFontAccess {
 public:
  int ZuApplyOTFeatures(ZuFontInstance* i, ZuRealGlyphPoint* g, int* count, int* capacity,
                        _t_ZuOTFeatureInfo* info, float* origin) override {
    // The buffer is filled up to the capacity and not just the glyph count. If the font sized it
    // by the count, this loop would write past its end.
    if (info && info->fChangeAttribs && capacity)
      for (int k = 0; k < *capacity; ++k) info->fChangeAttribs[k] = 0x5A;
    return FakeFontAccess::ZuApplyOTFeatures(i, g, count, capacity, info, origin);
  }
};

// Ties a font, a context and a composer to the host above. The context is set up first because the
// font and the composer are both built on it.
struct OTEnv {
  OTEnv(FakeFont f) {
    dict = access.AddFont(f);
    context.Init(&access, &env.fInfo, &env.fCache, &env.fPool, nullptr);
    font.reset(new CalyraFontOT(&context, &env.fCodeNodes, &env.fGlyphNodes));
    font->Init(dict);
    composer.reset(new RunComposer(&context));
  }
  // Torn down in the reverse order of making: the composer refers to the font, and both were made
  // on the context.
  ~OTEnv() {
    composer.reset();
    font.reset();
    context.Terminate();
  }
  // Each feature carries the first and last glyph it covers, both included, so {0, 2} spans three
  // glyphs. Calls recorded earlier, such as those from Init, are dropped just before the features
  // are applied.
  void Run(short script, unsigned short language, const std::vector<int>& glyphs,
           std::vector<std::pair<const char*, std::pair<int, int>>> features) {
    composer->SetRun(font.get(), script, language, glyphs);
    CalyraFeatureSet& set = composer->GetFeatureSet();
    set.Clear();
    for (auto& [tag, range] : features) set.Add(TagOf(tag), -1, range.first, range.second);
    access.fLayoutCalls.clear();
    font->ApplyFeatures(composer.get(), set, composer->GetLog());
  }
  // Turns the log into plain numbers. A ligature is 1000 plus the count of marks that end it, so
  // 1002 is a ligature closed by two marks; other records give their operation code.
  std::vector<int> Records() {
    std::vector<int> ops;
    SubstitutionLogIterator it(&composer->GetLog(), 0);
    while (it.GetRecord()) ops.push_back(it.Operation() == kSLLigature ? 1000 + it.TermDiacs() : it.Operation());
    return ops;
  }
  FontEnv env;
  AttribsCheckingAccess access;
  ZuFontDict* dict;
  ZuFontContextImpl context;
  std::unique_ptr<CalyraFontOT> font;
  std::unique_ptr<RunComposer> composer;
};

// The smcp rule has no entry in the feature list, but the fake host still applies it when asked
// for the tag. Character 0xFB01 is the fi ligature, which the library finds through the character
// map.
FakeFont LatinOTFont() {
  FakeFont f = LatinFont();
  f.fCmap[0xFB01] = 301;
  f.fFeatures = {{T("ccmp"), "latn", ""}};
  f.fRules = {{T("ccmp"), {GL('a')}, {GL('a'), 400}},  // a -> a + a mark
              {T("smcp"), {GL('b')}, {401}}};
  return f;
}

}  // namespace

TEST(FontOT, ASixKeepsTheInputCountAndEachEventIsLoggedOnce) {
  OTEnv t(LatinOTFont());
  FakeLayoutAnswer six;
  six.fResult = 6;
  // The 9 is a decoy. Result 6 only asks for a larger array, and a retry that took this count
  // would hand over six glyphs that do not exist.
  six.fNeededCount = 9;
  six.fNeededCapacity = t.composer->AllocatedOutput() + 500;
  // Queued after the environment is built, so that no call made during Init can use the answer up.
  t.access.fLayoutAnswers.push_back(six);
  t.Run(0, 13, {GL('a'), GL('b'), GL('a')}, {{"ccmp", {0, 2}}, {"smcp", {1, 1}}});
  ASSERT_EQ(t.access.fLayoutCalls.size(), 2u);
  EXPECT_EQ(t.access.fLayoutCalls[1].fGlyphsIn.size(), 3u) << "the input count stays";
  EXPECT_GE(t.access.fLayoutCalls[1].fCapacity, six.fNeededCapacity);
  // Traced through: a b a becomes a 400 b a 400 by ccmp, then b becomes 401 by smcp. Three glyphs
  // turn into five.
  EXPECT_EQ(t.composer->Glyphs(), (std::vector<int>{GL('a'), 400, 401, GL('a'), 400}));
  // The fake engine applies the tags in the order asked.
  EXPECT_EQ(t.Records(), (std::vector<int>{kSLMultiple, kSLMultiple, kSLSingle}));
  // Verify is given the glyph counts before and after, and 0 means that the log accounts for the
  // change.
  EXPECT_EQ(t.composer->GetLog().Verify(3, 5), 0);
}

TEST(FontOT, AHostThatKeepsAnsweringSixEndsAsAFailedCall) {
  for (bool huge : {false, true}) {
    SCOPED_TRACE(huge ? "a reservation that cannot be made" : "endless sixes");
    OTEnv t(LatinOTFont());
    // Ten answers are queued, more than will be used, so the font has to stop by its own limit.
    // Each asks for 200 more than the one before, which makes growing look useful every time.
    for (int i = 0; i < 10; ++i) {
      FakeLayoutAnswer six;
      six.fResult = 6;
      six.fNeededCapacity = huge ? INT_MAX / 2 : t.composer->AllocatedOutput() + 200 * (i + 1);
      t.access.fLayoutAnswers.push_back(six);
    }
    t.Run(0, 13, {GL('a'), GL('b')}, {{"ccmp", {0, 1}}});
    // After the first call and three retries the font gives up. A reservation of about a thousand
    // million glyphs fails at once, so there is no second call.
    EXPECT_EQ(t.access.fLayoutCalls.size(), huge ? 1u : 4u);
    // Giving up must leave the run as it was, with an empty log, so callers go on with unshaped
    // text.
    EXPECT_EQ(t.composer->Glyphs(), (std::vector<int>{GL('a'), GL('b')}));
    EXPECT_EQ(t.composer->GetLog().GetSubsSize(), 0);
  }
}

TEST(FontOT, LibraryLigaturesFormBeforeTheHostCall) {
  OTEnv t(LatinOTFont());
  t.Run(0, 13, {GL('f'), GL('i'), GL('a')}, {{"liga", {0, 2}}});
  // The pair f i becomes glyph 301 from the font's own character map, as this font has no liga
  // rule for the host to apply.
  EXPECT_EQ(t.composer->Glyphs(), (std::vector<int>{301, GL('a')}));
  ASSERT_EQ(t.access.fLayoutCalls.size(), 1u);
  EXPECT_EQ(t.access.fLayoutCalls[0].fTags, (std::vector<ZuOTTag>{T("liga")}));
  // The host sees two glyphs, so the run was already shortened. The liga tag is still passed on,
  // in case the host has more ligatures to form.
  EXPECT_EQ(t.access.fLayoutCalls[0].fGlyphsIn.size(), 2u);
  EXPECT_EQ(t.composer->GetLog().Verify(3, 2), 0);
}

TEST(FontOT, HostLigaturesCountTheMarksThatEndThem) {
  FakeFont f = ArabicFont(false);
  f.fRules.push_back({T("rlig"), {kBeh, kShadda, kFatha}, {kLamAlef}});
  OTEnv t(f);
  // Lam, shadda, alef ends in a letter, so the shadda inside does not count and the record is
  // 1000. Beh, shadda, fatha ends in two marks and gives 1002.
  t.Run(kZuScriptArabic, 1, {kLam, kShadda, kAlef, kBeh, kShadda, kFatha}, {{"rlig", {0, 5}}});
  EXPECT_EQ(t.composer->Glyphs(), (std::vector<int>{kLamAlef, kLamAlef}));
  EXPECT_EQ(t.Records(), (std::vector<int>{1000, 1002}));
  EXPECT_EQ(t.composer->GetLog().Verify(6, 2), 0);
}

TEST(FontOT, ALigatureTheLogCannotHoldUndoesTheCall) {
  FakeFont f = LatinOTFont();
  // Thirty-two glyphs joined into one is more than a log record can describe. The run has 34, so
  // the rule does match, and applying it would leave three glyphs.
  std::vector<int32_t> many(32, GL('x'));
  f.fRules.push_back({T("rlig"), many, {402}});
  OTEnv t(f);
  std::vector<int> in(34, GL('x'));
  t.Run(0, 13, in, {{"rlig", {0, 33}}});
  // A change that cannot be logged would cut the link between glyphs and characters, so the whole
  // call is undone: all 34 glyphs return and the log stays empty.
  EXPECT_EQ(t.composer->Glyphs(), in);
  EXPECT_EQ(t.composer->GetLog().GetSubsSize(), 0);
  EXPECT_EQ(t.composer->GetLog().Verify(34, 34), 0);
}

TEST(FontOT, NewGlyphsTakeTheConnectionOfTheGlyphsTheyReplace) {
  FakeFont f = LatinOTFont();
  f.fRules.push_back({T("calt"), {GL('c')}, {410}});
  f.fRules.push_back({T("calt"), {GL('d')}, {411}});
  OTEnv t(f);
  // Run is not used here because it sets the run itself, and the connections must be set by hand
  // between that step and the call.
  t.composer->SetRun(t.font.get(), 0, 13, {GL('c'), GL('d')});
  t.composer->Record(0).fConnection = 1;
  t.composer->Record(1).fConnection = 0;
  // Glyph 411 starts out marked as connecting, so the false checked below shows that the value is
  // taken over from the replaced glyph and not merely left at its start.
  t.font->GetGlyphInfo(411)->SetConnectivity(true);
  CalyraFeatureSet& set = t.composer->GetFeatureSet();
  set.Add(T("calt"), -1, 0, 1);
  t.font->ApplyFeatures(t.composer.get(), set, t.composer->GetLog());
  EXPECT_EQ(t.composer->Glyphs(), (std::vector<int>{410, 411}));
  EXPECT_TRUE(t.font->GetGlyphInfo(410)->ConnectsToPrevious());
  EXPECT_FALSE(t.font->GetGlyphInfo(411)->ConnectsToPrevious());
}

TEST(FontOT, PlaceholdersStayAndFeaturesOutsideTheRunAreLeftOut) {
  FakeFont f = LatinOTFont();
  // If the placeholder were given to the host under its own number, this rule would turn it into
  // 499.
  f.fRules.push_back({T("ccmp"), {-95}, {499}});
  OTEnv t(f);
  // The run covers only the first two of the four glyphs. Feature ccmp reaches past the end and is
  // kept for the part inside, so only the first 'a' gains its 400. Feature smcp starts at glyph 2,
  // wholly outside, and is not sent.
  t.composer->SetRun(t.font.get(), 0, 13, {GL('a'), -95, GL('a'), GL('a')}, {}, 0, 2);
  CalyraFeatureSet& set = t.composer->GetFeatureSet();
  set.Add(T("ccmp"), -1, 0, 3);
  set.Add(T("smcp"), -1, 2, 3);
  t.access.fLayoutCalls.clear();
  t.font->ApplyFeatures(t.composer.get(), set, t.composer->GetLog());
  ASSERT_EQ(t.access.fLayoutCalls.size(), 1u);
  EXPECT_EQ(t.access.fLayoutCalls[0].fTags, (std::vector<ZuOTTag>{T("ccmp")}));
  EXPECT_EQ(t.composer->Glyphs(), (std::vector<int>{GL('a'), 400, -95, GL('a'), GL('a')}));
}

TEST(FontOT, WithoutAnInstanceNothingIsApplied) {
  FontEnv env;
  NoInstanceAccess access;
  ZuFontDict* dict = access.AddFont(LatinOTFont());
  ZuFontContextImpl context;
  context.Init(&access, &env.fInfo, &env.fCache, &env.fPool, nullptr);
  {
    CalyraFontOT font(&context, &env.fCodeNodes, &env.fGlyphNodes);
    EXPECT_EQ(font.Init(dict), 1);
    RunComposer composer(&context);
    // The run holds f and i, and the font maps the fi ligature. Without an instance even the
    // library's own ligature step is left out, so the pair stays as two glyphs.
    composer.SetRun(&font, 0, 13, {GL('a'), GL('f'), GL('i')});
    composer.GetFeatureSet().Add(T("liga"), -1, 0, 2);
    font.ApplyFeatures(&composer, composer.GetFeatureSet(), composer.GetLog());
    EXPECT_EQ(composer.Glyphs(), (std::vector<int>{GL('a'), GL('f'), GL('i')}));
    EXPECT_EQ(access.Calls("ZuApplyOTFeatures"), 0);
  }
  context.Terminate();
}

// ---- feature lists and tags ----

namespace {

// A host whose second feature query misbehaves.
class FeatureListAccess : public FakeFontAccess {
 public:
  // The value -100 means "leave the count alone". It cannot be -1 or 0, since a negative count is
  // itself one of the cases tested.
  int fSecondResult = 0, fSecondCount = -100;
  int ZuGetOTFeatures(ZuFontDict* font, int reserved, ZuOTTag* tags, int* count,
                      const char* script, const char* language) override {
    // A list is fetched in two calls, first with null tags for the count and then with an array to
    // fill. Only the second is tampered with, after the tags have been written.
    int r = FakeFontAccess::ZuGetOTFeatures(font, reserved, tags, count, script, language);
    if (tags && fSecondCount != -100) *count = fSecondCount;
    if (tags && fSecondResult) return fSecondResult;
    return r;
  }
};

}  // namespace

TEST(FontOT, FeatureListsAreAskedOncePerLanguage) {
  // English gets three features: two for "latn" and one for "latn" with "ENG ". The "arab" one is
  // left out. A second count of 7 is cut to 3, because the array was sized by the first call, and
  // a failure or a negative count gives 0.
  struct Case {
    const char* fWhat;
    int fSecondResult, fSecondCount, fCount;
  } cases[] = {
      {"a plain host", 0, -100, 3},
      {"a smaller second count", 0, 1, 1},
      {"a larger second count", 0, 7, 3},
      {"a failing second query", 1, -100, 0},
      {"a negative second count", 0, -4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fWhat);
    FontEnv env;
    FeatureListAccess access;
    access.fSecondResult = c.fSecondResult;
    access.fSecondCount = c.fSecondCount;
    FakeFont f = LatinFont();
    f.fFeatures = {{T("liga"), "latn", ""}, {T("kern"), "latn", ""}, {T("smcp"), "latn", "ENG "},
                   {T("init"), "arab", ""}};
    ZuFontDict* dict = access.AddFont(f);
    ZuFontContextImpl context;
    context.Init(&access, &env.fInfo, &env.fCache, &env.fPool, nullptr);
    {
      CalyraFontOT font(&context, &env.fCodeNodes, &env.fGlyphNodes);
      font.Init(dict);
      int count = -1;
      ZuOTTag* tags = font.PeekAvailableFeatures(13, count);  // English
      EXPECT_EQ(count, c.fCount);
      ASSERT_NE(tags, nullptr);
      // The list ends with a zero tag after the last entry, even when it is empty, so the array
      // needs one element more than the count.
      EXPECT_EQ(tags[count], 0u);
      if (c.fCount == 3) {
        EXPECT_EQ(tags[0], T("liga"));
        EXPECT_EQ(tags[2], T("smcp"));
      }
      int asked = access.Calls("ZuGetOTFeatures");
      int again = -1;
      // The same pointer comes back with no new host call. This holds for the failed rows too: an
      // empty list is remembered and not fetched again.
      EXPECT_EQ(font.PeekAvailableFeatures(13, again), tags);
      EXPECT_EQ(again, count);
      EXPECT_EQ(access.Calls("ZuGetOTFeatures"), asked);
      // Another language, its own list.
      int arabic = -1;
      font.PeekAvailableFeatures(1, arabic);
      EXPECT_GT(access.Calls("ZuGetOTFeatures"), asked);
      int none = -1;
      // A language outside the table gets a null pointer, unlike a known language with no
      // features, which gets an empty list.
      EXPECT_EQ(font.PeekAvailableFeatures(0xFFFF, none), nullptr);
      EXPECT_EQ(none, 0);
    }
    context.Terminate();
  }
}

TEST(FontOT, TagFunctionsStayInTheLanguageTable) {
  EXPECT_STREQ(CalyraFontOT::GetLanguageTag(0), "dflt");
  EXPECT_STREQ(CalyraFontOT::GetLanguageTag(1), "ARA ");
  // The low byte of a language number picks the row and the high byte the sub-language. 0x00FF
  // asks for row 255, which is past the end.
  EXPECT_STREQ(CalyraFontOT::GetLanguageTag(0x00FF), "dflt") << "past the table: row 0";
  EXPECT_STREQ(CalyraFontOT::GetScriptTagForLang(0x00FF), "DFLT");
  EXPECT_EQ(CalyraFontOT::GetScriptNumForLang(0x00FF), 0);
  // The low byte 8 is the Chinese row. Sub-language 5 does not exist there, so the row's own tag
  // is used, while 0x0108 below picks entry 1 of the Chinese tags.
  EXPECT_STREQ(CalyraFontOT::GetLanguageTag(0x0508), "ZHT ") << "past the sub-languages: the row's own";
  EXPECT_STREQ(CalyraFontOT::GetLanguageTag(0x0108), gLanguageChineseTags[1]);
  EXPECT_STREQ(CalyraFontOT::GetScriptTagForLang(1), "arab");
  EXPECT_EQ(CalyraFontOT::GetScriptNumForLang(1), kZuScriptArabic);
  EXPECT_STREQ(CalyraFontOT::GetScriptTag(kZuScriptArabic), "arab");
  // Script numbers in this range are stored 47 places lower, so script 86 is found at index 39.
  EXPECT_STREQ(CalyraFontOT::GetScriptTag(kZuScriptSyriac), gScriptTags[86 - 47]);
  EXPECT_STREQ(CalyraFontOT::GetScriptTag(50), "latn");
  // Numbers below and far above the table answer "latn" and are never used as an index.
  EXPECT_STREQ(CalyraFontOT::GetScriptTag(-5), "latn");
  EXPECT_STREQ(CalyraFontOT::GetScriptTag(1 << 20), "latn");
}

// ---- joining forms ----

TEST(FontBase, CommitCursivityTakesTheStoredFormsAndTheOverrides) {
  FontEnv env;
  FakeFont f = ArabicYehFont();
  f.fCmap[0x06CC] = 411;  // Farsi yeh drawn as alef maksura: synthesised
  auto font = env.Make<TestUCFont>(env.Add(f));
  // The third glyph needs override set 0. Without it the medial form would be sought in the record
  // of glyph 411, which also serves alef maksura.
  ASSERT_EQ(font->GetCodeInfo(0x06CC)->GetGlyphCursivityOverride(), 0);
  RunComposer composer(env.fContext);
  // yeh yeh farsi-yeh yeh yeh, forms: none, initial, medial (overridden),
  // final, and one past the four.
  composer.SetRun(font.get(), kZuScriptArabic, 1, {400, 400, 411, 400, 400},
                  {0x064A, 0x064A, 0x06CC, 0x064A, 0x064A});
  composer.Record(2).CursivityOverride();
  ZuVector<int>& forms = composer.GetShapingBuffer();
  // The shaping buffer holds one form number per glyph of the run, so it is sized to five before
  // the commit reads it.
  forms.Resize(5);
  const int kForms[5] = {0, 2, 3, 4, 5};
  for (int i = 0; i < 5; ++i) forms[i] = kForms[i];
  EXPECT_EQ(font->CommitCursivity(&composer), 0);
  // Form 0 keeps 400, 2 gives yeh's initial 403 and 4 its final 402. The overridden 411 takes
  // yeh's medial 404 from the override set, and the 5 is outside the four forms, so the last glyph
  // stays 400.
  EXPECT_EQ(composer.Glyphs(), (std::vector<int>{400, 403, 404, 402, 400}));
}
