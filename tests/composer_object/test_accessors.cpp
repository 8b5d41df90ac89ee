// The accessors the engines and the font classes use, and the font lookups a
// host may make between compositions.
#include <vector>

#include "ComposerFixture.h"

using namespace zutest;

namespace {
ZuRealGlyphPoint P(int g, float x) { return ZuRealGlyphPoint{g, x, 0}; }
// An address with no font behind it. It can be passed along as a non-null handle but must never be
// dereferenced, so it only suits lookups that end before reading font data.
ZuFontDict* SomeFont() { return reinterpret_cast<ZuFontDict*>(uintptr_t(0x80)); }
}  // namespace

TEST(Accessors, RunRangeScratchAndOutput) {
  FakeComposerHost host;
  TestComposer c;
  c.SetCurrentRunStart(4);
  c.SetCurrentRunCount(3);
  // The end is the run start plus what remains of the slice, 4 + 6 = 10. The run count of 3 plays
  // no part, or the answer would be 7.
  c.fSliceRemaining = 6;
  EXPECT_EQ(c.CurrentRunStart(), 4);
  EXPECT_EQ(c.CurrentRunCount(), 3);
  EXPECT_EQ(c.GetMaxEnd(), 10);
  c.fScript = 6;
  // Only the low byte of the language comes back: 0x0314 is answered as 0x14.
  c.fLanguage = 0x0314;
  short script = 0;
  unsigned short language = 0;
  c.GetCurrentLangSys(script, language);
  EXPECT_EQ(script, 6);
  EXPECT_EQ(language, 0x14);
  // A negative component index is stored as 0.
  c.SetNextCompIndex(-3);
  EXPECT_EQ(c.CurrentCompIndex(), 0);

  EXPECT_EQ(c.GetTempTags(7).Size(), 7);
  EXPECT_EQ(c.GetTempRanges(14).Size(), 14);
  EXPECT_EQ(c.GetTempChoiceIndexes(3).Size(), 3);
  EXPECT_EQ(c.GetTempChangeAttribs(9).Size(), 9);
  EXPECT_EQ(c.GetTempStrikes(5).Size(), 5);
  EXPECT_EQ(c.GetTempTags(-1).Size(), 7) << "a negative size changes nothing";

  // Reserving space raises the capacity and leaves the strike count at 0; ResizeOutput is what
  // changes the count. Both refuse a negative size with 3 and leave the count as it was.
  EXPECT_EQ(c.EnsureSpaceForOutput(300), 0);
  EXPECT_GE(c.AllocatedOutput(), 300);
  EXPECT_EQ(c.GetNumStrikes(), 0);
  EXPECT_EQ(c.ResizeOutput(3), 0);
  EXPECT_EQ(c.GetNumStrikes(), 3);
  EXPECT_EQ(c.ResizeOutput(-1), 3);
  EXPECT_EQ(c.EnsureSpaceForOutput(-1), 3);
  EXPECT_EQ(c.GetNumStrikes(), 3);
  // Called without a size, the scratch strikes follow the output: they had 5 entries above and now
  // have 3.
  EXPECT_EQ(c.GetTempStrikes().Size(), 3) << "sized to the strikes";
  EXPECT_EQ(&c.GetStrikesVector(), &c.fStrikes);

  uint8_t* changes = c.GetChanges(12);
  ASSERT_NE(changes, nullptr);
  EXPECT_EQ(c.GetChanges(), changes);
  // A negative size answers null for that call only; the 12-byte buffer handed out before stays in
  // place.
  EXPECT_EQ(c.GetChanges(-2), nullptr);
  EXPECT_EQ(c.GetChanges(), changes) << "kept";

  EXPECT_EQ(c.GetZWJGlyph(), -1);
  EXPECT_EQ(c.GetSpaceGlyph(), -1);
  EXPECT_EQ(c.GetShapingBuffer().Size(), 0);
  EXPECT_EQ(c.GetLogSizeBeforeShaping(), 0);
}

