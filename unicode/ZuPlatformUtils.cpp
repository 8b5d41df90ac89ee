/*
 * Converts between language codes, script numbers, code pages, charsets and OpenType tags, picks a
 * Macintosh code page for UTF-16 text, and answers a fixed set of platform facts. The conversions
 * are stateless switches and table lookups; a language code carries its table row in the low byte
 * and a sub-language in the high byte. The Macintosh choice intersects one mask of encodings per
 * text unit and turns what is left into a code page. The platform facts are static members, filled
 * once by the first getter that needs them, so Init has to run before that getter if the host's
 * lock is to bracket the set-up.
 */
#include "zuvari/ZuPlatformUtils.h"

#include <mutex>

#include "zuvari/ZuMultiProcessing.h"

// ---------------------------------------------------------------------------
// Language and script tables.

const char* const gLanguageChineseTags[kZuChineseSubLanguageCount] = {
    "ZHT ", "ZHT ", "ZHS ", "ZHT ", "ZHT "};
// Indexed by the high byte of the language code; 0x021E is row 30 with sub-language 2 and gives
// "NYN ".
const char* const gLanguageNorwegianTags[kZuNorwegianSubLanguageCount] = {
    "NOR ", "NOR ", "NYN "};
const char* const gLanguageSorbianWendishTags[kZuSorbianSubLanguageCount] = {
    "USB ", "USB ", "LSB "};

