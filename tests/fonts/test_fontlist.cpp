// Font records, the database's font list and the runtime font list.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ZuTestHooks.h"
#include "zuvari/ZuFontList.h"

namespace {
// Checks font records and the two lists that hold them: ZuFontList, searched by name and platform,
// and ZuRuntimeFontList, which adds searches by host handle, family and style. Handles here are
// plain numbers turned into pointers; they are compared, not followed. A runtime list can be
// filled entry by entry, with its handle index kept up to date, or between BuildBegin and
// BuildEnd, where the handles are sorted once at the end.
ZuFontDict* Handle(uintptr_t value) { return reinterpret_cast<ZuFontDict*>(value); }

// The strings go through the list's GetString because a caller may pass a temporary that is gone
// before the record is added. Without a full name the font name is used, and a null dict makes a
// record that searches by handle or family skip.
ZuRuntimeFontRec Runtime(ZuRuntimeFontList& list, const char* name,
                         const char* family, const char* style,
                         ZuFontDict* dict, const char* full = nullptr) {
  ZuRuntimeFontRec r(list.GetString(name), kZuPlatformRuntime);
  r.SetFamilyName(list.GetString(family));
  r.SetStyleName(list.GetString(style));
  r.SetFullName(list.GetString(full ? full : name));
  r.SetDict(dict);
  return r;
}
}  // namespace

TEST(FontRec, DefaultsHashAndOrder) {
  ZuFontRec r;
  EXPECT_EQ(r.GetName(), nullptr);
  EXPECT_EQ(r.GetPlatform(), 3);
  EXPECT_EQ(r.GetAccessTechnology(), 0);
  EXPECT_EQ(r.GetWin31(), 0);
  EXPECT_EQ(r.GetWritingScript(), 0);
  EXPECT_EQ(r.GetCodePage(), -1);
  EXPECT_EQ(r.GetComplementaryFont(), nullptr);
  EXPECT_EQ(r.GetSubstituteFont(), nullptr);

  // Standard FNV-1; bytes above 127 count as unsigned.
  EXPECT_EQ(ZuFontRec("a", 1).Hash(), 0x050c5d7eu);
  // Worked for the byte above: 0x811c9dc5 times 0x01000193 is 0x050c5d1f in 32 bits, and xor with
  // 0x61 gives 0x050c5d7e. Here a sign-extended 0xe9 would flip the upper 24 bits as well.
  EXPECT_EQ(ZuFontRec("\xe9t\xe9", 1).Hash(), 0x2ac5b3ebu);

  // The names run against the platforms: a sorts before b, yet platform 1 comes before platform 2.
  ZuFontRec win("b", 1), mac("a", 2), win2("c", 1);
  EXPECT_LT(win.Compare(&mac), 0) << "the platform comes first";
  EXPECT_LT(win.Compare(&win2), 0);
  EXPECT_EQ(win.Compare(&win), 0);
}

TEST(FontRec, RuntimeAssignmentFromABaseRecordClearsTheHostFields) {
  ZuFontRec base("Font", 1);
  base.SetWritingScript(7);
  base.SetCodePage(1251);
  base.SetComplementaryFont("Other");
  ZuRuntimeFontRec r("Old", 3);
  // All five host fields are set first, so the nulls below can come from the assignment alone. A
  // handle kept from the old record would belong to a different font than the copied name.
  r.SetDict(Handle(0x100));
  r.SetCompDict(Handle(0x200));
  r.SetFullName("Full");
  r.SetStyleName("Bold");
  r.SetFamilyName("Family");
  r = base;
  EXPECT_STREQ(r.GetName(), "Font");
  EXPECT_EQ(r.GetPlatform(), 1);
  EXPECT_EQ(r.GetWritingScript(), 7);
  EXPECT_EQ(r.GetCodePage(), 1251);
  EXPECT_STREQ(r.GetComplementaryFont(), "Other");
  EXPECT_EQ(r.GetDict(), nullptr);
  EXPECT_EQ(r.GetCompDict(), nullptr);
  EXPECT_EQ(r.GetFullName(), nullptr);
  EXPECT_EQ(r.GetStyleName(), nullptr);
  EXPECT_EQ(r.GetFamilyName(), nullptr);
}

