// The engine path end to end on real fonts: Arabic text in a font handed
// to the reference host's sample engine comes out of the composer with
// HarfBuzz's glyphs and positions; the year sign and the end-of-ayah ring
// are laid out around their digits from the boxes the host reports; and
// the fonts' own treatment of the signs, which decides what a host should
// hand to the engine.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ZuComposerOnHost.h"
#include "ZuHostArabicEngine.h"
#include "ZuSkip.h"
#include "composer/CalyraFont.h"
#include "zuvari/ZuFontCache.h"
#include "zuvari/Zuvari.h"

#ifdef ZU_HAVE_HARFBUZZ
#include "HarfBuzzOracle.h"

namespace {

const std::string kNotoSansArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
const std::string kNotoNaskhArabic = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";

// One composed glyph in font units: its advance, and the offsets of its
// segment strike (y growing downwards, as the composer holds it).
struct Glyph {
  int id;
  float advance, dx, dy;
  float scale;
};

class EngineOnHost : public ZuComposerOnHost {
 protected:
  void TearDown() override {
    ZuComposerOnHost::TearDown();
    zuhost::HostArabicEngine::SetFontFiles({});
    g_OKAFuncPtrs.OKAPresent = g_OKAFuncPtrs.OKATried = 0;
  }

  // The font, handed to the engine when asked; null when not installed.
  ZuFontDict* Open(const std::string& path, bool engine) {
    if (fAccess.AddPath(path) == 0 && !FindByPath(path)) return nullptr;
    ZuFontDict* font = FindByPath(path);
    if (!font) return nullptr;
    fInfo.fFacts[font].fScript = 4;
    if (engine) {
      zuhost::HostArabicEngine::SetFontFiles({path});
      g_OKAFuncPtrs.OKAPresent = g_OKAFuncPtrs.OKATried = 0;
      fInfo.fFacts[font].fTech = kZuTechOKA;
    }
    fUnitsPerEm = float(zuhost::HostFontAccess::FileOf(font)->UnitsPerEm());
    return font;
  }

  ZuFontDict* FindByPath(const std::string& path) {
    ZuFamilyList* list = fAccess.ZuNewFamilyList();
    ZuFontDict* found = nullptr;
    int families = list ? fAccess.ZuGetNumFamilies(list) : 0;
    for (int f = 0; f < families && !found; ++f) {
      ZuFamily* family = fAccess.ZuGetNthFamily(list, f);
      for (int k = 0; family && k < fAccess.ZuGetNumFonts(family) && !found; ++k) {
        ZuFontDict* font = fAccess.ZuGetNthFont(family, k);
        if (font && zuhost::HostFontAccess::FileOf(font)->Path() == path) found = font;
      }
      if (family) fAccess.ZuDisposeFamily(family);
    }
    if (list) fAccess.ZuDisposeFamilyList(list);
    return found;
  }

  // Composes right to left at the font's units per em, so that composer
  // units are font units.
  std::vector<Glyph> Compose(ZuFontDict* font, const std::u32string& text) {
    fStyle.fFont = font;
    fStyle.fH = fStyle.fV = fUnitsPerEm;
    int n = int(text.size());
    fComposer->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), n);
    std::vector<uint8_t> levels(size_t(n), 1);
    for (int i = 0; i < n; ++i)
      if (text[size_t(i)] >= '0' && text[size_t(i)] <= '9') levels[size_t(i)] = 2;
    fComposer->SetLevels(1, levels.data());
    fComposer->CreateRun(&fStyle, 0, n);
    EXPECT_EQ(fComposer->DoShaping(1), n);
    EXPECT_EQ(fComposer->GetLog().Verify(n, fComposer->GetNumStrikes()), 0);
    std::vector<Glyph> out;
    const float* widths = fComposer->GetGlyphWidths();
    for (int i = 0; i < fComposer->GetNumStrikes(); ++i) {
      int k = fComposer->SegmentStrikeOf(i);
      Glyph g{fComposer->GetStrikes()[i].fGlyphID, widths ? widths[i] : 0, 0, 0,
              fComposer->GetJustificationData()[i].fScale};
      if (k >= 0) {
        g.dx = fComposer->GetSegmentStrikes()[k].fX;
        g.dy = fComposer->GetSegmentStrikes()[k].fY;
      }
      out.push_back(g);
    }
    return out;
  }

  CalyraFont* FontObject(ZuFontDict* font) { return fContext->Cache()->GetFont(font); }

  zutest::LineStyle fStyle;
  float fUnitsPerEm = 1000;
};

