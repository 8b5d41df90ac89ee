// The Thai, Lao and Khmer fonts of the end-to-end comparisons with
// HarfBuzz, and the lines composed on each: real words and sentences per
// script, then the syllables of the engines' rules.
#pragma once

#include <hb.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace seahost {

struct Font {
  std::string fPath;
  const char* fName;     // PostScript name
  const char* fPackage;  // Debian package
  std::string fOracle = {};  // the file HarfBuzz shapes, when not fPath
};

#ifndef ZU_SEA_VARIANTS_DIR
#define ZU_SEA_VARIANTS_DIR "."
#endif
inline const std::string kVariants = ZU_SEA_VARIANTS_DIR;

struct Script {
  const char* fName;
  hb_script_t fHarfBuzz;
  std::vector<Font> fFonts;
  std::vector<std::u32string> fLines;
};

inline const Script kScripts[] = {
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
         // SARA AM after a lower vowel: the NIKHAHIT follows the consonant.
         U"\u0E01\u0E38\u0E33 \u0E19\u0E38\u0E49\u0E33",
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
         // A Pali word with the virama U+0EBA (a spacing vowel to the engine).
         U"\u0E9E\u0EB8\u0E97\u0EBA\u0E97",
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
         // Vowel signs without a base, at the text start and after a space.
         U"\u17B6\u1780 \u17C1",
     }},
};

// The font and the file HarfBuzz shapes are installed.
inline bool Installed(const Font& font) {
  return std::filesystem::exists(font.fPath) &&
         (font.fOracle.empty() || std::filesystem::exists(font.fOracle));
}

// A font's name in the tables of differences: its PostScript name, and
// the stem of the file HarfBuzz shapes when that is another file.
inline std::string KeyOf(const Font& font) {
  std::string key = font.fName;
  if (!font.fOracle.empty()) {
    size_t slash = font.fOracle.find_last_of('/');
    std::string file = font.fOracle.substr(slash == std::string::npos ? 0 : slash + 1);
    key += '/';
    key += file.substr(0, file.find_last_of('.'));
  }
  return key;
}

// The differences in glyphs the engines show on purpose, by font and line
// (as "Name:line", see KeyOf), with their reasons.
inline const char* const kSyllableCall =
    "the composer applies a Khmer syllable's features in one call, each over the "
    "range of the node that asks for it, where HarfBuzz masks the whole syllable: "
    "these fonts' pre-base and split-vowel ligatures match only under the masks";
inline const char* const kLoChula =
    "LO CHULA is a tall consonant to the engine: the marks over it are shifted left "
    "(and a NIKHAHIT before SARA AA too), where HarfBuzz only lowers them";
inline const char* const kRuLu =
    "RU and LU are not consonants to the engine: the marks after them stay plain "
    "where HarfBuzz lowers them";
inline const char* const kThaiGsub =
    "the engine takes the private-use variants when the font's GPOS has no Thai mark "
    "positioning; HarfBuzz takes them only when its GSUB has no \"thai\" script";
inline const char* const kNikhahit =
    "the NIKHAHIT of SARA AM follows the consonant, even before a lower vowel, and the "
    "upper marks after it are chosen from there; HarfBuzz moves it only before the upper "
    "marks next to the SARA AM";
inline const char* const kCircle =
    "the engine gives a dotted circle only to a COENG at the text start or after a space; "
    "HarfBuzz to every broken cluster, a vowel sign without a base too";
inline const std::map<std::string, const char*> kGlyphDifferences = {
    {"TlwgMono/TlwgMono-NoGSUB:5", kLoChula}, {"TlwgMono/TlwgMono-NoGSUB:6", kRuLu},
    {"TlwgMono/TlwgMono:1", kThaiGsub},       {"TlwgMono/TlwgMono:2", kThaiGsub},
    {"TlwgMono/TlwgMono:3", kThaiGsub},       {"TlwgMono/TlwgMono:4", kThaiGsub},
    {"TlwgMono/TlwgMono:5", kThaiGsub},
    {"KhmerMondulkiri:0", kSyllableCall}, {"KhmerMondulkiri:2", kSyllableCall},
    {"KhmerMondulkiri:3", kSyllableCall}, {"KhmerBusra:0", kSyllableCall},
    {"KhmerBusra:2", kSyllableCall},      {"KhmerBusra:3", kSyllableCall},
    {"NotoSansThai-Regular:7", kNikhahit}, {"NotoSerifThai-Regular:7", kNikhahit},
    {"NotoLoopedThai-Regular:7", kNikhahit}, {"Garuda:7", kNikhahit},
    {"Loma:7", kNikhahit}, {"Norasi:7", kNikhahit}, {"Waree:7", kNikhahit},
    {"TlwgMono/TlwgMono-NoGSUB:7", kNikhahit}, {"TlwgMono/TlwgMono:7", kNikhahit},
    {"NotoSansThai-NoGPOS:7", kNikhahit},
    {"NotoSansKhmer-Regular:4", kCircle}, {"NotoSerifKhmer-Regular:4", kCircle},
    {"KhmerOS:4", kCircle}, {"KhmerOSsys:4", kCircle},
    {"KhmerMondulkiri:4", kCircle}, {"KhmerBusra:4", kCircle},
};

}  // namespace seahost
