// The external engine's font class through DoShaping on the fake host: the
// engine's clusters become the glyphs, records and log groups of one
// segment, the calls it receives, and the segments' offsets and advances.
#include "OKAEnv.h"

using namespace okatest;

namespace {

constexpr char32_t kBeh = 0x0628, kLam = 0x0644, kAlef = 0x0627, kFatha = 0x064E;

}  // namespace

TEST(EngineShaping, DefaultClustersGiveOneGlyphPerCharacter) {
  OKAEnv e;
  EXPECT_EQ(e.Compose(U"\u0628\u0644"), 2);
  EXPECT_EQ(e.Glyphs(), (std::vector<int>{ArabicGlyph(kBeh), ArabicGlyph(kLam)}));
  EXPECT_EQ(e.SegmentsOfGlyphs(), (std::vector<int>{0, 0}));
  ASSERT_EQ(e.C().fSegments.Size(), 1);
  EXPECT_EQ(e.C().fSegments[0].fGlyphCount, 2);
  pipetest::ExpectConsistent(e.C(), 2);
  ExpectNear(e.Xs(), {0, 10}, "x");
}

namespace {

using Records = std::vector<ZuOKAOutputRecord>;

ZuOKAOutputRecord SpaceCluster(int source, int chars, float advance) {
  ZuOKAOutputRecord r = OKARecord(kZuOKAWordSpaceCode, source, chars, 1, 0, 0, 0, advance);
  r.fSpaceCluster = 1;
  return r;
}

}  // namespace

