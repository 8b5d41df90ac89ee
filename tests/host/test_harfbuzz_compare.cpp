// Latin text on real fonts: the host's glyphs and positions after GSUB and
// GPOS equal those of HarfBuzz (an oracle used only by this test) shaping
// the same text with the same features.
#include "HostTestUtil.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "HarfBuzzOracle.h"

namespace {

using hosttest::kPosFeatures;
using hosttest::Shaped;

std::vector<uint32_t> Utf32(const std::u32string& s) { return std::vector<uint32_t>(s.begin(), s.end()); }

Shaped ShapeHost(const zuhost::FontFile& font, const std::vector<uint32_t>& text) {
  Shaped out;
  std::vector<ZuRealGlyphPoint> g(text.size() * 4 + 16);
  hosttest::FillGlyphs(font, text, g);
  int count = int(text.size());
  int r = hosttest::Substitute(font, g, &count, hosttest::Tags(hosttest::kLatinSubstFeatures), "latn");
  EXPECT_TRUE(r == 0 || (r == 11 && !font.Layout().HasGSUB()));
  r = hosttest::PositionRaw(font, g.data(), count, hosttest::Tags(kPosFeatures), "latn", false, &out.pos);
  if (r == 11) {  // no GPOS: natural advances
    out.pos.clear();
    for (int i = 0; i < count; ++i) out.pos.push_back({font.Layout().Advance(g[size_t(i)].fGlyphID), 0, 0, 0});
  }
  EXPECT_TRUE(r == 0 || (r == 11 && !font.Layout().HasGPOS()));
  hosttest::ZeroMarkAdvances(font, g.data(), out.pos);
  for (int i = 0; i < count; ++i) out.glyphs.push_back(g[size_t(i)].fGlyphID);
  return out;
}

// Left-to-right text in an undetermined language.
Shaped ShapeHarfBuzz(const std::string& path, const std::vector<uint32_t>& text,
                     hb_script_t script = HB_SCRIPT_LATIN) {
  return hosttest::ShapeHarfBuzz(path, text, HB_DIRECTION_LTR, script, "und");
}

// Every text that a font covers entirely, on every DejaVu and Noto font
// installed.
TEST(HarfBuzzCompare, LatinTextShapesAlikeOnEveryInstalledFont) {
  std::vector<std::string> paths;
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto"}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.path().extension() == ".ttf") paths.push_back(e.path().string());
  }
  std::sort(paths.begin(), paths.end());
  if (paths.empty()) ZU_SKIP_MISSING() << "no DejaVu or Noto fonts installed";
  const std::u32string texts[] = {
      U"AVATAR Type Wave, yet LT AT To",
      U"office affine fluffy final flow ffi ffl",
      U"The quick brown fox jumps over the lazy dog.",
      U"q\u0303 q\u0301 x\u0323\u0301 g\u0308\u0304 \u0131\u0307",
      U"\"Quote\" (paren) [brackets] 1/2 1234567890 T.V. P.J. L'Y",
      U"W\u0303w\u0306V\u0301 \u0141\u00F8\u00DF\u0153\u00E6",
  };
  int compared = 0;
  bool sawDejaVuSans = false, sawNotoSans = false;
  for (const std::string& path : paths) {
    auto font = zuhost::FontFile::Open(path);
    ASSERT_TRUE(font) << path;
    for (const std::u32string& t : texts) {
      std::vector<uint32_t> text = Utf32(t);
      // Text the font cannot show is another font's (or fallback
      // positioning's) business.
      if (std::any_of(text.begin(), text.end(), [&](uint32_t c) { return font->GlyphOf(c) == 0; }))
        continue;
      Shaped host = ShapeHost(*font, text);
      Shaped hb = ShapeHarfBuzz(path, text);
      ++compared;
      if (path.find("/DejaVuSans.ttf") != std::string::npos) sawDejaVuSans = true;
      if (path.find("/NotoSans-Regular.ttf") != std::string::npos) sawNotoSans = true;
      ASSERT_EQ(host.glyphs, hb.glyphs) << path << " text " << (&t - texts);
      hosttest::ExpectSamePositions(host.pos, hb.pos, path + " text " + std::to_string(&t - texts));
    }
  }
  EXPECT_TRUE(sawDejaVuSans);
  EXPECT_TRUE(sawNotoSans);
  EXPECT_GT(compared, 40);
  std::printf("compared %d texts on %zu fonts\n", compared, paths.size());
}

}  // namespace
#endif

