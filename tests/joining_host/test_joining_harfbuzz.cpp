// Arabic, Persian, Urdu and Syriac lines composed on the reference host with
// Debian's fonts give HarfBuzz's glyphs and clusters, but for the listed
// differences, each with its reason (HarfBuzz is an oracle of this test
// only); where the glyphs agree, so do advances and offsets at size = units
// per em, again but for the listed differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZuComposerOnHost.h"
#include "ZuFakeHost.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuLineStyleClient.h"
#include "ZuSkip.h"
#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuFontCache.h"
#include "zuvari/ZuSubstitutionLog.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include "HarfBuzzOracle.h"

namespace {

struct Font {
  const char* fName;  // PostScript name
  const char* fPath;
  const char* fPackage;
};
const Font kFonts[] = {
    {"NotoNaskhArabic-Regular", "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
     "fonts-noto-core"},
    {"NotoSansArabic-Regular", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
     "fonts-noto-core"},
    {"NotoKufiArabic-Regular", "/usr/share/fonts/truetype/noto/NotoKufiArabic-Regular.ttf",
     "fonts-noto-core"},
    {"NotoNastaliqUrdu-Regular", "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
     "fonts-noto-core"},
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
    {"Scheherazade-Regular", "/usr/share/fonts/truetype/scheherazade/Scheherazade-Regular.ttf",
     "fonts-sil-scheherazade"},
    {"NotoSansSyriac-Regular", "/usr/share/fonts/truetype/noto/NotoSansSyriac-Regular.ttf",
     "fonts-noto-core"},
};

// The language rows of the composer and the tags HarfBuzz takes.
constexpr unsigned short kArabic = 1, kFarsi = 16, kHebrew = 21, kSyriac = 60, kUrdu = 62;

struct Text {
  const char* fName;
  std::u32string fText;
  unsigned short fLanguage;
  const char* fHbLanguage;
  hb_script_t fScript;
};
const Text kTexts[] = {
    {"harakat-shadda",
     U"\u0628\u0650\u0633\u0652\u0645\u0650 \u0671\u0644\u0644\u0651\u064E\u0647\u0650 "
     U"\u0627\u0644\u0631\u0651\u064E\u062D\u0652\u0645\u064E\u0646\u0650",
     kArabic, "ar", HB_SCRIPT_ARABIC},
    // Superscript alef on a mark (fatha) on the same letter.
    {"superscript-alef",
     U"\u0671\u0644\u0631\u0651\u064E\u062D\u0652\u0645\u064E\u0670\u0646\u0650 "
     U"\u0647\u064E\u0670\u0630\u064E\u0627",
     kArabic, "ar", HB_SCRIPT_ARABIC},
    // Chains that cursive attachment raises letter by letter.
    {"cursive-chains",
     U"\u0628\u0628\u0628 \u06A9\u062A\u0627\u0628 \u0644\u0645 \u0633\u0644\u0627\u0645",
     kArabic, "ar", HB_SCRIPT_ARABIC},
    {"hamza", U"\u0623\u0633\u0626\u0644\u0629 \u0645\u0624\u0645\u0646 \u0625\u0630\u0627 \u0621\u0627\u0644",
     kArabic, "ar", HB_SCRIPT_ARABIC},
    {"lam-alef", U"\u0644\u0627 \u0633\u0644\u0627\u0645 \u0644\u0623\u0646 \u0644\u0622 \u0644\u0625",
     kArabic, "ar", HB_SCRIPT_ARABIC},
    {"tatweel", U"\u0643\u0640\u0640\u062A\u0627\u0628 \u0640\u0628\u0640", kArabic, "ar",
     HB_SCRIPT_ARABIC},
    {"zwj-zwnj", U"\u0628\u200D \u200D\u0628 \u0647\u200C\u0645 \u0644\u200D\u0627", kArabic,
     "ar", HB_SCRIPT_ARABIC},
    {"digits-punctuation",
     U"\u0627\u0644\u0639\u062F\u062F \u0661\u0662\u0663\u060C (\u0645\u062B\u0644)\u061F "
     U"\u00AB\u0646\u0635\u00BB!",
     kArabic, "ar", HB_SCRIPT_ARABIC},
    {"persian",
     U"\u06A9\u062A\u0627\u0628 \u0641\u0627\u0631\u0633\u06CC \u0645\u06CC\u200C\u062E\u0648"
     U"\u0627\u0647\u0645 \u06AF\u06A9",
     kFarsi, "fa", HB_SCRIPT_ARABIC},
    {"urdu", U"\u0627\u0631\u062F\u0648 \u06C1\u06D2 \u067E\u0627\u06A9\u0633\u062A\u0627\u0646 \u06BA\u06BE",
     kUrdu, "ur", HB_SCRIPT_ARABIC},
    {"syriac-alaph",
     U"\u0710\u0720\u0717\u0710 \u0715\u0710 \u0718\u0710 \u0712\u0710\u0712 "
     U"\u0712\u0730\u072A\u0735\u0710 \u0710\u0733\u0712",
     kSyriac, "syr", HB_SCRIPT_SYRIAC},
};

const Text& TextNamed(const std::string& name) {
  for (const Text& t : kTexts)
    if (name == t.fName) return t;
  ADD_FAILURE() << "no text " << name;
  return kTexts[0];
}

// Where the composer and HarfBuzz legitimately differ: {font, text, reason}.
struct Difference {
  const char* fFont;
  const char* fText;
  const char* fReason;
};
const Difference kDifferences[] = {
#define ZU_GLYPH_DIFFERENCES
#include "JoiningDifferences.inc"
#undef ZU_GLYPH_DIFFERENCES
};
// Lines whose glyphs agree but whose advances or offsets legitimately differ.
const Difference kPositionDifferences[] = {
#define ZU_POSITION_DIFFERENCES
#include "JoiningDifferences.inc"
#undef ZU_POSITION_DIFFERENCES
};

struct Glyphs {
  std::vector<int> ids, clusters;
  // Font units, logical order, y up; not compared by ==.
  std::vector<float> advances, dx, dy;
  bool operator==(const Glyphs& o) const { return ids == o.ids && clusters == o.clusters; }
};

// The substitution features both sides ask for beyond the joining forms;
// positioning is off on HarfBuzz's side, as are the features the composer
// does not apply ("mset", "stch").
const char* const kStyleFeatures[] = {"rlig", "calt", "clig", "liga"};

// HarfBuzz with every default feature but "mset" and "stch": advances for
// the position check.
Glyphs HarfBuzzPositioned(const Font& font, const Text& text, unsigned* upem) {
  hosttest::HarfBuzzOracle oracle(font.fPath);
  *upem = oracle.UnitsPerEm();
  oracle.SetClusterLevel(HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
  oracle.SetFeatures({"-mset", "-stch", "-rtlm", "-rtla", "-rclt"});
  hosttest::Shaped shaped = oracle.Shape(std::vector<uint32_t>(text.fText.begin(), text.fText.end()),
                                         HB_DIRECTION_RTL, text.fScript, text.fHbLanguage);
  Glyphs out{shaped.glyphs, shaped.clusters, {}, {}, {}};
  for (const auto& p : shaped.pos) {
    out.advances.push_back(float(p.xAdvance));
    out.dx.push_back(float(p.xOffset));
    out.dy.push_back(float(p.yOffset));
  }
  return out;
}

Glyphs HarfBuzz(const Font& font, const Text& text) {
  hosttest::HarfBuzzOracle oracle(font.fPath);
  oracle.SetClusterLevel(HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
  oracle.SetFeatures(
      {"-kern", "-mark", "-mkmk", "-curs", "-dist", "-mset", "-stch", "-rtlm", "-rtla", "-rclt"});
  hosttest::Shaped shaped = oracle.Shape(std::vector<uint32_t>(text.fText.begin(), text.fText.end()),
                                         HB_DIRECTION_RTL, text.fScript, text.fHbLanguage);
  return {shaped.glyphs, shaped.clusters, {}, {}, {}};
}

class JoiningOnHost : public ZuComposerOnHost {
 protected:
  // At size 1, or at the size given (the font's units per em for the
  // position check), with the advances of the glyphs in font units.
  Glyphs Compose(ZuFontDict* font, const Text& text, float size = 1, uint8_t level = 1) {
    zutest::LineStyle style = fClient.fDefault;
    style.fFont = font;
    style.fH = style.fV = size;
    style.fLigatures = true;
    style.fKashidas = true;
    style.fMirroring = true;
    style.fLanguage = text.fLanguage;
    for (const char* t : kStyleFeatures)
      style.fFeatures.push_back(
          {int(uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 |
               uint32_t(uint8_t(t[2])) << 16 | uint32_t(uint8_t(t[3])) << 24),
           -1});
    int n = int(text.fText.size());
    fComposer->SetUnicodes(reinterpret_cast<const unsigned int*>(text.fText.data()), n);
    std::vector<uint8_t> levels(size_t(n), level);
    fComposer->SetLevels(level, levels.data());
    fComposer->CreateRun(&style, 0, n);
    Glyphs out;
    EXPECT_EQ(fComposer->DoShaping(1), n);
    SubstitutionLog& log = fComposer->GetLog();
    EXPECT_EQ(log.Verify(n, fComposer->GetNumStrikes()), 0);
    for (int g = 0; g < fComposer->GetNumStrikes(); ++g) {
      out.ids.push_back(fComposer->GetStrikes()[g].fGlyphID);
      int hundredths = 0;
      out.clusters.push_back(log.OutputToInput(g, hundredths, 0));
      float next = g + 1 < fComposer->GetNumStrikes() ? fComposer->GetStrikes()[g + 1].fX
                                                      : fComposer->GetWidth();
      out.advances.push_back(next - fComposer->GetStrikes()[g].fX);
      // A mark's offset from its pen, and a glyph's drop along a cursive
      // chain, as HarfBuzz gives them.
      out.dx.push_back(fComposer->GetDiacXOffsets()[g]);
      out.dy.push_back(-(fComposer->GetDiacYOffsets()[g] + fComposer->GetStrikes()[g].fY));
    }
    return out;
  }
};

std::string Show(const Glyphs& g) {
  std::string s;
  for (size_t i = 0; i < g.ids.size(); ++i)
    s += std::to_string(g.ids[i]) + "=" + std::to_string(g.clusters[i]) + " ";
  return s;
}

TEST_F(JoiningOnHost, GlyphsAndClustersMatchHarfBuzzButTheListedDifferences) {
  std::set<std::pair<std::string, std::string>> listed;
  for (const Difference& d : kDifferences) listed.insert({d.fFont, d.fText});
  for (const Font& font : kFonts) {
    if (!std::filesystem::exists(font.fPath)) {
      ZU_SKIP_MISSING() << font.fName << " is missing (" << font.fPackage << ")";
    }
    ASSERT_EQ(fAccess.AddPath(font.fPath), 1) << font.fPath;
    ZuFontDict* dict = fAccess.FindFont(font.fName);
    ASSERT_NE(dict, nullptr) << font.fName;
    fInfo.fScripts[dict] = {-1, 0, 4, 86};
    int agree = 0, total = 0, placedAgree = 0, placedTotal = 0;
    for (const Text& text : kTexts) {
      bool syriacText = text.fScript == HB_SCRIPT_SYRIAC;
      bool syriacFont = std::string(font.fName) == "NotoSansSyriac-Regular";
      if (syriacText != syriacFont) continue;
      ++total;
      Glyphs ours = Compose(dict, text);
      Glyphs theirs = HarfBuzz(font, text);
      bool same = ours == theirs;
      agree += same;
      if (same) {
        // Positioning: the same advances and offsets within a font unit at
        // size = units per em.
        unsigned upem = 0;
        Glyphs placed = HarfBuzzPositioned(font, text, &upem);
        Glyphs composed = Compose(dict, text, float(upem));
        if (placed == composed) {
          std::string differing;
          for (size_t g = 0; g < placed.advances.size(); ++g) {
            float got[3] = {composed.advances[g], composed.dx[g], composed.dy[g]};
            float want[3] = {placed.advances[g], placed.dx[g], placed.dy[g]};
            bool glyphNear = true;
            for (int k = 0; k < 3; ++k) glyphNear = glyphNear && std::abs(got[k] - want[k]) <= 1;
            if (!glyphNear) {
              char line[160];
              std::snprintf(line, sizeof line, "   glyph %zu (%d): ours %+.0f@%.0f,%.0f theirs %+.0f@%.0f,%.0f\n",
                            g, placed.ids[g], got[0], got[1], got[2], want[0], want[1], want[2]);
              differing += line;
            }
          }
          bool near = differing.empty();
          placedAgree += near;
          ++placedTotal;
          bool listedPositions = false;
          for (const Difference& d : kPositionDifferences)
            listedPositions |= font.fName == std::string(d.fFont) && text.fName == std::string(d.fText);
          EXPECT_EQ(near, !listedPositions)
              << font.fName << " " << text.fName
              << (listedPositions ? ": positions listed as different but agree" : ": positions differ\n")
              << differing;
          if (!near) std::printf("  positions differ: %s %s\n%s", font.fName, text.fName, differing.c_str());
        }
      }
      bool expected = listed.count({font.fName, text.fName}) != 0;
      EXPECT_EQ(same, !expected) << font.fName << " " << text.fName
                                 << (expected ? ": listed as a difference but agrees"
                                              : ": differs")
                                 << "\n ours:   " << Show(ours) << "\n theirs: " << Show(theirs);
    }
    std::printf("%-26s %d of %d lines agree with HarfBuzz; positions: %d of %d\n", font.fName,
                agree, total, placedAgree, placedTotal);
  }
}

// The copies of DejaVu Sans the build makes: without its "arab" GSUB script
// the engine takes the presentation forms the font maps, and HarfBuzz its
// own presentation-form fallback; without GPOS the library's Hebrew
// ligatures form the presentation forms HarfBuzz composes.
TEST_F(JoiningOnHost, DejaVuCopiesWithoutArabicFormsOrGPOS) {
  const std::string dir = ZU_FONT_VARIANTS_DIR;
  const std::string noArab = dir + "/DejaVuSans-NoArab.ttf", noGpos = dir + "/DejaVuSans-NoGPOS.ttf";
  if (!std::filesystem::exists(noArab) || !std::filesystem::exists(noGpos)) {
    ZU_SKIP_MISSING() << "the DejaVu Sans copies were not made (fonts-dejavu-core, python3-fonttools)";
  }
  const Text hebrewLigatures = {
      "hebrew-ligatures", U"\u05E9\u05C1\u05DC\u05D5\u05B9\u05DD \u05D1\u05BC\u05D9\u05EA",
      kHebrew, "he", HB_SCRIPT_HEBREW};
  struct Case {
    const char* fFont;
    const char* fPath;
    Text fText;
    std::vector<int> fPresentationForms;  // code points the line must show
  } cases[] = {
      {"DejaVuSans-NoArab", noArab.c_str(), TextNamed("lam-alef"), {}},
      {"DejaVuSans-NoArab", noArab.c_str(), TextNamed("tatweel"), {}},
      {"DejaVuSans-NoArab", noArab.c_str(), TextNamed("persian"), {}},
      {"DejaVuSans-NoGPOS", noGpos.c_str(), hebrewLigatures, {0xFB2A, 0xFB4B, 0xFB31}},
  };
  std::set<std::string> added;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fText.fName);
    if (added.insert(c.fPath).second) {
      ASSERT_EQ(fAccess.AddPath(c.fPath), 1) << c.fPath;
    }
    ZuFontDict* dict = fAccess.FindFont(c.fFont);
    ASSERT_NE(dict, nullptr) << c.fFont;
    fInfo.fScripts[dict] = {-1, 0, 4, 5};
    Font font{c.fFont, c.fPath, "fonts-dejavu-core"};
    Glyphs ours = Compose(dict, c.fText);
    Glyphs theirs = HarfBuzz(font, c.fText);
    EXPECT_EQ(ours, theirs) << "\n ours:   " << Show(ours) << "\n theirs: " << Show(theirs);
    fContext->Cache()->Open();
    CalyraFont* object = fContext->Cache()->GetFont(dict);
    fContext->Cache()->Close();
    ASSERT_NE(object, nullptr);
    if (c.fText.fScript == HB_SCRIPT_ARABIC) {
      EXPECT_EQ(object->ProbeBasicSupport(4, IZuFont::kSelJoiningForms), IZuFont::kSupportEmulated);
    } else {
      EXPECT_EQ(object->ProbeBasicSupport(5, IZuFont::kSelStandardLigatures),
                IZuFont::kSupportEmulated);
      for (int cp : c.fPresentationForms) {
        int glyph = object->GetNominalGlyphID(unsigned(cp));
        EXPECT_NE(std::find(ours.ids.begin(), ours.ids.end(), glyph), ours.ids.end()) << cp;
      }
    }
  }
}

// FreeType's outline box (x) and advance of a glyph in font units.
struct FtGlyph {
  float left = 0, right = 0, advance = 0;
};
FtGlyph FreeTypeGlyph(FT_Face face, int glyph) {
  FtGlyph out;
  if (FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_SCALE) != 0) return out;
  out.advance = float(face->glyph->advance.x);
  if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0) {
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    out.left = float(box.xMin);
    out.right = float(box.xMax);
  }
  return out;
}

