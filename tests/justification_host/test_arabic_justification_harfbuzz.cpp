// Arabic lines justified with kashidas on the reference host, beside
// HarfBuzz shaping the same text with as many U+0640 inserted at the same
// joins, on Noto Naskh, Sans and Kufi Arabic and Scheherazade; Amiri's
// nominal tatweel has no advance, so nothing may be inserted with it. The
// fixture font's "jalt" alternates and stretched forms beside HarfBuzz
// with and without "jalt".
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZuComposerOnHost.h"
#include "HostTestUtil.h"
#include "ZuSkip.h"
#include "fixtures/FixtureGlyphs.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>

#include "HarfBuzzOracle.h"

namespace {

const char kNaskh[] = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";
const char kAmiri[] = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
constexpr float kSize = 20;
constexpr char32_t kTatweel = 0x0640;

// The sentences: the glyph sequence of each justified line equals
// HarfBuzz's for the text with the tatweels written in, on every font here,
// with no difference to list (each keeps its nominal tatweel and the
// letters' joining forms around it for these sentences).
const std::u32string kSentences[] = {
    U"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 \u0627\u0644\u0631\u062D\u0645\u0646 "
    U"\u0627\u0644\u0631\u062D\u064A\u0645",
    U"\u0643\u062A\u0628 \u0627\u0644\u0637\u0627\u0644\u0628 \u0631\u0633\u0627\u0644\u0629 "
    U"\u0637\u0648\u064A\u0644\u0629",
    U"\u0647\u0630\u0627 \u0646\u0635 \u0639\u0631\u0628\u064A \u0644\u0644\u062A\u062C\u0631"
    U"\u0628\u0629",
};

struct Result {
  std::vector<int> glyphs;
  // Per character of the text, the kashidas inserted before it.
  std::map<int, int> kashidas;
  int kashidaGlyph = -1;
  float width = 0;
};

class ArabicOnHost : public ZuComposerOnHost {
 protected:
  ZuFontDict* Open(const char* path, const char* family) {
    if (!std::filesystem::exists(path)) return nullptr;
    fAccess.AddPath(path);
    ZuFontDict* font = fAccess.FindFont(family);
    if (font) {
      fInfo.fFacts[font].fScript = kZuScriptArabic;
      fInfo.fScripts[font] = {-1, 0, 4};
    }
    return font;
  }

  Result Compose(ZuFontDict* font, const std::u32string& text, int method, float width) {
    zutest::LineStyle style;
    style.fFont = font;
    style.fH = style.fV = kSize;
    style.fKashidas = true;
    style.fLigatures = true;
    for (const char* tag : {"rlig", "calt"})
      style.fFeatures.push_back({int(ZuMakeOTTag(*reinterpret_cast<const char(*)[5]>(tag))), -1});
    style.fExceptions[' '] = {kCalyraExceptionWordSpace, 0, 0};
    fStyle = style;
    EXPECT_EQ(fComposer->SetJustification(ZuJustificationPolicy(method | kZuJustAlignMask), nullptr,
                                          width),
              0);
    int n = int(text.size());
    fComposer->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), n);
    std::vector<uint8_t> levels(text.size(), 1);
    fComposer->SetLevels(1, levels.data());
    fComposer->CreateRun(&fStyle, 0, n);
    EXPECT_EQ(fComposer->DoShaping(0), n);
    Result r;
    SubstitutionLog& log = fComposer->GetLog();
    EXPECT_EQ(log.Verify(n, fComposer->GetNumStrikes()), 0);
    int tatweel[2] = {-1, -1};
    if (fComposer->GetGlyphID(font, kTatweel, tatweel, 2) > 0) r.kashidaGlyph = tatweel[0];
    int run = 0;
    for (int g = 0; g < fComposer->GetNumStrikes(); ++g) {
      int id = fComposer->GetStrikes()[g].fGlyphID;
      r.glyphs.push_back(id);
      int hundredths = 0;
      int ch = log.OutputToInput(g, hundredths, 0);
      // An inserted kashida maps into the character it stands before.
      if (id == r.kashidaGlyph && ch >= 0 && ch < n && text[size_t(ch)] != kTatweel) {
        ++run;
        continue;
      }
      if (run) r.kashidas[ch] += run;
      run = 0;
    }
    r.width = fComposer->GetWidth();
    return r;
  }

  hosttest::Shaped HarfBuzz(const char* path, const std::u32string& text) {
    return hosttest::HarfBuzzOracle(path).Shape(std::vector<uint32_t>(text.begin(), text.end()),
                                                HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);
  }
  float Natural(const char* path, const std::u32string& text) {
    hosttest::HarfBuzzOracle oracle(path);
    hosttest::Shaped s = oracle.Shape(std::vector<uint32_t>(text.begin(), text.end()),
                                      HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);
    float w = 0;
    for (const auto& p : s.pos) w += float(p.xAdvance);
    return w * kSize / float(oracle.UnitsPerEm());
  }

  zutest::LineStyle fStyle;
};

