// One table per engine for Tamil, Telugu, Kannada, Malayalam (both
// versions), Sinhala, Tibetan and Myanmar on the fake host: for each line
// the glyphs each cluster's font call receives with its tags and ranges,
// the final strikes and the log's groups. The fonts have one recognisable
// rule per feature, so the strikes show which ranges reached which glyphs.
#include <algorithm>
#include <string>
#include <vector>

#include "IndicClusterRows.h"
#include "ZuRunTool.h"
#include "ZuSkip.h"
#include "scripts/indic/ZuBurmeseScript.h"
#include "scripts/indic/ZuIndicSouthTables.h"
#include "scripts/indic/ZuKannadaScript.h"
#include "scripts/indic/ZuMalayalamScript.h"
#include "scripts/indic/ZuSinhaleseScript.h"
#include "scripts/indic/ZuTamilScript.h"
#include "scripts/indic/ZuTeluguScript.h"
#include "scripts/indic/ZuTibetanScript.h"
#include "zuvari/ZuOTFeatureInfo.h"

using namespace indictest;

namespace {

constexpr int ZWJ = int(kZWJ);

// --- Tamil -----------------------------------------------------------------

constexpr int T_KA = 0x0B95, T_VIRAMA = 0x0BCD, T_E = 0x0BC6, T_AA = 0x0BBE, T_AU_MARK = 0x0BD7;
constexpr int kTKaHalf = 0xE095;

FontSpec TamilFont() {
  FontSpec s;
  s.fFirst = 0x0B80;
  s.fScript = "taml";
  s.fRules = {{T("half"), {T_KA, T_VIRAMA}, {kTKaHalf}}};
  return s;
}

const Engine kTamil{14, &TamilFont, kAfter, true};

const Row kTamilRows[] = {
    // The O sign splits around the base.
    {"OSignSplitsAroundTheBase", U"\u0B95\u0BCA",
     {{{T_E, T_KA, T_AA}, {{"akhn", 1, 1}}}},
     {T_E, T_KA, T_AA},
     {{2, 0, 3}}},
    // After the first pass formed the half form, the E sign stands just
    // before the base glyph.
    {"PreBaseSignAfterAHalfFormingFirstPass", U"\u0B95\u0BCD\u0B95\u0BC6",
     {{{T_E, T_KA, T_VIRAMA, T_KA},
       {{"half", 1, 2}, {"akhn", 1, 3}, {"haln", 1, 2}},
       {kTKaHalf, T_E, T_KA}}},
     {kTKaHalf, T_E, T_KA},
     {{4, 0, 3}}},
    // The canonical pair of AU: the length mark has no split row and
    // stands after its own (empty) base.
    {"EAndAuLengthMark", U"\u0B95\u0BC6\u0BD7",
     {{{T_E, T_KA}, {{"akhn", 1, 1}}}, {{T_AU_MARK}, {}}},
     {T_E, T_KA, T_AU_MARK},
     {{2, 0, 2}}},
    {"AuSplitsIntoEAndTheLengthMark", U"\u0B95\u0BCC",
     {{{T_E, T_KA, T_AU_MARK}, {{"akhn", 1, 1}}}},
     {T_E, T_KA, T_AU_MARK},
     {{2, 0, 3}}},
    {"AythamAfterTheVowelSign", U"\u0B95\u0BBE\u0B83",
     {{{T_KA, T_AA, 0x0B83}, {{"akhn", 0, 0}}}},
     {T_KA, T_AA, 0x0B83},
     {{3, 0, 3}}},
};

class TamilRows : public ::testing::TestWithParam<Row> {};
TEST_P(TamilRows, CallsStrikesAndLog) { RunRow(kTamil, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, TamilRows, ::testing::ValuesIn(kTamilRows), RowName);

// --- Telugu ----------------------------------------------------------------

constexpr int U_KA = 0x0C15, U_GA = 0x0C17, U_JA = 0x0C1C, U_SSA = 0x0C37, U_VIRAMA = 0x0C4D,
              U_U = 0x0C41, U_R = 0x0C43;
constexpr int kUKssa = 0xE137, kUSsaJa = 0xE11C, kUKaBelow = 0xE215, kUGaBelow = 0xE217,
              kUSsaBelow = 0xE237;

FontSpec TeluguFont() {
  FontSpec s;
  s.fFirst = 0x0C00;
  s.fScript = "telu";
  s.fRules = {
      {T("akhn"), {U_KA, U_SSA, U_VIRAMA}, {kUKssa}},
      {T("akhn"), {U_SSA, U_JA, U_VIRAMA}, {kUSsaJa}},
      {T("blwf"), {U_KA, U_VIRAMA}, {kUKaBelow}},
      {T("blwf"), {U_GA, U_VIRAMA}, {kUGaBelow}},
      {T("blwf"), {U_SSA, U_VIRAMA}, {kUSsaBelow}},
  };
  return s;
}

const Engine kTelugu{15, &TeluguFont, kAfter};

const Row kTeluguRows[] = {
    // SSA right after KA, "akhn" over KA through SSA's virama.
    {"KaSsaBeforeTheUSign", U"\u0C15\u0C4D\u0C37\u0C41",
     {{{U_KA, U_SSA, U_VIRAMA, U_U}, {{"akhn", 0, 2}, {"blwf", 1, 2}, {"haln", 1, 2}}}},
     {kUKssa, U_U},
     {{4, 0, 2}}},
    {"SsaJa", U"\u0C37\u0C4D\u0C1C",
     {{{U_SSA, U_JA, U_VIRAMA}, {{"akhn", 0, 2}, {"blwf", 1, 2}, {"haln", 1, 2}}}},
     {kUSsaJa},
     {{3, 0, 1}}},
    // Without the conjunct the U sign comes before the below-base form.
    {"USignBeforeTheBelowBaseForm", U"\u0C15\u0C4D\u0C17\u0C41",
     {{{U_KA, U_U, U_GA, U_VIRAMA},
       {{"akhn", 0, 0}, {"blwf", 2, 3}, {"akhn", 2, 3}, {"haln", 2, 3}}}},
     {U_KA, U_U, kUGaBelow},
     {{4, 0, 3}}},
    // A vocalic R sign follows the below-base consonants.
    {"VocalicRAfterTheBelowBaseForm", U"\u0C15\u0C4D\u0C17\u0C43",
     {{{U_KA, U_GA, U_VIRAMA, U_R}, {{"akhn", 0, 2}, {"blwf", 1, 2}, {"haln", 1, 2}}}},
     {U_KA, kUGaBelow, U_R},
     {{4, 0, 3}}},
    // Dead clusters: KA below the base does not go first, so the final
    // virama comes before it; GA does, so the virama follows it.
    {"DeadKaKaViramaFirst", U"\u0C15\u0C4D\u0C15\u0C4D",
     {{{U_KA, U_VIRAMA, U_KA, U_VIRAMA},
       {{"akhn", 0, 0}, {"haln", 0, 3}, {"blwf", 2, 3}, {"akhn", 2, 3}}}},
     {U_KA, U_VIRAMA, kUKaBelow},
     {{4, 0, 3}}},
    {"DeadKaGaBelowFormFirst", U"\u0C15\u0C4D\u0C17\u0C4D",
     {{{U_KA, U_GA, U_VIRAMA, U_VIRAMA}, {{"akhn", 0, 2}, {"blwf", 1, 2}, {"haln", 0, 3}}}},
     {U_KA, kUGaBelow, U_VIRAMA},
     {{4, 0, 3}}},
    // KA + SSA goes first too.
    {"DeadKaSsaBelowFormFirst", U"\u0C15\u0C4D\u0C37\u0C4D",
     {{{U_KA, U_SSA, U_VIRAMA, U_VIRAMA}, {{"akhn", 0, 2}, {"blwf", 1, 2}, {"haln", 0, 3}}}},
     {kUKssa, U_VIRAMA},
     {{4, 0, 2}}},
    // AI splits into a below and an above part.
    {"AiSplitsBelowAndAbove", U"\u0C15\u0C48",
     {{{U_KA, 0x0C46, 0x0C56}, {{"akhn", 0, 0}}}},
     {U_KA, 0x0C46, 0x0C56},
     {{2, 0, 3}}},
    // Anusvara and visarga share a class: the second one is shaped on its
    // own, and both are kept.
    {"AnusvaraAndVisargaBothKept", U"\u0C15\u0C02\u0C03",
     {{{U_KA, 0x0C02}, {{"akhn", 0, 0}}}},
     {U_KA, 0x0C02, 0x0C03},
     {{2, 0, 2}}},
};

class TeluguRows : public ::testing::TestWithParam<Row> {};
TEST_P(TeluguRows, CallsStrikesAndLog) { RunRow(kTelugu, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, TeluguRows, ::testing::ValuesIn(kTeluguRows), RowName);

// --- Kannada ---------------------------------------------------------------

constexpr int K_KA = 0x0C95, K_RA = 0x0CB0, K_VIRAMA = 0x0CCD, K_AA = 0x0CBE, K_R = 0x0CC3,
              K_L = 0x0CE2, K_U = 0x0CC1;
constexpr int kKKaHalf = 0xE195, kKKaBelow = 0xE295, kKReph = 0xE2B0;

FontSpec KannadaFont() {
  FontSpec s;
  s.fFirst = 0x0C80;
  s.fScript = "knda";
  s.fRules = {
      {T("half"), {K_KA, K_VIRAMA}, {kKKaHalf}},
      {T("blwf"), {K_KA, K_VIRAMA}, {kKKaBelow}},
      {T("rphf"), {K_RA, K_VIRAMA}, {kKReph}},
  };
  return s;
}

const Engine kKannada{16, &KannadaFont, kAfter};

const Row kKannadaRows[] = {
    {"VocalicRAfterTheBelowBaseForm", U"\u0C95\u0CCD\u0C95\u0CC3",
     {{{K_KA, K_KA, K_VIRAMA, K_R}, {{"akhn", 0, 2}, {"blwf", 1, 2}, {"haln", 1, 2}}}},
     {K_KA, kKKaBelow, K_R},
     {{4, 0, 3}}},
    // Five consonants: three below the base, the second is the base, and
    // the first comes before it in its half form.
    {"FiveConsonantsKeepTheFirst", U"\u0C95\u0CCD\u0C95\u0CCD\u0C95\u0CCD\u0C95\u0CCD\u0C95",
     {{{K_KA, K_VIRAMA, K_KA, K_KA, K_VIRAMA, K_KA, K_VIRAMA, K_KA, K_VIRAMA},
       {{"half", 0, 1}, {"akhn", 0, 8}, {"haln", 0, 1}, {"blwf", 3, 8}, {"haln", 3, 8}}}},
     {kKKaHalf, K_KA, kKKaBelow, kKKaBelow, kKKaBelow},
     {{9, 0, 5}}},
    // The vocalic L sign is a below part, after the below-base forms.
    {"VocalicLAfterTheBelowBaseForm", U"\u0C95\u0CCD\u0C95\u0CE2",
     {{{K_KA, K_KA, K_VIRAMA, K_L}, {{"akhn", 0, 2}, {"blwf", 1, 2}, {"haln", 1, 2}}}},
     {K_KA, kKKaBelow, K_L},
     {{4, 0, 3}}},
    // ZWJ directly after a consonant keeps the cluster going.
    {"ZwjAfterAConsonantKeepsTheCluster", U"\u0C95\u200D\u0CC1",
     {{{K_KA, K_U}, {{"akhn", 0, 0}}}},
     {K_KA, K_U},
     {{3, 0, 2}}},
    {"RephAfterTheVowelSign", U"\u0CB0\u0CCD\u0C95\u0CBE",
     {{{K_KA, K_AA, K_RA, K_VIRAMA}, {{"akhn", 0, 0}, {"rphf", 2, 3}}}},
     {K_KA, K_AA, kKReph},
     {{4, 0, 3}}},
};

class KannadaRows : public ::testing::TestWithParam<Row> {};
TEST_P(KannadaRows, CallsStrikesAndLog) { RunRow(kKannada, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, KannadaRows, ::testing::ValuesIn(kKannadaRows), RowName);

// --- Malayalam, both versions ------------------------------------------------

constexpr int M_KA = 0x0D15, M_RA = 0x0D30, M_YA = 0x0D2F, M_VIRAMA = 0x0D4D, M_E = 0x0D46,
              M_AU_MARK = 0x0D57;
constexpr int kMKaHalf = 0xE315, kMRaPost = 0xE330, kMRaPre = 0xE430, kMYaPost = 0xE32F;

FontSpec MalayalamFont() {
  FontSpec s;
  s.fFirst = 0x0D00;
  s.fScript = "mlym";
  s.fRules = {
      {T("half"), {M_KA, M_VIRAMA}, {kMKaHalf}},
      {T("pstf"), {M_RA, M_VIRAMA}, {kMRaPost}},
      {T("pstf"), {M_YA, M_VIRAMA}, {kMYaPost}},
  };
  return s;
}

// "pref" under "mlm2": the second version.
FontSpec Malayalam2Font() {
  FontSpec s;
  s.fFirst = 0x0D00;
  s.fScript = "mlm2";
  s.fRules = {{T("pref"), {M_VIRAMA, M_RA}, {kMRaPre}}};
  return s;
}

const Engine kMalayalam{17, &MalayalamFont, kAfter, true};

const Row kMalayalamRows[] = {
    // RA is the vattu of KA: RA + virama before KA.
    {"KaViramaRaFirstVersion", U"\u0D15\u0D4D\u0D30",
     {{{M_RA, M_VIRAMA, M_KA}, {{"pstf", 0, 1}, {"vatu", 0, 1}, {"akhn", 0, 2}}, {kMRaPost, M_KA}}},
     {kMRaPost, M_KA},
     {{3, 0, 2}}},
    // The second version: virama + RA before KA, with "pref".
    {"KaViramaRaSecondVersion", U"\u0D15\u0D4D\u0D30",
     {{{M_VIRAMA, M_RA, M_KA}, {{"pref", 0, 1}, {"akhn", 0, 2}}, {kMRaPre, M_KA}}},
     {kMRaPre, M_KA},
     {{3, 0, 2}},
     &Malayalam2Font},
    {"PreBaseSignAfterAHalfFormingFirstPass", U"\u0D15\u0D4D\u0D15\u0D46",
     {{{M_E, M_KA, M_VIRAMA, M_KA},
       {{"half", 1, 2}, {"akhn", 1, 3}, {"haln", 1, 2}},
       {kMKaHalf, M_E, M_KA}}},
     {kMKaHalf, M_E, M_KA},
     {{4, 0, 3}}},
    {"YaAfterTheBase", U"\u0D15\u0D4D\u0D2F",
     {{{M_KA, M_YA, M_VIRAMA}, {{"akhn", 0, 2}, {"pstf", 1, 2}, {"haln", 1, 2}}, {M_KA, kMYaPost}}},
     {M_KA, kMYaPost},
     {{3, 0, 2}}},
    // The canonical pair of AU: the length mark has no split row and
    // stands after the base.
    {"EAndAuLengthMark", U"\u0D15\u0D46\u0D57",
     {{{M_E, M_KA}, {{"akhn", 1, 1}}}, {{M_AU_MARK}, {}}},
     {M_E, M_KA, M_AU_MARK},
     {{2, 0, 2}}},
    {"AuSplitsIntoEAndTheLengthMark", U"\u0D15\u0D4C",
     {{{M_E, M_KA, M_AU_MARK}, {{"akhn", 1, 1}}}},
     {M_E, M_KA, M_AU_MARK},
     {{2, 0, 3}}},
};

class MalayalamRows : public ::testing::TestWithParam<Row> {};
TEST_P(MalayalamRows, CallsStrikesAndLog) { RunRow(kMalayalam, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, MalayalamRows, ::testing::ValuesIn(kMalayalamRows), RowName);

// --- Sinhala ---------------------------------------------------------------

constexpr int S_KA = 0x0D9A, S_SSA = 0x0DC2, S_RAYANNA = 0x0DBB, S_AL = 0x0DCA, S_AA = 0x0DCF,
              S_E = 0x0DD9;
constexpr int kSRepaya = 0xE5BB, kSKaKa = 0xE59A;

FontSpec SinhalaFont() {
  FontSpec s;
  s.fFirst = 0x0D80;
  s.fScript = "sinh";
  s.fRules = {
      {T("rphf"), {S_RAYANNA, S_AL, ZWJ}, {kSRepaya}},
      {T("akhn"), {S_KA, S_AL, S_KA}, {kSKaKa}},
  };
  return s;
}

const Engine kSinhala{18, &SinhalaFont, {"pres", "abvs", "blws", "psts", "vatu", "akhn"}};

const Row kSinhalaRows[] = {
    // The repaya follows the base, "rphf" over four positions from it.
    {"RepayaAfterTheBase", U"\u0DBB\u0DCA\u200D\u0D9A\u0DCF",
     {{{S_KA, S_RAYANNA, S_AL, ZWJ, S_AA}, {{"rphf", 1, 4}}}},
     {S_KA, kSRepaya, S_AA},
     {{5, 0, 3}}},
    // ZWJ after AL-LAKUNA: the touching form, no "akhn" of its own.
    {"TouchingZwj", U"\u0D9A\u0DCA\u200D\u0DC2",
     {{{S_KA, S_AL, ZWJ, S_SSA}, {}}},
     {S_KA, S_AL, S_SSA},
     {{4, 0, 3}}},
    {"ConjunctThroughAkhn", U"\u0D9A\u0DCA\u0D9A",
     {{{S_KA, S_AL, S_KA}, {{"akhn", 0, 1}}}},
     {kSKaKa},
     {{3, 0, 1}}},
    // The O sign's E part stays first in the single pass.
    {"OSignSplitsAroundTheBase", U"\u0D9A\u0DDC",
     {{{S_E, S_KA, S_AA}, {}}},
     {S_E, S_KA, S_AA},
     {{2, 0, 3}}},
    // Dead clusters keep their own forms: AL-LAKUNA with "akhn", a final
    // ZWJ, and a repaya written as RAYANNA, AL-LAKUNA and ZWJ.
    {"DeadAtTheTextEnd", U"\u0D9A\u0DCA",
     {{{S_KA, S_AL}, {{"akhn", 0, 1}}}},
     {S_KA, S_AL},
     {{2, 0, 2}}},
    {"DeadWithAFinalZwj", U"\u0D9A\u0DCA\u200D",
     {{{S_KA, S_AL, ZWJ}, {}}},
     {S_KA, S_AL},
     {{3, 0, 2}}},
    {"DeadUnderARepaya", U"\u0DBB\u0DCA\u200D\u0D9A\u0DCA",
     // "rphf" reaches one past the cluster, and the font call clips it.
     {{{S_KA, S_AL, S_RAYANNA, S_AL, ZWJ}, {{"akhn", 0, 1}, {"rphf", 2, 4}}}},
     {S_KA, S_AL, kSRepaya},
     {{5, 0, 3}}},
    // A vowel sign starts no cluster.
    {"VowelSignStartsNoCluster", U"\u0DCF", {}, {S_AA}, {}},
};

class SinhalaRows : public ::testing::TestWithParam<Row> {};
TEST_P(SinhalaRows, CallsStrikesAndLog) { RunRow(kSinhala, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, SinhalaRows, ::testing::ValuesIn(kSinhalaRows), RowName);

// --- Tibetan ---------------------------------------------------------------

constexpr int B_KA = 0x0F40, B_GA = 0x0F42, B_SUB_HA = 0x0FB7, B_SUB_YA = 0x0FB1, B_AA = 0x0F71,
              B_U = 0x0F74, B_REVERSED_I = 0x0F80;
constexpr int kBGha = 0xE642;

FontSpec TibetanFont() {
  FontSpec s;
  s.fFirst = 0x0F00;
  s.fScript = "tibt";
  s.fRules = {{T("blws"), {B_GA, B_SUB_HA}, {kBGha}}};
  return s;
}

const Engine kTibetan{26, &TibetanFont, {"pres", "abvs", "blws", "psts", "ccmp"}, false, 0x100};

const Row kTibetanRows[] = {
    // GHA is GA and a subjoined HA.
    {"TwoPartConsonant", U"\u0F43",
     {{{B_GA, B_SUB_HA}, {{"akhn", 0, 1}}}},
     {kBGha},
     {}},
    {"TwoPartConsonantWithASubjoinedYa", U"\u0F43\u0FB1",
     {{{B_GA, B_SUB_HA, B_SUB_YA}, {{"akhn", 0, 2}}}},
     {kBGha, B_SUB_YA},
     {{2, 0, 2}}},
    {"StackWithAVowelSign", U"\u0F40\u0FB1\u0FB7\u0F74",
     {{{B_KA, B_SUB_YA, B_SUB_HA, B_U}, {{"akhn", 0, 2}}}},
     {B_KA, B_SUB_YA, B_SUB_HA, B_U},
     {{4, 0, 4}}},
    // AA + U read as their compound, which splits below and above.
    {"AaAndUBecomeOneSignSplitInTwo", U"\u0F40\u0F71\u0F74",
     {{{B_KA, B_AA, B_U}, {{"akhn", 0, 0}}}},
     {B_KA, B_AA, B_U},
     {{3, 0, 3}}},
    // The canonical pair of U+0F81: the reversed I has no split row and
    // stands above, on its own.
    {"AaAndReversedI", U"\u0F40\u0F71\u0F80",
     {{{B_KA, B_AA}, {{"akhn", 0, 0}}}, {{B_REVERSED_I}, {}}},
     {B_KA, B_AA, B_REVERSED_I},
     {{2, 0, 2}}},
    // A lone U+0F81 is its decomposition.
    {"LoneLongReversedI", U"\u0F81",
     {{{B_AA, B_REVERSED_I}, {}}},
     {B_AA, B_REVERSED_I},
     {{1, 0, 2}}},
};

class TibetanRows : public ::testing::TestWithParam<Row> {};
TEST_P(TibetanRows, CallsStrikesAndLog) { RunRow(kTibetan, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, TibetanRows, ::testing::ValuesIn(kTibetanRows), RowName);

// --- Myanmar ---------------------------------------------------------------

constexpr int Y_KA = 0x1000, Y_VIRAMA = 0x1039, Y_E = 0x1031;

FontSpec MyanmarFont() {
  FontSpec s;
  s.fFirst = 0x1000;
  s.fScript = "mymr";
  s.fRules = {{T("blws"), {Y_VIRAMA, Y_KA}, {0xE700}}};
  return s;
}

const Engine kMyanmar{19, &MyanmarFont, kAfter};

const Row kMyanmarRows[] = {
    // Only the four cluster-wide features.
    {"KaStackedOnKa", U"\u1000\u1039\u1000",
     {{{Y_KA, Y_VIRAMA, Y_KA}, {}}},
     {Y_KA, 0xE700},
     {{3, 0, 2}}},
    // The E sign is read as following the base.
    {"ESignAfterTheBase", U"\u1000\u1031",
     {{{Y_KA, Y_E}, {}}},
     {Y_KA, Y_E},
     {{2, 0, 2}}},
    {"DeadAtTheTextEnd", U"\u1000\u1039",
     {{{Y_KA, Y_VIRAMA}, {}}},
     {Y_KA, Y_VIRAMA},
     {{2, 0, 2}}},
};

class MyanmarRows : public ::testing::TestWithParam<Row> {};
TEST_P(MyanmarRows, CallsStrikesAndLog) { RunRow(kMyanmar, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, MyanmarRows, ::testing::ValuesIn(kMyanmarRows), RowName);

}  // namespace
