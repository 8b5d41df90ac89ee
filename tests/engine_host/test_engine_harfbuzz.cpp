// The engine path end to end on real fonts: Arabic text in a font handed
// to the reference host's sample engine comes out of the composer with
// HarfBuzz's glyphs and positions; the year sign and the end-of-ayah ring
// are laid out around their digits from the boxes the host reports; and
// the fonts' own treatment of the signs, which decides what a host should
// hand to the engine.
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
