// Lines composed on the reference host with real fonts give the glyphs and
// clusters HarfBuzz gives with the same features (HarfBuzz is an oracle of
// this test only).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZuComposerOnHost.h"
#include "ZuFakeHost.h"
#include "ZuLineStyleClient.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuSkip.h"
#include "composer/CalyraImpl.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuSubstitutionLog.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>

#include "HarfBuzzOracle.h"

namespace {

const char* const kFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"};

// The substitution features both sides apply: the composer's own locl and
// ccmp, and what the style asks (ligatures, "rlig", "clig", "calt"); every
// other default feature is off on the oracle's side. Positioning is not
// compared.

struct Glyphs {
  std::vector<int> ids, clusters;
};

Glyphs HarfBuzz(const std::string& path, const std::u32string& text, hb_script_t script) {
  hosttest::HarfBuzzOracle oracle(path);
  // One cluster per character, as the composer's log maps glyphs.
  oracle.SetClusterLevel(HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
  oracle.SetFeatures({"-kern", "-mark", "-mkmk", "-curs", "-dist", "-rclt", "-ltra", "-ltrm"});
  hosttest::Shaped shaped =
      oracle.Shape(std::vector<uint32_t>(text.begin(), text.end()), HB_DIRECTION_LTR, script);
  return {shaped.glyphs, shaped.clusters};
}

class ComposerOnHost : public ZuComposerOnHost {
 protected:
  Glyphs Compose(ZuFontDict* font, const std::u32string& text) {
    Composed line = ComposeLine(font, text);
    return {line.ids, line.clusters};
  }
};

TEST_F(ComposerOnHost, LatinGreekCyrillicMatchHarfBuzz) {
  struct Line {
    std::u32string text;
    hb_script_t script;
  } lines[] = {
      {U"office affine fluffy final flow ffi ffl", HB_SCRIPT_LATIN},
      {U"The quick brown fox jumps over the lazy dog.", HB_SCRIPT_LATIN},
      {U"AVATAR Type Wave, 1/2 1234567890 (paren) \"quote\"", HB_SCRIPT_LATIN},
      {U"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u03BA\u03CC\u03C3\u03BC\u03B5",
       HB_SCRIPT_GREEK},
      {U"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 "
       U"\u043C\u044F\u0433\u043A\u0438\u0445 \u0444\u0440\u0430\u043D\u0446\u0443\u0437\u0441"
       U"\u043A\u0438\u0445 \u0431\u0443\u043B\u043E\u043A",
       HB_SCRIPT_CYRILLIC},
  };
  int fonts = 0;
  for (const char* path : kFonts) {
    if (!std::filesystem::exists(path)) continue;
    ASSERT_EQ(fAccess.AddPath(path), 1) << path;
    ++fonts;
  }
  if (fonts < 2) {
    ZU_SKIP_MISSING() << "DejaVu Sans or Noto Sans is missing (fonts-dejavu-core, fonts-noto-core)";
  }
  for (const char* name : {"DejaVu Sans", "Noto Sans Regular"}) {
    ZuFontDict* font = fAccess.FindFont(name);
    if (!font) font = fAccess.FindFont("NotoSans-Regular");
    ASSERT_NE(font, nullptr) << name;
    const char* file = std::string(name) == "DejaVu Sans" ? kFonts[0] : kFonts[1];
    for (const Line& line : lines) {
      Glyphs ours = Compose(font, line.text);
      Glyphs theirs = HarfBuzz(file, line.text, line.script);
      EXPECT_EQ(ours.ids, theirs.ids) << name;
      EXPECT_EQ(ours.clusters, theirs.clusters) << name;
    }
    // The first line ligates on both fonts.
    EXPECT_LT(Compose(font, lines[0].text).ids.size(), lines[0].text.size()) << name;
  }
}

// The line's ascent and descent on the reference host are the font's
// heights above and below the baseline at the line's size (DejaVu Sans:
// ascender 1901, descender -483 of 2048 units), both positive: the host
// answers the ascent y down, as its glyph boxes.
TEST_F(ComposerOnHost, LineMetricsAreTheFontsHeights) {
  if (!std::filesystem::exists(kFonts[0])) {
    ZU_SKIP_MISSING() << kFonts[0] << " is missing (fonts-dejavu-core)";
  }
  ASSERT_EQ(fAccess.AddPath(kFonts[0]), 1);
  ZuFontDict* font = fAccess.FindFont("DejaVu Sans");
  ASSERT_NE(font, nullptr);
  ComposeLine(font, U"Hxg");
  EXPECT_NEAR(fComposer->GetAscent(), 1901.0f / 2048, 1e-4);
  EXPECT_NEAR(fComposer->GetDescent(), 483.0f / 2048, 1e-4);
}

}  // namespace
#endif
