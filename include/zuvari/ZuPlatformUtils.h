// Script codes, language codes and code pages, the maps between them and the
// platforms' own numbers, the best Macintosh encoding for a text, and a few
// process-wide facts.
#pragma once

#include <cstdint>

#include "zuvari/ZuTypes.h"

class IZuMultiProcessing;

// Script codes: the classic Macintosh numbers 0-32, pseudo scripts for
// Roman and Cyrillic variants with encodings of their own (79, 81-85) and
// the library's own (86-89).
enum : ZuScriptCode {
  kZuScriptRoot = -2,
  kZuScriptUnknown = -1,
  kZuScriptRoman = 0,
  kZuScriptJapanese = 1,
  kZuScriptTradChinese = 2,
  kZuScriptKorean = 3,
  kZuScriptArabic = 4,
  kZuScriptHebrew = 5,
  kZuScriptGreek = 6,
  kZuScriptCyrillic = 7,
  kZuScriptRightLeftSymbol = 8,
  kZuScriptDevanagari = 9,
  kZuScriptGurmukhi = 10,
  kZuScriptGujarati = 11,
  kZuScriptOriya = 12,
  kZuScriptBengali = 13,
  kZuScriptTamil = 14,
  kZuScriptTelugu = 15,
  kZuScriptKannada = 16,
  kZuScriptMalayalam = 17,
  kZuScriptSinhalese = 18,
  kZuScriptBurmese = 19,
  kZuScriptKhmer = 20,
  kZuScriptThai = 21,
  kZuScriptLao = 22,
  kZuScriptGeorgian = 23,
  kZuScriptArmenian = 24,
  kZuScriptSimpChinese = 25,
  kZuScriptTibetan = 26,
  kZuScriptMongolian = 27,
  kZuScriptEthiopic = 28,
  kZuScriptCentralEuropean = 29,
  kZuScriptVietnamese = 30,
  kZuScriptExtArabic = 31,
  kZuScriptUninterpreted = 32,
  kZuScriptIcelandic = 79,
  kZuScriptTurkish = 81,
  kZuScriptCroatian = 82,
  kZuScriptRomanian = 83,
  kZuScriptUkrainian = 84,
  kZuScriptBaltic = 85,
  kZuScriptSyriac = 86,
  kZuScriptThaana = 87,
  kZuScriptYi = 88,
  kZuScriptCherokee = 89,
};

// Digit-substitution choice: which 13 code points (digits 0-9, percent,
// decimal and thousands separators) stand for the Western ones.
enum ZuDigitSet : int {
  kZuDigitsDefault = 0,
  kZuDigitsWestern = 1,
  kZuDigitsHindi = 2,
  kZuDigitsFarsi = 3,
  kZuDigitsFullFarsi = 4,
  kZuDigitsThai = 5,
  kZuDigitsLao = 6,
  kZuDigitsDevanagari = 7,
  kZuDigitsBengali = 8,
  kZuDigitsGurmukhi = 9,
  kZuDigitsGujarati = 10,
  kZuDigitsOriya = 11,
  kZuDigitsTamil = 12,
  kZuDigitsTelugu = 13,
  kZuDigitsKannada = 14,
  kZuDigitsMalayalam = 15,
  kZuDigitsTibetan = 16,
  kZuDigitsKhmer = 17,
  kZuDigitsBurmese = 18,
};

// A row of the language table: the language's script, its OpenType script
// and language tags, and, for languages with sub-languages, the language
// tags chosen by the language code's high byte.
struct ZuLanguageTagRow {
  int32_t fScript;
  const char* fOTScript;
  const char* fOTLanguage;
  const char* const* fSubLanguageTags;
};

// Rows 0-77; 0 and 77 are the default language.
constexpr int kZuLanguageRowCount = 78;
// Sub-language tag counts of the rows that have lists.
constexpr int kZuChineseSubLanguageCount = 5;
constexpr int kZuNorwegianSubLanguageCount = 3;
constexpr int kZuSorbianSubLanguageCount = 3;