TEST(FontList, PlatformsStayApartAndTheNewestRecordWins) {
  long live = zutest::LiveBlocks();
  {
    ZuFontList list(2048);
    const char* name = list.GetString("Symbol");
    ZuFontRec win(name, 1), mac(name, 2), newer(name, 1);
    win.SetCodePage(1252);
    mac.SetCodePage(10000);
    newer.SetCodePage(1253);
    ASSERT_NE(list.AddEntry(&win), nullptr);
    ASSERT_NE(list.AddEntry(&mac), nullptr);
    EXPECT_EQ(list.GetEntry("Symbol", 1)->GetCodePage(), 1252);
    EXPECT_EQ(list.GetEntry("Symbol", 2)->GetCodePage(), 10000);
    EXPECT_EQ(list.GetEntry("Symbol", 3), nullptr);
    EXPECT_EQ(list.GetEntry("symbol", 1), nullptr);
    EXPECT_EQ(list.GetEntry(nullptr, 1), nullptr);
    ASSERT_NE(list.AddEntry(&newer), nullptr);
    EXPECT_EQ(list.GetEntry("Symbol", 1)->GetCodePage(), 1253);

    // Starting a build empties the list, so entries added before it are no longer found.
    list.BuildBegin();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetEntry("Symbol", 1), nullptr);
  }
  EXPECT_EQ(zutest::LiveBlocks(), live);
}

TEST(RuntimeFontList, LookupsByHandle) {
  ZuRuntimeFontList list(1024);
  EXPECT_EQ(list.GetEntry(Handle(0x40)), nullptr) << "empty list";

  ZuRuntimeFontRec noHandle = Runtime(list, "Name only", "Name only", "", nullptr);
  ASSERT_NE(list.AddEntry(&noHandle), nullptr);
  // The record is in the list but not in the handle index, so a lookup for null does not return
  // it.
  EXPECT_EQ(list.HandleCount(), 0) << "a record without a handle";
  EXPECT_EQ(list.GetEntry(static_cast<ZuFontDict*>(nullptr)), nullptr);

  // Outside a build each record is found at once, whatever the handles'
  // top bits (an ordering by subtraction would get these wrong).
  std::vector<uintptr_t> handles = {0x40, UINTPTR_MAX - 15, 0x30,
                                    uintptr_t(INTPTR_MAX) + 17, 0x50};
  // The handles are out of order on purpose. Compared by subtraction, 0x40 minus (UINTPTR_MAX -
  // 15) wraps round to 0x50 and looks positive, so the larger handle would be placed first.
  for (uintptr_t h : handles) {
    ZuRuntimeFontRec r = Runtime(list, "F", "F", "", Handle(h));
    ASSERT_NE(list.AddEntry(&r), nullptr);
    EXPECT_EQ(list.GetEntry(Handle(h))->GetDict(), Handle(h));
  }
  for (uintptr_t h : handles) EXPECT_NE(list.GetEntry(Handle(h)), nullptr);
  EXPECT_EQ(list.GetEntry(Handle(0x48)), nullptr);
  EXPECT_EQ(list.GetEntry(Handle(UINTPTR_MAX)), nullptr);
  EXPECT_EQ(list.SortCount(), 0);
}