TEST(Accessors, IndicesOutsideTheArraysAnswerZero) {
  FakeComposerHost host;
  TestComposer c;
  const unsigned int text[] = {'a', 'b'};
  ASSERT_EQ(c.SetUnicodes(text, 2), 0);
  // The type and saved-character arrays get one entry each while the text has two characters, so
  // index 1 is inside the text but already outside these two.
  ASSERT_EQ(c.fInputCharTypes.Append(kCalyraCharMark), 0);
  ASSERT_EQ(c.fSavedUnicodes.Append(0x41u), 0);
  EXPECT_EQ(c.GetUnicode(1), 'b');
  EXPECT_EQ(c.GetInputCharType(0), kCalyraCharMark);
  EXPECT_EQ(c.GetSavedUnicode(0), 0x41u);
  for (int i : {-1, 2, 1000, INT32_MIN}) {
    EXPECT_EQ(c.GetUnicode(i), 0u) << i;
    EXPECT_EQ(c.GetInputCharType(i + 1 == 0 ? -5 : i), kCalyraCharNormal) << i;
    // Index 2 is swapped for 1 here, which tests the first index past the single saved character.
    EXPECT_EQ(c.GetSavedUnicode(i == 2 ? 1 : i), 0u) << i;
    EXPECT_EQ(c.GetAdvanceWidth(i), 0.0f) << i;
    EXPECT_EQ(c.GetTrueAdvanceWidth(i), 0.0f) << i;
  }
}

TEST(Accessors, AdvanceWidths) {
  FakeComposerHost host;
  TestComposer c;
  for (auto p : {P(1, 0), P(2, 7.5f), P(3, 10)}) ASSERT_EQ(c.fStrikes.Append(p), 0);
  c.SetWidth(16);
  // An advance is the distance to the next strike: 7.5 - 0, then 10 - 7.5. The last strike has no
  // neighbour and is measured to the line width, 16 - 10 = 6.
  const float expected[] = {7.5f, 2.5f, 6};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c.GetAdvanceWidth(i), expected[i]) << i;
    EXPECT_EQ(c.GetTrueAdvanceWidth(i), c.GetAdvanceWidth(i)) << i;
  }
}

TEST(Accessors, SnapshotsAndInsertion) {
  FakeComposerHost host;
  TestComposer c;
  for (auto p : {P(1, 0), P(2, 1), P(3, 2), P(4, 3)}) ASSERT_EQ(c.fStrikes.Append(p), 0);
  for (float w : {1.0f, 2.0f, 3.0f, 4.0f}) ASSERT_EQ(c.fGlyphWidths.Append(w), 0);
  // Two independent snapshots are taken of the same state. The first keeps strikes and widths, the
  // second strikes only, which the restores below tell apart.
  ASSERT_EQ(c.SaveStrikes(), 0);
  ASSERT_EQ(c.SaveStrikes2(), 0);
  for (int i = 0; i < 4; ++i) {
    c.fStrikes[i].fGlyphID = 10 + i;
    c.fGlyphWidths[i] = 20.0f + i;
  }
  // Restoring starts at the given index: glyphs 0 and 1 keep their new values, 2 and 3 return to
  // the saved ones, and the widths do the same.
  c.RestoreStrikes(2);
  std::vector<int> glyphs;
  std::vector<float> widths;
  for (int i = 0; i < 4; ++i) {
    glyphs.push_back(c.GetStrikes()[i].fGlyphID);
    widths.push_back(c.GetGlyphWidths()[i]);
  }
  EXPECT_EQ(glyphs, (std::vector<int>{10, 11, 3, 4}));
  EXPECT_EQ(widths, (std::vector<float>{20, 21, 3, 4}));
  EXPECT_EQ(c.GetSavedStrikes()[0].fGlyphID, 1);
  EXPECT_EQ(c.GetSavedWidths()[3], 4.0f);
  c.RestoreStrikes2(0);
  EXPECT_EQ(c.GetStrikes()[0].fGlyphID, 1);
  EXPECT_EQ(c.GetGlyphWidths()[0], 20.0f) << "the second snapshot holds no widths";
  EXPECT_EQ(c.GetSavedStrikes2()[1].fGlyphID, 2);

  // An index equal to the count appends. After two insertions the count is 6, so 7 is the first
  // index refused with 3, as is any negative one.
  ZuRealGlyphPoint s = P(99, 5);
  EXPECT_EQ(c.InsertStrike(s, 4), 0) << "at the end";
  EXPECT_EQ(c.InsertStrike(s, 0), 0);
  EXPECT_EQ(c.InsertStrike(s, -1), 3);
  EXPECT_EQ(c.InsertStrike(s, 7), 3);
  ASSERT_EQ(c.GetNumStrikes(), 6);
  EXPECT_EQ(c.GetStrikes()[0].fGlyphID, 99);
  EXPECT_EQ(c.GetStrikes()[5].fGlyphID, 99);
  EXPECT_EQ(c.GetStrikes()[1].fGlyphID, 1);
  // A snapshot that cannot be made leaves the old one.
  ASSERT_EQ(c.ResizeOutput(300), 0);
  FailAllMallocs();
  // The strikes now number 300 against 4 in the snapshot, so saving needs new memory. The result
  // is held in a variable so that allocation works again before the checks run.
  int err = c.SaveStrikes();
  FailNone();
  EXPECT_EQ(err, 5);
  EXPECT_EQ(c.GetSavedStrikes()[0].fGlyphID, 1);
}

