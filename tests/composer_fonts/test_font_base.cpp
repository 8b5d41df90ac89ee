// The composer font base class: binding to a host font, the character and
// glyph caches, the special glyphs and kashida widths, digit probes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "FontTestEnv.h"
#include "RunComposer.h"
#include "ZuTestHooks.h"

using namespace fonttest;

namespace {

// A host whose metric and class queries fail after writing garbage.
class FailingMetricsAccess : public FakeFontAccess {
 public:
  // A nonzero result means failure. The 77 is written first, so a font that used the output
  // without looking at the result would report a width of 77 where the test wants the preset 1.0.
  int ZuGetGlyphWidth(ZuFontInstance*, int32_t, float* width) override {
    if (width) *width = 77;
    return 1;
  }
  int ZuGetGlyphBBox(ZuFontInstance*, int32_t, ZuFloatRect* box) override {
    if (box) *box = {7, 7, 7, 7};
    return 1;
  }
  int ZuGetFontMetrics(ZuFontDict*, float* a, float* d, float* l) override {
    *a = *d = *l = 99;
    return 1;
  }
  // Class 3 is a mark, so a font that kept this output after the failed call would take glyph 40
  // for a diacritic.
  int ZuGetGlyphClasses(ZuFontDict*, const int32_t*, int n, uint16_t* classes) override {
    for (int i = 0; i < n; ++i) classes[i] = 3;
    return 1;
  }
};

// A font object whose characters carry a tail glyph (glyph + 1000).
class TailFont : public TestUCFont {
 public:
  using TestUCFont::TestUCFont;
  // Glyph ids of 0 and below get no tail, so only a real glyph counts as two. 'B' is glyph 0x42 -
  // 0x1D = 37, which gives the tail 1037.
  void FillAllographs(CodeInfo* record) override {
    CalyraFontUC::FillAllographs(record);
    if (record->GetNominalGlyphID() > 0) record->SetTailGlyphID(record->GetNominalGlyphID() + 1000);
  }
};

// The bucket counts of the two caches.
class BucketFont : public TestUCFont {
 public:
  using TestUCFont::TestUCFont;
  // PrimSize is read from the cache itself, so the test sees the bucket count that Init settled on
  // and not a figure worked out again here.
  int CodeBuckets() { return fCodeInfos.PrimSize(); }
  int GlyphBuckets() { return fGlyphInfos.PrimSize(); }
};

}  // namespace

TEST(FontBase, InitBindsTheFontAndMakesItsLocksInOrder) {
  FontEnv env(/*withLocks=*/true);
  FakeFont f = LatinFont("Wingdings");
  f.fAscent = 0.75f;
  f.fDescent = 0.25f;
  f.fLeading = 0.125f;
  f.fNotDef = 5;
  ZuFontDict* dict = env.Add(f);
  // Setting up the environment and adding the font may log operations too. Clearing them makes
  // ops[0] the first one that the font itself causes.
  env.fMP.ClearEvents();
  auto font = env.Make<TestUCFont>(dict);
  std::vector<std::string> ops = env.fMP.Ops();
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[0], "NewMutex");
  EXPECT_EQ(ops[1], "NewReadWriteLock");
  EXPECT_EQ(ops[2], "NewReadWriteLock");
  EXPECT_EQ(font->GetDict(), dict);
  EXPECT_STREQ(font->GetFontName(), "Wingdings");
  EXPECT_TRUE(font->IsDingbatFont());
  EXPECT_EQ(font->GetNotDefGlyphID(), 5);
  // The host gives the ascent as a positive 0.75 and the font keeps it negated. Descent and
  // leading keep the host's sign.
  EXPECT_FLOAT_EQ(font->GetAscent(), -0.75f);
  EXPECT_FLOAT_EQ(font->GetDescent(), 0.25f);
  EXPECT_FLOAT_EQ(font->GetLeading(), 0.125f);
  EXPECT_NE(font->GetInstance(), nullptr);
  // The font has to be destroyed while the environment still lives, because the two counts below
  // are read from the environment.
  font.reset();
  EXPECT_EQ(env.fMP.LiveHandles(), 0) << "the font gives back its locks";
  EXPECT_EQ(env.fAccess.LiveInstances(), 0);
}

