// Latin text on real fonts: the host's glyphs and positions after GSUB and
// GPOS equal those of HarfBuzz (an oracle used only by this test) shaping
// the same text with the same features.
#include "HostTestUtil.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// HarfBuzz applies these for left-to-right Latin text; the host is asked for
// the same.
const char* kSubstFeatures[] = {"rvrn", "ltra", "ltrm", "ccmp", "locl", "rlig",
                                "liga", "clig", "calt", "rclt"};
const char* kPosFeatures[] = {"curs", "dist", "kern", "mark", "mkmk", "abvm", "blwm"};

struct Shaped {
  std::vector<int> glyphs;
  std::vector<zuhost::ot::RawPosition> pos;
};

std::vector<uint32_t> Utf32(const std::u32string& s) { return std::vector<uint32_t>(s.begin(), s.end()); }

Shaped ShapeHost(const zuhost::FontFile& font, const std::vector<uint32_t>& text) {
  Shaped out;
  std::vector<ZuRealGlyphPoint> g(text.size() * 4 + 16);
  for (size_t i = 0; i < text.size(); ++i) g[i] = {font.GlyphOf(text[i]), 0, 0};
  std::vector<ZuOTTag> tags;
  for (const char* t : kSubstFeatures) tags.push_back(hosttest::Tag(t));
  ZuOTCallbacks cb{};
  _t_ZuOTFeatureInfo info{};
  info.fVersion = 3;
  info.fFlags = kZuOTSubstitute;
  info.fTags = tags.data();
  info.fCount = int(tags.size());
  info.fScriptTag = "latn";
  info.fLanguageTag = "dflt";
  info.fCallbacks = &cb;
  int count = int(text.size()), capacity = int(g.size());
  int r = font.Layout().Apply(g.data(), &count, &capacity, &info, nullptr);
  EXPECT_TRUE(r == 0 || (r == 11 && !font.Layout().HasGSUB()));
  tags.clear();
  for (const char* t : kPosFeatures) tags.push_back(hosttest::Tag(t));
  info.fFlags = kZuOTPosition;
  info.fTags = tags.data();
  info.fCount = int(tags.size());
  r = font.Layout().PositionRaw(g.data(), count, &info, &out.pos);
  if (r == 11) {  // no GPOS: natural advances
    out.pos.clear();
    for (int i = 0; i < count; ++i) out.pos.push_back({font.Layout().Advance(g[size_t(i)].fGlyphID), 0, 0, 0});
  }
  EXPECT_TRUE(r == 0 || (r == 11 && !font.Layout().HasGPOS()));
  for (int i = 0; i < count; ++i) {
    out.glyphs.push_back(g[size_t(i)].fGlyphID);
    // Shaping engines give marks no advance of their own.
    if (font.Layout().GlyphClass(g[size_t(i)].fGlyphID) == 3) out.pos[size_t(i)].xAdvance = 0;
  }
  return out;
}

Shaped ShapeHarfBuzz(const std::string& path, const std::vector<uint32_t>& text,
                     hb_script_t script = HB_SCRIPT_LATIN) {
  Shaped out;
  hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf32(buf, text.data(), int(text.size()), 0, int(text.size()));
  hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, script);
  hb_buffer_set_language(buf, hb_language_from_string("und", -1));
  hb_shape(font, buf, nullptr, 0);
  unsigned n;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  for (unsigned i = 0; i < n; ++i) {
    out.glyphs.push_back(int(info[i].codepoint));
    out.pos.push_back({pos[i].x_advance, pos[i].y_advance, pos[i].x_offset, pos[i].y_offset});
  }
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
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
  if (paths.empty()) GTEST_SKIP() << "no DejaVu or Noto fonts installed";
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
      for (size_t i = 0; i < hb.pos.size(); ++i) {
        EXPECT_EQ(host.pos[i].xAdvance, hb.pos[i].xAdvance) << path << " text " << (&t - texts) << " glyph " << i;
        EXPECT_EQ(host.pos[i].xOffset, hb.pos[i].xOffset) << path << " text " << (&t - texts) << " glyph " << i;
        EXPECT_EQ(host.pos[i].yOffset, hb.pos[i].yOffset) << path << " text " << (&t - texts) << " glyph " << i;
      }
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
  if (!font) GTEST_SKIP() << path << " is not installed";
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
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hbfont = hb_font_create(face);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf32(buf, text.data(), int(text.size()), 0, int(text.size()));
    hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
    hb_buffer_set_script(buf, GetParam().script);
    hb_shape(hbfont, buf, nullptr, 0);
    unsigned n;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    // Back to logical order.
    std::vector<ZuRealGlyphPoint> glyphs;
    std::vector<zuhost::ot::RawPosition> expected;
    for (unsigned i = n; i-- > 0;) {
      glyphs.push_back({int32_t(info[i].codepoint), 0, 0});
      expected.push_back({pos[i].x_advance, pos[i].y_advance, pos[i].x_offset, pos[i].y_offset});
    }
    hb_buffer_destroy(buf);
    hb_font_destroy(hbfont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);

    std::vector<ZuOTTag> tags;
    for (const char* f : kPosFeatures) tags.push_back(hosttest::Tag(f));
    ZuOTCallbacks cb{};
    _t_ZuOTFeatureInfo call{};
    call.fVersion = 3;
    call.fFlags = kZuOTPosition | kZuOTRightToLeft;
    call.fTags = tags.data();
    call.fCount = int(tags.size());
    call.fScriptTag = GetParam().tag;
    call.fLanguageTag = "dflt";
    call.fCallbacks = &cb;
    std::vector<zuhost::ot::RawPosition> got;
    ASSERT_EQ(font->Layout().PositionRaw(glyphs.data(), int(glyphs.size()), &call, &got), 0);
    for (size_t i = 0; i < got.size(); ++i) {
      if (font->Layout().GlyphClass(glyphs[i].fGlyphID) == 3) got[i].xAdvance = 0;
      EXPECT_EQ(got[i].xAdvance, expected[i].xAdvance) << path << " text " << ti << " glyph " << i;
      EXPECT_EQ(got[i].xOffset, expected[i].xOffset) << path << " text " << ti << " glyph " << i;
      EXPECT_EQ(got[i].yOffset, expected[i].yOffset) << path << " text " << ti << " glyph " << i;
    }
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
  if (!font) GTEST_SKIP() << path << " is not installed";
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
