// The fake host's scripted layout engine, which later tests rely on.
#include <gtest/gtest.h>

#include <vector>

#include "ZuFakeHost.h"

using zutest::FakeFont;
using zutest::FakeFontAccess;
using zutest::FakeLayoutAnswer;
using zutest::FakeSubst;

namespace {
// Drives the fake host's layout call with scripted answers and checks what comes back. A Layout
// sets up a host, a font instance and the feature info; a test pushes answers, then calls
// ZuApplyOTFeatures, which uses them up in the order they were pushed, one per call. Glyph edits
// land in the caller's array, while the callbacks run through Collect into fEvents. The host also
// logs the calls in fLayoutCalls.
struct Event {
  int fIndex, fEvent, fCount;
  bool operator==(const Event& o) const {
    return fIndex == o.fIndex && fEvent == o.fEvent && fCount == o.fCount;
  }
};

int Collect(void* data, int index, int event, int count) {
  static_cast<std::vector<Event>*>(data)->push_back({index, event, count});
  return 0;
}

// Not to be copied: fCallbacks points at fEvents and fInfo at fCallbacks inside the same object,
// and a copy would dispose fInstance a second time.
struct Layout {
  FakeFontAccess fAccess;
  ZuFontInstance* fInstance;
  std::vector<Event> fEvents;
  ZuOTCallbacks fCallbacks = {Collect, nullptr, &fEvents, 0};
  _t_ZuOTFeatureInfo fInfo = {};
  Layout() {
    ZuFontDict* font = fAccess.AddFont(FakeFont{});
    fInstance = fAccess.ZuNewFontInstance(font, nullptr, 0, nullptr, 0);
    fInfo.fVersion = 3;
    fInfo.fFlags = kZuOTSubstitute;
    fInfo.fCallbacks = &fCallbacks;
  }
  ~Layout() { fAccess.ZuDisposeFontInstance(fInstance); }
};
}  // namespace

TEST(FakeHost, ScriptedSubstitutionsAreReportedInOrder) {
  Layout l;
  FakeLayoutAnswer answer;
  answer.fSubsts = {{FakeSubst::kSingle, 0, {10}},
                    {FakeSubst::kMultiple, 1, {20, 21, 22}},
                    {FakeSubst::kLigature, 3, {30}, 3}};
  l.fAccess.fLayoutAnswers.push_back(answer);
  ZuRealGlyphPoint glyphs[8] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                {4, 0, 0}, {5, 0, 0}};
  // The run grows to 7 glyphs after the multiple substitution and shrinks to 5 again, so 8 places
  // are enough for the middle step as well.
  int count = 5, capacity = 8;
  EXPECT_EQ(l.fAccess.ZuApplyOTFeatures(l.fInstance, glyphs, &count, &capacity,
                                        &l.fInfo, nullptr),
            kZuOTOk);
  // 1 2 3 4 5 -> 10 2 3 4 5 -> 10 20 21 22 3 4 5 -> 10 20 21 30 5
  ASSERT_EQ(count, 5);
  const int32_t expected[] = {10, 20, 21, 30, 5};
  for (int i = 0; i < count; ++i) EXPECT_EQ(glyphs[i].fGlyphID, expected[i]);
  // Event indices refer to the run as it stands when that substitution is applied. The ligature
  // takes 22 3 4 at indices 3 to 5 and reports one event for each of the three.
  std::vector<Event> events = {{0, kZuOTEventSingle, 1},
                               {1, kZuOTEventMultiple, 3},
                               {3, kZuOTEventLigatureStart, 3},
                               {4, kZuOTEventLigatureStart, 0},
                               {5, kZuOTEventLigatureEnd, 3}};
  EXPECT_EQ(l.fEvents, events);
  EXPECT_EQ(l.fAccess.fLayoutCalls.size(), 1u);
}

TEST(FakeHost, TooSmallArraysAndMissingTables) {
  Layout l;
  ZuRealGlyphPoint glyphs[2] = {{1, 0, 0}, {2, 0, 0}};

  // A multiple substitution that does not fit: 6, the needs written back,
  // nothing changed or reported.
  FakeLayoutAnswer grow;
  grow.fSubsts = {{FakeSubst::kMultiple, 0, {7, 8, 9}}};
  l.fAccess.fLayoutAnswers.push_back(grow);
  int count = 2, capacity = 2;
  EXPECT_EQ(l.fAccess.ZuApplyOTFeatures(l.fInstance, glyphs, &count, &capacity,
                                        &l.fInfo, nullptr),
            kZuOTArrayTooSmall);
  // Both become 4: two glyphs, less the one replaced, plus its three outputs.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(capacity, 4);
  EXPECT_EQ(glyphs[0].fGlyphID, 1);
  EXPECT_TRUE(l.fEvents.empty());

  // On demand.
  FakeLayoutAnswer six;
  six.fResult = kZuOTArrayTooSmall;
  six.fNeededCount = 9;
  six.fNeededCapacity = 12;
  FakeLayoutAnswer eleven;
  eleven.fResult = kZuOTNoTable;
  l.fAccess.fLayoutAnswers.push_back(six);
  l.fAccess.fLayoutAnswers.push_back(eleven);
  // The call before wrote 4 into both, so they have to be set back to the real array size.
  count = capacity = 2;
  EXPECT_EQ(l.fAccess.ZuApplyOTFeatures(l.fInstance, glyphs, &count, &capacity,
                                        &l.fInfo, nullptr),
            kZuOTArrayTooSmall);
  EXPECT_EQ(count, 9);
  EXPECT_EQ(capacity, 12);
  count = capacity = 2;
  EXPECT_EQ(l.fAccess.ZuApplyOTFeatures(l.fInstance, glyphs, &count, &capacity,
                                        &l.fInfo, nullptr),
            kZuOTNoTable);
  // Unlike the too-small answers, a missing table leaves the count as passed in.
  EXPECT_EQ(count, 2);
  ASSERT_EQ(l.fAccess.fLayoutCalls.size(), 3u);
  EXPECT_EQ(l.fAccess.fLayoutCalls[2].fResult, kZuOTNoTable);
  EXPECT_EQ(l.fAccess.Misuses(), 0);
}