// One row per case of the engine's output: the glyphs, the records'
// types and segments, the log's group record and the segment's counts.
TEST(EngineShaping, ClustersBecomeGlyphsRecordsAndGroups) {
  const struct {
    const char* name;
    std::u32string text;
    Records output;  // empty: the engine's default clusters
    std::set<int> leftOut;
    bool available;
    float tracking;  // "CORE"/"kern" of the style
    std::vector<int> glyphs;
    std::vector<int> types;
    std::vector<float> advances;  // of the segment strikes
    std::vector<uint16_t> group;  // the log's group record, if any
    int segmentRecords;           // -1: no segment
  } cases[] = {
      {"three characters in one record", U"\u0644\u0627\u064E",
       {OKARecord(kLam, 0, 3, 1, 0, 0, 0, 12)}, {}, true, 0,
       {ArabicGlyph(kLam)}, {0}, {12}, {0x8603, 0, 0x8601}, 3},
      {"one character in three records", U"\u0628",
       {OKARecord(kBeh, 0, 1, 3), OKAMore(kFatha), OKAMore(kAlef)}, {}, true, 0,
       {ArabicGlyph(kBeh), ArabicGlyph(kFatha), ArabicGlyph(kAlef)}, {0, 0, 0}, {10, 10, 10},
       {0x8601, 0, 0x8603}, 1},
      {"two spaces in one space cluster", U"\u0628  \u0644",
       {OKARecord(kBeh, 0), SpaceCluster(1, 2, 4), OKARecord(kLam, 3)}, {}, true, 0.5f,
       {ArabicGlyph(kBeh), kSpaceGlyph, kSpaceGlyph, ArabicGlyph(kLam)}, {0, 2, 0, 0},
       // The letter before a word space takes its tracking share as well.
       {10 + 5, 4 + 5, 0, 10}, {}, 4},
      {"an all-hidden cluster shows its first record", U"\u0628",
       [] {
         Records r{OKARecord(kBeh, 0, 1, 2, 2), OKAMore(kFatha, true)};
         r[0].fHidden = 1;
         return r;
       }(),
       {}, true, 0, {ArabicGlyph(kBeh)}, {0}, {10}, {}, 1},
      {"without the availability entry the engine shapes", U"\u0628\u0644", {},
       {zutest::kOKAWordIsAvailable}, true, 0, {ArabicGlyph(kBeh), ArabicGlyph(kLam)}, {0, 0},
       {10, 10}, {}, 2},
      {"an engine that is not available shapes nothing", U"\u0628\u0644", {}, {}, false, 0,
       {ArabicGlyph(kBeh), ArabicGlyph(kLam)}, {0, 0}, {}, {}, -1},
      {"no output entries: the engine is not asked", U"\u0628\u0644", {},
       {zutest::kOKAWordGetOutput}, true, 0, {ArabicGlyph(kBeh), ArabicGlyph(kLam)}, {0, 0},
       {}, {}, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    OKAEnv e;
    e.engine.fLeftOut = k.leftOut;
    e.engine.fAvailable = k.available;
    if (!k.output.empty()) e.engine.fShaper = [&](const std::vector<uint32_t>&) { return k.output; };
    LineStyle style;
    style.fFont = e.font;
    style.fH = style.fV = kSize;
    if (k.tracking != 0) style.SetAttribute(kZuAttrClassCore, kZuAttrManualKerning, k.tracking);
    int n = int(k.text.size());
    e.env.SetText(k.text);
    e.env.SetLevels(std::vector<uint8_t>(size_t(n), 1), 1);
    e.C().CreateRun(&style, 0, n);
    EXPECT_EQ(e.C().DoShaping(1), n);
    EXPECT_EQ(e.Glyphs(), k.glyphs);
    EXPECT_EQ(e.Types(), k.types);
    pipetest::ExpectConsistent(e.C(), n);
    EXPECT_TRUE(Contains(e.LogWords(), k.group));
    if (k.segmentRecords < 0) {
      EXPECT_EQ(e.C().fSegments.Size(), 0);
      EXPECT_EQ(e.SegmentsOfGlyphs(), std::vector<int>(k.glyphs.size(), -1));
      EXPECT_TRUE(e.engine.Calls("ShapeText").empty() || !k.available);
      continue;
    }
    ASSERT_EQ(e.C().fSegments.Size(), 1);
    const ProprietarySegment& s = e.C().fSegments[0];
    EXPECT_EQ(s.fRecordCount, k.segmentRecords);
    EXPECT_EQ(s.fGlyphCount, int(k.glyphs.size()));
    std::vector<float> advances;
    float sum = 0;
    for (int j = 0; j < e.C().fSegmentStrikes.Size(); ++j) {
      advances.push_back(e.C().fSegmentStrikes[j].fAdvance);
      sum += advances.back();
    }
    ExpectNear(advances, k.advances, "segment strike advances");
    EXPECT_NEAR(s.fAdvance, sum, 1e-4);
    ExpectNear(e.Widths(), k.advances, "positioned widths");
  }
}

TEST(EngineShaping, CallsPerSliceAndRunInTheirOrder) {
  OKAEnv e;
  LineStyle a, b;
  for (LineStyle* s : {&a, &b}) {
    s->fFont = e.font;
    s->fH = s->fV = kSize;
    s->fShapingGroup = 1;
  }
  a.SetAttribute(kZuAttrClassCore, kZuAttrManualKerning, 0.25f);
  b.SetAttribute(kZuAttrClassCore, kZuAttrManualKerning, 1e8f);  // none
  b.SetAttribute(kZuAttrClassOKA, kZuAttrEngineVariant, int32_t(7));
  b.SetAttribute(kZuAttrClassOKA, kZuAttrInnerKernH, 90.0f);
  a.SetAttribute(kZuAttrClassOKA, kZuAttrInnerKernH, 90.0f);
  e.env.SetText(U"\u0628\u0644\u0628\u0644");
  e.env.SetLevels({1, 1, 1, 1}, 1);
  e.C().CreateRun(&a, 0, 2);
  e.C().CreateRun(&b, 2, 2);
  ASSERT_EQ(e.C().DoShaping(0), 4);

  std::vector<std::string> shaping;
  for (const std::string& call : e.engine.fLog)
    if (call.rfind("Set", 0) == 0 || call.rfind("Get", 0) == 0 || call.rfind("Shape", 0) == 0 ||
        call.rfind("IsAvailable", 0) == 0)
      shaping.push_back(call);
  // One slice (the styles shape together), then one positioning run per
  // output run: the styles' runs differ for output.
  const std::vector<std::string> want = {
      "SetInkh 90", "SetInkv 10", "SetExkh 180", "SetExkv 10",
      "IsAvailable", "GetSettings", "GetVariantBuffer 4", "GetTrackingBuffer 4", "SetFont",
      "ShapeText 4 10 10 variants", "GetOutputCount", "GetOutput", "GetSpaceWidth",
  };
  ASSERT_GE(shaping.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(shaping.begin(), shaping.begin() + long(want.size())), want);
  std::vector<std::string> rest(shaping.begin() + long(want.size()), shaping.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"SetExkh 180", "SetExkh 180"}));

  FakeOKAEngine::Context* context = e.engine.ContextOf(1);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->fTracking, (std::vector<float>{0.25f, 0.25f, 0, 0}));
  EXPECT_EQ(context->fVariants, (std::vector<uint16_t>{0, 0, 7, 7}));
  EXPECT_EQ(context->fFont, e.font);
  EXPECT_EQ(context->fLastText, (std::vector<uint32_t>{kBeh, kLam, kBeh, kLam}));
}