// The position of a row is the low byte of the language code, so a row inserted in the middle
// would shift the languages after it. Tags are four characters padded with spaces. Where the last
// column is set, the sub-language picks the language tag and the one in the row is the fallback.
const ZuLanguageTagRow gLanguageTags[kZuLanguageRowCount] = {
    {0, "DFLT", "dflt", nullptr},                 // 0 default
    {4, "arab", "ARA ", nullptr},                 // 1 Arabic
    {0, "latn", "AFK ", nullptr},                 // 2 Afrikaans
    {29, "latn", "SQI ", nullptr},                // 3 Albanian
    {0, "latn", "EUQ ", nullptr},                 // 4 Basque
    {7, "cyrl", "BGR ", nullptr},                 // 5 Bulgarian
    {7, "cyrl", "BEL ", nullptr},                 // 6 Belarusian
    {0, "latn", "CAT ", nullptr},                 // 7 Catalan
    {2, "hani", "ZHT ", gLanguageChineseTags},    // 8 Chinese
    {29, "latn", "HRV ", nullptr},                // 9 Croatian
    {29, "latn", "CSY ", nullptr},                // 10 Czech
    {0, "latn", "DAN ", nullptr},                 // 11 Danish
    {0, "latn", "NLD ", nullptr},                 // 12 Dutch
    {0, "latn", "ENG ", nullptr},                 // 13 English
    {29, "latn", "ETI ", nullptr},                // 14 Estonian
    {0, "latn", "FOS ", nullptr},                 // 15 Faroese
    {4, "arab", "FAR ", nullptr},                 // 16 Farsi
    {0, "latn", "FIN ", nullptr},                 // 17 Finnish
    {0, "latn", "FRA ", nullptr},                 // 18 French
    {0, "latn", "DEU ", nullptr},                 // 19 German
    {6, "grek", "ELL ", nullptr},                 // 20 Greek
    {5, "hebr", "IWR ", nullptr},                 // 21 Hebrew
    {29, "latn", "HUN ", nullptr},                // 22 Hungarian
    {79, "latn", "ISL ", nullptr},                // 23 Icelandic
    {0, "latn", "IND ", nullptr},                 // 24 Indonesian
    {0, "latn", "ITA ", nullptr},                 // 25 Italian
    {1, "hani", "JAN ", nullptr},                 // 26 Japanese
    {3, "hang", "KOR ", nullptr},                 // 27 Korean
    {29, "latn", "LVI ", nullptr},                // 28 Latvian
    {29, "latn", "LTH ", nullptr},                // 29 Lithuanian
    {0, "latn", "NOR ", gLanguageNorwegianTags},  // 30 Norwegian
    {29, "latn", "PLK ", nullptr},                // 31 Polish
    {0, "latn", "PTG ", nullptr},                 // 32 Portuguese
    {83, "latn", "ROM ", nullptr},                // 33 Romanian
    {7, "cyrl", "RUS ", nullptr},                 // 34 Russian
    {29, "latn", "SKY ", nullptr},                // 35 Slovak
    {29, "latn", "SLV ", nullptr},                // 36 Slovenian
    {7, "cyrl", "SRB ", nullptr},                 // 37 Serbian
    {0, "latn", "ESP ", nullptr},                 // 38 Spanish
    {0, "latn", "SVE ", nullptr},                 // 39 Swedish
    {21, "thai", "THA ", nullptr},                // 40 Thai
    {81, "latn", "TRK ", nullptr},                // 41 Turkish
    {84, "cyrl", "UKR ", nullptr},                // 42 Ukrainian
    {9, "deva", "HIN ", nullptr},                 // 43 Hindi
    {9, "deva", "SAN ", nullptr},                 // 44 Sanskrit
    {9, "deva", "MAR ", nullptr},                 // 45 Marathi
    {9, "deva", "NEP ", nullptr},                 // 46 Nepali
    {9, "deva", "UKR ", nullptr},                 // 47 a Devanagari language
    {9, "deva", "KOK ", nullptr},                 // 48 Konkani
    {9, "deva", "SND ", nullptr},                 // 49 Sindhi
    {13, "beng", "BEN ", nullptr},                // 50 Bengali
    {13, "beng", "ASM ", nullptr},                // 51 Assamese
    {13, "beng", "MNI ", nullptr},                // 52 Manipuri
    {10, "guru", "PAN ", nullptr},                // 53 Punjabi
    {11, "gujr", "GUJ ", nullptr},                // 54 Gujarati
    {12, "orya", "ORI ", nullptr},                // 55 Oriya
    {14, "taml", "TAM ", nullptr},                // 56 Tamil
    {15, "telu", "TEL ", nullptr},                // 57 Telugu
    {16, "knda", "KAN ", nullptr},                // 58 Kannada
    {17, "mlym", "MAL ", nullptr},                // 59 Malayalam
    {86, "syrc", "SYR ", nullptr},                // 60 Syriac
    {87, "thaa", "DHV ", nullptr},                // 61 Dhivehi
    {4, "arab", "URD ", nullptr},                 // 62 Urdu
    {28, "ethi", "GEZ ", nullptr},                // 63 Ge'ez
    {0, "latn", "VIT ", nullptr},                 // 64 Vietnamese
    {22, "lao ", "LAO ", nullptr},                // 65 Lao
    {20, "khmr", "KHMR", nullptr},                // 66 Khmer
    {4, "arab", "PAS ", nullptr},                 // 67 Pashto
    {24, "armn", "HVE ", nullptr},                // 68 Armenian
    {89, "cher", "CHR ", nullptr},                // 69 Cherokee
    {0, "latn", "USB ", gLanguageSorbianWendishTags},  // 70 Sorbian
    {7, "cyrl", "MKD ", nullptr},                 // 71 Macedonian
    {26, "tibt", "BOD ", nullptr},                // 72 Tibetan
    {4, "arab", "UYG ", nullptr},                 // 73 Uyghur
    {19, "mymr", "MYA ", nullptr},                // 74 Burmese
    {27, "mong", "MON ", nullptr},                // 75 Mongolian
    {18, "sinh", "SIN ", nullptr},                // 76 Sinhalese
    {0, "DFLT", "dflt", nullptr},                 // 77 default
};

