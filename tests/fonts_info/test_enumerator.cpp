// The font enumerator: every font of every family once, families released
// once each, and silence after the end.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ZuFakeHost.h"
#include "fonts/ZuFontEnumerator.h"

using zutest::FakeFont;
using zutest::FakeFontAccess;

namespace {
// A host whose list, families or fonts may be missing where it says so.
class GappyHost : public FakeFontAccess {
 public:
  bool fNoList = false;
  std::set<int> fNullFamilies;  // family indices answered with null
  // The family half of the key is the index last passed to ZuGetNthFamily, because ZuGetNthFont is
  // given only a family pointer.
  std::set<std::pair<int, int>> fNullFonts;  // (family, font) answered null

  ZuFamilyList* ZuNewFamilyList() override {
    if (fNoList) return nullptr;
    return FakeFontAccess::ZuNewFamilyList();
  }
  ZuFamily* ZuGetNthFamily(ZuFamilyList* list, int index) override {
    // Recorded before the null check, so it follows every request. It names the right family for
    // ZuGetNthFont only while the caller finishes with one family before asking for the next.
    fLastFamily = index;
    if (fNullFamilies.count(index)) return nullptr;
    return FakeFontAccess::ZuGetNthFamily(list, index);
  }
  ZuFontDict* ZuGetNthFont(ZuFamily* family, int index) override {
    if (fNullFonts.count({fLastFamily, index})) return nullptr;
    return FakeFontAccess::ZuGetNthFont(family, index);
  }

 private:
  int fLastFamily = -1;
};

// Families with the given font counts; fonts are named "f<family>.<font>".
void Populate(FakeFontAccess& host, const std::vector<int>& counts) {
  for (std::size_t f = 0; f < counts.size(); ++f) {
    std::string family = "Family " + std::to_string(f);
    // With a count of zero the loop below adds no font, so the empty family has to be listed here,
    // in its turn, to keep family indices equal to positions in counts.
    if (counts[f] == 0) host.fFamilies.push_back({family, {}});
    for (int i = 0; i < counts[f]; ++i) {
      FakeFont font;
      font.fFamily = family;
      font.fName = "f" + std::to_string(f) + "." + std::to_string(i);
      host.AddFont(font);
    }
  }
}

// Stops at the first null, so the enumerator is left exhausted for whatever the caller checks
// next.
std::vector<std::string> Walk(FakeFontAccess& host, ZuFontEnumerator& e) {
  std::vector<std::string> names;
  while (ZuFontDict* font = e.GetNextFont()) names.push_back(host.FontOf(font)->fName);
  return names;
}
}  // namespace

TEST(FontEnumerator, VisitsEveryFontOnceAndSkipsEmptyFamilies) {
  struct Case {
    std::vector<int> fCounts;
    std::vector<std::string> fFonts;
  } cases[] = {
      {{}, {}},
      {{0, 0}, {}},
      {{1}, {"f0.0"}},
      {{2, 0, 3}, {"f0.0", "f0.1", "f2.0", "f2.1", "f2.2"}},
      {{0, 1, 0}, {"f1.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.fCounts));
    FakeFontAccess host;
    Populate(host, c.fCounts);
    {
      // The inner scope destroys the enumerator before the totals below are compared, so releases
      // made by its destructor are counted too.
      ZuFontEnumerator e(&host);
      EXPECT_EQ(Walk(host, e), c.fFonts);
      // Exhausted: null again, and the host is not asked anything.
      host.ClearCalls();
      EXPECT_EQ(e.GetNextFont(), nullptr);
      EXPECT_EQ(e.GetFirstOfNextFamily(), nullptr);
      EXPECT_EQ(e.GetNextFont(), nullptr);
      EXPECT_TRUE(host.CallLog().empty());
      EXPECT_EQ(host.LiveFamilies(), 0) << "the last family goes at the end";
    }
    // Empty families count as well: {2, 0, 3} yields fonts from two families but must acquire and
    // release three.
    EXPECT_EQ(host.FamiliesAcquired(), int(c.fCounts.size()));
    EXPECT_EQ(host.FamiliesReleased(), int(c.fCounts.size()));
    EXPECT_EQ(host.LiveFamilyLists(), 0);
    EXPECT_EQ(host.Misuses(), 0);
  }
}

TEST(FontEnumerator, FirstOfNextFamilyLeavesTheRestOfTheFamily) {
  FakeFontAccess host;
  Populate(host, {3, 0, 2, 1});
  ZuFontEnumerator e(&host);
  std::vector<std::string> seen;
  // With counts {3, 0, 2, 1}, f0.1 and f0.2 are left unvisited, family 1 has nothing to give, and
  // f2.1 is passed over.
  for (ZuFontDict* f = e.GetFirstOfNextFamily(); f; f = e.GetFirstOfNextFamily())
    seen.push_back(host.FontOf(f)->fName);
  EXPECT_EQ(seen, (std::vector<std::string>{"f0.0", "f2.0", "f3.0"}));
  // The enumerator is still alive here, so reaching the end must itself have released the last
  // family.
  EXPECT_EQ(host.LiveFamilies(), 0);
}

TEST(FontEnumerator, DestructorReleasesTheCurrentFamilyAndTheList) {
  FakeFontAccess host;
  Populate(host, {2, 2});
  {
    ZuFontEnumerator e(&host);
    // One of two fonts is taken, so the walk stops in the middle of family 0 with both the family
    // and the list still held.
    ASSERT_NE(e.GetNextFont(), nullptr);
    EXPECT_EQ(host.LiveFamilies(), 1);
    EXPECT_EQ(host.LiveFamilyLists(), 1);
  }
  EXPECT_EQ(host.LiveFamilies(), 0);
  EXPECT_EQ(host.LiveFamilyLists(), 0);
  EXPECT_EQ(host.FamiliesAcquired(), 1) << "the second family was never taken";
  EXPECT_EQ(host.Misuses(), 0);
}

TEST(FontEnumerator, PassesOverNullFamiliesAndNullFonts) {
  GappyHost host;
  Populate(host, {2, 1, 3});
  host.fNullFamilies = {1};
  // One gap opens a family and the other sits inside one: a null font must not be taken for the
  // end of its family.
  host.fNullFonts = {{0, 0}, {2, 1}};
  {
    ZuFontEnumerator e(&host);
    EXPECT_EQ(Walk(host, e), (std::vector<std::string>{"f0.1", "f2.0", "f2.2"}));
  }
  EXPECT_EQ(host.LiveFamilies(), 0);
  // Two of the three: family 1 came back null, so there was nothing to release.
  EXPECT_EQ(host.FamiliesReleased(), 2);
  EXPECT_EQ(host.Misuses(), 0);
}

TEST(FontEnumerator, HostWithoutListOrAccess) {
  GappyHost host;
  Populate(host, {2});
  host.fNoList = true;
  {
    ZuFontEnumerator e(&host);
    EXPECT_EQ(e.GetNextFont(), nullptr);
  }
  // Checked after the destructor has run: a null list must be neither queried nor disposed of.
  EXPECT_EQ(host.Calls("ZuGetNumFamilies"), 0);
  EXPECT_EQ(host.Calls("ZuDisposeFamilyList"), 0);
  ZuFontEnumerator none(nullptr);
  EXPECT_EQ(none.GetNextFont(), nullptr);
  EXPECT_EQ(none.GetFirstOfNextFamily(), nullptr);
}