#ifdef ZU_HAVE_HARFBUZZ
namespace {

// Right-to-left positioning: HarfBuzz's glyphs after its Arabic shaping are
// positioned again by the host (logical order, right-to-left flag) and the
// positions compared.
struct RTLCase {
  const char* path;
  hb_script_t script;
  const char* tag;
};
class HarfBuzzCompareRTL : public ::testing::TestWithParam<RTLCase> {};

TEST_P(HarfBuzzCompareRTL, PositioningAlike) {
  std::string path = GetParam().path;
  auto font = zuhost::FontFile::Open(path);
  if (!font) ZU_SKIP_MISSING() << path << " is not installed";
  const std::u32string arabic[] = {
      U"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 \u0627\u0644\u0631\u062D\u0645\u0646",
      U"\u0643\u062A\u0628\u064E \u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F\u064C",
      U"\u0641\u064A \u0628\u064A\u062A\u0647\u0645 \u0646\u062C\u0645 \u0644\u064A\u0644\u0629",
  };
  const std::u32string hebrew[] = {
      U"\u05D1\u05B0\u05BC\u05E8\u05B5\u05D0\u05E9\u05B4\u05C1\u05D9\u05EA",
      U"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05B9\u05DC\u05B8\u05DD",
      U"\u05DB\u05BC\u05B8\u05DC \u05D9\u05B4\u05E9\u05B0\u05C2\u05E8\u05B8\u05D0\u05B5\u05DC",
  };
  bool isArabic = GetParam().script == HB_SCRIPT_ARABIC;
  const std::u32string* texts = isArabic ? arabic : hebrew;
  for (int ti = 0; ti < 3; ++ti) {
    const std::u32string& t = texts[ti];
    std::vector<uint32_t> text(t.begin(), t.end());
    Shaped hb = hosttest::ShapeHarfBuzz(path, text, HB_DIRECTION_RTL, GetParam().script);
    std::vector<ZuRealGlyphPoint> glyphs;
    for (int id : hb.glyphs) glyphs.push_back({int32_t(id), 0, 0});
    std::vector<zuhost::ot::RawPosition> got;
    ASSERT_EQ(hosttest::PositionRaw(*font, glyphs.data(), int(glyphs.size()), hosttest::Tags(kPosFeatures),
                                    GetParam().tag, true, &got),
              0);
    hosttest::ZeroMarkAdvances(*font, glyphs.data(), got);
    hosttest::ExpectSamePositions(got, hb.pos, path + " text " + std::to_string(ti));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, HarfBuzzCompareRTL,
    ::testing::Values(RTLCase{"/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", HB_SCRIPT_ARABIC, "arab"},
                      RTLCase{"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", HB_SCRIPT_ARABIC, "arab"},
                      RTLCase{"/usr/share/fonts/truetype/noto/NotoKufiArabic-Regular.ttf", HB_SCRIPT_ARABIC, "arab"},
                      RTLCase{"/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf", HB_SCRIPT_ARABIC, "arab"},
                      RTLCase{"/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf", HB_SCRIPT_HEBREW, "hebr"},
                      RTLCase{"/usr/share/fonts/truetype/noto/NotoSerifHebrew-Regular.ttf", HB_SCRIPT_HEBREW, "hebr"}));

}  // namespace
#endif

#ifdef ZU_HAVE_HARFBUZZ
namespace {

// Devanagari clusters as the Indic node processor asks for them: the basic
// features over the cluster's runs, then the presentation features; the
// glyphs equal HarfBuzz's and each conjunct is reported as one ligature.
TEST(HarfBuzzCompareIndic, ConjunctsAndHalfForms) {
  const std::string path = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";
  auto font = zuhost::FontFile::Open(path);
  if (!font) ZU_SKIP_MISSING() << path << " is not installed";
  struct Case { std::vector<uint32_t> text; std::vector<hosttest::Event> events; } cases[] = {
      {{0x0915, 0x094D, 0x0937}, {{0, 16, 3}, {1, 16, 1}, {2, 32, 3}}},  // k.ssa
      {{0x0924, 0x094D, 0x092F}, {{0, 16, 2}, {1, 32, 2}}},              // half ta, ya
      {{0x0938, 0x094D, 0x0924}, {{0, 16, 2}, {1, 32, 2}}},              // half sa, ta
      {{0x0915, 0x093E}, {}},
  };
  for (const Case& c : cases) {
    int n = int(c.text.size());
    std::vector<int> in;
    for (uint32_t ch : c.text) in.push_back(font->GlyphOf(ch));
    hosttest::Call basic({"nukt", "akhn", "half", "cjct"});
    basic.script = "dev2";
    basic.ranges = {0, n - 1, 0, n - 1, 0, n - 2, 0, n - 1};
    auto r = hosttest::Shape(*font, in, basic);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.events, c.events);
    hosttest::Call pres({"pres", "abvs", "blws", "psts", "haln"});
    pres.script = "dev2";
    auto r2 = hosttest::Shape(*font, r.glyphs, pres);
    ASSERT_EQ(r2.status, 0);
    Shaped hb = ShapeHarfBuzz(path, c.text, HB_SCRIPT_DEVANAGARI);
    EXPECT_EQ(r2.glyphs, hb.glyphs);
  }
}

}  // namespace
#endif

#ifndef ZU_HAVE_HARFBUZZ
// Without HarfBuzz the comparisons of this file and of the staged Arabic
// shaping are not built; on CI that fails.
TEST(HarfBuzzCompare, OracleIsInstalled) {
  ZU_SKIP_MISSING() << "HarfBuzz (libharfbuzz-dev) was not found when the tests were configured";
}
#endif