// Parallel to the language rows 0 to 76, and coarser than LanguageToScript: Croatian (9) is 0 here
// but 29 there, Turkish (41) is 0 here but 81 there, and Chinese is 2 whatever its sub-language.
const int16_t gLanguageToShapingScript[77] = {
    0,  4,  0,  0,  0,  7,  7,  0,  2,  0,  0,  0,  0,  0,  0,  0,  4,  0,  0,  0,
    6,  5,  0,  0,  0,  0,  1,  3,  0,  0,  0,  0,  0,  0,  7,  0,  0,  0,  0,  0,
    21, 0,  7,  9,  9,  9,  9,  9,  9,  9,  13, 13, 13, 10, 11, 12, 14, 15, 16, 17,
    86, 87, 4,  28, 0,  22, 20, 4,  24, 89, 0,  7,  26, 4,  19, 27, 0};

// Two script ranges packed together: scripts 0 to 31 sit at their own index, and 79 to 89 follow
// at 32 to 42. ScriptOTTag does the matching index arithmetic, so both must change together.
const char* const gScriptTags[43] = {
    "latn", "hani", "hani", "hang", "arab", "hebr", "grek", "cyrl", "arab",
    "deva", "guru", "gujr", "orya", "beng", "taml", "telu", "knda", "mlym",
    "sinh", "mymr", "khmr", "thai", "lao ", "geor", "armn", "hani", "tibt",
    "mong", "ethi", "latn", "latn", "arab",
    // 79-89
    "latn", "latn", "latn", "latn", "latn", "cyrl", "latn", "syrc", "thaa",
    "yi  ", "cher"};

// ---------------------------------------------------------------------------
// Script and code-page maps.

ZuPlatformUtils::ZuPlatformUtils() {
  // Both members are static, so constructing an object clears the process-wide lock and host
  // interface; Init has to come afterwards for its lock to stay in use.
  fLock = nullptr;
  fMulti = nullptr;
}

// The shared lock is not released here; Term does that.
ZuPlatformUtils::~ZuPlatformUtils() {}

int ZuPlatformUtils::ScriptToMacCodePage(short script) {
  switch (script) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 21: case 25:
    case 29: case 79: case 81: case 82:
      // For these scripts the code page is the script number on top of 10000, so 7 gives 10007 and
      // 29 gives 10029. Scripts 83 and 84 break the pattern and have their own cases.
      return 10000 + script;
    case 83: return 10010;
    case 84: return 10017;
    default: return 10000;
  }
}

// Several scripts share a page, so the way back through CodePageToScript can lose the script: 83
// gives 1250, which maps back to 29.
int ZuPlatformUtils::ScriptToWinCodePage(short script) {
  switch (script) {
    case 1: return 932;
    case 2: return 950;
    case 3: return 949;
    case 4: return 1256;
    case 5: return 1255;
    case 6: return 1253;
    case 7: case 84: return 1251;
    case 21: return 874;
    case 25: return 936;
    case 29: case 82: case 83: return 1250;
    case 30: return 1258;
    case 81: return 1254;
    case 85: return 1257;
    default: return 1252;
  }
}

// The ISO 8859 pages are written as 8859 followed by the part number, so part 5 is 88595 and part
// 16 is 885916. Scripts 1, 2, 3, 21, 25 and 30 get the same numbers as in ScriptToWinCodePage.
int ZuPlatformUtils::ScriptToISOCodePage(short script) {
  switch (script) {
    case 1: return 932;
    case 2: return 950;
    case 3: return 949;
    case 4: return 88596;
    case 5: return 88598;
    case 6: return 88597;
    case 7: case 84: return 88595;
    case 21: return 874;
    case 25: return 936;
    case 29: case 82: return 88592;
    case 30: return 1258;
    case 81: return 88599;
    case 83: return 885916;
    case 85: return 885915;
    default: return 88591;
  }
}

// The general answer is the ISO one: script 7 gives 88595 here, not 1251.
int ZuPlatformUtils::ScriptToCodePage(short script) {
  return ScriptToISOCodePage(script);
}

