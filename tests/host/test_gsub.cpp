// The layout engine's substitutions on fixture fonts: glyphs, events and
// the ranges that follow the glyphs.
#include "HostTestUtil.h"

using namespace fixture;
using hosttest::Call;
using hosttest::Event;
using hosttest::Shape;

namespace {

class Gsub : public ::testing::Test {
 protected:
  void SetUp() override {
    basic = hosttest::Fixture("gsub_basic");
    context = hosttest::Fixture("gsub_context");
    flags = hosttest::Fixture("gsub_flags");
    ASSERT_TRUE(basic && context && flags);
  }
  std::unique_ptr<zuhost::FontFile> basic, context, flags;
};

TEST_F(Gsub, SingleSubstitutionReportsEachGlyph) {
  auto r = Shape(*basic, {kA, kX, kB, kC}, {{"smcp"}});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.glyphs, (std::vector<int>{kASc, kX, kBSc, kCSc}));
  EXPECT_EQ(r.events, (std::vector<Event>{{0, 1, 1}, {2, 1, 1}, {3, 1, 1}}));
}

TEST_F(Gsub, MultipleSubstitutionGrowsTheArray) {
  auto r = Shape(*basic, {kA, kX, kB}, {{"ccmp"}});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.count, 5);
  EXPECT_EQ(r.glyphs, (std::vector<int>{kA, kY, kZ, kY, kB}));
  EXPECT_EQ(r.events, (std::vector<Event>{{1, 2, 3}}));
}

TEST_F(Gsub, AlternateByChoice) {
  struct Case { int choice; int glyph; bool changed; } cases[] = {
      {-1, kAAlt1, true}, {0, kAAlt1, true}, {1, kAAlt1, true}, {2, kAAlt2, true},
      {3, kA, false}};
  for (const Case& c : cases) {
    Call call{{"salt"}};
    call.choices = {c.choice};
    auto r = Shape(*basic, {kA}, call);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.glyphs, std::vector<int>{c.glyph}) << c.choice;
    EXPECT_EQ(r.events.size(), c.changed ? 1u : 0u) << c.choice;
  }
}

TEST_F(Gsub, LigaturesReportComponentsInOrder) {
  auto r = Shape(*basic, {kF, kF, kI, kA, kF, kI}, {{"liga"}});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.glyphs, (std::vector<int>{kFFI, kA, kFI}));
  // Indices are those of the array at the moment of each ligature.
  EXPECT_EQ(r.events, (std::vector<Event>{{0, 16, 3}, {1, 16, 1}, {2, 32, 3},
                                          {2, 16, 2}, {3, 32, 2}}));
}

TEST_F(Gsub, ScriptAndLanguageSelection) {
  struct Case { const char* script; const char* language; int glyph; } cases[] = {
      {"latn", "TRK ", kIDot},  // the language's own feature
      {"latn", "TRK", kIDot},   // short tags are padded
      {"latn", "dflt", kI},     // not in the default language system
      {"latn", nullptr, kI},
      {"cyrl", "TRK", kI},      // unknown script: DFLT, whose TRK is absent
  };
  for (const Case& c : cases) {
    Call call{{"locl"}};
    call.script = c.script;
    call.language = c.language;
    auto r = Shape(*basic, {kI}, call);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.glyphs, std::vector<int>{c.glyph}) << c.script << " " << (c.language ? c.language : "-");
  }
  // An unknown script falls back to DFLT's features.
  Call grek{{"smcp"}};
  grek.script = "grek";
  EXPECT_EQ(Shape(*basic, {kA}, grek).glyphs, std::vector<int>{kASc});
  EXPECT_TRUE(basic->Layout().HasFeature(hosttest::Tag("locl"), "latn", "TRK "));
  EXPECT_FALSE(basic->Layout().HasFeature(hosttest::Tag("locl"), "latn", nullptr));
  EXPECT_TRUE(basic->Layout().HasFeature(hosttest::Tag("liga"), "zzzz", nullptr));
  std::vector<ZuOTTag> features;
  basic->Layout().Features("latn", "TRK", &features);
  EXPECT_NE(std::find(features.begin(), features.end(), hosttest::Tag("locl")), features.end());
  EXPECT_EQ(features.size(), 5u);
}

