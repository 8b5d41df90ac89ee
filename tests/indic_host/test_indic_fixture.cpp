// Indic clusters composed on the reference host with the Indic fixture
// fonts, whose every feature has one recognisable rule: each row gives the
// glyphs the engine and the real layout engine make. indic.ttf has "dev2"
// with "rkrf" (the node-model engine); indic_nodev2.ttf lacks "dev2" (the
// cluster-model Devanagari engine); indic_nozwj.ttf lacks the ZWJ glyph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IndicFixtureRows.h"
#include "fixtures/IndicFixtureGlyphs.h"

using namespace indic_fixture_rows;
using namespace indic_fixture;

namespace {

// In indic_nozwj.ttf every glyph after zwj moves up by one.
int NoZwj(int id) { return id > kzwj ? id - 1 : id; }

const Row kRows[] = {
    // The node model.
    {"Dev2Reph", "indic", U"\u0930\u094D\u0915", {kdKA, kdREPH}},
    {"Dev2RakarRkrf", "indic", U"\u0915\u094D\u0930", {kdKA_RA}},
    {"Dev2BoundingConjunct", "indic", U"\u0926\u094D\u0926", {kdDA_DA}},
    {"Dev2Akhand", "indic", U"\u0915\u094D\u0937", {kdK_SSA}},
    {"Dev2PreBaseMatra", "indic", U"\u0915\u093F", {kdI_pres, kdKA}},
    {"Dev2DeadConsonant", "indic", U"\u0915\u094D", {kdKA_haln}},
    {"Dev2ExplicitHalf", "indic", U"\u0915\u094D\u200D\u0916", {kdKA_half, kdKHA}},
    {"Dev2EyelashRa", "indic", U"\u0930\u094D\u200D\u0915", {kdRA_half, kdKA}},
    {"Dev2LoneMatra", "indic", U"\u0947", {kdottedcircle, kdE_abvs}},
    {"Dev2BelowMatra", "indic", U"\u0915\u0941", {kdKA, kdU_blws}},
    {"Dev2PostMatra", "indic", U"\u0915\u093E", {kdKA, kdAA_psts}},
    {"Dev2Nukta", "indic", U"\u0915\u093C", {kdQA}},
    {"Dev2IndependentVowel", "indic", U"\u0905\u0902", {kdA, kdANUSVARA}},
    {"Dev2Danda", "indic", U"\u0915\u0964", {kdKA, kdDANDA}},
    {"Dev2NoZwjGlyph", "indic_nozwj", U"\u0915\u094D\u200D\u0916",
     {NoZwj(kdKA_half), NoZwj(kdKHA)}},
    {"Dev2MissingCharacter", "indic", U"\u0915\u0917", {kdKA, kNotdef}},
    // The cluster model.
    {"DevaReph", "indic_nodev2", U"\u0930\u094D\u0915", {kdKA, kdREPH}},
    {"DevaPreBaseMatra", "indic_nodev2", U"\u0915\u093F", {kdI_pres, kdKA}},
    {"DevaAkhand", "indic_nodev2", U"\u0915\u094D\u0937", {kdK_SSA}},
    {"DevaHalf", "indic_nodev2", U"\u0915\u094D\u0916", {kdKA_half, kdKHA}},
    {"DevaBelowRa", "indic_nodev2", U"\u0915\u094D\u0930", {kdKA, kdRA_blwf}},
    {"BengReph", "indic", U"\u09B0\u09CD\u0995", {kbKA, kbREPH}},
    {"BengYaPhala", "indic", U"\u0995\u09CD\u09AF", {kbKA, kbYA_pstf}},
    {"BengBelowRa", "indic", U"\u0995\u09CD\u09B0", {kbKA, kbRA_blwf}},
    {"BengInitOnWordStart", "indic", U"\u0995\u09C7 \u0995\u09C7\u0995\u09C7",
     {kbE_init, kbKA, kspace, kbE_init, kbKA, kbE, kbKA}},
    {"BengDanda", "indic", U"\u0995\u0964", {kbKA, kdDANDA}},
    {"GuruBelowRa", "indic", U"\u0A15\u0A4D\u0A30", {kgKA, kgRA_blwf}},
    {"GujrReph", "indic", U"\u0AB0\u0ACD\u0A95", {kjKA, kjREPH}},
    {"GujrHalf", "indic", U"\u0A95\u0ACD\u0A95", {kjKA_half, kjKA}},
    {"OryaReph", "indic", U"\u0B30\u0B4D\u0B15", {koKA, koREPH}},
    {"OryaBelowRa", "indic", U"\u0B15\u0B4D\u0B30", {koKA, koRA_blwf}},
};

class IndicFixtureRows : public FixtureRowTest {};

}  // namespace

TEST_P(IndicFixtureRows, GlyphsThroughTheRealEngine) { ExpectRowGlyphs(); }

INSTANTIATE_TEST_SUITE_P(Indic, IndicFixtureRows, ::testing::ValuesIn(kRows), RowName);