// Accepts the numbers of all three script-to-page maps and some further ones. An unknown page
// gives 0, the same answer as 1252 or 88591, so 0 does not tell whether the page was recognised.
short ZuPlatformUtils::CodePageToScript(int codePage) {
  switch (codePage) {
    case 708: case 720: case 864: case 1256: case 10004:
    case 10100: case 10101: case 10102: case 10103:
      return 4;
    case 852: case 1250: case 10029: case 88592:
      return 29;
    case 862: case 1255: case 10005: case 12551: case 88598: case 100051:
    case 885981:
      return 5;
    case 866: case 1251: case 10007: case 20866: case 21866: case 88595:
      return 7;
    case 874: case 10021: return 21;
    case 932: case 10001: return 1;
    case 936: case 10025: return 25;
    case 949: case 10003: return 3;
    case 950: case 10002: return 2;
    case 1253: case 10006: case 10200: case 88597: return 6;
    case 1254: case 10081: case 88599: return 81;
    case 1257: case 88594: case 885910: case 885913: case 885915: return 85;
    case 1258: return 30;
    case 10010: case 885916: return 83;
    case 10017: return 84;
    case 10079: return 79;
    case 10082: return 82;
    default: return 0;
  }
}

// Has no cases for 77 to 94, which CharsetToScript does map: 78 gives 1252 here but script 1
// there. The two answers for one charset therefore need not belong together.
int ZuPlatformUtils::CharsetToCodePage(int charset) {
  switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 1252;  // 0 (ANSI) and everything unknown
  }
}

// Many to one: 84, 178, 179 and 180 all give script 4, and ScriptToCharset answers 178 for it.
short ZuPlatformUtils::CharsetToScript(int charset) {
  switch (charset) {
    case 77: case 161: return 6;
    case 78: case 128: return 1;
    case 79: case 129: return 3;
    case 80: case 134: return 25;
    case 81: case 136: return 2;
    case 83: case 177: case 181: return 5;
    case 84: case 178: case 179: case 180: return 4;
    case 88: case 238: return 29;
    case 89: case 204: return 7;
    case 90: return 84;
    case 91: return 79;
    case 92: case 162: return 81;
    case 93: return 82;
    case 94: return 83;
    case 163: return 30;
    case 186: return 85;
    case 222: return 21;
    default: return 0;
  }
}

// Scripts without a case give 0, so a round trip can lose the script: charset 90 gives script 84,
// which comes back as charset 0.
int ZuPlatformUtils::ScriptToCharset(short script) {
  switch (script) {
    case 1: return 128;
    case 2: return 136;
    case 3: return 129;
    case 4: return 178;
    case 5: return 177;
    case 6: return 161;
    case 7: return 204;
    case 21: return 222;
    case 25: return 134;
    case 29: return 238;
    case 30: return 163;
    case 81: return 162;
    case 85: return 186;
    default: return 0;
  }
}

// By the language table these are the scripts of Arabic, Hebrew, Syriac and Dhivehi.
bool ZuPlatformUtils::IsRTLScript(short script) {
  return script == 4 || script == 5 || script == 86 || script == 87;
}

// ---------------------------------------------------------------------------
// Language maps.

short ZuPlatformUtils::LanguageToShapingScript(unsigned short language) {
  unsigned row = language & 0xFF;
  // The bound is the length of the array; rows from 77 up give 0 instead of reading past its end.
  return row < 77 ? gLanguageToShapingScript[row] : 0;
}