TEST_F(Gsub, EachFeatureOnlyOverItsRangeAndRangesFollowGlyphs) {
  // ccmp over glyph 0 grows the array before liga runs (lookup order);
  // liga's range 1..2 (the first f i) moves with its glyphs to 3..4.
  Call call{{"ccmp", "liga"}};
  call.ranges = {0, 0, 1, 2};
  auto r = Shape(*basic, {kX, kF, kI, kF, kI}, call);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.glyphs, (std::vector<int>{kY, kZ, kY, kFI, kF, kI}));
  EXPECT_EQ(r.events, (std::vector<Event>{{0, 2, 3}, {3, 16, 2}, {4, 32, 2}}));
  // smcp's lookup comes first: it sees the glyphs before ccmp grows them.
  Call call2{{"ccmp", "smcp"}};
  call2.ranges = {0, 0, 1, 2};
  r = Shape(*basic, {kX, kA, kB, kC}, call2);
  EXPECT_EQ(r.glyphs, (std::vector<int>{kY, kZ, kY, kASc, kBSc, kC}));
  EXPECT_EQ(r.events, (std::vector<Event>{{1, 1, 1}, {2, 1, 1}, {0, 2, 3}}));
  // A lookup reaches the end its range has after a substitution grew it,
  // and nothing past it.
  Call grown{{"ccmp"}};
  grown.ranges = {0, 1};
  EXPECT_EQ(Shape(*basic, {kX, kX, kX}, grown).glyphs,
            (std::vector<int>{kY, kZ, kY, kY, kZ, kY, kX}));
  // A ligature needs all its components in the range.
  Call lig{{"liga"}};
  lig.ranges = {0, 0};
  EXPECT_EQ(Shape(*basic, {kF, kI}, lig).glyphs, (std::vector<int>{kF, kI}));
  // An empty or inverted range applies nothing.
  Call none{{"smcp"}};
  none.ranges = {2, 1};
  EXPECT_TRUE(Shape(*basic, {kA, kB, kC}, none).events.empty());
}

TEST_F(Gsub, LookupsRunInLookupListOrderNotRequestOrder) {
  // smcp's lookup precedes salt's in the font: a becomes a.sc before salt
  // sees it, whatever order the tags are given in.
  for (auto tags : {std::vector<std::string>{"salt", "smcp"}, std::vector<std::string>{"smcp", "salt"}}) {
    auto r = Shape(*basic, {kA}, {tags});
    EXPECT_EQ(r.glyphs, std::vector<int>{kASc});
  }
}

TEST_F(Gsub, TooSmallAnswersSixAndChangesNothing) {
  Call call{{"ccmp"}};
  call.capacity = 3;
  std::vector<ZuRealGlyphPoint> glyphs = {{kX, 0, 0}, {kA, 0, 0}, {kB, 0, 0}};
  std::vector<Event> events;
  ZuOTCallbacks cb{&hosttest::Record, nullptr, &events, 0};
  std::vector<ZuOTTag> ccmp = hosttest::Tags({"ccmp"});
  _t_ZuOTFeatureInfo info = hosttest::FeatureInfo(kZuOTSubstitute, ccmp, "latn", &cb);
  int count = 3, capacity = 3;
  EXPECT_EQ(basic->Layout().Apply(glyphs.data(), &count, &capacity, &info, nullptr), 6);
  EXPECT_EQ(count, 5);
  EXPECT_GE(capacity, 5);
  EXPECT_EQ(glyphs[0].fGlyphID, kX);
  EXPECT_TRUE(events.empty());
  glyphs.resize(size_t(capacity));
  count = 3;
  EXPECT_EQ(basic->Layout().Apply(glyphs.data(), &count, &capacity, &info, nullptr), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(events, (std::vector<Event>{{0, 2, 3}}));
}

TEST_F(Gsub, NegativeGlyphsPassThroughAndBlockContexts) {
  auto r = Shape(*basic, {-20, kA, -1, kF, -30, kI}, {{"smcp", "liga"}});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.glyphs, (std::vector<int>{-20, kASc, -1, kF, -30, kI}));
}

TEST_F(Gsub, ChainingContextsAndNestedLookups) {
  struct Case { const char* tag; std::vector<int> in, out; std::vector<Event> events; } cases[] = {
      // Inline single substitution in a chain context.
      {"calt", {kX, kA, kY, kA, kY}, {kX, kAAlt1, kY, kA, kY}, {{1, 1, 1}}},
      // A nested ligature lookup.
      {"ss01", {kC, kF, kI, kZ}, {kC, kFI, kZ}, {{1, 16, 2}, {2, 32, 2}}},
      {"ss01", {kC, kF, kI, kY}, {kC, kF, kI, kY}, {}},
      // Records index the input sequence as earlier nested lookups left
      // it: after x became y z, the second record's glyph is z, which its
      // lookup (b to b.sc) leaves alone ...
      {"ss02", {kZ, kX, kB}, {kZ, kY, kZ, kB}, {{1, 2, 2}}},
      // ... and changes when its lookup covers z.
      {"ss05", {kX, kB}, {kY, kC, kB}, {{0, 2, 2}, {1, 1, 1}}},
      // After f i became f_i, the second record's glyph is the a.
      {"ss06", {kF, kI, kA}, {kFI, kASc}, {{0, 16, 2}, {1, 32, 2}, {1, 1, 1}}},
      // Reverse chaining works from the end.
      {"ss03", {kA, kA, kB}, {kA, kAAlt1, kB}, {{1, 1, 1}}},
      // An extension lookup.
      {"ss04", {kB}, {kBSc}, {{0, 1, 1}}},
  };
  for (const auto& c : cases) {
    auto r = Shape(*context, c.in, {{c.tag}});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.glyphs, c.out) << c.tag;
    EXPECT_EQ(r.events, c.events) << c.tag;
  }
}