extern "C" {
ZU_EXPORT extern const ZuLanguageTagRow gLanguageTags[kZuLanguageRowCount];
ZU_EXPORT extern const char* const gLanguageChineseTags[kZuChineseSubLanguageCount];
ZU_EXPORT extern const char* const gLanguageNorwegianTags[kZuNorwegianSubLanguageCount];
ZU_EXPORT extern const char* const gLanguageSorbianWendishTags[kZuSorbianSubLanguageCount];
// The script whose engine shapes each language, rows 0-76.
ZU_EXPORT extern const int16_t gLanguageToShapingScript[77];
// OpenType script tag of a script: index = script for 0-31, script - 47
// for 79-89.
ZU_EXPORT extern const char* const gScriptTags[43];
// Ranges (first, last, mask) covering U+0000-U+FFFF; mask bits name the
// Macintosh encodings that hold the range (bit 0 Roman, 1 Arabic, 2 Hebrew,
// 3 Greek, 4 Cyrillic, 5 Romanian, 6 Ukrainian, 7 Central European,
// 8 Icelandic, 9 Turkish, 10 Croatian).
ZU_EXPORT extern const unsigned short gMacBestEncodingTable[][3];
ZU_EXPORT extern const int gMacMaskTableSize;
}

class ZU_EXPORT ZuPlatformUtils {
 public:
  ZuPlatformUtils();
  ~ZuPlatformUtils();

  // Script and code-page maps; unknown inputs give each map's default.
  static int ScriptToMacCodePage(short script);
  static int ScriptToWinCodePage(short script);
  static int ScriptToISOCodePage(short script);
  static int ScriptToCodePage(short script);
  static short CodePageToScript(int codePage);
  static int CharsetToCodePage(int charset);
  static short CharsetToScript(int charset);
  static int ScriptToCharset(short script);
  static bool IsRTLScript(short script);

  // Language maps: the low byte of the code selects the row.
  static short LanguageToShapingScript(unsigned short language);
  static short LanguageToScript(unsigned short language);
  static int LanguageToCodePage(unsigned short language);
  static ZuDigitSet LanguageToDigitSet(unsigned short language, bool native);
  // The row of a language code (row 0 for a low byte beyond the table) and
  // its OpenType tags: the language tag is the sub-language's when the row
  // has a list and the high byte selects an entry of it, else the row's.
  static const ZuLanguageTagRow& LanguageRow(unsigned short language);
  static const char* LanguageOTScriptTag(unsigned short language);
  static const char* LanguageOTLanguageTag(unsigned short language);
  // OpenType script tag of a script code ("latn" where none is listed).
  static const char* ScriptOTTag(short script);

  // Best Macintosh encoding for a text.
  static bool GetCPsFromChar(unsigned short ch, unsigned short* mask);
  static bool ProcessMask(unsigned short* acc, unsigned short mask);
  static int GetCodesPageMaskFromUnicodeString(const unsigned short* text,
                                               int count, unsigned short* mask);
  static int GetCodePageFromMask(unsigned short mask);
  static int GetBestCodePage(const unsigned short* text, int count);

  // The lock of the platform facts: given by the host, optional.
  static void Init(IZuMultiProcessing* multi);
  static void Term();

  // Platform facts, set up once on first use.
  static void Initialize();
  static unsigned short GetSystemLanguage();
  static int GetSystemCodePage();
  static int GetApplicationCodePage();
  static short GetApplicationScript();
  static short GetSystemBaseMacScript();
  static short GetMainNonRomanScript();
  static short GetSystemScript(char pseudo);
  static short RealMacScriptToPseudoScript(short script);
  static short PseudoToRealScript(short script);
  static short RealToPseudoScript(short script);

  // The host's client type and area, as given to ZuvariInitialize.
  static void SetClientType(short type);
  static short GetClientType();
  static void SetClientArea(short area);
  static short GetClientArea();

 private:
  static void SetUp();

  static bool fIsInitialized;
  static bool fIsInitializing;
  static short fSystemScript;
  static short fApplicationScript;
  static short fBaseScript;
  static short fSystemMacBaseScript;
  static short fMainNonRomanScript;
  static int fSystemCodePage;
  static int fApplicationCodePage;
  static bool fIsArabicEnabled;
  static bool fIsHebrewEnabled;
  static unsigned short fSystemLanguage;
  static short fClientType;
  static short fClientArea;
  static IZuMultiProcessing* fMulti;
  static ZuMutex* fLock;
};