// Finer than the shaping script: Central European languages get 29 and Turkish 81 where shaping
// treats them as 0. Unknown rows give 0.
short ZuPlatformUtils::LanguageToScript(unsigned short language) {
  unsigned row = language & 0xFF;
  switch (row) {
    case 1: case 16: case 62: case 67: case 73: return 4;
    case 5: case 6: case 34: case 42: case 71: return 7;
    // Sub-language 1 selects script 2 and any other, 0 included, selects 25: 0x0108 gives 2, while
    // plain 8 and 0x0208 give 25. LanguageToCodePage splits Chinese the same way.
    case 8: return (language >> 8) == 1 ? 2 : 25;
    case 9: case 10: case 14: case 22: case 28: case 29: case 31: case 33:
    case 35: case 36: case 37:
      return 29;
    case 20: return 6;
    case 21: return 5;
    case 26: return 1;
    case 27: return 3;
    case 40: return 21;
    case 41: return 81;
    case 43: case 44: case 45: case 46: case 47: case 48: case 49: return 9;
    case 50: case 51: case 52: return 13;
    case 53: return 10;
    case 54: return 11;
    case 55: return 12;
    case 56: return 14;
    case 57: return 15;
    case 58: return 16;
    case 59: return 17;
    case 60: return 86;
    case 61: return 87;
    case 63: return 28;
    case 64: return 30;
    case 65: return 22;
    case 66: return 20;
    case 68: return 24;
    case 69: return 89;
    case 72: return 26;
    case 74: return 19;
    case 75: return 27;
    case 76: return 18;
    default: return 0;
  }
}

// Not the same as chaining LanguageToScript and ScriptToCodePage: Estonian (14) is script 29,
// whose page is 88592, but gets 885915 here. Languages without a case, such as Hindi, get 1252.
int ZuPlatformUtils::LanguageToCodePage(unsigned short language) {
  unsigned row = language & 0xFF;
  switch (row) {
    case 0: case 2: case 3: case 4: case 7: case 11: case 12: case 13: case 15:
    case 17: case 18: case 19: case 23: case 24: case 25: case 30: case 32:
    case 38: case 39:
      return 88591;
    case 1: case 16: return 88596;
    case 5: case 6: case 34: case 42: return 88595;
    case 8: return (language >> 8) == 1 ? 950 : 936;
    case 9: case 10: case 22: case 31: case 35: case 36: case 37: return 88592;
    case 14: case 28: case 29: return 885915;
    case 20: return 88597;
    case 21: return 88598;
    case 26: return 932;
    case 27: return 949;
    case 33: return 885916;
    case 40: return 874;
    case 41: return 88599;
    case 64: return 1258;
    default: return 1252;
  }
}

ZuDigitSet ZuPlatformUtils::LanguageToDigitSet(unsigned short language,
                                               bool native) {
  // Languages in this first switch get their own digits whether or not native is set. Because the
  // high byte is not masked off, 0x0101 matches no case and ends up Western.
  switch (language) {  // the whole code: a sub-language gives Western
    case 1: return kZuDigitsHindi;
    case 16: return kZuDigitsFarsi;
    case 40: return kZuDigitsThai;
    case 65: return kZuDigitsLao;
    case 66: return kZuDigitsKhmer;
    case 72: return kZuDigitsTibetan;
    default: break;
  }
  // The flag matters just for languages 43 to 59: Hindi (43) gives Devanagari digits with it and
  // Western ones without.
  if (native) {
    switch (language) {
      case 43: case 44: case 45: case 46: case 47: case 48: case 49:
        return kZuDigitsDevanagari;
      case 50: case 51: case 52: return kZuDigitsBengali;
      case 53: return kZuDigitsGurmukhi;
      case 54: return kZuDigitsGujarati;
      case 55: return kZuDigitsOriya;
      case 56: return kZuDigitsTamil;
      case 57: return kZuDigitsTelugu;
      case 58: return kZuDigitsKannada;
      case 59: return kZuDigitsMalayalam;
      default: break;
    }
  }
  return kZuDigitsWestern;
}

const ZuLanguageTagRow& ZuPlatformUtils::LanguageRow(unsigned short language) {
  unsigned row = language & 0xFF;
  // A low byte past the table falls back to row 0, so callers get a valid reference for any code.
  // The cast keeps the comparison unsigned.
  return gLanguageTags[row < unsigned(kZuLanguageRowCount) ? row : 0];
}

const char* ZuPlatformUtils::LanguageOTScriptTag(unsigned short language) {
  return LanguageRow(language).fOTScript;
}

