// Helpers of the reference host's tests: fixture fonts and layout calls that
// record the reported events.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HostShaping.h"
#include "ZuSkip.h"
#include "ZuHostFontFile.h"
#include "fixtures/FixtureGlyphs.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace hosttest {

// Turns short test descriptions into layout calls and collects what comes back. A test opens a
// font through Fixture, describes one run in a Call and hands both to Shape, which builds the
// feature record, applies it and unpacks glyphs, positions, change marks and events into a Result.
// Record is the callback that fills the event list during the call. Paths are resolved against
// ZU_SOURCE_DIR from the environment when it is set, otherwise against the macro of that name.
inline std::string SourcePath(const std::string& rel) {
  const char* root = std::getenv("ZU_SOURCE_DIR");
  return std::string(root ? root : ZU_SOURCE_DIR) + "/" + rel;
}

inline std::unique_ptr<zuhost::FontFile> Fixture(const std::string& name) {
  return zuhost::FontFile::Open(SourcePath("tests/host/fixtures/" + name + ".ttf"));
}

struct Event {
  int index, event, count;
  bool operator==(const Event& o) const {
    return index == o.index && event == o.event && count == o.count;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << "{" << e.index << "," << e.event << "," << e.count << "}";
}

// The data pointer must be a std::vector<Event>, which Shape supplies as the callbacks' client
// data.
inline int Record(void* data, int index, int event, int count) {
  static_cast<std::vector<Event>*>(data)->push_back({index, event, count});
  return 0;
}

struct Call {
  Call(std::vector<std::string> t = {}) : tags(std::move(t)) {}
  std::vector<std::string> tags;
  std::vector<int> ranges;   // empty: whole array
  std::vector<int> choices;  // empty: defaults
  const char* script = "latn";
  const char* language = "dflt";
  int capacity = -1;         // -1: room for 64 glyphs
  bool rtl = false;
};

struct Result {
  int status = -1;
  std::vector<int> glyphs;
  std::vector<Event> events;
  std::vector<float> x, y;
  std::vector<uint8_t> changes;
  int count = 0, capacity = 0;
};

inline Result Shape(const zuhost::FontFile& font, const std::vector<int>& in, const Call& c,
                  bool positioning = false, ZuOTCallbacks* extra = nullptr) {
  Result r;
  std::vector<ZuOTTag> tags = Tags(c.tags);
  int capacity = c.capacity >= 0 ? c.capacity : 64;
  // Sized for the larger of the two, so an input longer than the capacity under test still fits:
  // capacity 2 with five glyphs gives five slots, while the engine is told 2.
  std::vector<ZuRealGlyphPoint> glyphs(size_t(std::max<int>(capacity, int(in.size()))));
  for (size_t i = 0; i < in.size(); ++i) glyphs[i] = {in[i], 0, 0};
  r.changes.assign(in.size(), 0);
  ZuOTCallbacks cb{&Record, nullptr, &r.events, 0};
  // The caller's callbacks replace the recorder as a whole, so r.events then stays empty.
  if (extra) cb = *extra;
  _t_ZuOTFeatureInfo info = FeatureInfo(
      uint16_t((positioning ? kZuOTPosition : kZuOTSubstitute) | (c.rtl ? kZuOTRightToLeft : 0)),
      tags, c.script, &cb, c.language);
  info.fChoices = c.choices.empty() ? nullptr : c.choices.data();
  info.fChangeAttribs = r.changes.data();
  info.fRanges = c.ranges.empty() ? nullptr : c.ranges.data();
  r.count = int(in.size());
  r.capacity = capacity;
  float start[2] = {0, 0};
  r.status = font.Layout().Apply(glyphs.data(), &r.count, &r.capacity, &info,
                                 positioning ? start : nullptr);
  // After a failure the count can be a size needed rather than a number of glyphs present, so the
  // input length is read back; a test can then check what became of its glyphs.
  int n = r.status == 0 ? r.count : int(in.size());
  for (int i = 0; i < n; ++i) {
    r.glyphs.push_back(glyphs[size_t(i)].fGlyphID);
    r.x.push_back(glyphs[size_t(i)].fX);
    r.y.push_back(glyphs[size_t(i)].fY);
  }
  return r;
}

// The advances and offsets shaping engines agree on, glyph by glyph; where
// names the text in failure messages.
inline void ExpectSamePositions(const std::vector<zuhost::ot::RawPosition>& got,
                                const std::vector<zuhost::ot::RawPosition>& expected,
                                const std::string& where) {
  // Compares the glyphs both lists have; equal lengths are for the caller to check. yAdvance is
  // left out.
  for (size_t i = 0; i < got.size() && i < expected.size(); ++i) {
    EXPECT_EQ(got[i].xAdvance, expected[i].xAdvance) << where << " glyph " << i;
    EXPECT_EQ(got[i].xOffset, expected[i].xOffset) << where << " glyph " << i;
    EXPECT_EQ(got[i].yOffset, expected[i].yOffset) << where << " glyph " << i;
  }
}

}  // namespace hosttest