TEST(EngineShaping, WithoutTheBufferEntriesNothingIsTracked) {
  OKAEnv e;
  e.engine.fLeftOut = {zutest::kOKAWordGetTrackingBuffer, zutest::kOKAWordGetVariantBuffer,
                       zutest::kOKAWordGetSettings, zutest::kOKAWordSetFont};
  LineStyle style;
  style.fFont = e.font;
  style.fH = style.fV = kSize;
  style.SetAttribute(kZuAttrClassCore, kZuAttrManualKerning, 0.5f);
  e.engine.fShaper = [](const std::vector<uint32_t>&) {
    ZuOKAOutputRecord space = OKARecord(kZuOKAWordSpaceCode, 1, 1, 1, 0, 0, 0, 4);
    space.fSpaceCluster = 1;
    return Records{OKARecord(kBeh, 0), space, OKARecord(kLam, 2)};
  };
  e.env.SetText(U"\u0628 \u0644");
  e.env.SetLevels({1, 1, 1}, 1);
  e.C().CreateRun(&style, 0, 3);
  ASSERT_EQ(e.C().DoShaping(0), 3);
  EXPECT_EQ(e.engine.Calls("ShapeText"), (std::vector<std::string>{"ShapeText 3 10 10"}));
  ExpectNear(e.Widths(), {10, 4, 10}, "no tracking without its buffer");
}

// A beh composed right to left by another composer of the environment's
// context.
void ComposeBeh(IZuCalyra* c, OKAEnv& e) {
  c->SetFontContext(e.env.fContext);
  c->SetStyleClientControl(&e.env.fClient);
  c->SetFont(e.font, kSize);
  const unsigned int beh = kBeh;
  c->SetUnicodes(&beh, 1);
  uint8_t level = 1;
  c->SetLevels(1, &level);
  EXPECT_EQ(c->DoShaping(0), 1);
}

// One context per composer, made on first need and disposed once: also
// for a composer made before the first font classification asked for the
// table, and for one from the pool.
TEST(EngineShaping, OneContextPerComposerDisposedOnce) {
  {
    OKAEnv e;
    EXPECT_EQ(e.engine.ContextsMade(), 0) << "nothing made before the engine is needed";
    e.Compose(U"\u0628");
    e.Compose(U"\u0644");
    EXPECT_EQ(e.engine.ContextsMade(), 1);
    EXPECT_EQ(e.engine.Calls("Fetch").size(), 1u);
    Probe* second = new Probe;
    ComposeBeh(second, e);
    EXPECT_EQ(e.engine.ContextsMade(), 2);
    delete second;
    EXPECT_EQ(e.engine.Calls("DisposeContext"), (std::vector<std::string>{"DisposeContext 2"}));
    delete e.env.fComposer;
    e.env.fComposer = new Probe;  // the environment deletes one
    EXPECT_EQ(e.engine.ContextsDisposed(), 2);
    EXPECT_EQ(e.engine.LiveContexts(), 0);
  }
  {
    OKAEnv e;
    IZuCalyraPool* pool = e.env.fContext->CalyraPool();
    ASSERT_NE(pool, nullptr);
    IZuCalyra* pooled = pool->Create();
    ASSERT_NE(pooled, nullptr);
    ComposeBeh(pooled, e);
    EXPECT_EQ(e.engine.ContextsMade(), 1);
    pool->Delete(pooled);
    pool->Cleanup();
    EXPECT_EQ(e.engine.ContextsDisposed(), 1);
  }
}