const char* ZuPlatformUtils::LanguageOTLanguageTag(unsigned short language) {
  const ZuLanguageTagRow& row = LanguageRow(language);
  // Most rows have no sub-language table, and for them the high byte is ignored.
  if (!row.fSubLanguageTags) return row.fOTLanguage;
  // The pointer does not carry a length, so the count is found by asking which table it is.
  // Another sub-language table would need a branch of its own, or the Sorbian count would be used
  // as its bound.
  int count = row.fSubLanguageTags == gLanguageChineseTags
                  ? kZuChineseSubLanguageCount
              : row.fSubLanguageTags == gLanguageNorwegianTags
                  ? kZuNorwegianSubLanguageCount
                  : kZuSorbianSubLanguageCount;
  unsigned sub = language >> 8;
  // A sub-language beyond the table gets the row's own tag, which for row 30 is "NOR ".
  return sub < unsigned(count) ? row.fSubLanguageTags[sub] : row.fOTLanguage;
}

const char* ZuPlatformUtils::ScriptOTTag(short script) {
  if (script >= 0 && script <= 31) return gScriptTags[script];
  // 47 is the gap between the two ranges: 79 becomes index 32 and 84 becomes 37, "cyrl". Negative
  // scripts, 32 to 78 and those above 89 fall through to "latn".
  if (script >= 79 && script <= 89) return gScriptTags[script - 47];
  return "latn";
}

// ---------------------------------------------------------------------------
// Best Macintosh encoding.

namespace {
// The index is the bit number in the encoding masks: bit 1 is 10004, bit 7 is 10029. Reordering
// would change the meaning of the masks in gMacBestEncodingTable and of the 0x0002 in
// GetCPsFromChar.
constexpr int kMacMaskCodePages[11] = {10000, 10004, 10005, 10006,
                                       10007, 10010, 10017, 10029,
                                       10079, 10081, 10082};
}

// Answers the set of Macintosh encodings for one UTF-16 unit. On false the mask is left unwritten,
// so a caller must not read it.
bool ZuPlatformUtils::GetCPsFromChar(unsigned short ch, unsigned short* mask) {
  if (!mask) return false;
  // Directional formatting characters fit wherever a space does.
  if (ch >= 0x202A && ch <= 0x202E) ch = 0x0020;
  // Arabic-Indic digits and signs: only the Arabic encoding has them.
  if (ch >= 0x0660 && ch <= 0x066D) {
    *mask = 0x0002;
    // One bit settles the choice at once when 10004 is still possible. If it was already ruled
    // out, the intersection is empty and the scan passes over this unit.
    return true;
  }
  // Binary search over rows of first unit, last unit and mask, both ends inclusive. It depends on
  // the rows being sorted and not overlapping.
  int low = 0, high = gMacMaskTableSize - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    const unsigned short* e = gMacBestEncodingTable[mid];
    if (ch < e[0]) {
      high = mid - 1;
    } else if (ch > e[1]) {
      low = mid + 1;
    } else {
      *mask = e[2];
      return true;
    }
  }
  return false;
}

// Narrows the running set and tells whether exactly one encoding is left. It can leave the set at
// zero, which answers false; the scanning loop undoes that itself.
bool ZuPlatformUtils::ProcessMask(unsigned short* acc, unsigned short mask) {
  if (!acc) return false;
  *acc &= mask;
  // Clearing the lowest bit leaves zero when one bit was set: 0x0080 & 0x007F is 0, while 0x0082 &
  // 0x0081 is 0x0080. The test against zero is needed because an empty set would pass too.
  return *acc != 0 && (*acc & (*acc - 1)) == 0;
}