TEST(Accessors, FontLookupsWithoutAFontObject) {
  FakeComposerHost host;
  TestComposer c;
  // The 7s, like the 9 in count, are markers: a failed glyph lookup leaves the caller's array
  // alone, while a failed feature lookup sets the count to 0.
  int glyphs[2] = {7, 7};
  EXPECT_EQ(c.GetGlyphID(SomeFont(), 'a', glyphs, 2), 0);
  EXPECT_EQ(glyphs[0], 7);
  int count = 9;
  EXPECT_EQ(c.PeekAvailableFeatures(SomeFont(), 0, count), nullptr);
  EXPECT_EQ(count, 0);
  // Each of the two lookups opened the cache and closed it again, even though neither found a
  // font.
  EXPECT_EQ(host.fCache.fOpens, 2);
  EXPECT_EQ(host.fCache.fCloses, 2);
  // A null handle is not looked up.
  count = 9;
  EXPECT_EQ(c.GetGlyphID(nullptr, 'a', glyphs, 2), 0);
  EXPECT_EQ(c.PeekAvailableFeatures(nullptr, 0, count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(host.fCache.fOpens, 2);
  // While the composer holds the cache (a style callback during shaping)
  // the lookup takes no second hold.
  IZuFontCache* cache = c.OpenFontCache();
  ASSERT_EQ(cache, &host.fCache);
  EXPECT_EQ(c.GetGlyphID(SomeFont(), 'a', glyphs, 2), 0);
  EXPECT_EQ(c.PeekAvailableFeatures(SomeFont(), 0, count), nullptr);
  EXPECT_EQ(host.fCache.fOpens, 3);
  EXPECT_EQ(host.fCache.fCloses, 2);
  c.CloseFontCache(cache);
  EXPECT_EQ(host.fCache.fCloses, 3);
  c.CloseFontCache(cache);
  EXPECT_EQ(host.fCache.fCloses, 3) << "a close without an open does nothing";
}

TEST(Accessors, FontLookupsWithoutACache) {
  CalyraImpl c;  // no global context, so no cache
  int glyphs[1] = {5};
  EXPECT_EQ(c.GetGlyphID(SomeFont(), 'a', glyphs, 1), 0);
  int count = 3;
  EXPECT_EQ(c.PeekAvailableFeatures(SomeFont(), 0, count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(c.GetAttributeValue(kZuAttrClassCore, kZuAttrSmallcapScale,
                                   nullptr, glyphs, 4));
}

TEST(Accessors, JustificationRecords) {
  JustificationData d{};
  // Segment -1 means the record belongs to no proprietary segment; 0 is already a valid segment,
  // as the check further down shows.
  d.fSegment = -1;
  EXPECT_FALSE(d.IsFrozen());
  d.Freeze();
  d.ForceJoin();
  d.CursivityOverride();
  d.ReplaceByZWSpace();
  // The four calls together set the low four flag bits, and none of them clears what another has
  // set.
  EXPECT_EQ(d.fFlags, 0x0F);
  EXPECT_TRUE(d.IsFrozen() && d.IsJoinForced() && d.IsCursivityOverridden());
  EXPECT_FALSE(d.IsProprietary());
  d.fSegment = 0;
  EXPECT_TRUE(d.IsProprietary());
  // Indexed by character type: bit 0 means tab-like, bit 1 means it gets letter spacing. Type 3
  // holds 1, so it is tab-like without letter spacing. No entry holds 3, so no type is both.
  const uint8_t properties[] = {2, 0, 2, 1, 1, 2, 2, 0, 2, 1, 0, 0, 0};
  for (int type = 0; type < 13; ++type) {
    d.fCharType = uint8_t(type);
    EXPECT_EQ(d.IsTabLike(), (properties[type] & 1) != 0) << type;
    EXPECT_EQ(d.GetsLetterSpacing(), (properties[type] & 2) != 0) << type;
  }
  // A type beyond the 13 in the table has neither property.
  d.fCharType = 255;
  EXPECT_FALSE(d.IsTabLike());
  EXPECT_FALSE(d.GetsLetterSpacing());
}

TEST(Accessors, FontLookupsThroughTheFontCache) {
  // The second argument makes the context build the library's own cache, so these lookups read the
  // font's character map and features instead of stopping at the fake cache.
  FakeComposerHost host(true, true);
  ASSERT_NE(host.fContext->Cache(), nullptr);
  FakeFont font;
  font.fName = "Plain";
  font.fCmap = {{'a', 5}, {' ', 3}};
  font.fNotDef = 1;
  font.fFeatures = {{ZuMakeOTTag("liga"), "", ""}, {ZuMakeOTTag("kern"), "", ""}};
  ZuFontDict* dict = host.fAccess.AddFont(font);
  CalyraImpl c;
  // The return value is the number of glyphs found, and the -7 markers show which slots were
  // written: one glyph for 'a' leaves the second slot untouched.
  int glyphs[2] = {-7, -7};
  EXPECT_EQ(c.GetGlyphID(dict, 'a', glyphs, 2), 1);
  EXPECT_EQ(glyphs[0], 5);
  EXPECT_EQ(glyphs[1], -7);
  EXPECT_EQ(c.GetGlyphID(dict, 'q', glyphs, 1), 1);
  EXPECT_EQ(glyphs[0], 1) << "a missing character answers the missing glyph";
  glyphs[0] = -7;
  EXPECT_EQ(c.GetGlyphID(dict, 'a', glyphs, -4), 1) << "a negative size writes nothing";
  EXPECT_EQ(c.GetGlyphID(dict, 'a', nullptr, 2), 1);
  EXPECT_EQ(glyphs[0], -7);
  int count = -1;
  const ZuOTTag* tags = c.PeekAvailableFeatures(dict, 0, count);
  ASSERT_NE(tags, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(tags[0], ZuMakeOTTag("liga"));
  EXPECT_EQ(tags[1], ZuMakeOTTag("kern"));
  // The list carries a zero tag after its last entry, which the count of 2 does not include.
  EXPECT_EQ(tags[2], 0u);
  int again = 0;
  EXPECT_EQ(c.PeekAvailableFeatures(dict, 0, again), tags) << "the same list";
  EXPECT_EQ(again, 2);
}
