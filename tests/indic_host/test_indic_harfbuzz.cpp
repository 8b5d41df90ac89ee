// Indic words composed on the reference host with Debian's fonts against
// HarfBuzz (an oracle of this test only), glyphs and clusters. HarfBuzz
// takes a font's newer script tag when it has both, so it shapes a copy of
// the font that keeps only the tag the engine asked for; its agreement on
// the unmodified font is printed beside. On every font every
// word agrees but for the listed differences, each with its reason, and a
// listed one that agrees now fails too, on every font; the agreement per
// font is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZuComposerOnHost.h"
#include "ZuSkip.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>

#include "HarfBuzzGlyphs.h"

namespace {

using hosttest::Glyphs;
using hosttest::Show;
using hosttest::ToClustersOf;

Glyphs HarfBuzz(const std::string& path, const std::u32string& text, hb_script_t script) {
  return hosttest::HarfBuzzSubstitution(path, text, script);
}

#ifndef ZU_INDIC_COPIES_DIR
#define ZU_INDIC_COPIES_DIR "."
#endif
// This string and kNoto must stay above kScripts: its initializer calls Copy() and Noto(), which
// read them, and dynamic initialization inside one source file runs in the order of definition.
// Moved below, they would be read before they are constructed.
const std::string kCopies = ZU_INDIC_COPIES_DIR;
const std::string kNoto = "/usr/share/fonts/truetype/noto/";

// One row of the comparison. Where fPath and fCopy name the same file, the composer and HarfBuzz
// read one font, and the test shapes a word with HarfBuzz once instead of twice.
struct Font {
  std::string fPath;     // what the composer composes with
  std::string fCopy;     // the single-script copy HarfBuzz shapes
  // Used as a key twice: FindFont() looks the font up by it, and Differences() and kListedWhole
  // file their entries under it. It must be the name inside the font file, which the single-script
  // copies have of their own ("...-deva", "...-mlym"), or the lookup after AddPath() fails.
  const char* fName;     // PostScript name of fPath
  const char* fPackage;  // Debian package
};

struct Script {
  const char* fName;
  hb_script_t fHarfBuzz;
  std::vector<Font> fFonts;
  // A word's position here is its number in Differences(), counted from 0. Append new words at the
  // end; one put in the middle shifts the later ones, and their listed differences then point at
  // the wrong words.
  std::vector<std::u32string> fWords;
};

// Copy("Lohit-Odia", "orya") gives Lohit-Odia-orya.ttf in kCopies. The stem is that of the file
// and need not be the PostScript name: TibetanMachineUni against Tibetan_Machine_Uni.
std::string Copy(const std::string& stem, const char* tag) {
  return kCopies + "/" + stem + "-" + tag + ".ttf";
}

// An installed Noto font, and its copy keeping only `tag`.
Font Noto(const char* stem, const char* tag) {
  // The stem doubles as the PostScript name, so this helper fits fonts where the two agree; rows
  // where they do not, or from another directory, are written out in kScripts.
  return {kNoto + stem + ".ttf", Copy(stem, tag), stem, "fonts-noto-core"};
}

// Entries 0 to 29 are whole words and 30 to 37 the engine's clusters, which makes 31 the RA,
// virama and ZWJ case, 33 the ZWNJ case and 35 the lone matra in Differences().
const std::vector<std::u32string> kDevanagari = {
    U"नमस्ते", U"हिन्दी", U"कर्म", U"प्रकाश", U"क्षत्रिय", U"श्री", U"अंग", U"ट्रेन",
    U"किताब", U"भारत", U"विद्यालय", U"संस्कृत", U"ज्ञान", U"धर्म", U"राष्ट्र", U"स्त्री",
    U"उद्देश्य", U"पृथ्वी", U"कृपया", U"शुभकामना", U"महत्त्वपूर्ण", U"आत्मा", U"द्वार",
    U"शब्द", U"चिह्न", U"ऋषि", U"हृदय", U"दर्शन", U"कार्यक्रम", U"विश्वविद्यालय",
    // The engine's own clusters: reph, RA + virama + ZWJ, rakar, ZWNJ, a
    // pre-base matra, a lone matra, a bounding conjunct, a vowel with a
    // modifier.
    U"र्क", U"र्\u200Dक", U"क्र", U"क्\u200Cख", U"कि", U"े", U"द्द", U"अं",
};

// The tag given for a copy has to be the one the engine asks for on that font. With another tag
// HarfBuzz would run a different set of lookups, and a mismatch would tell nothing about the
// engine. A script's words are composed with all of its fonts, so a word added here may need an
// entry per font in Differences().
const Script kScripts[] = {
    {"Devanagari",
     HB_SCRIPT_DEVANAGARI,
     {Noto("NotoSansDevanagari-Regular", "dev2"),
      Noto("NotoSerifDevanagari-Regular", "dev2"),
      // Without "dev2" the cluster-model engine runs.
      {Copy("NotoSansDevanagari-Regular", "deva"), Copy("NotoSansDevanagari-Regular", "deva"),
       "NotoSansDevanagari-Regular-deva", "fonts-noto-core, python3-fonttools"},
      // Its "dev2" lacks "rkrf": the cluster-model engine asks for "deva".
      {"/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
       Copy("Lohit-Devanagari", "deva"), "Lohit-Devanagari", "fonts-lohit-deva"}},
     kDevanagari},
    {"Bengali",
     HB_SCRIPT_BENGALI,
     {Noto("NotoSansBengali-Regular", "beng"),
      Noto("NotoSerifBengali-Regular", "beng")},
     {U"বাংলা", U"ভাষা", U"কর্ম", U"প্রকাশ", U"ক্ষমা", U"স্কুল", U"বিদ্যালয়", U"রাষ্ট্র",
      U"শ্রী", U"কৌশল", U"কোথায়", U"জ্ঞান", U"সত্য", U"ধন্যবাদ", U"আমার", U"উৎসব",
      U"কে কে", U"আমি।", U"ক্র", U"ক্য", U"র্ক"}},
    {"Gurmukhi",
     HB_SCRIPT_GURMUKHI,
     {Noto("NotoSansGurmukhi-Regular", "guru"),
      Noto("NotoSerifGurmukhi-Regular", "guru")},
     {U"ਪੰਜਾਬੀ", U"ਗੁਰਮੁਖੀ", U"ਪ੍ਰਕਾਸ਼", U"ਸਿੱਖ", U"ਕਿਤਾਬ", U"ਧੰਨਵਾਦ", U"ਸ੍ਰੀ", U"ਦੁਨੀਆ",
      U"ਪਿਆਰ", U"ਕ੍ਰਿਸ਼ਨ", U"ਸਵਾਗਤ"}},
    {"Gujarati",
     HB_SCRIPT_GUJARATI,
     {Noto("NotoSansGujarati-Regular", "gujr"),
      Noto("NotoSerifGujarati-Regular", "gujr")},
     {U"ગુજરાતી", U"ભાષા", U"કર્મ", U"પ્રકાશ", U"ક્ષમા", U"શ્રી", U"વિદ્યાલય", U"રાષ્ટ્ર",
      U"ધન્યવાદ", U"સ્વાગત", U"કિતાબ", U"આભાર", U"છું।"}},
    {"Oriya",
     HB_SCRIPT_ORIYA,
     {// Only "ory2": the second Oriya engine.
      Noto("NotoSansOriya-Regular", "ory2"),
      // Its "ory2" lacks "haln": the first Oriya engine asks for "orya".
      {"/usr/share/fonts/truetype/lohit-oriya/Lohit-Odia.ttf", Copy("Lohit-Odia", "orya"),
       "Lohit-Odia", "fonts-lohit-orya"}},
     {U"ଓଡ଼ିଆ", U"ଭାଷା", U"କର୍ମ", U"ପ୍ରକାଶ", U"କ୍ଷମା", U"ଶ୍ରୀ", U"ବିଦ୍ୟାଳୟ", U"ରାଷ୍ଟ୍ର",
      U"ଧନ୍ୟବାଦ", U"କୌଣସି", U"କୋଣ", U"ଦୈ", U"ମୁଁ।",
      // WA, not in the engines' consonant table.
      U"ସ୍ୱର"}},
    {"Tamil",
     HB_SCRIPT_TAMIL,
     {Noto("NotoSansTamil-Regular", "taml"),
      Noto("NotoSerifTamil-Regular", "taml")},
     {U"தமிழ்", U"மொழி", U"கொண்டு", U"வேண்டும்", U"பொருள்", U"நாட்டு", U"ஸ்ரீ", U"கோயில்",
      U"க்ஷேத்திரம்", U"கௌரவம்", U"பள்ளி", U"இந்தியா", U"அம்மா", U"எழுத்து", U"சென்னை",
      U"நன்றி", U"வணக்கம்", U"உலகம்", U"கை", U"பெண்", U"கொ", U"க்கெ", U"கெள", U"ஃ"}},
    {"Telugu",
     HB_SCRIPT_TELUGU,
     {Noto("NotoSansTelugu-Regular", "telu"),
      Noto("NotoSerifTelugu-Regular", "telu")},
     {U"తెలుగు", U"భాష", U"కర్మ", U"ప్రకాశం", U"క్షమ", U"శ్రీ", U"విద్యాలయం", U"రాష్ట్రం",
      U"ధన్యవాదాలు", U"స్వాగతం", U"అమ్మ", U"హైదరాబాదు", U"సత్యం", U"పుస్తకం", U"కృష్ణ",
      U"క్షు", U"క్క్", U"క్గ్", U"కై", U"కంః"}},
    {"Kannada",
     HB_SCRIPT_KANNADA,
     {Noto("NotoSansKannada-Regular", "knda"),
      Noto("NotoSerifKannada-Regular", "knda")},
     {U"ಕನ್ನಡ", U"ಭಾಷೆ", U"ಕರ್ಮ", U"ಪ್ರಕಾಶ", U"ಕ್ಷಮೆ", U"ಶ್ರೀ", U"ವಿದ್ಯಾಲಯ", U"ರಾಷ್ಟ್ರ",
      U"ಧನ್ಯವಾದ", U"ಸ್ವಾಗತ", U"ಬೆಂಗಳೂರು", U"ಕೃಷ್ಣ", U"ಸತ್ಯ", U"ಪುಸ್ತಕ", U"ಕೋಟೆ",
      U"ಕೃ", U"ಕ್ಕೃ", U"ಕ್ಕ್ಕ್ಕ್ಕ್ಕ", U"ಕ‍ು", U"ರ್ಕಾ"}},
    {"Malayalam",
     HB_SCRIPT_MALAYALAM,
     {// "pref" under "mlm2": the second Malayalam engine.
      Noto("NotoSansMalayalam-Regular", "mlm2"),
      Noto("NotoSerifMalayalam-Regular", "mlm2"),
      // Without "mlm2" the first engine runs.
      {Copy("NotoSansMalayalam-Regular", "mlym"), Copy("NotoSansMalayalam-Regular", "mlym"),
       "NotoSansMalayalam-Regular-mlym", "fonts-noto-core, python3-fonttools"},
      {Copy("NotoSerifMalayalam-Regular", "mlym"), Copy("NotoSerifMalayalam-Regular", "mlym"),
       "NotoSerifMalayalam-Regular-mlym", "fonts-noto-core, python3-fonttools"}},
     {U"മലയാളം", U"ഭാഷ", U"ക്രമം", U"പ്രകാശം", U"കേരളം", U"വിദ്യാലയം", U"രാഷ്ട്രം",
      U"കൊണ്ടു", U"നന്ദി", U"സ്വാഗതം", U"അമ്മ", U"പുസ്തകം", U"കൃഷ്ണൻ", U"ശ്രീ", U"കൗതുകം",
      U"ക്ര", U"കെ", U"ക്കെ", U"കൌ", U"ക്യ"}},
    {"Sinhala",
     HB_SCRIPT_SINHALA,
     {Noto("NotoSansSinhala-Regular", "sinh"),
      Noto("NotoSerifSinhala-Regular", "sinh")},
     {U"සිංහල", U"භාෂාව", U"ශ්‍රී", U"ලංකාව", U"කොළඹ", U"ප්‍රකාශ",
      U"විද්‍යාලය", U"ස්තූතියි", U"අම්මා", U"පොත", U"ගෙදර", U"කෝපි", U"මහත්මයා",
      U"ර්‍ක", U"ර්‍කා", U"ක්‍ෂ", U"ක්ක", U"කො", U"ක්", U"ක්‍",
      U"ර්‍ක්"}},
    {"Tibetan",
     HB_SCRIPT_TIBETAN,
     {Noto("NotoSerifTibetan-Regular", "tibt"),
      {"/usr/share/fonts/truetype/tibetan-machine/TibetanMachineUni.ttf",
       Copy("TibetanMachineUni", "tibt"), "Tibetan_Machine_Uni", "fonts-tibetan-machine"}},
     {U"བོད་ཡིག", U"བཀྲ་ཤིས", U"བདེ་ལེགས།", U"སྒྲུབ", U"རྒྱལ་ཁབ", U"ལྷ་ས", U"སངས་རྒྱས",
      U"ཆོས", U"དགེ་འདུན", U"སློབ་གྲྭ", U"མི", U"ཡིད་ཆེས", U"བསྒྲུབས", U"གྷ", U"གྷྱ",
      U"ཀཱུ", U"ཀཱྀ", U"ཱྀ", U"ཨོཾ"}},
    {"Myanmar",
     HB_SCRIPT_MYANMAR,
     {// Its "mymr" holds only "rlig", "kern" and "mkmk".
      {"/usr/share/fonts/truetype/padauk/Padauk-Regular.ttf", Copy("Padauk-Regular", "mymr"),
       "Padauk-Regular", "fonts-sil-padauk"},
      // Only "mym2": the engine's calls find nothing; run for robustness.
      {kNoto + "NotoSansMyanmar-Regular.ttf", kNoto + "NotoSansMyanmar-Regular.ttf",
       "NotoSansMyanmar-Regular", "fonts-noto-core"}},
     {U"မြန်မာ", U"စာ", U"မင်္ဂလာပါ", U"ကျေးဇူး", U"ရန်ကုန်", U"သူ", U"ကို", U"ပညာ",
      U"နိုင်ငံ", U"ကောင်း", U"က္က", U"ကေ", U"ကု", U"ႀက"}},
};

// The differences, by font and word index, each with its reason.
const char* const kJoinerGlyph =
    "ZWNJ gets no glyph of its own; HarfBuzz keeps it as an invisible glyph";
const char* const kGroupMapping =
    "the log records a cluster as one group of its characters and glyphs, so a "
    "glyph inside it maps to the characters in proportion, here to one before the "
    "character where HarfBuzz's cluster of that glyph starts; the glyphs agree";
// Shared by two engines: word 35 of Devanagari on the cluster-model fonts and word 17 of Tibetan
// on both fonts. The "dev2" Noto fonts have no such entry, so there the lone matra has to match
// HarfBuzz.
const char* const kNoDottedCircle =
    "the cluster model puts a lone matra on no dotted circle; HarfBuzz adds one";
const char* const kHalfWithoutJoiner =
    "RA, virama and ZWJ give no reph and ask for \"half\" on RA and virama only; "
    "the appended ZWJ lies outside the range, and the font's eyelash RA needs it";
const char* const kModifierAfterMatra =
    "the Oriya engines emit the below matra before the vowel modifier, as typed; "
    "HarfBuzz puts the candrabindu before the U sign";
const char* const kBelowAfterPost =
    "the first Oriya engine emits below-base consonants after the post matra; "
    "HarfBuzz puts the below-base RA before the II sign";
const char* const kWholeClusterBelow =
    "the first Oriya engine asks for \"blwf\" over the whole cluster, and the font's "
    "below-form lookup precedes its reph lookup, so RA and virama take the below form";
const char* const kFormMatrixBase =
    "the first Oriya engine finds below-base consonants by its form matrix, not by "
    "the font: SSA and TTA stay base or pre-base, and \"blwf\" over the whole "
    "cluster gives the consonant before them its below form instead";
const char* const kWaNotConsonant =
    "the Oriya engines' consonant table predates WA (U+0B71), so the virama before "
    "it forms no conjunct with it; HarfBuzz gives WA its below-base form";
// Tamil, Malayalam and Sinhala.
const char* const kAkhnOverConsonants =
    "the engines ask for \"akhn\" over the consonants and their viramas only, so "
    "the font's SHRII ligature, an \"akhn\" rule over SA, virama, RA and the II "
    "sign, cannot form; HarfBuzz applies \"akhn\" to the whole syllable";
// Word 15 shows it alone: from KA, virama, RA the engine makes the RA sign and then KA, HarfBuzz
// KA and then the RA sign.
const char* const kVattuBeforeBase =
    "the first Malayalam engine generates a vattu RA and its virama before the "
    "consonant that carries it, with \"pstf\" on the pair, so the RA sign stands "
    "before the base, where the script draws it; HarfBuzz shapes the \"mlym\" copy "
    "with the sign after the base";
const char* const kFinalJoinerGlyph =
    "a ZWJ that ends a dead cluster gets no glyph of its own; HarfBuzz keeps it as "
    "an invisible space glyph";
// Word 20 is RA, AL-LAKUNA, ZWJ, KA, AL-LAKUNA. Word 13, which lacks the last sign, is not listed:
// there the engine has to agree with HarfBuzz.
const char* const kRepayaAfterDeadBase =
    "a Sinhala dead cluster generates its base with the AL-LAKUNA before the "
    "repaya, so the font's KA + repaya ligature cannot form and KA takes its "
    "AL-LAKUNA form; HarfBuzz puts the repaya directly after the base";
const char* const kTibetanSignOutside =
    "the Tibetan letter table classes U+0F7E and U+0F7F as signs outside any "
    "cluster, so the cluster's \"ccmp\" never sees the vowel sign before one: "
    "the font's ligature of U+0F7C with U+0F7E is not formed (Tibetan Machine "
    "Uni joins the vowel sign with its base instead)";
// Kannada.
const char* const kKannadaBelowBaseLimit =
    "the Kannada engine takes at most three below-base consonants, so in a cluster of "
    "six the third consonant is the base and the two before it come first, in text "
    "order, as virama forms; HarfBuzz keeps the first consonant as the base with five "
    "below-base forms after it";
const char* const kKannadaJoinerAfterConsonant =
    "ZWJ after a Kannada consonant continues the cluster and gets no glyph of its own; "
    "HarfBuzz keeps it on this font as an invisible space glyph";
// Flattens the lists below into one map from "font:index" to its reason, for instance
// "Lohit-Odia:12". The test builds the same string for the word it has just compared, so the two
// spellings must stay the same.
std::map<std::string, const char*> Differences() {
  std::map<std::string, const char*> table;
  auto list = [&](const char* font, std::initializer_list<int> words, const char* reason) {
    // Assignment, not insertion: if a font and word are listed twice, the later reason silently
    // replaces the earlier one.
    for (int word : words) table[std::string(font) + ":" + std::to_string(word)] = reason;
  };
  for (const char* font : {"NotoSansDevanagari-Regular", "NotoSerifDevanagari-Regular"}) {
    list(font, {33}, kJoinerGlyph);
    // Word 31, RA with virama and ZWJ, differs here in its cluster mapping alone; on the
    // cluster-model fonts below it carries another reason, because there the half form itself is
    // not made.
    list(font, {0, 1, 11, 16, 17, 20, 21, 23, 31}, kGroupMapping);
  }
  // The cluster-model Devanagari engine.
  for (const char* font : {"NotoSansDevanagari-Regular-deva", "Lohit-Devanagari"}) {
    list(font, {33}, kJoinerGlyph);
    list(font, {0, 1, 11, 16, 17, 20, 21, 23}, kGroupMapping);
    list(font, {31}, kHalfWithoutJoiner);
    list(font, {35}, kNoDottedCircle);
  }
  for (const char* font : {"NotoSansGujarati-Regular", "NotoSerifGujarati-Regular"})
    list(font, {8, 9}, kGroupMapping);
  list("NotoSansOriya-Regular", {12}, kModifierAfterMatra);
  list("Lohit-Odia", {12}, kModifierAfterMatra);
  // Both Oriya engines show this one, whereas words 2, 4, 5 and 7 are listed for Lohit-Odia alone:
  // Noto Sans Oriya runs the second engine, which has to agree with HarfBuzz on them.
  for (const char* font : {"NotoSansOriya-Regular", "Lohit-Odia"}) list(font, {13}, kWaNotConsonant);
  list("Lohit-Odia", {5}, kBelowAfterPost);
  list("Lohit-Odia", {2}, kWholeClusterBelow);
  list("Lohit-Odia", {4, 7}, kFormMatrixBase);
  // Tamil, Malayalam and Sinhala.
  list("NotoSansTamil-Regular", {8, 10, 11, 12, 14, 15, 16, 21}, kGroupMapping);
  list("NotoSerifTamil-Regular", {6}, kAkhnOverConsonants);
  // The unmodified Noto Malayalam fonts have no entry at all: with "mlm2" the second engine runs,
  // and all its words have to agree.
  for (const char* font : {"NotoSansMalayalam-Regular-mlym", "NotoSerifMalayalam-Regular-mlym"}) {
    list(font, {2, 3, 6, 13, 15}, kVattuBeforeBase);
    list(font, {11, 12}, kGroupMapping);
  }
  for (const char* font : {"NotoSansSinhala-Regular", "NotoSerifSinhala-Regular"}) {
    list(font, {8, 12, 16}, kGroupMapping);
    list(font, {19}, kFinalJoinerGlyph);
    list(font, {20}, kRepayaAfterDeadBase);
  }
  // Tibetan.
  for (const char* font : {"NotoSerifTibetan-Regular", "Tibetan_Machine_Uni"}) {
    list(font, {17}, kNoDottedCircle);
    list(font, {18}, kTibetanSignOutside);
  }
  // Kannada.
  for (const char* font : {"NotoSansKannada-Regular", "NotoSerifKannada-Regular"})
    list(font, {17}, kKannadaBelowBaseLimit);
  // On Noto Serif Kannada HarfBuzz drops the ZWJ as well.
  list("NotoSansKannada-Regular", {18}, kKannadaJoinerAfterConsonant);
  return table;
}
const std::map<std::string, const char*> kDifferences = Differences();

// Fonts whose every word is listed with one reason: HarfBuzz's output is
// only printed beside ours, and each word must give every character the
// font's nominal glyph, in the engine's order, which for these words is
// the typed one (U+1031 stays after its consonant, the medials stand
// outside clusters, a cluster holds one vowel sign). At least one word
// must still differ.
const std::map<std::string, const char*> kListedWhole = {
    {"NotoSansMyanmar-Regular",
     "its features are only under \"mym2\", which the Myanmar engine never asks "
     "for, so its calls find nothing there"}};

// Maps each character through the font's cmap with no substitution, which is what a run looks like
// when no feature takes effect. The result has one id per character, in text order, and 0 where
// the font has no glyph. It belongs on fPath, the font the composer used, not on the HarfBuzz
// copy.
std::vector<int> NominalGlyphs(const std::string& path, const std::u32string& text) {
  // A file that cannot be read gives HarfBuzz's empty blob, not null, so the code below still runs
  // and yields zeros, which the caller's count of 0 ids catches.
  hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  std::vector<int> ids;
  for (char32_t c : text) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font, c, &glyph);
    ids.push_back(static_cast<int>(glyph));
  }
  // The font holds a reference to the face and the face one to the blob; these calls give back the
  // three references made above, without which each call would leave a loaded font behind.
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return ids;
}