bool IsWordSpace(char32_t c) { return c == ' '; }

}  // namespace

struct RealFont {
  const char* fPath;
  const char* fName;
  const char* fPackage;
  float fTatweel;  // advance of U+0640, per em
};
const RealFont kRealFonts[] = {
    {kNaskh, "NotoNaskhArabic-Regular", "fonts-noto-core", 210.0f / 1000},
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", "NotoSansArabic-Regular",
     "fonts-noto-core", 270.0f / 1000},
    {"/usr/share/fonts/truetype/noto/NotoKufiArabic-Regular.ttf", "NotoKufiArabic-Regular",
     "fonts-noto-core", 171.0f / 1000},
    {"/usr/share/fonts/truetype/scheherazade/Scheherazade-Regular.ttf", "Scheherazade-Regular",
     "fonts-sil-scheherazade", 250.0f / 2048},
};

TEST_F(ArabicOnHost, RealLinesLengthenAtTheirJoinsAndEndOnTheirWidth) {
  for (const RealFont& real : kRealFonts) {
    SCOPED_TRACE(real.fName);
    ZuFontDict* font = Open(real.fPath, real.fName);
    if (!font) {
      ZU_SKIP_MISSING() << real.fName << " is missing (" << real.fPackage << ")";
    }
    const char* path = real.fPath;
    // The kashida's advance is the font's nominal tatweel.
    Result alone = Compose(font, std::u32string(1, kTatweel), 0, 0);
    ASSERT_EQ(alone.glyphs.size(), 1u);
    EXPECT_NEAR(fComposer->GetAdvanceWidth(0), real.fTatweel * kSize, 1e-3f);
    for (const std::u32string& text : kSentences) {
      float natural = Natural(path, text);
      for (int method : {2, 3}) {
        for (float stretch : {1.1f, 1.25f, 1.4f}) {
          SCOPED_TRACE(testing::Message() << "method " << method << " at " << stretch);
          float width = natural * stretch;
          Result r = Compose(font, text, method, width);
          EXPECT_NEAR(r.width, width, 1e-2f);
          ASSERT_GE(r.kashidaGlyph, 0);
          // Kashidas stand inside words, before a letter that follows another.
          std::map<int, int> perWord;
          int word = 0;
          for (size_t i = 0; i < text.size(); ++i) {
            if (IsWordSpace(text[i])) ++word;
            auto it = r.kashidas.find(int(i));
            if (it == r.kashidas.end()) continue;
            EXPECT_GT(i, 0u);
            EXPECT_FALSE(IsWordSpace(text[i - 1]));
            EXPECT_FALSE(IsWordSpace(text[i]));
            ++perWord[word];
          }
          if (method == 3) {
            for (auto [w, joins] : perWord) EXPECT_EQ(joins, 1) << "word " << w;
          }
          int total = 0;
          for (auto [i, k] : r.kashidas) total += k;
          // Method 3 lengthens every word that can be at once; method 2 once the
          // words' shares reach a kashida.
          if (method == 3 || stretch > 1.3f) {
            EXPECT_GT(total, 0);
          }
          // HarfBuzz with the tatweels in the text gives the same glyphs.
          std::u32string lengthened;
          for (size_t i = 0; i < text.size(); ++i) {
            auto it = r.kashidas.find(int(i));
            if (it != r.kashidas.end()) lengthened.append(size_t(it->second), kTatweel);
            lengthened += text[i];
          }
          hosttest::Shaped hb = HarfBuzz(path, lengthened);
          EXPECT_EQ(r.glyphs, hb.glyphs);
        }
      }
    }
  }
}

// A zero-advance tatweel gives no kashida: spacing takes the whole width.
TEST_F(ArabicOnHost, AmiriInsertsNothingAndSpacingReachesTheWidth) {
  ZuFontDict* font = Open(kAmiri, "Amiri-Regular");
  if (!font) {
    ZU_SKIP_MISSING() << "Amiri is missing (fonts-hosny-amiri)";
  }
  for (const std::u32string& text : kSentences) {
    float natural = Natural(kAmiri, text);
    for (int method : {2, 3}) {
      SCOPED_TRACE(method);
      Result r = Compose(font, text, method, natural * 1.25f);
      EXPECT_TRUE(r.kashidas.empty());
      EXPECT_NEAR(r.width, natural * 1.25f, 1e-2f);
      hosttest::Shaped hb = HarfBuzz(kAmiri, text);
      EXPECT_EQ(r.glyphs, hb.glyphs);
    }
  }
}