// Half the glyph count is used up to a cap: 5000 / 2 = 2500 is cut to 2048, and 4096 / 2 lands
// exactly on the cap. With 1 or 0 glyphs the integer half is 0, which would leave no bucket at
// all, so 512 is used instead.
TEST(FontBase, BucketCountIsHalfTheGlyphsAtMost2048) {
  struct Case {
    int fGlyphs, fBuckets;
  } cases[] = {{5000, 2048}, {4096, 2048}, {100, 50}, {2, 1}, {1, 512}, {0, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fGlyphs);
    FontEnv env;
    FakeFont f = LatinFont();
    f.fNumGlyphs = c.fGlyphs;
    auto font = env.Make<BucketFont>(env.Add(f));
    EXPECT_EQ(font->CodeBuckets(), c.fBuckets);
    EXPECT_EQ(font->GlyphBuckets(), c.fBuckets);
  }
}

TEST(FontBase, EveryCharacterAndGlyphIsAskedOnce) {
  FontEnv env;
  auto font = env.Make<CalyraFontOT>(env.Add(LatinFont()));
  // Init may already have queried the host, so the counters are read after it and only the
  // differences are checked.
  int maps = env.fAccess.Calls("ZuUnicodeToGlyphs");
  int widths = env.fAccess.Calls("ZuGetGlyphWidth");
  int classes = env.fAccess.Calls("ZuGetGlyphClasses");
  CodeInfo* a = font->GetCodeInfo('A');
  EXPECT_EQ(a->GetNominalGlyphID(), 'A' - 0x1D);
  // Equal pointers show that the second lookup returns the stored record and not an equal copy.
  // Callers may therefore hold on to a record and see later changes to it.
  EXPECT_EQ(font->GetCodeInfo('A'), a);
  EXPECT_EQ(env.fAccess.Calls("ZuUnicodeToGlyphs") - maps, 1) << "Latin has no forms to map";
  GlyphInfo* g = font->GetGlyphInfo(a->GetNominalGlyphID());
  EXPECT_EQ(font->GetGlyphInfo(a->GetNominalGlyphID()), g);
  EXPECT_EQ(env.fAccess.Calls("ZuGetGlyphWidth") - widths, 1);
  EXPECT_EQ(env.fAccess.Calls("ZuGetGlyphClasses") - classes, 1);
  EXPECT_FLOAT_EQ(g->GetWidth(), 0.5f);

  // Placeholders and faked marks never reach the host.
  widths = env.fAccess.Calls("ZuGetGlyphWidth");
  classes = env.fAccess.Calls("ZuGetGlyphClasses");
  int boxes = env.fAccess.Calls("ZuGetGlyphBBox");
  // The record keeps its negative id and has the preset width 1.0, not the 0.5 that this font's
  // real glyphs report.
  GlyphInfo* faked = font->GetGlyphInfo(-50);
  EXPECT_EQ(faked->GetGlyphID(), -50);
  EXPECT_FLOAT_EQ(faked->GetWidth(), 1.0f);
  EXPECT_EQ(env.fAccess.Calls("ZuGetGlyphWidth"), widths);
  EXPECT_EQ(env.fAccess.Calls("ZuGetGlyphClasses"), classes);
  EXPECT_EQ(env.fAccess.Calls("ZuGetGlyphBBox"), boxes);
  // -1 stands for the missing glyph and takes its metrics.
  GlyphInfo* none = font->GetGlyphInfo(-1);
  EXPECT_EQ(none->GetGlyphID(), -1);
  EXPECT_FLOAT_EQ(none->GetWidth(), 0.5f);
}