// Hebrew points placed by the library (policy 0x80, 0x40 clear) at size =
// units per em: the glyphs are HarfBuzz's, each mark's x offset is its
// rule's formula over FreeType's boxes and the composer's pen positions, y
// stays 0.
TEST_F(JoiningOnHost, HebrewMarksPlacedByTheirRules) {
  const Font fonts[] = {
      {"NotoSansHebrew-Regular", "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf",
       "fonts-noto-core"},
      {"NotoSerifHebrew-Regular", "/usr/share/fonts/truetype/noto/NotoSerifHebrew-Regular.ttf",
       "fonts-noto-core"},
      {"EzraSIL", "/usr/share/fonts/truetype/ezra/SILEOT.ttf", "fonts-sil-ezra"},
      {"DavidCLM-Medium", "/usr/share/fonts/truetype/culmus/DavidCLM-Medium.otf", "culmus"},
      {"FrankRuehlCLM-Medium", "/usr/share/fonts/truetype/culmus/FrankRuehlCLM-Medium.ttf",
       "culmus"},
      {"MiriamCLM-Book", "/usr/share/fonts/truetype/culmus/MiriamCLM-Book.ttf", "culmus"},
  };
  // Maqaf (rule 0) is not among them: it is punctuation to Unicode and a
  // spacing base glyph in every installed Hebrew font, so no font places it
  // as a mark.
  // Marks without a precomposed form (HarfBuzz composes those the font
  // has): lamed with hiriq (centred) and holam (on its own origin), bet with
  // segol accent (right edge on the base's left), pazer (left edges),
  // telisha gedola (right edges) and yetiv (left edge on the base's right).
  const Text text{"hebrew-points",
                  U"\u05DC\u05B4 \u05DC\u05B9 \u05D1\u0592 \u05D1\u05A1 \u05D1\u05A0 \u05D1\u059A",
                  21, "he", HB_SCRIPT_HEBREW};
  const std::map<unsigned, int> rules = {{0x05B4, 1}, {0x05B9, 6}, {0x0592, 2},
                                         {0x05A1, 3}, {0x05A0, 4}, {0x059A, 5}};
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const Font& font : fonts) {
    SCOPED_TRACE(font.fName);
    if (!std::filesystem::exists(font.fPath)) {
      FT_Done_FreeType(library);
      ZU_SKIP_MISSING() << font.fName << " is missing (" << font.fPackage << ")";
    }
    ASSERT_EQ(fAccess.AddPath(font.fPath), 1);
    ZuFontDict* dict = fAccess.FindFont(font.fName);
    ASSERT_NE(dict, nullptr);
    fInfo.fScripts[dict] = {-1, 0, 5};
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, font.fPath, 0, &face), 0);
    float upem = float(face->units_per_EM);
    fClient.fDefault.fDiacPosPolicy = 0x80;
    Glyphs ours = Compose(dict, text, upem, 0);
    Glyphs theirs = HarfBuzz(font, text);
    EXPECT_EQ(ours, theirs) << "\n ours:   " << Show(ours) << "\n theirs: " << Show(theirs);
    int checked = 0;
    for (int i = 1; i < fComposer->GetNumStrikes(); ++i) {
      auto rule = rules.find(text.fText[size_t(ours.clusters[size_t(i)])]);
      // Marks the font lacks are drawn as its missing glyph.
      if (rule == rules.end() || fComposer->GetStrikes()[i].fGlyphID == 0) continue;
      const ZuRealGlyphPoint* strikes = fComposer->GetStrikes();
      FtGlyph base = FreeTypeGlyph(face, strikes[i - 1].fGlyphID);
      FtGlyph mark = FreeTypeGlyph(face, strikes[i].fGlyphID);
      float left = strikes[i - 1].fX, right = left + base.advance, origin = right;
      float x = 0;
      switch (rule->second) {
        case 1: x = (left + right - mark.left - mark.right) / 2 - origin; break;
        case 2: x = left - mark.right - origin; break;
        case 3: x = left - mark.left - origin; break;
        case 4: x = right - mark.right - origin; break;
        case 5: x = right - mark.left - origin; break;
        case 6: x = (mark.right + mark.left) / -2; break;
      }
      EXPECT_NEAR(fComposer->GetDiacXOffsets()[i], x, 0.5) << "mark at " << i;
      EXPECT_EQ(fComposer->GetDiacYOffsets()[i], 0) << "mark at " << i;
      ++checked;
    }
    EXPECT_GE(checked, 2);
    std::printf("%-26s %d marks placed by their rules\n", font.fName, checked);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

}  // namespace
#endif
