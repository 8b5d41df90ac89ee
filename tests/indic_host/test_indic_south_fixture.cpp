// Tamil, Telugu, Kannada, Malayalam, Sinhala, Tibetan and Myanmar clusters
// composed on the reference host with their fixture fonts, whose every
// feature has one recognisable rule: each row gives the glyphs the engine
// and the real layout engine make. indic_south.ttf has "pref" under "mlm2"
// (the second Malayalam engine); indic_south_nomlm2.ttf lacks "mlm2".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IndicFixtureRows.h"
#include "fixtures/IndicSouthFixtureGlyphs.h"

using namespace indic_fixture_rows;
using namespace indic_south_fixture;

namespace {

const Row kRows[] = {
    {"TamilOSplitsAroundTheBase", "indic_south", U"\u0B95\u0BCA", {ktE, ktKA, ktAA_psts}},
    // The half form made in the first pass, then the E sign before the base.
    {"TamilPreBaseSignAfterAHalfForm", "indic_south", U"\u0B95\u0BCD\u0B95\u0BC6",
     {ktKA_half, ktE, ktKA}},
    {"TeluguKaSsaConjunct", "indic_south", U"\u0C15\u0C4D\u0C37\u0C41", {kuK_SSA, kuU}},
    {"TeluguBelowBaseGa", "indic_south", U"\u0C15\u0C4D\u0C17", {kuKA, kuGA_blwf}},
    {"KannadaRephAfterTheVowelSign", "indic_south", U"\u0CB0\u0CCD\u0C95\u0CBE",
     {kkKA, kkAA, kkREPH}},
    {"KannadaVocalicLAfterTheBelowBaseForm", "indic_south", U"\u0C95\u0CCD\u0C95\u0CE2",
     {kkKA, kkKA_blwf, kkL}},
    {"KannadaFiveConsonantsKeepTheFirst", "indic_south",
     U"\u0C95\u0CCD\u0C95\u0CCD\u0C95\u0CCD\u0C95\u0CCD\u0C95",
     {kkKA, kkVIRAMA, kkKA, kkKA_blwf, kkKA_blwf, kkKA_blwf}},
    {"MalayalamSecondVersionPref", "indic_south", U"\u0D15\u0D4D\u0D30", {kmRA_pref, kmKA}},
    {"MalayalamFirstVersionPstf", "indic_south_nomlm2", U"\u0D15\u0D4D\u0D30", {kmRA_pstf, kmKA}},
    {"MalayalamPreBaseSign", "indic_south", U"\u0D15\u0D46", {kmE, kmKA}},
    {"SinhalaRepaya", "indic_south", U"\u0DBB\u0DCA\u200D\u0D9A\u0DCF", {ksKA, ksREPAYA, ksAA}},
    {"SinhalaDeadAtTheEnd", "indic_south", U"\u0D9A\u0DCA", {ksKA_akhn}},
    {"SinhalaDeadUnderARepaya", "indic_south", U"\u0DBB\u0DCA\u200D\u0D9A\u0DCA",
     {ksKA_akhn, ksREPAYA}},
    {"TibetanTwoPartConsonantThroughCcmp", "indic_south", U"\u0F43", {kbGA_SUBHA}},
    {"TibetanLoclOverTheRun", "indic_south", U"\u0F40\u0F71\u0F74\u0F0B",
     {kbKA, kbAA_blws, kbU, kbTSHEG_locl}},
    {"MyanmarStack", "indic_south", U"\u1000\u1039\u1000", {kyKA, kyKA_sub}},
};

class IndicSouthFixtureRows : public FixtureRowTest {};

class IndicSouthFixture : public ZuComposerOnHost {};

}  // namespace

TEST_P(IndicSouthFixtureRows, GlyphsThroughTheRealEngine) { ExpectRowGlyphs(); }

INSTANTIATE_TEST_SUITE_P(Indic, IndicSouthFixtureRows, ::testing::ValuesIn(kRows), RowName);

// The Myanmar mark rule sits under "kern": with mark offsets the U sign
// moves to its base's anchor.
TEST_F(IndicSouthFixture, MyanmarMarkPlacedThroughKern) {
  ASSERT_EQ(fAccess.AddPath(FixturePath("indic_south")), 1);
  ZuFontDict* font = fAccess.FindFont("Zu Fixture indic_south");
  ASSERT_NE(font, nullptr);
  zutest::LineStyle style;
  style.fFont = font;
  style.fH = style.fV = 1;
  const std::u32string text = U"\u1000\u102F";
  fComposer->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), int(text.size()));
  fComposer->CreateRun(&style, 0, int(text.size()));
  // With mark offsets.
  ASSERT_EQ(fComposer->DoShaping(1), 2);
  ASSERT_EQ(fComposer->GetNumStrikes(), 2);
  EXPECT_EQ(fComposer->GetStrikes()[1].fGlyphID, kyU);
  // The base's anchor lies 40 units below the baseline.
  EXPECT_NE(fComposer->GetDiacYOffsets()[1], 0.0f);
}