// The fixture font has wider "jalt" alternates for its finals and medial
// kaf, and stretched forms; method 3 keeps the alternates that fit, each one
// HarfBuzz's glyph with "jalt" at that place, every other glyph HarfBuzz's
// without it.
TEST_F(ArabicOnHost, FixtureAlternatesAreHarfBuzzsJaltGlyphs) {
  const std::string path = hosttest::SourcePath("tests/host/fixtures/arabic_justify.ttf");
  ZuFontDict* font = Open(path.c_str(), "ZuFixtureArabicJustify-Regular");
  ASSERT_NE(font, nullptr) << path;
  // beh kaf beh, seen lam meem, kaf alef: three finals and a medial kaf
  // with alternates.
  const std::u32string text = U"\u0628\u0643\u0628 \u0633\u0644\u0645 \u0643\u0627";
  std::vector<uint32_t> units(text.begin(), text.end());
  hosttest::HarfBuzzOracle plain(path);
  hosttest::Shaped without = plain.Shape(units, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);
  hosttest::HarfBuzzOracle withJalt(path);
  withJalt.SetFeatures({"jalt"});
  hosttest::Shaped with = withJalt.Shape(units, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);
  ASSERT_EQ(without.glyphs.size(), text.size());
  ASSERT_EQ(with.glyphs.size(), text.size());
  float natural = 0;
  for (const auto& p : without.pos) natural += float(p.xAdvance) * kSize / 1000;
  // Room for every alternate (4 x 300 units), for two, for none.
  const float jalt = 300 * kSize / 1000;
  struct Case {
    const char* fName;
    float fExtra;
    int fMinKept, fMaxKept;
  } cases[] = {{"all fit", 4.2f * jalt, 4, 4}, {"some fit", 2.2f * jalt, 1, 3},
               {"a little room", 0.3f * jalt, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fName);
    Result r = Compose(font, text, 3, natural + k.fExtra);
    EXPECT_NEAR(r.width, natural + k.fExtra, 1e-2f);
    // Kashidas aside, each glyph is HarfBuzz's with or without "jalt".
    std::vector<int> glyphs;
    for (int g : r.glyphs)
      if (g != fixture::arabic::kTatweel) glyphs.push_back(g);
    ASSERT_EQ(glyphs.size(), text.size());
    int kept = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      if (glyphs[i] == without.glyphs[i]) continue;
      bool stretched = glyphs[i] > fixture::arabic::kAlefHamzaaboveFina &&
                       glyphs[i] != with.glyphs[i];
      if (stretched) continue;
      EXPECT_EQ(glyphs[i], with.glyphs[i]) << i;
      ++kept;
    }
    EXPECT_GE(kept, k.fMinKept);
    EXPECT_LE(kept, k.fMaxKept);
  }
}

// The fixture's stretched forms: with room for one lengthening per word,
// the pair before and after a join stretches together.
TEST_F(ArabicOnHost, FixtureStretchedPairsComeInPairs) {
  const std::string path = hosttest::SourcePath("tests/host/fixtures/arabic_justify.ttf");
  ZuFontDict* font = Open(path.c_str(), "ZuFixtureArabicJustify-Regular");
  ASSERT_NE(font, nullptr) << path;
  // Words without alternates in the middle: beh seen, seen beh.
  const std::u32string text = U"\u0628\u0633\u0628 \u0633\u0628\u0628";
  float natural = 0;
  for (const auto& p : hosttest::ShapeHarfBuzz(path, std::vector<uint32_t>(text.begin(), text.end()),
                                               HB_DIRECTION_RTL, HB_SCRIPT_ARABIC)
                           .pos)
    natural += float(p.xAdvance) * kSize / 1000;
  Result r = Compose(font, text, 3, natural * 1.4f);
  EXPECT_NEAR(r.width, natural * 1.4f, 1e-2f);
  using namespace fixture::arabic;
  const std::set<int> strr = {kBehInitStrr, kBehMediStrr, kSeenInitStrr, kSeenMediStrr};
  const std::set<int> strl = {kBehMediStrl, kBehFinaStrl, kSeenMediStrl, kSeenFinaStrl};
  int pairs = 0;
  for (size_t i = 0; i + 1 < r.glyphs.size(); ++i) {
    bool right = strr.count(r.glyphs[i]) != 0, left = strl.count(r.glyphs[i + 1]) != 0;
    EXPECT_EQ(right, left) << "a stretched glyph without its pair at " << i;
    pairs += right && left;
  }
  EXPECT_GE(pairs, 1);
  EXPECT_LE(pairs, 2) << "one per word";
}

#endif  // ZU_HAVE_HARFBUZZ
