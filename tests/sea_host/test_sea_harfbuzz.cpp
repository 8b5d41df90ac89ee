// Thai, Lao and Khmer lines composed on the reference host with Debian's
// fonts give HarfBuzz's glyphs and clusters (HarfBuzz is an oracle of this
// test only), but for the listed differences, each with its reason. A
// listed difference that now agrees fails too, so the list stays true.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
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
#include "composer/CalyraImpl.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuSubstitutionLog.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>

#include "HarfBuzzGlyphs.h"

namespace {

using hosttest::Glyphs;
using hosttest::Show;
using hosttest::ToClustersOf;

// Substitution only: positioning is compared once it lands.
Glyphs HarfBuzz(const std::string& path, const std::u32string& text, hb_script_t script) {
  return hosttest::HarfBuzzSubstitution(path, text, script);
}

struct Font {
  std::string fPath;
  const char* fName;     // PostScript name
  const char* fPackage;  // Debian package
  std::string fOracle = {};  // the file HarfBuzz shapes, when not fPath
};

#ifndef ZU_SEA_VARIANTS_DIR
#define ZU_SEA_VARIANTS_DIR "."
#endif
const std::string kVariants = ZU_SEA_VARIANTS_DIR;

struct Script {
  const char* fName;
  hb_script_t fHarfBuzz;
  std::vector<Font> fFonts;
  std::vector<std::u32string> fLines;
};

const Script kScripts[] = {
    {"Thai",
     HB_SCRIPT_THAI,
     {{"/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf", "NotoSansThai-Regular",
       "fonts-noto-core"},
      {"/usr/share/fonts/truetype/noto/NotoSerifThai-Regular.ttf", "NotoSerifThai-Regular",
       "fonts-noto-core"},
      {"/usr/share/fonts/truetype/noto/NotoLoopedThai-Regular.ttf", "NotoLoopedThai-Regular",
       "fonts-noto-core"},
      {"/usr/share/fonts/truetype/tlwg/Garuda.ttf", "Garuda", "fonts-thai-tlwg"},
      {"/usr/share/fonts/truetype/tlwg/Loma.ttf", "Loma", "fonts-thai-tlwg"},
      {"/usr/share/fonts/truetype/tlwg/Norasi.ttf", "Norasi", "fonts-thai-tlwg"},
      {"/usr/share/fonts/truetype/tlwg/Waree.ttf", "Waree", "fonts-thai-tlwg"},
      // No "thai" features in its GPOS: the engine takes the private-use
      // variants, which HarfBuzz takes only without a "thai" GSUB.
      {"/usr/share/fonts/truetype/tlwg/TlwgMono.ttf", "TlwgMono", "fonts-thai-tlwg",
       kVariants + "/TlwgMono-NoGSUB.ttf"},
      {"/usr/share/fonts/truetype/tlwg/TlwgMono.ttf", "TlwgMono", "fonts-thai-tlwg",
       "/usr/share/fonts/truetype/tlwg/TlwgMono.ttf"},
      // Without GPOS and without private-use glyphs: plain marks.
      {kVariants + "/NotoSansThai-NoGPOS.ttf", "NotoSansThai-NoGPOS",
       "fonts-noto-core, python3-fonttools"}},
     {
         // "Thai language" and a proverb; then the syllables of the engine's
         // rules: tone marks, upper vowels, SARA AM, lower vowels under
         // consonants with a descender.
         U"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22",
         U"\u0E19\u0E49\u0E33\u0E02\u0E36\u0E49\u0E19\u0E43\u0E2B\u0E49\u0E23\u0E35\u0E1A\u0E15"
         U"\u0E31\u0E01",
         U"\u0E01\u0E48 \u0E1B\u0E48 \u0E1B\u0E35\u0E48 \u0E01\u0E34\u0E48",
         U"\u0E01\u0E33 \u0E01\u0E49\u0E33 \u0E1B\u0E33",
         U"\u0E0D\u0E38 \u0E10\u0E38 \u0E0E\u0E38 \u0E0F\u0E38",
         U"\u0E2C\u0E48 \u0E2C\u0E33",
         U"\u0E24\u0E48 \u0E26\u0E48",
     }},
    {"Lao",
     HB_SCRIPT_LAO,
     {{"/usr/share/fonts/truetype/noto/NotoSansLao-Regular.ttf", "NotoSansLao-Regular",
       "fonts-noto-core"},
      {"/usr/share/fonts/truetype/noto/NotoSerifLao-Regular.ttf", "NotoSerifLao-Regular",
       "fonts-noto-core"},
      {"/usr/share/fonts/truetype/noto/NotoLoopedLao-Regular.ttf", "NotoLoopedLao-Regular",
       "fonts-noto-core"},
      {"/usr/share/fonts/truetype/lao/Phetsarath_OT.ttf", "PhetsarathOT", "fonts-lao"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans", "fonts-dejavu-core"}},
     {
         // "Lao language"; SARA AM; tone marks over vowels.
         U"\u0E9E\u0EB2\u0EAA\u0EB2\u0EA5\u0EB2\u0EA7",
         U"\u0E81\u0EB3 \u0E81\u0EC8\u0EB3",
         U"\u0E81\u0EB4\u0EC8 \u0E99\u0EC9\u0EB3",
     }},
    {"Khmer",
     HB_SCRIPT_KHMER,
     {{"/usr/share/fonts/truetype/noto/NotoSansKhmer-Regular.ttf", "NotoSansKhmer-Regular",
       "fonts-noto-core"},
      {"/usr/share/fonts/truetype/noto/NotoSerifKhmer-Regular.ttf", "NotoSerifKhmer-Regular",
       "fonts-noto-core"},
      {"/usr/share/fonts/truetype/khmeros/KhmerOS.ttf", "KhmerOS", "fonts-khmeros"},
      {"/usr/share/fonts/truetype/khmeros/KhmerOSsys.ttf", "KhmerOSsys", "fonts-khmeros"},
      {"/usr/share/fonts/opentype/mondulkiri/Mondulkiri-R.ttf", "KhmerMondulkiri",
       "fonts-sil-mondulkiri"},
      {"/usr/share/fonts/opentype/mondulkiri/Busra-R.ttf", "KhmerBusra",
       "fonts-sil-mondulkiri"}},
     {
         // "Khmer language"; "Cambodia"; then subscripts, COENG + RO,
         // pre-base and split vowels, a shifter before an above vowel.
         U"\u1797\u17B6\u179F\u17B6\u1781\u17D2\u1798\u17C2\u179A",
         U"\u1780\u1798\u17D2\u1796\u17BB\u1787\u17B6",
         U"\u1780\u17D2\u1780 \u1780\u17D2\u179A \u1780\u17C1 \u1780\u17BE",
         U"\u179F\u17CA\u17B8 \u179F\u17D2\u178F\u17D2\u179A\u17B8",
     }},
};

// The differences the engines show on purpose, by font and line (as
// "Name:line"), with their reasons.
const char* const kSyllableCall =
    "the composer applies a Khmer syllable's features in one call, each over the "
    "range of the node that asks for it, where HarfBuzz masks the whole syllable: "
    "these fonts' pre-base and split-vowel ligatures match only under the masks";
const char* const kLoChula =
    "LO CHULA is a tall consonant to the engine: the marks over it are shifted left "
    "(and a NIKHAHIT before SARA AA too), where HarfBuzz only lowers them";
const char* const kRuLu =
    "RU and LU are not consonants to the engine: the marks after them stay plain "
    "where HarfBuzz lowers them";
const char* const kThaiGsub =
    "the engine takes the private-use variants when the font's GPOS has no Thai mark "
    "positioning; HarfBuzz takes them only when its GSUB has no \"thai\" script";
const std::map<std::string, const char*> kDifferences = {
    {"TlwgMono/TlwgMono-NoGSUB:5", kLoChula}, {"TlwgMono/TlwgMono-NoGSUB:6", kRuLu},
    {"TlwgMono/TlwgMono:1", kThaiGsub},       {"TlwgMono/TlwgMono:2", kThaiGsub},
    {"TlwgMono/TlwgMono:3", kThaiGsub},       {"TlwgMono/TlwgMono:4", kThaiGsub},
    {"TlwgMono/TlwgMono:5", kThaiGsub},
    {"KhmerMondulkiri:0", kSyllableCall}, {"KhmerMondulkiri:2", kSyllableCall},
    {"KhmerMondulkiri:3", kSyllableCall}, {"KhmerBusra:0", kSyllableCall},
    {"KhmerBusra:2", kSyllableCall},      {"KhmerBusra:3", kSyllableCall},
};

class SeaOnHost : public ZuComposerOnHost {
 protected:
  Glyphs Compose(ZuFontDict* font, const std::u32string& text) {
    Composed line = ComposeLine(font, text);
    return {line.ids, line.clusters};
  }
};

TEST_F(SeaOnHost, LinesMatchHarfBuzzButForTheListedDifferences) {
  std::set<std::string> seen;
  for (const Script& script : kScripts) {
    for (const Font& font : script.fFonts) {
      if (!std::filesystem::exists(font.fPath) ||
          (!font.fOracle.empty() && !std::filesystem::exists(font.fOracle))) {
        ZU_SKIP_MISSING() << font.fPath << " is missing (" << font.fPackage << ")";
      }
      ZuFontDict* dict = fAccess.FindFont(font.fName);
      if (!dict) {
        ASSERT_GE(fAccess.AddPath(font.fPath), 1) << font.fPath;
        dict = fAccess.FindFont(font.fName);
      }
      ASSERT_NE(dict, nullptr) << font.fName;
      int agree = 0;
      for (size_t k = 0; k < script.fLines.size(); ++k) {
        const std::u32string& line = script.fLines[k];
        Glyphs ours = Compose(dict, line);
        Glyphs theirs = HarfBuzz(font.fOracle.empty() ? font.fPath : font.fOracle, line,
                                 script.fHarfBuzz);
        ToClustersOf(ours, theirs);
        std::string key = font.fName;
        if (!font.fOracle.empty()) {
          key += '/';
          key += std::filesystem::path(font.fOracle).stem().string();
        }
        key += ':';
        key += std::to_string(k);
        auto listed = kDifferences.find(key);
        if (ours == theirs) {
          ++agree;
          EXPECT_EQ(listed, kDifferences.end()) << key << " is listed but agrees now";
        } else {
          EXPECT_NE(listed, kDifferences.end())
              << key << " differs: ours " << Show(ours) << " HarfBuzz " << Show(theirs);
          if (listed != kDifferences.end()) seen.insert(key);
        }
      }
      std::printf("%s %s%s%s: %d of %zu lines agree with HarfBuzz\n", script.fName, font.fName,
                  font.fOracle.empty() ? "" : " against ", font.fOracle.c_str(), agree, script.fLines.size());
    }
  }
  // Every listed difference was met.
  EXPECT_EQ(seen.size(), kDifferences.size());
}

}  // namespace
#endif