TEST(FontBase, FailedHostQueriesLeavePresetValues) {
  FontEnv env;
  // The environment's own context is tied to its well-behaved host, so a second context is built
  // on the failing one. It borrows the other parts from the environment.
  FailingMetricsAccess access;
  FakeFont f = LatinFont();
  // With a class table present, the class 0 checked below can only come from the rejected query
  // and not from a font that has no classes.
  f.fHasGDEF = true;
  ZuFontDict* dict = access.AddFont(f);
  ZuFontContextImpl context;
  context.Init(&access, &env.fInfo, &env.fCache, &env.fPool, nullptr);
  CalyraFontOT font(&context, &env.fCodeNodes, &env.fGlyphNodes);
  font.Init(dict);
  EXPECT_FLOAT_EQ(font.GetAscent(), 0.0f);
  EXPECT_FLOAT_EQ(font.GetDescent(), 0.0f);
  GlyphInfo* g = font.GetGlyphInfo(40);
  EXPECT_FLOAT_EQ(g->GetWidth(), 1.0f);
  EXPECT_FLOAT_EQ(g->GetBBox().fLeft, 0.0f);
  EXPECT_FLOAT_EQ(g->GetBBox().fBottom, 0.0f);
  EXPECT_EQ(g->GetGlyphClass(), 0);
  EXPECT_FALSE(g->IsDiac()) << "a failed class query leaves the glyph unmarked";
  // The nines are there to be overwritten: zeros afterwards prove that GetGlyphBBox fills the
  // caller's array even when the host call fails.
  float box[4] = {9, 9, 9, 9};
  font.GetGlyphBBox(40, box);
  EXPECT_EQ(box[0] + box[1] + box[2] + box[3], 0.0f);
  context.Terminate();
}