class IndicOnHost : public ZuComposerOnHost {};

TEST_F(IndicOnHost, WordsMatchHarfBuzzOnTheEnginesScript) {
  // `seen` collects the listed keys that did differ and `composed` the fonts this machine has. The
  // closing loop needs both: an entry is demanded when its font was composed, so an absent package
  // does not fail its entries.
  std::set<std::string> seen, composed;
  for (const Script& script : kScripts) {
    for (const Font& font : script.fFonts) {
      if (!std::filesystem::exists(font.fPath) || !std::filesystem::exists(font.fCopy)) {
        ZU_NOTE_MISSING() << font.fPath << " or its copy is missing (" << font.fPackage << ")";
        continue;
      }
      ZuFontDict* dict = fAccess.FindFont(font.fName);
      if (!dict) {
        // AddPath() runs just for a name the access does not know yet. The lookup after it then
        // checks fName: a file that loads under another PostScript name ends the test at the
        // ASSERT_NE below, and with it the remaining fonts and the closing loop.
        ASSERT_GE(fAccess.AddPath(font.fPath), 1) << font.fPath;
        dict = fAccess.FindFont(font.fName);
      }
      ASSERT_NE(dict, nullptr) << font.fName;
      composed.insert(font.fName);
      bool copied = font.fCopy != font.fPath;
      int agree = 0, agreeOriginal = 0;
      auto whole = kListedWhole.find(font.fName);
      for (size_t k = 0; k < script.fWords.size(); ++k) {
        const std::u32string& word = script.fWords[k];
        Composed line = ComposeLine(dict, word);
        ASSERT_FALSE(line.ids.empty()) << font.fName << ":" << k;
        Glyphs ours{line.ids, line.clusters};
        Glyphs theirs = HarfBuzz(font.fCopy, word, script.fHarfBuzz);
        Glyphs original = copied ? HarfBuzz(font.fPath, word, script.fHarfBuzz) : theirs;
        // Copied before ToClustersOf() is called, so the comparison with the unmodified font
        // starts from the engine's own clusters and not from `ours` as the first call leaves it.
        Glyphs forOriginal = ours;
        ToClustersOf(ours, theirs);
        ToClustersOf(forOriginal, original);
        // Adds 1 or 0. The total is printed and no expectation rests on it, since on the
        // unmodified font HarfBuzz may choose the other script tag.
        agreeOriginal += forOriginal == original;
        std::string key = std::string(font.fName) + ":" + std::to_string(k);
        auto listed = kDifferences.find(key);
        // This branch fills no `seen`, so a font in kListedWhole must have no entry in
        // Differences() as well: the closing loop would report it as not met.
        if (whole != kListedWhole.end()) {
          agree += ours == theirs;
          std::vector<int> nominal = NominalGlyphs(font.fPath, word);
          EXPECT_EQ(line.ids, nominal) << key << " does not keep the nominal glyphs";
          // Without this a character the font lacks would be 0 on both sides and pass as kept.
          EXPECT_EQ(std::count(nominal.begin(), nominal.end(), 0), 0) << key;
          if (ours != theirs)
            std::printf("  listed whole: %s ours %s HarfBuzz %s\n", key.c_str(),
                        Show(ours).c_str(), Show(theirs).c_str());
        } else if (ours == theirs) {
          ++agree;
          EXPECT_EQ(listed, kDifferences.end()) << key << " is listed but agrees now";
        } else {
          EXPECT_NE(listed, kDifferences.end())
              << key << " differs: ours " << Show(ours) << " HarfBuzz " << Show(theirs);
          if (listed != kDifferences.end()) seen.insert(key);
        }
      }
      if (whole != kListedWhole.end()) {
        // Myanmar has 14 words: 13 agreeing would still pass, 14 would fail because the listed
        // reason no longer explains anything.
        EXPECT_LT(agree, static_cast<int>(script.fWords.size()))
            << font.fName << " is listed whole but agrees now: " << whole->second;
      }
      std::printf("%s %s: %d of %zu words agree with HarfBuzz on the copy, %d on the "
                  "unmodified font\n",
                  script.fName, font.fName, agree, script.fWords.size(), agreeOriginal);
    }
  }
  // Catches what the word loop cannot: an index past the end of the word list, such as Tibetan 19
  // where the last word is 18, belongs to no word and would otherwise stay unnoticed.
  for (const auto& [key, reason] : kDifferences) {
    // Cuts at the last colon: "Lohit-Odia:12" gives "Lohit-Odia".
    if (composed.count(key.substr(0, key.rfind(':')))) {
      EXPECT_EQ(seen.count(key), 1u) << key << " is listed but was not met: " << reason;
    }
  }
}

}  // namespace
#endif