std::vector<uint32_t> Codes(const std::u32string& t) { return std::vector<uint32_t>(t.begin(), t.end()); }

}  // namespace

// U+0601 with three digits and U+06DD with two on Noto Sans Arabic through
// the engine: laid out as the formulas give from the boxes the host reports
// and the engine's advances (HarfBuzz's, shown above). Without the engine
// the OpenType font keeps the signs as HarfBuzz gives them.
TEST_F(EngineOnHost, SignsAreLaidOutFromTheHostsBoxes) {
  ZuFontDict* font = Open(kNotoSansArabic, true);
  if (!font) ZU_SKIP_MISSING() << kNotoSansArabic << " is not installed";
  const std::u32string text = U"\u0601\u0661\u0662\u0663 \u06DD\u0661\u0662";
  hosttest::Shaped hb =
      hosttest::ShapeHarfBuzz(kNotoSansArabic, Codes(text), HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);
  ASSERT_EQ(hb.glyphs.size(), text.size()) << "the font leaves the signs as plain glyphs";
  std::vector<Glyph> got = Compose(font, text);
  ASSERT_EQ(got.size(), text.size());
  CalyraFont* f = FontObject(font);
  const float h = fUnitsPerEm, v = fUnitsPerEm;
  auto box = [&](int glyph) {
    ZuFloatRect b = f->GetGlyphBBox(glyph);
    return ZuFloatRect{b.fLeft * h, b.fTop * v, b.fRight * h, b.fBottom * v};
  };
  auto advance = [&](size_t i) { return float(hb.pos[i].xAdvance); };
  const float ascent = -v * f->GetAscent(), descent = v * f->GetDescent();

  // The year sign: digits at 0.8, the sign centred over them.
  ZuFloatRect sign = box(got[0].id);
  float digitTop = 0, digitBottom = 0, digitsWidth = 0;
  for (size_t d = 1; d <= 3; ++d) {
    ZuFloatRect b = box(got[d].id);
    digitTop = std::min(digitTop, b.fTop);
    digitBottom = std::min(digitBottom, b.fBottom);
    digitsWidth += 0.8f * advance(d);
  }
  digitTop *= 0.8f;
  digitBottom *= 0.8f;
  float signWidth = sign.fRight - sign.fLeft, signHeight = sign.fBottom - sign.fTop;
  float W = std::max(signWidth, digitsWidth);
  float pad = std::max(0.0f, (W - digitsWidth) / 2);
  float signY = (descent + ascent + signHeight + digitBottom - digitTop) / 2 - sign.fBottom;
  const float tolerance = 0.05f;
  EXPECT_NEAR(got[0].advance, pad, tolerance);
  EXPECT_NEAR(got[0].dx, pad - W / 2 - (sign.fLeft + sign.fRight) / 2, tolerance);
  EXPECT_NEAR(got[0].dy, signY, tolerance);
  float rest = W - digitsWidth - pad;
  for (size_t d = 1; d <= 3; ++d) {
    SCOPED_TRACE("year digit " + std::to_string(d));
    // Right to left, the last logical digit is the visually first.
    bool first = d == 3;
    EXPECT_NEAR(got[d].advance, 0.8f * advance(d) + (first ? rest : 0), tolerance);
    EXPECT_NEAR(got[d].dx, first ? rest : 0, tolerance);
    EXPECT_NEAR(got[d].dy, signY - signHeight - digitBottom, tolerance);
    EXPECT_NEAR(got[d].scale, 0.8f, 1e-6);
  }
  EXPECT_NEAR(got[4].advance, advance(4), tolerance) << "the space as the engine gave it";

  // The ring: digits at 0.75 between the default bearings of 180/1024 em.
  ZuFloatRect ring = box(got[5].id);
  float top = 0, bottom = 0;
  for (uint32_t c = 0x0660; c <= 0x0669; ++c) {
    ZuFloatRect b = box(f->GetNominalGlyphID(c));
    top = std::min(top, b.fTop);
    bottom = std::max(bottom, b.fBottom);
  }
  top *= 0.75f;
  bottom *= 0.75f;
  const float bearing = 180.0f / 1024 * h;
  float ringDigits = 0.75f * (advance(6) + advance(7));
  float ringW = std::max(advance(5), ringDigits);
  float ringPad = std::max(0.0f, (advance(5) - ringDigits) * 0.5f) + bearing;
  EXPECT_NEAR(got[5].advance, ringPad, tolerance);
  EXPECT_NEAR(got[5].dx, (ringPad - bearing) - ringW * 0.5f - 0.5f * (ring.fLeft + ring.fRight),
              tolerance);
  EXPECT_NEAR(got[5].dy, (descent + ascent - ring.fTop - ring.fBottom) / 2, tolerance);
  float ringRest = (advance(5) - ringDigits) * 0.5f + bearing;
  for (size_t d = 6; d <= 7; ++d) {
    SCOPED_TRACE("ayah digit " + std::to_string(d));
    bool first = d == 7;
    EXPECT_NEAR(got[d].advance, 0.75f * advance(d) + (first ? ringRest : 0), tolerance);
    EXPECT_NEAR(got[d].dx, first ? ringRest : 0, tolerance);
    EXPECT_NEAR(got[d].dy, (descent + ascent - top - bottom) / 2, tolerance);
    EXPECT_NEAR(got[d].scale, 0.75f, 1e-6);
  }
}