TEST(FontBase, TwoThreadsGetOneRecordPerCharacterAndGlyph) {
  FontEnv env(/*withLocks=*/true);
  FakeFont f = LatinFont();
  // These are 512 characters, 0x100 to 0x2FF, each mapped to a glyph of the same number, so both
  // threads meet many records that do not exist yet.
  for (uint32_t c = 0x100; c < 0x300; ++c) f.fCmap[c] = int32_t(c);
  f.fCmap[0xFB01] = 0x3001;
  f.fFeatures = {{ZuMakeOTTag("kern"), "latn", ""}};
  auto font = env.Make<CalyraFontOT>(env.Add(f));
  std::vector<int> shaped[2];
  int listed[2] = {-1, -1};
  std::vector<CodeInfo*> seen[2];
  std::vector<GlyphInfo*> glyphs[2];
  std::atomic<int> ready{0};
  // Each thread waits until both have arrived, so that they race for the same new records. Without
  // this the first thread could finish before the second starts, and nothing would be contested.
  auto work = [&](int t) {
    ++ready;
    while (ready < 2) {
    }
    for (uint32_t c = 0x100; c < 0x300; ++c) {
      CodeInfo* info = font->GetCodeInfo(c);
      // A thread writes only to its own element [t], so these vectors need no lock. They are read
      // after both joins.
      seen[t].push_back(info);
      GlyphInfo* g = font->GetGlyphInfo(info->GetNominalGlyphID());
      // The threads store opposite values in the same record while also setting its class. Which
      // value wins is left open; the checks after the joins only require that no update wipes out
      // another's bits.
      g->SetConnectivity(t == 0);
      g->SetClass(GlyphInfo::kIsLigature);
      glyphs[t].push_back(g);
      font->FillAllographs(g, 0, 0);
    }
    font->ProbeDigitSupport(kZuDigitsWestern);
    font->ProbeBasicSupport(0, IZuFont::kSelStandardLigatures);
    // Each thread its own composer on the shared font: the ligature table
    // and the feature list are made once.
    RunComposer composer(env.fContext);
    composer.SetRun(font.get(), 0, 13, {'f' - 0x1D, 'i' - 0x1D, 'x' - 0x1D});
    composer.GetFeatureSet().Add(ZuMakeOTTag("liga"), -1, 0, 2);
    font->ApplyFeatures(&composer, composer.GetFeatureSet(), composer.GetLog());
    shaped[t] = composer.Glyphs();
    font->PeekAvailableFeatures(13, listed[t]);
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  // The vectors hold pointers, so equality means that both threads were given the very same record
  // for each character, with no duplicate left by a lost race.
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(shaped[0], (std::vector<int>{0x3001, 'x' - 0x1D}));
  EXPECT_EQ(shaped[1], shaped[0]);
  EXPECT_EQ(listed[0], 1);
  EXPECT_EQ(listed[1], 1);
  EXPECT_EQ(glyphs[0], glyphs[1]);
  for (GlyphInfo* g : glyphs[0]) {
    EXPECT_TRUE(g->IsLigature());
    EXPECT_TRUE(g->IsCursivityInited()) << "no bit is lost to the other thread";
    EXPECT_TRUE(g->IsInited());
  }
}

// The row names fit the kashida's width measured against twice the space, 0.5 here: 0.05 gives
// 0.1, 0.15 gives 0.3, 0.25 gives 0.5, 0.35 gives 0.7 and 0.45 gives 0.9. A very narrow kashida is
// replaced by thirds of that 0.5; a wide one gets a simple width of 0. Without a kashida the
// widths are 1, 2 and 3 times the preset 1.0.
TEST(FontBase, KashidaWidthsFollowTheKashidaToSpaceRatio) {
  struct Case {
    const char* fWhat;
    bool fKashida;
    float fSpace, fKashidaWidth;
    float fSimple, fDouble, fTriple;
  } cases[] = {
      {"no kashida", false, 0.25f, 0, 1.0f, 2.0f, 3.0f},
      {"below a fifth", true, 0.25f, 0.05f, 1.0f / 6, 1.0f / 3, 0.5f},
      {"below two fifths", true, 0.25f, 0.15f, 0.15f, 0.3f, 0.45f},
      {"below three fifths", true, 0.25f, 0.25f, 0.25f, 0.25f, 0.5f},
      {"below four fifths", true, 0.25f, 0.35f, 0.0f, 0.35f, 0.5f},
      {"wider", true, 0.25f, 0.45f, 0.0f, 0.45f, 0.45f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fWhat);
    FontEnv env;
    FakeFont f = LatinFont();
    // Glyph 3 is the space, since 0x20 - 0x1D = 3.
    f.fWidths[3] = c.fSpace;
    if (c.fKashida) {
      f.fCmap[0x0640] = 500;
      f.fWidths[500] = c.fKashidaWidth;
    }
    auto font = env.Make<TestUCFont>(env.Add(f));
    EXPECT_EQ(font->GetSpaceGlyphID(), 3);
    EXPECT_FLOAT_EQ(font->GetSpaceGlyphWidth(), c.fSpace);
    EXPECT_EQ(font->GetKashidaGlyphID(), c.fKashida ? 500 : -1);
    EXPECT_FLOAT_EQ(font->GetKashidaGlyphWidth(), c.fKashida ? c.fKashidaWidth : 1.0f);
    EXPECT_FLOAT_EQ(font->GetSimpleKashidaWidth(), c.fSimple);
    EXPECT_FLOAT_EQ(font->GetDoubleKashidaWidth(), c.fDouble);
    EXPECT_FLOAT_EQ(font->GetTripleKashidaWidth(), c.fTriple);
  }
}

// The zero-width non-joiner takes the space glyph even if the font maps it to 300, while the
// joiner keeps a glyph of its own. GetRealZWJGlyph tells the two joiner cases apart: 301 for a
// mapped glyph, -1 where the space stands in or nothing does.
TEST(FontBase, JoinersTakeTheSpaceGlyph) {
  struct Case {
    const char* fWhat;
    bool fSpace, fZWNJ, fZWJ;
    int fZWNJGlyph, fZWJGlyph, fRealZWJ;
    float fSpaceWidth;
  } cases[] = {
      {"plain font", true, false, false, 3, 3, -1, 0.5f},
      {"own joiner glyphs", true, true, true, 3, 301, 301, 0.5f},
      {"no space glyph", false, false, false, -1, -1, -1, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fWhat);
    FontEnv env;
    FakeFont f = LatinFont();
    if (!c.fSpace) f.fCmap.erase(0x20);
    if (c.fZWNJ) f.fCmap[0x200C] = 300;
    if (c.fZWJ) f.fCmap[0x200D] = 301;
    auto font = env.Make<TestUCFont>(env.Add(f));
    EXPECT_FLOAT_EQ(font->GetSpaceGlyphWidth(), c.fSpaceWidth);
    EXPECT_EQ(font->GetNominalGlyphID(0x200C), c.fZWNJGlyph);
    EXPECT_EQ(font->GetNominalGlyphID(0x200D), c.fZWJGlyph);
    EXPECT_EQ(font->GetRealZWJGlyph(), c.fRealZWJ);
  }
}


TEST(FontBase, FarsiYehIsMadeFromYehAndAlefMaksura) {
  {
    SCOPED_TRACE("the font's Farsi yeh is alef maksura's glyph");
    FontEnv env;
    FakeFont f = ArabicYehFont();
    f.fCmap[0x06CC] = 411;
    auto font = env.Make<TestUCFont>(env.Add(f));
    // Farsi yeh and alef maksura share glyph 411 here, and so one glyph record. The Farsi yeh's
    // forms are kept apart in override set 0, numbered 1 to 4 for isolated, initial, medial and
    // final.
    CodeInfo* farsi = font->GetCodeInfo(0x06CC);
    ASSERT_EQ(farsi->GetGlyphCursivityOverride(), 0);
    EXPECT_EQ(farsi->GetNominalGlyphID(), 411);
    EXPECT_EQ(font->GetCursivityOverride(0, 1), 411);
    EXPECT_EQ(font->GetCursivityOverride(0, 2), 403) << "yeh's initial form";
    EXPECT_EQ(font->GetCursivityOverride(0, 3), 404);
    EXPECT_EQ(font->GetCursivityOverride(0, 4), 412) << "alef maksura's final form";
    // A form past 4, a set that was not made and the set number -1 for "no override" all answer
    // -1.
    EXPECT_EQ(font->GetCursivityOverride(0, 5), -1);
    EXPECT_EQ(font->GetCursivityOverride(1, 1), -1);
    EXPECT_EQ(font->GetCursivityOverride(-1, 1), -1);
  }
  {
    SCOPED_TRACE("a Farsi yeh of its own keeps its glyph and gains the forms it lacks");
    FontEnv env;
    FakeFont f = ArabicYehFont();
    f.fCmap[0x06CC] = 420;
    f.fCmap[0xFBFC] = 421;  // isolated form only
    auto font = env.Make<TestUCFont>(env.Add(f));
    CodeInfo* farsi = font->GetCodeInfo(0x06CC);
    EXPECT_EQ(farsi->GetGlyphCursivityOverride(), -1);
    EXPECT_EQ(farsi->GetNominalGlyphID(), 420);
    // Glyph 420 belongs to the Farsi yeh alone, so its forms go straight into the glyph record.
    // The isolated 421 comes from the font; the gaps are filled with yeh's 403 and 404 and alef
    // maksura's 412.
    GlyphInfo* g = font->GetGlyphInfo(420);
    EXPECT_EQ(g->GetAllographID(1), 421);
    EXPECT_EQ(g->GetAllographID(2), 403);
    EXPECT_EQ(g->GetAllographID(3), 404);
    EXPECT_EQ(g->GetAllographID(4), 412);
  }
}

TEST(FontBase, ThaiVariantsTakeTheLettersGlyphs) {
  FontEnv env;
  FakeFont f = LatinFont();
  f.fCmap[0x0E0D] = 200;
  f.fCmap[0x0E10] = 201;
  f.fCmap[0xF700] = 250;
  auto font = env.Make<TestUCFont>(env.Add(f));
  // 0xF70F is not mapped, so it answers with the 200 of 0x0E0D. 0xF700 is mapped, and its 250 is
  // not replaced by a letter's glyph.
  EXPECT_EQ(font->GetNominalGlyphID(0xF70F), 200);
  EXPECT_EQ(font->GetNominalGlyphID(0xF700), 250) << "a variant of its own stays";
}

// The result is the number of glyphs the character needs, not the number written. At most as many
// as the given size are stored, and the -7 values show which elements were left alone. A null
// array is accepted with size 0.
TEST(FontBase, GetGlyphIDGivesTheNominalAndTailGlyphs) {
  FontEnv env;
  ZuFontDict* dict = env.Add(LatinFont());
  auto font = env.Make<TestUCFont>(dict);
  int g[2] = {-7, -7};
  EXPECT_EQ(font->GetGlyphID('A', g, 2), 1);
  EXPECT_EQ(g[0], 'A' - 0x1D);
  EXPECT_EQ(g[1], -7);
  EXPECT_EQ(font->GetGlyphID(0x4E00, g, 1), 1) << "a missing character";
  EXPECT_EQ(g[0], 0) << "the missing glyph";
  EXPECT_EQ(font->GetGlyphID('A', nullptr, 0), 1);

  auto tail = env.Make<TailFont>(dict);
  g[0] = g[1] = -7;
  EXPECT_EQ(tail->GetGlyphID('B', g, 1), 2);
  EXPECT_EQ(g[0], 'B' - 0x1D);
  EXPECT_EQ(g[1], -7) << "no room for the tail";
  EXPECT_EQ(tail->GetGlyphID('B', g, 2), 2);
  EXPECT_EQ(g[1], 'B' - 0x1D + 1000);
}

TEST(FontBase, DigitProbesRunOnceAndStayInTheirTable) {
  FontEnv env;
  FakeFont f = LatinFont();
  f.fCmap[0x0660] = 300;  // Arabic-Indic digit zero
  auto font = env.Make<TestUCFont>(env.Add(f));
  struct Case {
    int fSet;
    bool fSupported;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {17, false},
               {18, false}, {19, false}, {-1, false}, {1000, false}};
  // Values such as -1 and 1000 are cast to the enum on purpose: they must answer false and not be
  // used as an index.
  for (const Case& c : cases)
    EXPECT_EQ(font->ProbeDigitSupport(ZuDigitSet(c.fSet)), c.fSupported) << c.fSet;
  // Taken after the loop, so the probe that follows has to be answered without mapping a character
  // again.
  int maps = env.fAccess.Calls("ZuUnicodeToGlyphs");
  font->ProbeDigitSupport(kZuDigitsThai);
  EXPECT_EQ(env.fAccess.Calls("ZuUnicodeToGlyphs"), maps);
}

TEST(FontBase, RecordsShowTheirPropertiesAndForms) {
  struct Case {
    unsigned fChar;
    int fProps;
  } cases[] = {{0x0627, 0x40},  {0x0644, 0x40},  {0x0643, 0xC0},  {0x06AF, 0xC0},
               {0x0633, 0x100}, {0x0710, 0x140}, {0x0715, 0x180}, {0x072A, 0x180},
               {0x0628, 0},     {0x0600, 0},     {0x0780, 0},     {0x41, 0}};
  // Characters with no special shaping answer 0, both inside the Arabic block, as beh (0x0628),
  // and outside it, as Latin A.
  for (const Case& c : cases) EXPECT_EQ(CodeInfo::GetShapingProps(c.fChar), c.fProps) << c.fChar;

  GlyphInfo g;
  g.Init(9);
  // Form 1 is the glyph itself until something else is stored. Forms 2 to 4 start at -1, and
  // numbers outside 1 to 4 read as -1.
  EXPECT_EQ(g.GetAllographID(1), 9);
  EXPECT_EQ(g.GetAllographID(2), -1);
  EXPECT_EQ(g.GetAllographID(0), -1);
  EXPECT_EQ(g.GetAllographID(5), -1);
  g.SetAllographID(7, 3);  // ignored
  EXPECT_FALSE(g.CanConnectAfter());
  // Having an initial form is what lets a glyph join the one after it. It says nothing about
  // joining the one before.
  g.SetAllographID(2, 10);
  EXPECT_TRUE(g.CanConnectAfter());
  EXPECT_FALSE(g.CanConnectBefore());
  g.SetClass(GlyphInfo::kIsDiac);
  // The classes exclude each other, so setting the second one clears the first.
  g.SetClass(GlyphInfo::kIsLigature);
  EXPECT_FALSE(g.IsDiac());
  EXPECT_TRUE(g.IsLigature());
  g.SetConnectivity(true);
  EXPECT_TRUE(g.ConnectsToPrevious());
  g.SetConnectivity(false);
  EXPECT_FALSE(g.ConnectsToPrevious());
  EXPECT_TRUE(IsMark(3));
  EXPECT_FALSE(IsMark(2));
}

TEST(FontBase, BaseAllographsOfAGlyphOnlyMarkTheRecord) {
  FontEnv env;
  auto font = env.Make<TestUCFont>(env.Add(LatinFont()));
  GlyphInfo* g = font->GetGlyphInfo(40);
  EXPECT_FALSE(g->IsCursivityInited());
  // The base class finds no forms here, yet the record is flagged as done, and the initial form
  // still reads -1.
  font->FillAllographs(g, 4, 0);
  EXPECT_TRUE(g->IsCursivityInited());
  EXPECT_EQ(g->GetAllographID(2), -1);
}

// Memory that runs out while a record is stored: the lookup still answers,
// with a record of no glyph, and the next lookup stores it.
TEST(FontBase, LookupsAnswerWhenMemoryRunsOut) {
  FontEnv env;
  FakeFont f = LatinFont();
  for (uint32_t c = 0x100; c < 0x500; ++c) f.fCmap[c] = int32_t(c);
  // The font is made before memory starts to fail, so Init has what it needs.
  auto font = env.Make<TestUCFont>(env.Add(f));
  int unstored = 0, unstoredGlyphs = 0;
  {
    // More records than the node pools' first blocks hold.
    zutest::FailingScope failing;
    for (uint32_t c = 0x100; c < 0x500; ++c) {
      CodeInfo* info = font->GetCodeInfo(c);
      ASSERT_NE(info, nullptr);
      // A nominal glyph of -1 marks an answer that could not be stored, because all of these
      // characters are mapped.
      unstored += info->GetNominalGlyphID() == -1;
      GlyphInfo* glyph = font->GetGlyphInfo(int(c) + 5000);
      ASSERT_NE(glyph, nullptr);
      unstoredGlyphs += glyph->GetGlyphID() != int(c) + 5000;
    }
  }
  // Both counts must be above 0, or the loop never reached the point where memory ran out and the
  // test would prove nothing.
  EXPECT_GT(unstored, 0);
  EXPECT_GT(unstoredGlyphs, 0);
  // Memory is available again, so every character and glyph has to give its real value. A
  // substitute record left in the cache would show up here as a wrong glyph.
  for (uint32_t c = 0x100; c < 0x500; ++c) {
    int g = -1;
    EXPECT_EQ(font->GetGlyphID(c, &g, 1), 1);
    EXPECT_EQ(g, int(c));
    EXPECT_EQ(font->GetGlyphInfo(int(c) + 5000)->GetGlyphID(), int(c) + 5000);
  }
}