TEST_F(Gsub, PlainContextsInAllThreeFormats) {
  auto font = hosttest::Fixture("gsub_context5");
  ASSERT_TRUE(font);
  struct Case { const char* tag; std::vector<int> in, out; } cases[] = {
      {"ss01", {kC, kA, kB}, {kC, kA, kBSc}},  // glyph rules
      {"ss01", {kC, kA, kA}, {kC, kA, kA}},
      {"ss02", {kA, kC}, {kASc, kC}},          // class rules
      {"ss02", {kA, kA}, {kA, kA}},
      {"ss03", {kX, kA}, {kX, kASc}},          // coverage rules
      {"ss03", {kY, kA}, {kY, kA}},
  };
  for (const auto& c : cases) {
    auto r = Shape(*font, c.in, {{c.tag}});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.glyphs, c.out) << c.tag;
  }
}

TEST_F(Gsub, LookupFlagsSkipMarks) {
  struct Case { const char* tag; std::vector<int> in, out; } cases[] = {
      // Ignore marks: the mark between components stays after the ligature.
      {"liga", {kF, kAcute, kI}, {kFI, kAcute}},
      // Mark attachment type acute: grave is skipped, acute blocks.
      {"ss01", {kC, kGrave, kA}, {kCA, kGrave}},
      {"ss01", {kC, kAcute, kA}, {kC, kAcute, kA}},
      // Mark filtering set {grave}: acute is skipped, grave blocks.
      {"ss02", {kC, kAcute, kA}, {kCA, kAcute}},
      {"ss02", {kC, kGrave, kA}, {kC, kGrave, kA}},
      // No flag: any mark blocks.
      {"ss03", {kC, kAcute, kA}, {kC, kAcute, kA}},
      {"ss03", {kC, kA}, {kCA}},
  };
  for (const auto& c : cases) {
    auto r = Shape(*flags, c.in, {{c.tag}});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.glyphs, c.out) << c.tag;
  }
  auto r = Shape(*flags, {kF, kAcute, kI}, {{"liga"}});
  EXPECT_EQ(r.events, (std::vector<Event>{{0, 16, 2}, {2, 32, 2}}));
}

TEST_F(Gsub, MissingTableAndBadCalls) {
  auto marks = hosttest::Fixture("gpos_marks");  // no GSUB
  ASSERT_TRUE(marks);
  EXPECT_EQ(Shape(*marks, {kA}, {{"liga"}}).status, 11);
  // A GSUB without the feature applies nothing.
  auto r = Shape(*basic, {kA}, {{"zzzz"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.events.empty());
  ZuRealGlyphPoint g{kA, 0, 0};
  int count = 1, capacity = 1;
  _t_ZuOTFeatureInfo info{};
  info.fVersion = 3;
  info.fFlags = 1;
  info.fCount = 1;  // no tags
  EXPECT_NE(basic->Layout().Apply(&g, &count, &capacity, &info, nullptr), 0);
  info.fCount = 0;
  count = 2;  // more glyphs than room
  EXPECT_NE(basic->Layout().Apply(&g, &count, &capacity, &info, nullptr), 0);
  EXPECT_NE(basic->Layout().Apply(&g, nullptr, &capacity, &info, nullptr), 0);
}

}  // namespace

namespace {

// A host procedure that calls the engine again while the outer call reports
// its events: each call works in buffers of its own.
struct Reentry {
  const zuhost::FontFile* font;
  std::vector<Event> events;
  std::vector<int> inner;
};

int RecordAndReenter(void* data, int index, int event, int count) {
  auto* r = static_cast<Reentry*>(data);
  r->events.push_back({index, event, count});
  if (r->inner.empty()) {
    auto inner = Shape(*r->font, {kA, kX, kB, kC}, {{"smcp"}});
    r->inner = inner.glyphs;
  }
  return 0;
}

}  // namespace

TEST_F(Gsub, ProcedureCallingTheEngineAgainLeavesTheOuterCallIntact) {
  auto plain = Shape(*basic, {kA, kX, kB}, {{"ccmp"}});
  Reentry r{basic.get(), {}, {}};
  std::vector<ZuRealGlyphPoint> glyphs = {{kA, 0, 0}, {kX, 0, 0}, {kB, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  ZuOTCallbacks cb{&RecordAndReenter, nullptr, &r, 0};
  std::vector<ZuOTTag> ccmp = hosttest::Tags({"ccmp"});
  _t_ZuOTFeatureInfo info = hosttest::FeatureInfo(kZuOTSubstitute, ccmp, "latn", &cb);
  int count = 3, capacity = 5;
  ASSERT_EQ(basic->Layout().Apply(glyphs.data(), &count, &capacity, &info, nullptr), 0);
  EXPECT_EQ(r.events, plain.events);
  EXPECT_EQ(r.inner, (std::vector<int>{kASc, kX, kBSc, kCSc}));
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(glyphs[size_t(i)].fGlyphID);
  EXPECT_EQ(ids, plain.glyphs);
}