TEST(EngineShaping, SupportAnswersAndTheProbe) {
  OKAEnv e;
  e.Compose(U"\u0628\u0644");
  CalyraFont* font = e.env.fContext->Cache()->GetFont(e.font);
  ASSERT_NE(font, nullptr);
  using F = IZuFont;
  for (int sel = 0; sel <= 13; ++sel) {
    F::SupportLevel want = F::kSupportNone;
    if (sel == F::kSelJoiningForms || sel == F::kSelStandardLigatures ||
        sel == F::kSelRequiredLigatures || sel == F::kSelMarkPositioning)
      want = F::kSupportExternalEngine;
    if (sel == F::kSelSanahLayout || sel == F::kSelEndOfAyahLayout) want = F::kSupportEmulated;
    EXPECT_EQ(font->ProbeBasicSupport(4, F::ScriptSupportSelector(sel)), want) << sel;
    EXPECT_EQ(font->ProbeBasicSupport(5, F::ScriptSupportSelector(sel)), F::kSupportNone) << sel;
  }
  // A probe shapes but appends nothing.
  std::vector<int> glyphs = e.Glyphs();
  int segments = e.C().fSegments.Size(), words = e.C().GetLog().GetSubsSize();
  ASSERT_EQ(e.C().CurrentScript(), 4);
  EXPECT_EQ(font->DoProprietaryShaping(true, &e.C(), 0, 2), 2);
  EXPECT_EQ(e.engine.Calls("ShapeText").size(), 2u);
  EXPECT_EQ(e.Glyphs(), glyphs);
  EXPECT_EQ(e.C().fSegments.Size(), segments);
  EXPECT_EQ(e.C().GetLog().GetSubsSize(), words);
}

// Marks: the engine's class when it names one (asked only for 16-bit
// characters), else the character database's non-spacing marks; a
// character the font lacks marks nothing, so the missing glyph stays a
// base. An engine code the font has no glyph for draws the missing glyph.
TEST(EngineShaping, MarksAndMissingGlyphs) {
  OKAEnv e;
  zutest::FakeFont f = ArabicFont("Engine Marks");
  f.fCmap.erase(0x064F);  // damma missing
  f.fCmap[0x1EE00] = 600;  // an Arabic letter above U+FFFF
  f.fCmap[0x0610] = 610;   // a Koranic sign the engine calls class 6
  e.font = e.env.Add(f, 4);
  e.env.fInfo.fFacts[e.font].fTech = kZuTechOKA;
  e.C().SetFont(e.font, kSize);
  e.engine.fMarkClasses = {{0x0610, 6}, {0xEE00, 7}};
  e.engine.fShaper = [](const std::vector<uint32_t>& text) {
    Records r;
    for (int i = 0; i < int(text.size()); ++i) r.push_back(OKARecord(int32_t(text[size_t(i)]), i));
    r.back().fCode = 0x10FFFD;  // no glyph in the font
    return r;
  };
  ASSERT_EQ(e.Compose(U"\u0628\u064F\u0610\U0001EE00\u064E\u0644"), 6);
  ASSERT_EQ(e.engine.Calls("ShapeText").size(), 1u);
  EXPECT_EQ(e.Glyphs(), (std::vector<int>{ArabicGlyph(kBeh), 0, 610, 600, ArabicGlyph(kFatha), 0}));
  EXPECT_EQ(e.Types(), (std::vector<int>{0, 0, 1, 0, 1, 0}));
  CalyraFont* font = e.env.fContext->Cache()->GetFont(e.font);
  EXPECT_FALSE(font->IsMark(0)) << "the missing glyph is no mark";
  EXPECT_EQ(font->GetGlyphInfo(610)->GetGlyphClass(), 6);
  EXPECT_FALSE(font->IsMark(600)) << "the engine is not asked above U+FFFF";
  EXPECT_EQ(font->GetGlyphInfo(ArabicGlyph(kFatha))->GetGlyphClass(), 5);
}