TEST_F(EngineOnHost, WithoutTheEngineTheOpenTypeFontKeepsTheSigns) {
  ZuFontDict* font = Open(kNotoSansArabic, false);
  if (!font) ZU_SKIP_MISSING() << kNotoSansArabic << " is not installed";
  const std::u32string text = U"\u0601\u0661\u0662\u0663 \u06DD\u0661\u0662";
  hosttest::Shaped hb =
      hosttest::ShapeHarfBuzz(kNotoSansArabic, Codes(text), HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);
  std::vector<Glyph> got = Compose(font, text);
  ASSERT_EQ(got.size(), hb.glyphs.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].id, hb.glyphs[i]) << i;
    EXPECT_NEAR(got[i].advance, float(hb.pos[i].xAdvance), 0.05f) << i;
    EXPECT_EQ(got[i].scale, 1.0f) << i;
  }
  EXPECT_EQ(fComposer->GetSegmentStrikes().Size(), 0);
}

// The sign characters the fonts carry, and whether their own tables
// compose a sign with its digits (HarfBuzz's glyphs or positions differ
// from the plain glyphs and advances): that decides whether a host would
// hand a font to the engine.
TEST_F(EngineOnHost, FontsAndTheirSigns) {
  const std::vector<uint32_t> allSigns = {0x0600, 0x0601, 0x0602, 0x0603, 0x0604,
                                          0x0605, 0x08E2, 0x06DD};
  const struct {
    std::string path;
    std::vector<uint32_t> signs;  // of allSigns, the ones the font has
    bool composes;
  } fonts[] = {
      {kNotoSansArabic, {0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x08E2, 0x06DD}, false},
      {"/usr/share/fonts/truetype/scheherazade/Scheherazade-Regular.ttf",
       {0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x06DD}, true},
      {"/usr/share/fonts/opentype/lateef/Lateef-Regular.ttf",
       {0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x06DD}, true},
      // Its OpenType tables compose the signs (its Graphite tables, which
      // the reference host does not read, leave them plain).
      {"/usr/share/fonts/truetype/harmattan/Harmattan-Regular.ttf",
       {0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605, 0x06DD}, true},
      {kNotoNaskhArabic, {0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x06DD}, true},
      {"/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
       {0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x06DD}, true},
      {"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf",
       {0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x06DD}, true},
      {"/usr/share/fonts/truetype/noto/NotoKufiArabic-Regular.ttf",
       {0x0600, 0x0601, 0x0602, 0x0603, 0x06DD}, false},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {}, false},
  };
  for (const auto& k : fonts) {
    SCOPED_TRACE(k.path);
    auto file = zuhost::FontFile::Open(k.path);
    if (!file) ZU_SKIP_MISSING() << k.path << " is not installed";
    std::vector<uint32_t> has;
    for (uint32_t c : allSigns)
      if (file->GlyphOf(c) != 0) has.push_back(c);
    EXPECT_EQ(has, k.signs);
    if (has.empty()) continue;
    bool composes = false;
    for (uint32_t c : has) {
      std::vector<uint32_t> text = {c, 0x0661, 0x0662};
      hosttest::Shaped hb = hosttest::ShapeHarfBuzz(k.path, text, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);
      std::vector<int> plain;
      for (uint32_t t : text) plain.push_back(file->GlyphOf(t));
      bool same = hb.glyphs == plain;
      for (size_t i = 0; same && i < text.size(); ++i)
        same = hb.pos[i].xAdvance == file->Layout().Advance(plain[i]) && hb.pos[i].yOffset == 0 &&
               hb.pos[i].xOffset == 0;
      composes = composes || !same;
    }
    EXPECT_EQ(composes, k.composes);
  }
}