TEST(RuntimeFontList, ABuildSortsOnceAndFindsEveryHandle) {
  long live = zutest::LiveBlocks();
  {
    ZuRuntimeFontList list(1024);
    std::vector<uintptr_t> handles;
    std::set<uintptr_t> seen;
    for (uint64_t i = 1; handles.size() < 1000; ++i) {
      // Multiplying by a large odd constant scatters the values in the same way on each run. The
      // low four bits are cleared to leave multiples of 16; zero and duplicates are dropped.
      uintptr_t h = uintptr_t(i * 0x9E3779B97F4A7C15ull) & ~uintptr_t(15);
      if (h && seen.insert(h).second) handles.push_back(h);
    }
    list.BuildBegin();
    for (uintptr_t h : handles) {
      ZuRuntimeFontRec r = Runtime(list, "Font", "Family", "", Handle(h));
      ASSERT_NE(list.AddEntry(&r), nullptr);
    }
    EXPECT_EQ(list.HandleCount(), 0) << "no ordering work during the build";
    EXPECT_EQ(list.GetEntry(Handle(handles[0])), nullptr)
        << "no lookups by handle during a build";
    EXPECT_EQ(list.BuildEnd(), 0);
    EXPECT_EQ(list.SortCount(), 1);
    EXPECT_EQ(list.HandleCount(), 1000);
    for (uintptr_t h : handles) {
      ZuRuntimeFontRec* r = list.GetEntry(Handle(h));
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->GetDict(), Handle(h));
    }
    // A record added after the build keeps the order.
    ZuRuntimeFontRec late = Runtime(list, "Late", "Late", "", Handle(0x8));
    // 0x8 is below the other handles, which are multiples of 16, so its place is at the front of
    // the order. The sort count stays at 1: the record is inserted, not sorted in.
    ASSERT_NE(list.AddEntry(&late), nullptr);
    EXPECT_EQ(list.SortCount(), 1);
    for (uintptr_t h : handles) ASSERT_NE(list.GetEntry(Handle(h)), nullptr);
    EXPECT_STREQ(list.GetEntry(Handle(0x8))->GetName(), "Late");
  }
  EXPECT_EQ(zutest::LiveBlocks(), live);
}

TEST(RuntimeFontList, AddWithoutMemoryLeavesTheListAsItWas) {
  ZuRuntimeFontList list(16);
  ZuRuntimeFontRec first = Runtime(list, "A", "A", "", Handle(0x10));
  ASSERT_NE(list.AddEntry(&first), nullptr);
  // Its strings are taken before allocations start to fail, so the failures fall inside AddEntry.
  ZuRuntimeFontRec second = Runtime(list, "B", "B", "", Handle(0x20));
  zutest::ForEachFailingMalloc(
      [&] { return list.AddEntry(&second) != nullptr; },
      [&](long, bool ok) {
        if (!ok) {
          // Both counts are checked, since the record and its index entry must be added together
          // or not at all.
          EXPECT_EQ(list.Count(), 1);
          EXPECT_EQ(list.HandleCount(), 1);
          EXPECT_EQ(list.GetEntry(Handle(0x20)), nullptr);
        } else {
          EXPECT_NE(list.GetEntry(Handle(0x20)), nullptr);
        }
      });
}

TEST(RuntimeFontList, SearchesByNameSkipRecordsWithoutHandles) {
  ZuRuntimeFontList list(64);
  ZuRuntimeFontRec ghost = Runtime(list, "Ghost", "Gamma", "", nullptr, "Ghost Full");
  ZuRuntimeFontRec a = Runtime(list, "Alpha-Bold", "Alpha", "Bold", Handle(0x10),
                               "Alpha Bold");
  ZuRuntimeFontRec g = Runtime(list, "Gamma-Regular", "Gamma", "Regular",
                               Handle(0x20), "Ghost Full");
  // ghost shares its family and full name with g, so a search that did not skip records without a
  // handle could return it.
  for (auto* r : {&ghost, &a, &g}) ASSERT_NE(list.AddEntry(r), nullptr);

  EXPECT_EQ(list.SearchFamily("Alpha"), list.GetEntry(Handle(0x10)));
  EXPECT_EQ(list.SearchFamily("alpha"), nullptr) << "case matters";
  EXPECT_EQ(list.SearchFamily("Gamma"), list.GetEntry(Handle(0x20)));
  EXPECT_EQ(list.SearchFont("Alpha-Bold"), list.GetEntry(Handle(0x10)));
  EXPECT_EQ(list.SearchFont("Alpha Bold"), list.GetEntry(Handle(0x10)))
      << "by full name";
  EXPECT_EQ(list.SearchFont("Ghost"), nullptr) << "no handle";
  EXPECT_EQ(list.SearchFont("Ghost Full"), list.GetEntry(Handle(0x20)));
}

