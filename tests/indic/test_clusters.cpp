// One table per North Indian engine on the fake host: for each line the
// glyphs each cluster's font call receives with its tags and ranges, the
// final strikes and the log's groups. The fonts have one recognisable rule
// per feature, so the strikes show which ranges reached which glyphs.
#include <string>
#include <vector>

#include "IndicClusterRows.h"

using namespace indictest;

namespace {

// --- Devanagari ------------------------------------------------------------

constexpr int KA = 0x0915, KHA = 0x0916, SSA = 0x0937, RA = 0x0930, VIRAMA = 0x094D,
              NUKTA = 0x093C;
constexpr int kKaHalf = 0xE015, kReph = 0xE030, kRaBelow = 0xE130, kKaHaln = 0xE215,
              kKssa = 0xE300, kRaHalf = 0xE031;

FontSpec DevanagariFont() {
  FontSpec s;
  s.fRules = {
      {T("nukt"), {KA, NUKTA}, {0x0958}},
      {T("half"), {KA, VIRAMA}, {kKaHalf}},
      {T("half"), {RA, VIRAMA}, {kRaHalf}},
      {T("rphf"), {RA, VIRAMA}, {kReph}},
      {T("blwf"), {RA, VIRAMA}, {kRaBelow}},
      {T("haln"), {KA, VIRAMA}, {kKaHaln}},
      {T("pres"), {kKaHalf, SSA}, {kKssa}},
  };
  return s;
}

FontSpec DevanagariFontWithoutZWJ() {
  FontSpec s = DevanagariFont();
  s.fZWJGlyph = false;
  return s;
}

FontSpec DevanagariFontMissingMatra() {
  FontSpec s = DevanagariFontWithoutZWJ();
  s.fMissing = {0x0943};
  return s;
}

const Engine kDevanagari{9, &DevanagariFont, kAfter};

const Row kDevanagariRows[] = {
    // RA + virama + KA: the reph is generated after the base.
    {"Reph", U"\u0930\u094D\u0915",
     {{{KA, RA, VIRAMA}, {{"akhn", 0, 0}, {"rphf", 1, 2}}}},
     {KA, kReph},
     {{3, 0, 2}}},
    // With ZWJ after the virama there is no reph: RA takes a half form.
    {"ZwjKeepsRaAsHalfForm", U"\u0930\u094D\u200D\u0915",
     {{{RA, VIRAMA, int(kZWJ), KA}, {{"half", 0, 1}, {"akhn", 0, 1}, {"haln", 0, 1},
                                     {"akhn", 3, 3}}}},
     {kRaHalf, KA},
     {{4, 0, 2}}},
    // KA + virama + RA + AA: KA carries the vattu.
    {"Vattu", U"\u0915\u094D\u0930\u093E",
     {{{KA, RA, VIRAMA, 0x093E}, {{"blwf", 1, 2}, {"vatu", 0, 2}, {"akhn", 0, 2}}}},
     {KA, kRaBelow, 0x093E},
     {{4, 0, 3}}},
    {"ConjunctBeforeIMatra", U"\u0915\u094D\u0937\u093F",
     {{{0x093F, KA, VIRAMA, SSA}, {{"half", 1, 2}, {"akhn", 1, 3}, {"haln", 1, 2}}}},
     {0x093F, kKssa},
     {{4, 0, 2}}},
    // A dead consonant at the end: the virama after the base, "haln" from
    // the cluster start.
    {"DeadAtTheEnd", U"\u0915\u094D",
     {{{KA, VIRAMA}, {{"akhn", 0, 0}, {"haln", 0, 1}}}},
     {kKaHaln},
     {{2, 0, 1}}},
    // ZWNJ ends the cluster and gets no glyph: one group of three.
    {"ZwnjEndsTheCluster", U"\u0915\u094D\u200C\u0915",
     {{{KA, VIRAMA}, {{"akhn", 0, 0}, {"haln", 0, 1}}}, {{KA}, {{"akhn", 0, 0}}}},
     {kKaHaln, KA},
     {{3, 0, 1}}},
    // Two consonants are two clusters of one glyph each: no records.
    {"TwoConsonants", U"\u0915\u0916",
     {{{KA}, {{"akhn", 0, 0}}}, {{KHA}, {{"akhn", 0, 0}}}},
     {KA, KHA},
     {}},
    {"LoneMatra", U"\u093F", {{{0x093F}, {}}}, {0x093F}, {}},
    {"Nukta", U"\u0915\u093C",
     // "nukt" reaches one past the nukta, cut at the cluster's end.
     {{{KA, NUKTA}, {{"nukt", 0, 1}, {"akhn", 0, 1}}}},
     {0x0958},
     {{2, 0, 1}}},
    // An explicit half form with and without a ZWJ glyph in the font.
    {"ExplicitHalfFormWithZwjGlyph", U"\u0915\u094D\u200D",
     {{{KA, VIRAMA, int(kZWJ)}, {{"half", 0, 1}, {"akhn", 0, 1}, {"haln", 0, 1}}}},
     {kKaHalf},
     {{3, 0, 1}}},
    {"ExplicitHalfFormWithoutZwjGlyph", U"\u0915\u094D\u200D",
     {{{KA, VIRAMA}, {{"half", 0, 1}, {"akhn", 0, 1}, {"haln", 0, 1}}}},
     {kKaHalf},
     {{3, 0, 1}},
     &DevanagariFontWithoutZWJ},
    // A matra the font lacks stays as .notdef, also when the font has no
    // ZWJ glyph either.
    {"MissingMatraBecomesNotdef", U"\u0915\u0943",
     {{{KA, -1}, {{"akhn", 0, 0}}}},
     {KA, 0},
     {{2, 0, 2}},
     &DevanagariFontMissingMatra},
    // A second vowel modifier of the same class starts no cluster of its
    // own: it is shaped alone, nothing is lost.
    {"SecondModifierOfAClass", U"\u0915\u0902\u0902",
     {{{KA, 0x0902}, {{"akhn", 0, 0}}}},
     {KA, 0x0902, 0x0902},
     {{2, 0, 2}}},
    // A joiner starts no cluster: the composer's one-character step shapes
    // it (as a space of no width), the consonant after it starts one.
    {"JoinerAtTheStart", U"\u200D\u0915",
     {{{KA}, {{"akhn", 0, 0}}}},
     {' ', KA},
     {}},
    // Nothing above U+FFFF is read as an Indic character.
    {"NothingPastTheBmpIsIndic", U"\u0915\U00011013",
     {{{KA}, {{"akhn", 0, 0}}}},
     {KA, 0},
     {}},
    {"VowelWithModifierAndVisarga", U"\u0906\u0901\u0903",
     {{{0x0906, 0x0901, 0x0903}, {}}},
     {0x0906, 0x0901, 0x0903},
     {{3, 0, 3}}},
};

class DevanagariRows : public ::testing::TestWithParam<Row> {};
TEST_P(DevanagariRows, CallsStrikesAndLog) { RunRow(kDevanagari, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, DevanagariRows, ::testing::ValuesIn(kDevanagariRows), RowName);

// --- Bengali ---------------------------------------------------------------

constexpr int B_KA = 0x0995, B_TA = 0x09A4, B_MA = 0x09AE, B_RA = 0x09B0, B_YA = 0x09AF,
              B_BA = 0x09AC, B_VIRAMA = 0x09CD, B_E = 0x09C7, B_U = 0x09C1, B_DDA = 0x09A1,
              B_NUKTA = 0x09BC;
constexpr int kKhandaTa = 0xE0A4, kKhandaTaMa = 0xE1AE, kBReph = 0xE0B0, kBaBelow = 0xE1AC,
              kYaPost = 0xE2AF, kKaInit = 0xE395;

// Khanda ta (TA + virama under "half") joins MA under "pres".
FontSpec BengaliFont() {
  FontSpec s;
  s.fFirst = 0x0980;
  s.fScript = "beng";
  s.fRules = {
      {T("nukt"), {B_DDA, B_NUKTA}, {0x09DC}},
      {T("half"), {B_TA, B_VIRAMA}, {kKhandaTa}},
      {T("rphf"), {B_RA, B_VIRAMA}, {kBReph}},
      {T("blwf"), {B_BA, B_VIRAMA}, {kBaBelow}},
      {T("pstf"), {B_YA, B_VIRAMA}, {kYaPost}},
      {T("pres"), {kKhandaTa, B_MA}, {kKhandaTaMa}},
  };
  return s;
}

// No rule joins TA: the probe gets its three glyphs back.
FontSpec BengaliFontWithoutKhandaTa() {
  FontSpec s = BengaliFont();
  s.fRules.erase(s.fRules.begin() + 1);
  s.fRules.pop_back();
  return s;
}

FontSpec BengaliFontMissingKhandaTa() {
  FontSpec s = BengaliFont();
  s.fMissing = {0x09CE};
  return s;
}

FontSpec BengaliFontWithInit() {
  FontSpec s = BengaliFont();
  s.fRules.push_back({T("init"), {B_KA}, {kKaInit}});
  return s;
}

const Engine kBengali{13, &BengaliFont, kAfter};

// "init" on a word's first cluster, over its first two glyphs (cut to the
// cluster).
const std::vector<Range> kInit2 = {{"init", 0, 1}};
const std::vector<Range> kInit1 = {{"init", 0, 0}};

const Row kBengaliRows[] = {
    // The font joins khanda ta with MA: the pre-base matra goes first.
    {"KhandaTaJoinsMa", U"\u09A4\u09CD\u09AE\u09C7",
     {{{B_E, B_TA, B_VIRAMA, B_MA}, {{"half", 1, 2}, {"akhn", 1, 3}, {"haln", 1, 2}}, kInit2}},
     {B_E, kKhandaTaMa},
     {{4, 0, 2}}},
    // It does not: the matra follows the TA + virama pair.
    {"KhandaTaDoesNotJoinMa", U"\u09A4\u09CD\u09AE\u09C7",
     {{{B_TA, B_VIRAMA, B_E, B_MA},
       {{"half", 0, 1}, {"akhn", 0, 1}, {"haln", 0, 1}, {"akhn", 3, 3}},
       kInit2}},
     {B_TA, B_VIRAMA, B_E, B_MA},
     {{4, 0, 4}},
     &BengaliFontWithoutKhandaTa},
    // KHANDA TA in a font without it: TA, virama and ZWJ in its place.
    {"KhandaTaCharacterTheFontLacks", U"\u09CE",
     {{{B_TA, B_VIRAMA, int(kZWJ)}, {{"half", 0, 1}, {"akhn", 0, 1}, {"haln", 0, 1}}, kInit2}},
     {kKhandaTa},
     {},
     &BengaliFontMissingKhandaTa},
    // A cluster ended by ZWJ, then virama + YA: one YA node with its
    // post-base form and no half form.
    {"ViramaYaAfterAZwjEndedCluster", U"\u09B0\u200D\u09CD\u09AF",
     {{{B_RA}, {{"akhn", 0, 0}}, kInit1},
      {{B_YA, B_VIRAMA}, {{"pstf", 0, 1}, {"akhn", 0, 1}, {"haln", 0, 1}}}},
     {B_RA, kYaPost},
     {{2, 0, 1}, {2, 1, 1}}},
    // "init" on word-initial clusters only.
    {"InitOnWordInitialClustersOnly", U"\u0995\u0995 \u0995",
     {{{B_KA}, {{"akhn", 0, 0}}, kInit1},
      {{B_KA}, {{"akhn", 0, 0}}},
      {{B_KA}, {{"akhn", 0, 0}}, kInit1}},
     {kKaInit, B_KA, ' ', kKaInit},
     {},
     &BengaliFontWithInit},
    // The canonical pair of AU: the length mark starts a cluster of its own.
    {"EAndAuLengthMarkStayTwoClusters", U"\u0995\u09C7\u09D7",
     {{{B_E, B_KA}, {{"akhn", 1, 1}}, kInit2}, {{0x09D7}, {}}},
     {B_E, B_KA, 0x09D7},
     {{2, 0, 2}}},
    {"SplitMatraO", U"\u0995\u09CB",
     {{{B_E, B_KA, 0x09BE}, {{"akhn", 1, 1}}, kInit2}},
     {B_E, B_KA, 0x09BE},
     {{2, 0, 3}}},
    {"RephAfterTheBelowMatra", U"\u09B0\u09CD\u0995\u09C1",
     {{{B_KA, B_U, B_RA, B_VIRAMA}, {{"akhn", 0, 0}, {"rphf", 2, 3}}, kInit2}},
     {B_KA, B_U, kBReph},
     {{4, 0, 3}}},
    {"BaBelowTheBase", U"\u0995\u09CD\u09AC",
     {{{B_KA, B_BA, B_VIRAMA}, {{"akhn", 0, 2}, {"blwf", 1, 2}, {"haln", 1, 2}}, kInit2}},
     {B_KA, kBaBelow},
     {{3, 0, 2}}},
    {"NuktaForm", U"\u09A1\u09BC",
     {{{B_DDA, B_NUKTA}, {{"nukt", 0, 1}, {"akhn", 0, 1}}, kInit2}},
     {0x09DC},
     {{2, 0, 1}}},
    // Consonant + ZWJ + below matra: a ZWJ keeps the matra from joining.
    {"ZwjBeforeABelowMatra", U"\u0995\u200D\u09C1",
     {{{B_KA, int(kZWJ), B_U}, {{"akhn", 0, 0}}, kInit2}},
     {B_KA, B_U},
     {{3, 0, 2}}},
    // RRA lies past the form matrix: no form, it is the base.
    {"ConsonantPastTheFormMatrix", U"\u0995\u09CD\u09DC",
     {{{B_KA, B_VIRAMA, 0x09DC}, {{"half", 0, 1}, {"akhn", 0, 2}, {"haln", 0, 1}}, kInit2}},
     {B_KA, B_VIRAMA, 0x09DC},
     {{3, 0, 3}}},
    {"DandaInTheRun", U"\u0995\u0964",
     {{{B_KA}, {{"akhn", 0, 0}}, kInit1}},
     {B_KA, 0x0964},
     {}},
};

class BengaliRows : public ::testing::TestWithParam<Row> {};
TEST_P(BengaliRows, CallsStrikesAndLog) { RunRow(kBengali, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, BengaliRows, ::testing::ValuesIn(kBengaliRows), RowName);

// --- Gurmukhi --------------------------------------------------------------

constexpr int G_KA = 0x0A15, G_RA = 0x0A30, G_VIRAMA = 0x0A4D, G_I = 0x0A3F;
constexpr int kGKaHalf = 0xE615, kGRaBelow = 0xE630;

FontSpec GurmukhiFont() {
  FontSpec s;
  s.fFirst = 0x0A00;
  s.fScript = "guru";
  s.fRules = {
      {T("half"), {G_KA, G_VIRAMA}, {kGKaHalf}},
      {T("blwf"), {G_RA, G_VIRAMA}, {kGRaBelow}},
  };
  return s;
}

const Engine kGurmukhi{10, &GurmukhiFont, kAfter, true};

const Row kGurmukhiRows[] = {
    // After the first pass formed the half form, the I-matra moves to just
    // before the base glyph.
    {"IMatraAfterAConjunctFormingFirstPass", U"\u0A15\u0A4D\u0A15\u0A3F",
     {{{G_I, G_KA, G_VIRAMA, G_KA},
       {{"half", 1, 2}, {"akhn", 1, 3}, {"haln", 1, 2}},
       {},
       {kGKaHalf, G_I, G_KA}}},
     {kGKaHalf, G_I, G_KA},
     {{4, 0, 3}}},
    {"IMatraBeforeOneConsonant", U"\u0A15\u0A3F",
     {{{G_I, G_KA}, {{"akhn", 1, 1}}}},
     {G_I, G_KA},
     {{2, 0, 2}}},
    // Dead and vowel clusters after a pre-base matra: nothing moves.
    {"DeadClusterAfterAPreBaseMatra", U"\u0A15\u0A3F\u0A15\u0A4D",
     {{{G_I, G_KA}, {{"akhn", 1, 1}}}, {{G_KA, G_VIRAMA}, {{"akhn", 0, 0}, {"haln", 0, 1}}}},
     {G_I, G_KA, G_KA, G_VIRAMA},
     {{2, 0, 2}, {2, 2, 2}}},
    {"VowelClusterAfterAPreBaseMatra", U"\u0A15\u0A3F\u0A06\u0A02",
     {{{G_I, G_KA}, {{"akhn", 1, 1}}}, {{0x0A06, 0x0A02}, {}}},
     {G_I, G_KA, 0x0A06, 0x0A02},
     {{2, 0, 2}, {2, 2, 2}}},
    // RA below the base takes "vatu" beside "blwf".
    {"RaBelowTheBase", U"\u0A15\u0A4D\u0A30",
     {{{G_KA, G_RA, G_VIRAMA},
       {{"akhn", 0, 2}, {"blwf", 1, 2}, {"vatu", 1, 2}, {"haln", 1, 2}},
       {},
       {G_KA, kGRaBelow}}},
     {G_KA, kGRaBelow},
     {{3, 0, 2}}},
    {"VisargaAfterTheVowelModifier", U"\u0A15\u0A3E\u0A03",
     {{{G_KA, 0x0A3E, 0x0A03}, {{"akhn", 0, 0}}}},
     {G_KA, 0x0A3E, 0x0A03},
     {{3, 0, 3}}},
};

class GurmukhiRows : public ::testing::TestWithParam<Row> {};
TEST_P(GurmukhiRows, CallsStrikesAndLog) { RunRow(kGurmukhi, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, GurmukhiRows, ::testing::ValuesIn(kGurmukhiRows), RowName);

// --- Gujarati --------------------------------------------------------------

constexpr int J_KA = 0x0A95, J_RA = 0x0AB0, J_VIRAMA = 0x0ACD, J_AA = 0x0ABE;
constexpr int kJRaBelow = 0xEAB0, kJReph = 0xE9B0;

FontSpec GujaratiFont() {
  FontSpec s;
  s.fFirst = 0x0A80;
  s.fScript = "gujr";
  s.fRules = {
      {T("blwf"), {J_RA, J_VIRAMA}, {kJRaBelow}},
      {T("rphf"), {J_RA, J_VIRAMA}, {kJReph}},
  };
  return s;
}

const Engine kGujarati{11, &GujaratiFont, kAfter};

const Row kGujaratiRows[] = {
    {"RaIsTheVattu", U"\u0A95\u0ACD\u0AB0",
     {{{J_KA, J_RA, J_VIRAMA}, {{"blwf", 1, 2}, {"vatu", 0, 2}, {"akhn", 0, 2}}}},
     {J_KA, kJRaBelow},
     {{3, 0, 2}}},
    {"RephAfterThePostMatra", U"\u0AB0\u0ACD\u0A95\u0ABE",
     {{{J_KA, J_AA, J_RA, J_VIRAMA}, {{"akhn", 0, 0}, {"rphf", 2, 3}}}},
     {J_KA, J_AA, kJReph},
     {{4, 0, 3}}},
    {"DandaInTheRun", U"\u0A95\u0965", {{{J_KA}, {{"akhn", 0, 0}}}}, {J_KA, 0x0965}, {}},
};

class GujaratiRows : public ::testing::TestWithParam<Row> {};
TEST_P(GujaratiRows, CallsStrikesAndLog) { RunRow(kGujarati, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, GujaratiRows, ::testing::ValuesIn(kGujaratiRows), RowName);

// --- Oriya, both versions ----------------------------------------------------

constexpr int O_KA = 0x0B15, O_YA = 0x0B2F, O_YYA = 0x0B5F, O_RA = 0x0B30, O_VIRAMA = 0x0B4D,
              O_I = 0x0B3F, O_E = 0x0B47;
constexpr int kOYaPost = 0xEB2F, kOReph = 0xEB30, kOYyaPost = 0xEC5F;

FontSpec OriyaFont() {
  FontSpec s;
  s.fFirst = 0x0B00;
  s.fScript = "orya";
  s.fRules = {
      {T("pstf"), {O_YA, O_VIRAMA}, {kOYaPost}},
      {T("rphf"), {O_RA, O_VIRAMA}, {kOReph}},
  };
  return s;
}

// "haln" under "ory2": the second version.
FontSpec Oriya2Font() {
  FontSpec s;
  s.fFirst = 0x0B00;
  s.fScript = "ory2";
  s.fRules = {
      {T("pstf"), {O_VIRAMA, O_YYA}, {kOYyaPost}},
      {T("haln"), {O_KA, O_VIRAMA}, {0xED15}},
  };
  return s;
}

const Engine kOriya{12, &OriyaFont, {"pres", "abvs", "blws", "psts", "blwf", "pstf"}};

const Row kOriyaRows[] = {
    // YA after the base follows the above and below matra parts, before
    // the reph.
    {"YaAfterTheMatrasBeforeTheReph", U"\u0B30\u0B4D\u0B15\u0B4D\u0B2F\u0B3F",
     {{{O_KA, O_I, O_YA, O_VIRAMA, O_RA, O_VIRAMA},
       {{"akhn", 0, 0}, {"pstf", 2, 3}, {"akhn", 2, 3}, {"haln", 2, 3}, {"rphf", 4, 5}}}},
     {O_KA, O_I, kOYaPost, kOReph},
     {{6, 0, 4}}},
    // A lone AU keeps its length mark, emitted last.
    // YA takes its post-base form under the first KA, a secondary base:
    // the marks go on YA, YA's own virama is emitted after it with "haln".
    {"PostBaseFormUnderASecondaryBase", U"\u0B15\u0B4D\u0B2F\u0B4D\u0B15",
     {{{O_KA, O_YA, O_VIRAMA, O_VIRAMA, O_KA},
       {{"akhn", 0, 2}, {"pstf", 1, 2}, {"haln", 0, 3}, {"akhn", 4, 4}}}},
     {O_KA, kOYaPost, O_VIRAMA, O_KA},
     {{5, 0, 4}}},
    {"LoneAuKeepsItsLengthMark", U"\u0B4C", {{{O_E, 0x0B57}, {}}}, {O_E, 0x0B57}, {{1, 0, 2}}},
    {"SplitMatraAi", U"\u0B15\u0B48",
     {{{O_E, O_KA, 0x0B56}, {{"akhn", 1, 1}}}},
     {O_E, O_KA, 0x0B56},
     {{2, 0, 3}}},
    // The canonical pairs of AI and AU: the length mark stands alone, above
    // or after the base.
    {"EAndAiLengthMark", U"\u0B15\u0B47\u0B56",
     {{{O_E, O_KA}, {{"akhn", 1, 1}}}, {{0x0B56}, {}}},
     {O_E, O_KA, 0x0B56},
     {{2, 0, 2}}},
    {"EAndAuLengthMark", U"\u0B15\u0B47\u0B57",
     {{{O_E, O_KA}, {{"akhn", 1, 1}}}, {{0x0B57}, {}}},
     {O_E, O_KA, 0x0B57},
     {{2, 0, 2}}},
    // RA after the base is below-base: emitted after it as RA + virama.
    {"BelowBaseRa", U"\u0B15\u0B4D\u0B30",
     {{{O_KA, O_RA, O_VIRAMA}, {{"akhn", 0, 2}, {"blwf", 1, 2}, {"haln", 1, 2}}}},
     {O_KA, O_RA, O_VIRAMA},
     {{3, 0, 3}}},
    {"DandaInTheRun", U"\u0B15\u0964", {{{O_KA}, {{"akhn", 0, 0}}}}, {O_KA, 0x0964}, {}},
    // The second version: YYA after the base as virama + YYA.
    {"SecondVersionYyaAfterItsVirama", U"\u0B15\u0B4D\u0B5F",
     {{{O_KA, O_VIRAMA, O_YYA}, {{"akhn", 0, 0}, {"pstf", 1, 2}}}},
     {O_KA, kOYyaPost},
     {{3, 0, 2}},
     &Oriya2Font},
    // The second version has no below-base forms: a dead cluster's virama
    // takes "haln".
    {"SecondVersionDeadCluster", U"\u0B15\u0B4D",
     {{{O_KA, O_VIRAMA}, {{"akhn", 0, 0}, {"haln", 0, 1}}}},
     {0xED15},
     {{2, 0, 1}},
     &Oriya2Font},
};

class OriyaRows : public ::testing::TestWithParam<Row> {};
TEST_P(OriyaRows, CallsStrikesAndLog) { RunRow(kOriya, GetParam()); }
INSTANTIATE_TEST_SUITE_P(Indic, OriyaRows, ::testing::ValuesIn(kOriyaRows), RowName);

}  // namespace
