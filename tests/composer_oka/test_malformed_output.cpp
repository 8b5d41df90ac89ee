// Engine output that breaks its own rules is not used: the font class
// checks it whole before appending anything, answers 0, and the base
// engine shapes the text with the font's own glyphs.
#include "OKAEnv.h"

using namespace okatest;

namespace {

using Records = std::vector<ZuOKAOutputRecord>;
const std::u32string kText = U"\u0628\u0644 \u0628";

// The first record that is not a space cluster (each shaping has one).
ZuOKAOutputRecord& Letter(Records& r) {
  for (ZuOKAOutputRecord& record : r)
    if (!record.fSpaceCluster) return record;
  return r.back();
}

struct Line {
  std::vector<int> glyphs;
  std::vector<uint16_t> log;
  std::vector<float> xs;
};

Line Reference() {
  OKAEnv e;
  e.engine.fAvailable = false;
  e.Compose(kText);
  return {e.Glyphs(), e.LogWords(), e.Xs()};
}

}  // namespace

TEST(MalformedOutput, LeavesEverythingToTheBaseEngine) {
  const Line reference = Reference();
  ASSERT_EQ(reference.glyphs.size(), kText.size());
  const struct {
    const char* name;
    std::function<void(Records&)> breakIt;
    std::optional<int> consumed = std::nullopt;  // the engine's answer; unset: the text length
    bool nullOutput = false;
    int countDelta = 0;
  } cases[] = {
      // Every shaping of the line is broken the same way, also the later
      // ones of the text's tail that follow each refusal.
      {"a source outside the text", [](Records& r) { r.back().fSource = 9; }},
      {"a cluster without a source", [](Records& r) { r[0].fSource = -1; }},
      {"clusters out of logical order",
       [](Records& r) {
         if (r.size() > 1)
           std::swap(r[0], r.back());
         else
           r[0].fSource = 1;
       }},
      {"glyph count 0", [](Records& r) { Letter(r).fGlyphCount = 0; }},
      {"glyph count past the records", [](Records& r) { r.back().fGlyphCount = 2; }},
      {"a continuation with a source", [](Records& r) { Letter(r).fGlyphCount = 2; }},
      {"hidden count above the glyph count", [](Records& r) { Letter(r).fHiddenCount = 2; }},
      {"hidden count without its flags", [](Records& r) { Letter(r).fHiddenCount = 1; }},
      {"a hidden flag the count does not name", [](Records& r) { r.back().fHidden = 1; }},
      {"negative hidden count", [](Records& r) { Letter(r).fHiddenCount = -1; }},
      {"character counts not adding up", [](Records& r) { r[0].fCharCount = 2; }},
      {"character count 0", [](Records& r) { r.back().fCharCount = 0; }},
      {"fewer characters than consumed", [](Records& r) { r.pop_back(); }},
      {"no output for consumed characters", [](Records& r) { r.clear(); }},
      {"an answer above n", nullptr, 5},
      {"a negative answer", nullptr, -7},
      {"a null output with a count", nullptr, std::nullopt, true},
      {"a negative count", nullptr, std::nullopt, false, -10},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    OKAEnv e;
    e.engine.fConsumed = k.consumed;
    e.engine.fNullOutput = k.nullOutput;
    e.engine.fCountDelta = k.countDelta;
    auto breakIt = k.breakIt;
    e.engine.fShaper = [breakIt](const std::vector<uint32_t>& text) {
      Records r;
      for (int i = 0; i < int(text.size()); ++i) {
        r.push_back(OKARecord(int32_t(text[size_t(i)]), i, 1, 1, 0, 0, 0, 7));
        if (text[size_t(i)] == 0x20) r.back().fSpaceCluster = 1;
      }
      if (breakIt) breakIt(r);
      return r;
    };
    ASSERT_EQ(e.Compose(kText), int(kText.size()));
    EXPECT_FALSE(e.engine.Calls("ShapeText").empty()) << "the engine was asked";
    EXPECT_EQ(e.C().fSegments.Size(), 0);
    EXPECT_EQ(e.C().fSegmentStrikes.Size(), 0);
    EXPECT_EQ(e.SegmentsOfGlyphs(), std::vector<int>(kText.size(), -1));
    EXPECT_EQ(e.Glyphs(), reference.glyphs);
    EXPECT_EQ(e.LogWords(), reference.log);
    ExpectNear(e.Xs(), reference.xs, "x");
    pipetest::ExpectConsistent(e.C(), int(kText.size()));
  }
}

// A cluster of more characters than the log's group record joins is
// refused; the base engine takes the first character and the engine the
// rest once it fits.
TEST(MalformedOutput, AClusterTooLongForAGroupRecord) {
  OKAEnv e;
  e.engine.fShaper = [](const std::vector<uint32_t>& text) {
    return Records{OKARecord(int32_t(text[0]), 0, int(text.size()), 1)};
  };
  ASSERT_EQ(e.Compose(std::u32string(300, U'\u0628')), 300);
  pipetest::ExpectConsistent(e.C(), 300);
  ASSERT_EQ(e.C().fSegments.Size(), 1);
  EXPECT_EQ(e.C().fSegments[0].fRecordCount, 255);
  EXPECT_EQ(e.C().GetNumStrikes(), 300 - 255 + 1);
  EXPECT_EQ(e.SegmentsOfGlyphs()[0], -1);
  EXPECT_EQ(e.SegmentsOfGlyphs().back(), 0);
}
