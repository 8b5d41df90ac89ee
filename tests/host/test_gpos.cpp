// The layout engine's positioning on fixture fonts: accumulated em offsets,
// y growing downwards, change bytes of mark attachment, the positioning
// procedure for marks on ligatures.
#include "HostTestUtil.h"

using namespace fixture;
using hosttest::Call;
using hosttest::Shape;

namespace {

class Gpos : public ::testing::Test {
 protected:
  void SetUp() override {
    basic = hosttest::Fixture("gpos_basic");
    marks = hosttest::Fixture("gpos_marks");
    ASSERT_TRUE(basic && marks);
  }
  std::unique_ptr<zuhost::FontFile> basic, marks;
};

struct PosCase {
  const char* tag;
  std::vector<int> glyphs;
  std::vector<float> x, y;
};

void Check(const zuhost::FontFile& font, const PosCase& c) {
  auto r = Shape(font, c.glyphs, {{c.tag}}, true);
  ASSERT_EQ(r.status, 0) << c.tag;
  EXPECT_EQ(r.glyphs, c.glyphs) << c.tag;
  ASSERT_EQ(r.x.size(), c.x.size());
  for (size_t i = 0; i < c.x.size(); ++i) {
    EXPECT_FLOAT_EQ(r.x[i], c.x[i]) << c.tag << " glyph " << i;
    EXPECT_FLOAT_EQ(r.y[i], c.y[i]) << c.tag << " glyph " << i;
  }
}

TEST_F(Gpos, AdjustmentsAccumulateInEm) {
  const PosCase cases[] = {
      // Pair, glyph against glyph: the first glyph's advance shrinks.
      {"kern", {kA, kB}, {0, -0.05f}, {0, 0}},
      // Pair with placement: c moves right and up (y down is negative).
      {"kern", {kC, kA}, {0.01f, -0.03f}, {-0.02f, 0}},
      // Class pair.
      {"kern", {kX, kZ, kY, kB}, {0, -0.02f, -0.02f, -0.04f}, {0, 0, 0, 0}},
      // Single adjustment, placement and advance.
      {"cpsp", {kA, kB, kC}, {0.005f, 0.015f, 0.02f}, {0, 0, 0}},
      // Contextual adjustment through a nested lookup.
      {"dist", {kX, kA, kY}, {0, 0, 0.04f}, {0, 0, 0}},
      {"dist", {kX, kA, kZ}, {0, 0, 0}, {0, 0, 0}},
      // Extension lookup.
      {"ss05", {kZ, kZ}, {0, -0.1f}, {0, 0}},
      // Cursive: each glyph's entry meets the previous exit; y follows the chain.
      {"curs", {kX, kY, kZ}, {0, -0.07f, -0.1f}, {0, -0.1f, -0.15f}},
      // A later cursive lookup joining the pair the other way round: x no
      // longer hangs on y, so it keeps no height of its own.
      {"ss06", {kX, kY}, {0, -0.07f}, {0, -0.3f}},
  };
  for (const PosCase& c : cases) Check(*basic, c);
}

TEST_F(Gpos, RawPositionsMatchTheUsualConvention) {
  std::vector<ZuRealGlyphPoint> g = {{kX, 0, 0}, {kY, 0, 0}, {kZ, 0, 0}};
  std::vector<ZuOTTag> curs = hosttest::Tags({"curs"});
  _t_ZuOTFeatureInfo info = hosttest::FeatureInfo(kZuOTPosition, curs, "latn", nullptr, nullptr);
  std::vector<zuhost::ot::RawPosition> raw;
  ASSERT_EQ(basic->Layout().PositionRaw(g.data(), 3, &info, &raw), 0);
  ASSERT_EQ(raw.size(), 3u);
  EXPECT_EQ(raw[0].xAdvance, 450);
  EXPECT_EQ(raw[1].xAdvance, 460);
  EXPECT_EQ(raw[1].xOffset, -20);
  EXPECT_EQ(raw[1].yOffset, 100);
  EXPECT_EQ(raw[2].xAdvance, 490);
  EXPECT_EQ(raw[2].yOffset, 150);
}

// A call that passes room for placements learns each glyph's own offset;
// the record less it is the advance changes of the glyphs before.
TEST_F(Gpos, PlacementsAreTheGlyphsOwnPartOfTheRecord) {
  struct {
    const char* tag;
    std::vector<int> glyphs;
    bool rtl;
  } cases[] = {{"kern", {kC, kA}, false}, {"curs", {kX, kY, kZ}, false}, {"curs", {kX, kY, kZ}, true}};
  for (const auto& c : cases) {
    int n = int(c.glyphs.size());
    std::vector<ZuRealGlyphPoint> g;
    for (int id : c.glyphs) g.push_back({id, 0, 0});
    std::vector<ZuRealGlyphPoint> withRoom = g;
    std::vector<ZuOTTag> tags = hosttest::Tags({c.tag});
    ZuOTCallbacks none{};
    _t_ZuOTFeatureInfo info = hosttest::FeatureInfo(
        uint16_t(kZuOTPosition | (c.rtl ? kZuOTRightToLeft : 0)), tags, "latn", &none);
    float origin[2] = {0, 0};
    int count = n, capacity = n;
    ASSERT_EQ(basic->Layout().Apply(g.data(), &count, &capacity, &info, origin), 0) << c.tag;
    std::vector<float> placements(size_t(2 * n), 99.0f);
    info.fPlacements = placements.data();
    ASSERT_EQ(basic->Layout().Apply(withRoom.data(), &count, &capacity, &info, origin), 0) << c.tag;
    std::vector<zuhost::ot::RawPosition> raw;
    ASSERT_EQ(hosttest::PositionRaw(*basic, g.data(), n, tags, "latn", c.rtl, &raw), 0);
    float before = 0;
    for (int i = 0; i < n; ++i) {
      // The records do not change with the room given.
      EXPECT_FLOAT_EQ(withRoom[i].fX, g[i].fX) << c.tag << " glyph " << i;
      EXPECT_FLOAT_EQ(placements[2 * i], raw[i].xOffset / 1000.0f) << c.tag << " glyph " << i;
      EXPECT_FLOAT_EQ(placements[2 * i + 1], -raw[i].yOffset / 1000.0f) << c.tag << " glyph " << i;
      EXPECT_NEAR(g[i].fX - placements[2 * i], before, 1e-6) << c.tag << " glyph " << i;
      before += (raw[i].xAdvance - basic->Layout().Advance(c.glyphs[i])) / 1000.0f;
    }
  }
}

TEST_F(Gpos, MarksOnBasesAreRelativeToTheBaseOrigin) {
  auto r = Shape(*marks, {kA, kAcute, kB, kDotbelow}, {{"mark"}}, true);
  ASSERT_EQ(r.status, 0);
  EXPECT_FLOAT_EQ(r.x[1], 0.15f);
  EXPECT_FLOAT_EQ(r.y[1], 0.1f);
  EXPECT_FLOAT_EQ(r.x[3], 0.16f);
  EXPECT_FLOAT_EQ(r.y[3], -0.02f);
  EXPECT_EQ(r.changes, (std::vector<uint8_t>{0, kZuOTChangeMarkOnBase, 0, kZuOTChangeMarkOnBase}));
}

TEST_F(Gpos, MarksOnMarksAreRelativeToTheirPen) {
  auto r = Shape(*marks, {kA, kAcute, kGrave}, {{"mark", "mkmk"}}, true);
  ASSERT_EQ(r.status, 0);
  EXPECT_FLOAT_EQ(r.x[2], -0.34f);
  EXPECT_FLOAT_EQ(r.y[2], -0.1f);
  EXPECT_EQ(r.changes, (std::vector<uint8_t>{0, kZuOTChangeMarkOnBase, kZuOTChangeMarkOnMark}));
  // mkmk alone: the acute is not attached, the grave sits on it.
  r = Shape(*marks, {kA, kAcute, kGrave}, {{"mkmk"}}, true);
  EXPECT_EQ(r.changes, (std::vector<uint8_t>{0, 0, kZuOTChangeMarkOnMark}));
}

struct HolderProbe {
  std::vector<int> asked;
  int answer;
};
int AnswerHolder(void* data, int index, int* result) {
  auto* p = static_cast<HolderProbe*>(data);
  p->asked.push_back(index);
  if (p->answer >= -1) *result = p->answer;
  return 0;
}

TEST_F(Gpos, MarksOnLigaturesAskTheLibraryForTheComponent) {
  struct Case { int answer; float x, y; } cases[] = {
      {-2, 0.3f, -0.02f},   // the procedure writes nothing: the last component
      {0, 0.05f, 0.05f},    // the first component
      {1, 0.3f, -0.02f},
      {7, 0.3f, -0.02f},    // out of range: ignored
  };
  for (const Case& c : cases) {
    HolderProbe probe{{}, c.answer};
    ZuOTCallbacks cb{nullptr, &AnswerHolder, &probe, 0};
    auto r = Shape(*marks, {kFI, kAcute}, {{"mark"}}, true, &cb);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(probe.asked, std::vector<int>{1});
    EXPECT_FLOAT_EQ(r.x[1], c.x) << c.answer;
    EXPECT_FLOAT_EQ(r.y[1], c.y) << c.answer;
    EXPECT_EQ(r.changes[1], kZuOTChangeMarkOnBase);
  }
}

TEST_F(Gpos, RangesAndNegativeGlyphs) {
  Call call{{"kern"}};
  call.ranges = {2, 3};
  auto r = Shape(*basic, {kA, kB, kA, kB}, call, true);
  ASSERT_EQ(r.status, 0);
  EXPECT_FLOAT_EQ(r.x[1], 0);
  EXPECT_FLOAT_EQ(r.x[3], -0.05f);
  // A placeholder between a and b blocks the pair and keeps its ID.
  r = Shape(*basic, {kA, -20, kB}, {{"kern"}}, true);
  EXPECT_EQ(r.glyphs, (std::vector<int>{kA, -20, kB}));
  EXPECT_FLOAT_EQ(r.x[2], 0);
  // A mark after a placeholder still finds its base.
  r = Shape(*marks, {kA, -20, kAcute}, {{"mark"}}, true);
  EXPECT_FLOAT_EQ(r.x[2], 0.15f);
}

TEST_F(Gpos, MissingTable) {
  auto sub = hosttest::Fixture("gsub_basic");
  ASSERT_TRUE(sub);
  EXPECT_EQ(Shape(*sub, {kA, kB}, {{"kern"}}, true).status, 11);
}

}  // namespace