// Returns 0 once the text has narrowed to one encoding, otherwise the number of units taken in.
// Empty or null text, or a first unit without a table row, also returns 0, so the mask has to be
// looked at to tell these apart.
int ZuPlatformUtils::GetCodesPageMaskFromUnicodeString(
    const unsigned short* text, int count, unsigned short* mask) {
  // All bits set means nothing is ruled out yet; this value is handed back if no unit contributes.
  unsigned short acc = 0xFFFF;
  bool single = false;
  int i = 0;
  if (!text) count = 0;
  for (; i < count && !single; ++i) {
    unsigned short m;
    // A unit without a row ends the scan. The units after it have no say, and the set found so far
    // stands.
    if (!GetCPsFromChar(text[i], &m)) break;
    // Kept so that an empty intersection can be undone: with 0x0006 left, a unit of mask 0x0001
    // gives 0 and the set goes back to 0x0006.
    unsigned short before = acc;
    single = ProcessMask(&acc, m);
    // A unit that fits none of the remaining encodings is ignored.
    if (acc == 0) acc = before;
  }
  if (mask) *mask = acc;
  return single ? 0 : i;
}

// The lowest set bit wins, so the order of kMacMaskCodePages is also the preference: 0x0082 gives
// 10004, not 10029. A mask with none of the eleven bits gives 10000.
int ZuPlatformUtils::GetCodePageFromMask(unsigned short mask) {
  for (int bit = 0; bit < 11; ++bit)
    if (mask & (1u << bit)) return kMacMaskCodePages[bit];
  return 10000;
}

int ZuPlatformUtils::GetBestCodePage(const unsigned short* text, int count) {
  unsigned short mask = 0xFFFF;
  // The returned count is not needed, since the mask holds the result in each case. Empty text
  // leaves it at 0xFFFF, which becomes 10000; text starting with U+0660 leaves 0x0002, which
  // becomes 10004.
  GetCodesPageMaskFromUnicodeString(text, count, &mask);
  return GetCodePageFromMask(mask);
}

// ---------------------------------------------------------------------------
// Platform facts.

bool ZuPlatformUtils::fIsInitialized = false;
bool ZuPlatformUtils::fIsInitializing = false;
// The script GetSystemScript answers for a nonzero argument; fBaseScript is its real counterpart.
// SetUp makes them equal, so the pseudo and real conversions currently return their input.
short ZuPlatformUtils::fSystemScript = 0;
short ZuPlatformUtils::fApplicationScript = 0;
short ZuPlatformUtils::fBaseScript = 0;
// -1 after SetUp means that no Macintosh script stands for the system script.
short ZuPlatformUtils::fSystemMacBaseScript = 0;
short ZuPlatformUtils::fMainNonRomanScript = 0;
int ZuPlatformUtils::fSystemCodePage = 0;
int ZuPlatformUtils::fApplicationCodePage = 0;
bool ZuPlatformUtils::fIsArabicEnabled = false;
bool ZuPlatformUtils::fIsHebrewEnabled = false;
unsigned short ZuPlatformUtils::fSystemLanguage = 0;
// This and fClientArea are the caller's own values; SetUp does not touch them.
short ZuPlatformUtils::fClientType = 0;
short ZuPlatformUtils::fClientArea = 0;
IZuMultiProcessing* ZuPlatformUtils::fMulti = nullptr;
// Null when Init was given no host interface. It has to be disposed through the same fMulti that
// created it.
ZuMutex* ZuPlatformUtils::fLock = nullptr;

namespace {
// Never reset, so the facts are set once per process and stay as they are through Term and a
// further Init.
std::once_flag gPlatformFactsOnce;
}

// Takes no lock itself, so it must not overlap with Term, another Init or the first getter. The
// old lock goes back before fMulti is overwritten, because the new interface did not create it.
void ZuPlatformUtils::Init(IZuMultiProcessing* multi) {
  // A second Init replaces the lock instead of losing the first one.
  if (fLock) fMulti->DisposeMutex(fLock);
  // Cleared first because a null multi skips the creation below and would otherwise leave a
  // pointer to the disposed lock.
  fLock = nullptr;
  fMulti = multi;
  if (fMulti) fLock = fMulti->NewMutex();
}