TEST(RuntimeFontList, SearchFontClimbsItsQualityLadder) {
  struct Font {
    const char* fFamily;
    const char* fStyle;
  };
  struct Case {
    std::vector<Font> fFonts;
    const char* fFamily;
    const char* fStyle;
    int fQuality;
    int fFound;  // index into fFonts, -1 none
  };
  std::vector<Font> all = {{"Arial", "Bold"},
                           {"Arial", "Regular"},
                           {"Times", "Regular"},
                           {"Times New Roman PS MT", "Italic"},
                           {"Times New Roman", "Regular"}};
  std::vector<Font> noPS = {{"Times New Roman", "Regular"}, {"Times", "Roman"}};
  std::vector<Font> timesOnly = {{"Arial", ""}, {"Times", "Plain"}};
  // Quality 0 is family and style, 1 the family in a plain style, 2 the family in some other
  // style, 3 a Times font in place of the family, 4 nothing. Case is ignored here, unlike in
  // SearchFamily. A request for Times New Roman goes to Times New Roman PS MT when that is
  // present: for Bold it takes the PS MT Italic at quality 2, although the Times New Roman Regular
  // in the same list would have given 1.
  std::vector<Case> cases = {
      {all, "arial", "BOLD", 0, 0},
      {all, "Arial", "Italic", 1, 1},
      {all, "Courier", "", 3, 2},
      {all, "Times New Roman", "Italic", 0, 3},
      {all, "Times New Roman", "Bold", 2, 3},
      {noPS, "Times New Roman", "Regular", 0, 0},
      // The plain "Times" fallback does not win over the family asked for.
      {noPS, "Times New Roman", "Bold", 1, 0},
      {timesOnly, "Times New Roman", "", 3, 1},
      {{{"Arial", "Bold"}}, "Arial", "Light", 2, 0},
      {{{"Arial", "Bold"}}, "Courier", "", 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fFamily) + " / " + c.fStyle);
    ZuRuntimeFontList list(64);
    std::vector<ZuFontDict*> dicts;
    for (std::size_t i = 0; i < c.fFonts.size(); ++i) {
      // Counted from 1 so that the first font does not get a null handle, which would hide it from
      // the search.
      dicts.push_back(Handle(0x10 * (i + 1)));
      ZuRuntimeFontRec r = Runtime(list, ("font" + std::to_string(i)).c_str(),
                                   c.fFonts[i].fFamily, c.fFonts[i].fStyle,
                                   dicts.back());
      ASSERT_NE(list.AddEntry(&r), nullptr);
    }
    // Outside the ladder, so the check below shows that quality is written even when nothing is
    // found.
    int quality = -1;
    ZuRuntimeFontRec* found = list.SearchFont(c.fFamily, c.fStyle, quality);
    EXPECT_EQ(quality, c.fQuality);
    EXPECT_EQ(found ? found->GetDict() : nullptr,
              c.fFound >= 0 ? dicts[c.fFound] : nullptr);
  }
}

TEST(StyleNames, PlainSuffixesAndKnownSuffixes) {
  for (const char* s : {"", "Regular", "regular", "PLAIN", "Roman"})
    EXPECT_TRUE(isplain(s)) << s;
  for (const char* s : {"Bold", "Romanesque", "Regular Italic"})
    EXPECT_FALSE(isplain(s)) << s;

  char text[] = "ArialBold";
  EXPECT_EQ(SuffixSearch(text, "Bold"), text + 5);
  EXPECT_EQ(SuffixSearch(text, "ArialBold"), nullptr) << "equal to the suffix";
  EXPECT_EQ(SuffixSearch(text, "bold"), nullptr);
  EXPECT_EQ(SuffixSearch(text, ""), text + 9);

  // The result is the length left without the suffix. ArialExtraBold gives 5; taking Bold first
  // would give 10 and leave Extra behind. Where nothing is cut, the length comes back as passed
  // in.
  struct Case {
    const char* fName;
    int fLength;
    int fResult;
  } cases[] = {
      {"ArialBold", 9, 5},
      {"ArialExtraBold", 14, 5},  // ExtraBold before Bold
      {"Bold", 4, 4},             // the word must be shorter than the length
      {"FooSmallCaps", 12, 3},
      {"FooCapsExpert", 13, 3},
      {"FooCaps", 7, 3},
      {"Arial", 5, 5},
      {"Bold", 40, 40},  // a length beyond the name is left alone
      {"Bold", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindKnownSuffix(c.fName, c.fLength), c.fResult) << c.fName;
  EXPECT_EQ(gStyleSuffixCount, 35);
}
