// The reference host's Arabic stages, as the sample engine runs them: joining
// forms requested per glyph run (one range per run, the same tag repeated),
// then the ligature and contextual stages, then positioning from right to
// left. The glyphs and positions equal HarfBuzz's (an oracle used only here).
#include "HostTestUtil.h"

#ifdef ZU_HAVE_HARFBUZZ
#include "HarfBuzzOracle.h"
#include "ZuHostArabicJoining.h"
#include "ZuHostArabicShaper.h"

namespace {

class HarfBuzzArabic : public ::testing::TestWithParam<const char*> {};

// The parameter is a font path. Glyphs are settled first and positions after, because positions
// are compared index by index and mean nothing once the glyph lists differ.
TEST_P(HarfBuzzArabic, StagedShapingAlike) {
  std::string path = GetParam();
  auto font = zuhost::FontFile::Open(path);
  if (!font) ZU_SKIP_MISSING() << path << " is not installed";
  const zuhost::ArabicJoining& joining = zuhost::ArabicJoining::Debian();
  if (joining.Empty()) ZU_SKIP_MISSING() << "ArabicShaping.txt is not installed";
  const std::u32string texts[] = {
      U"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 \u0627\u0644\u0631\u062D\u0645\u0646 \u0627\u0644\u0631\u062D\u064A\u0645",
      U"\u0643\u062A\u0628\u064E \u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F\u064C \u0644\u0627 \u0644\u0623",
      U"\u0641\u064A \u0628\u064A\u062A\u0647\u0645 \u0646\u062C\u0645 \u0644\u064A\u0644\u0629 \u0633\u0644\u0627\u0645",
      U"\u0647\u0630\u0627 \u0643\u062A\u0627\u0628 \u062C\u0645\u064A\u0644 \u062C\u062F\u064B\u0627",
  };
  int compared = 0;
  for (const std::u32string& t : texts) {
    std::vector<uint32_t> text(t.begin(), t.end());
    // Glyph 0 means the font lacks the character. One such character drops the whole text, so the
    // loop may compare fewer than four texts.
    if (std::any_of(text.begin(), text.end(), [&](uint32_t c) { return font->GlyphOf(c) == 0; })) continue;
    hosttest::Shaped hb = hosttest::ShapeHarfBuzz(path, text, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);

    // The host, stage by stage.
    std::vector<ZuRealGlyphPoint> g;
    std::vector<int> charOf;
    ASSERT_TRUE(zuhost::SubstituteArabic(*font, text, &g, &charOf)) << path;
    // charOf holds one entry per output glyph, not per input character, so it must still match g
    // after ligatures have changed the count.
    ASSERT_EQ(charOf.size(), g.size());
    int count = int(g.size());
    std::vector<int> glyphs;
    for (int i = 0; i < count; ++i) glyphs.push_back(g[size_t(i)].fGlyphID);
    ASSERT_EQ(glyphs, hb.glyphs) << path << " text " << (&t - texts);
    ++compared;

    std::vector<zuhost::ot::RawPosition> got;
    // The true argument asks for right-to-left positioning. The result must be 0 here, whereas the
    // Latin comparison also accepts 11 from a font without GPOS.
    ASSERT_EQ(hosttest::PositionRaw(*font, g.data(), count, hosttest::Tags(hosttest::kPosFeatures), "arab", true, &got),
              0);
    // HarfBuzz leaves marks without advance, so the host's are cleared too, after positioning has
    // filled got and before the comparison.
    hosttest::ZeroMarkAdvances(*font, g.data(), got);
    hosttest::ExpectSamePositions(got, hb.pos, path + " text " + std::to_string(&t - texts));
  }
  // At most one of the four texts may be skipped: a font that covers only two fails here instead
  // of passing with little compared.
  EXPECT_GE(compared, 3) << path;
}

// Each path becomes its own test, so a font that is not installed skips only its own comparisons.
INSTANTIATE_TEST_SUITE_P(Fonts, HarfBuzzArabic,
                         ::testing::Values("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoKufiArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));

}  // namespace
#endif
