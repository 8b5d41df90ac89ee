// The legacy Arabic fixture fonts as the reference host sees them: the
// Windows one maps its bytes through a symbol cmap, the Macintosh one
// through its only (Roman) cmap; both carry every glyph of the encoding but
// the ligatures they lack or leave empty, and their Unicode twins have the
// same glyphs.
#include <gtest/gtest.h>

#include <cstring>

#include "HostTestUtil.h"
#include "ZuHostFontAccess.h"
#include "encodings/ZuLegacyArabic.h"
#include "encodings/generated/ZuLegacyArabicTables.h"

namespace {

class SahvarFixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"SvrFixture_Win", "SvrFixture_Mac", "SvrFixture_Win_Unicode",
                             "SvrFixture_Mac_Unicode"})
      ASSERT_EQ(fAccess.AddPath(hosttest::SourcePath("tests/host/fixtures/") + name + ".ttf"), 1)
          << name;
    fWin = fAccess.FindFont("SvrFixture Win Regular");
    fMac = fAccess.FindFont("SvrFixture Mac Regular");
    fWinTwin = fAccess.FindFont("SvrFixture Win Unicode Regular");
    fMacTwin = fAccess.FindFont("SvrFixture Mac Unicode Regular");
    ASSERT_TRUE(fWin && fMac && fWinTwin && fMacTwin);
  }
  zuhost::FontFile* File(ZuFontDict* f) { return zuhost::HostFontAccess::FileOf(f); }
  zuhost::HostFontAccess fAccess;
  ZuFontDict *fWin, *fMac, *fWinTwin, *fMacTwin;
};

const unsigned kMissing[] = {0xF6, 0xDB}, kEmpty[] = {0xE9, 0x9C};

}  // namespace

TEST_F(SahvarFixtures, NamesAndPlatforms) {
  char family[64];
  for (ZuFontDict* f : {fWin, fMac}) {
    ASSERT_TRUE(fAccess.ZuGetFamilyName(f, family, sizeof family));
    EXPECT_EQ(std::strncmp(family, "Svr", 3), 0) << family;
  }
  EXPECT_EQ(fAccess.ZuGetFontPlatform(fWin), 1);
  EXPECT_TRUE(File(fWin)->IsSymbol());
  EXPECT_EQ(fAccess.ZuGetFontPlatform(fMac), 2);
  EXPECT_TRUE(File(fMac)->CodePages().empty());
}

// Every byte of every record of its variant has a glyph, but the missing
// ligatures; marks do not advance; the empty ligatures have no ink.
TEST_F(SahvarFixtures, EveryRecordHasItsGlyphs) {
  for (ZuFontDict* font : {fWin, fMac}) {
    const short windows = font == fWin;
    SCOPED_TRACE(windows ? "Windows" : "Macintosh");
    zuhost::FontFile* f = File(font);
    int checked = 0;
    for (int i = 0; i < gVexalTableCount; ++i) {
      const char* bytes = GetSahvarMapping(gVexalTable[i].fUnicode, windows);
      if (gVexalTable[i].fUnicode == 0xFFFF) bytes = gVexalTable[i].fBytes;
      ASSERT_NE(bytes, nullptr);
      for (const char* b = bytes; *b; ++b) {
        uint8_t byte = uint8_t(*b);
        bool missing = byte == kMissing[0] || byte == kMissing[1];
        EXPECT_EQ(f->GlyphOfByte(byte) == 0, missing) << std::hex << int(byte);
        ++checked;
      }
    }
    EXPECT_GT(checked, 300);
    for (unsigned mark : {0x42u, 0x43u, 0x6Eu, 0x71u, 0x73u})
      EXPECT_EQ(f->AdvanceEm(f->GlyphOfByte(uint8_t(mark))), 0.0f) << mark;
    EXPECT_GT(f->AdvanceEm(f->GlyphOfByte(0x47)), 0.0f);
    for (unsigned empty : kEmpty) {
      float l, t, r, b;
      ASSERT_TRUE(f->BoxEm(f->GlyphOfByte(uint8_t(empty)), &l, &t, &r, &b));
      EXPECT_EQ(t, b) << empty;
    }
  }
}

// The twins draw the same glyphs: a character of one glyph maps to the
// legacy font's glyph of its byte.
TEST_F(SahvarFixtures, TwinsHaveTheSameGlyphs) {
  const struct {
    ZuFontDict* fLegacy;
    ZuFontDict* fTwin;
    const ZuVexalAllograph* fRows;
    int fCount;
  } pairs[] = {{fWin, fWinTwin, gVexalMappingWin, gVexalMappingWinCount},
               {fMac, fMacTwin, gVexalMappingMac, gVexalMappingMacCount}};
  for (const auto& p : pairs) {
    int checked = 0;
    for (int i = 0; i < p.fCount; ++i) {
      const ZuVexalAllograph& row = p.fRows[i];
      const char* form = row.fForms[0];
      if (!form || std::strlen(form) != 1 || row.fForms[1] || row.fForms[2] || row.fForms[3] ||
          row.fUnicode >= 0xE000)
        continue;
      EXPECT_EQ(File(p.fTwin)->GlyphOf(row.fUnicode), File(p.fLegacy)->GlyphOfByte(uint8_t(form[0])))
          << std::hex << row.fUnicode;
      EXPECT_EQ(File(p.fTwin)->AdvanceEm(File(p.fTwin)->GlyphOf(row.fUnicode)),
                File(p.fLegacy)->AdvanceEm(File(p.fLegacy)->GlyphOfByte(uint8_t(form[0]))));
      ++checked;
    }
    EXPECT_GT(checked, 30);
  }
}