void ZuPlatformUtils::Term() {
  if (fLock) fMulti->DisposeMutex(fLock);
  // Makes a second Term harmless and keeps a later Init from disposing the same lock twice. fMulti
  // and the platform facts are kept.
  fLock = nullptr;
}

void ZuPlatformUtils::SetUp() {
  fIsInitializing = true;
  // This platform has no system locale to ask: the facts are fixed.
  fSystemCodePage = fApplicationCodePage = 88591;
  // Code page 88591 has no case in CodePageToScript and gives 0, so all three scripts become 0.
  // The facts below derive from fSystemScript, so this has to come first.
  fApplicationScript = CodePageToScript(88591);
  fSystemScript = fBaseScript = fApplicationScript;
  switch (fSystemScript) {
    case 6: case 79: case 81: case 82: case 83: case 84:
      fSystemMacBaseScript = 0;
      break;
    default:
      // The branch taken for system script 0. The cast gives -1, which differs from the real
      // script numbers used here.
      fSystemMacBaseScript = short(0xFFFF);
      break;
  }
  fIsArabicEnabled = fSystemScript == 4;
  fIsHebrewEnabled = fSystemScript == 5;
  fSystemLanguage = 0;
  // With system script 0 neither flag is set, so this is 4.
  fMainNonRomanScript = fIsHebrewEnabled ? 5 : 4;
  fIsInitializing = false;
  fIsInitialized = true;
}

void ZuPlatformUtils::Initialize() {
  // Every caller waits until the facts are set, whether or not the host
  // gave a lock; the host's lock still brackets the set-up.
  std::call_once(gPlatformFactsOnce, [] {
    // Reads whatever Init has stored by the time of the first getter call; without an Init both
    // are null.
    ZuAutoMutex guard(fMulti, fLock);
    // Runs inside call_once, so SetUp must not call a getter that goes through Initialize:
    // entering the same flag again would deadlock. That is why it works on the static members
    // directly.
    SetUp();
  });
}

unsigned short ZuPlatformUtils::GetSystemLanguage() {
  Initialize();
  return fSystemLanguage;
}

int ZuPlatformUtils::GetSystemCodePage() {
  Initialize();
  return fSystemCodePage;
}

int ZuPlatformUtils::GetApplicationCodePage() {
  Initialize();
  return fApplicationCodePage;
}

short ZuPlatformUtils::GetApplicationScript() {
  Initialize();
  return fApplicationScript;
}

short ZuPlatformUtils::GetSystemBaseMacScript() {
  Initialize();
  return fSystemMacBaseScript;
}

short ZuPlatformUtils::GetMainNonRomanScript() {
  Initialize();
  return fMainNonRomanScript;
}

short ZuPlatformUtils::GetSystemScript(char pseudo) {
  Initialize();
  // Zero asks for the real script, any other value for the pseudo script.
  return pseudo ? fSystemScript : fBaseScript;
}

short ZuPlatformUtils::RealMacScriptToPseudoScript(short script) {
  Initialize();
  // While the base script is -1, real scripts pass through unchanged and just -1 itself turns into
  // the system script.
  return script == fSystemMacBaseScript ? fSystemScript : script;
}

short ZuPlatformUtils::PseudoToRealScript(short script) {
  Initialize();
  // The second test keeps -1 from being handed out as a real script; in that case the argument
  // comes back unchanged.
  return script == fSystemScript && fBaseScript != short(0xFFFF) ? fBaseScript
                                                                 : script;
}

short ZuPlatformUtils::RealToPseudoScript(short script) {
  Initialize();
  return script == fBaseScript ? fSystemScript : script;
}

// These four accessors do not run Initialize and take no lock. The getters give 0 until a value is
// set, and threads that share them need their own synchronisation.
void ZuPlatformUtils::SetClientType(short type) { fClientType = type; }
short ZuPlatformUtils::GetClientType() { return fClientType; }
void ZuPlatformUtils::SetClientArea(short area) { fClientArea = area; }
short ZuPlatformUtils::GetClientArea() { return fClientArea; }