// The sentences of the host's Arabic comparison, and a line with marks and
// a lam-alef, on the two fonts: glyphs, advances and offsets equal
// HarfBuzz's (rtl, arab) for the same text and font.
TEST_F(EngineOnHost, SentencesGiveHarfBuzzGlyphsAndPositions) {
  const std::u32string texts[] = {
      U"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 \u0627\u0644\u0631\u062D\u0645\u0646 \u0627\u0644\u0631\u062D\u064A\u0645",
      U"\u0643\u062A\u0628\u064E \u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F\u064C \u0644\u0627 \u0644\u0623",
      U"\u0641\u064A \u0628\u064A\u062A\u0647\u0645 \u0646\u062C\u0645 \u0644\u064A\u0644\u0629 \u0633\u0644\u0627\u0645",
      U"\u0647\u0630\u0627 \u0643\u062A\u0627\u0628 \u062C\u0645\u064A\u0644 \u062C\u062F\u064B\u0627",
  };
  // Differences from HarfBuzz, by font and text, with their reasons; none
  // so far.
  const std::map<std::string, std::string> listed = {};
  std::map<std::string, std::string> found;
  int compared = 0;
  for (const std::string& path : {kNotoSansArabic, kNotoNaskhArabic}) {
    ZuFontDict* font = Open(path, true);
    if (!font) ZU_SKIP_MISSING() << path << " is not installed";
    for (const std::u32string& t : texts) {
      std::string what = path.substr(path.rfind('/') + 1) + " text " + std::to_string(&t - texts);
      hosttest::Shaped hb = hosttest::ShapeHarfBuzz(path, Codes(t), HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);
      std::vector<Glyph> got = Compose(font, t);
      ASSERT_EQ(FontObject(font)->ProbeBasicSupport(4, IZuFont::kSelJoiningForms),
                IZuFont::kSupportExternalEngine);
      std::vector<int> ids;
      for (const Glyph& g : got) ids.push_back(g.id);
      if (ids != hb.glyphs) {
        found[what] = "glyphs";
        continue;
      }
      for (size_t i = 0; i < got.size(); ++i) {
        const zuhost::ot::RawPosition& p = hb.pos[i];
        if (std::fabs(got[i].advance - float(p.xAdvance)) > 0.01f ||
            std::fabs(got[i].dx - float(p.xOffset)) > 0.01f ||
            std::fabs(got[i].dy + float(p.yOffset)) > 0.01f)
          found[what] = "positions of glyph " + std::to_string(i);
      }
      ++compared;
    }
  }
  EXPECT_EQ(found, listed);
  EXPECT_GE(compared, 6);
}
#endif
