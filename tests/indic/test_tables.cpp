// The engines' tables: the generator reproduces the committed file from its
// data, and the entries the engines rely on, with the bounds of the split
// tables and form matrices.
#include <gtest/gtest.h>

#include "ZuRunTool.h"
#include "ZuSkip.h"
#include "scripts/indic/ZuIndicTables.h"

using namespace zuindic;

TEST(IndicTables, GeneratorReproducesTheTables) {
  const ZuToolRun run = ZuRunCommand(ZuToolCommand("tools/gen_indic_tables.py", "--check"));
  ASSERT_TRUE(run.fStarted && run.fExited) << run.fOutput;
  if (run.fStatus == 127) ZU_SKIP_MISSING() << "python3 is missing: " << run.fOutput;
  EXPECT_EQ(run.fStatus, 0) << run.fOutput;
}

TEST(IndicTables, EntriesTheEnginesRelyOn) {
  struct Case {
    const uint16_t* fTable;
    int fOffset;
    uint16_t fWant;
  } cases[] = {
      {kDevanagariLetterCategories, 0x15, kIndicConsonant},
      {kDevanagariLetterCategories, 0x4D, kIndicVirama},
      {kDevanagariLetterCategories, 0x64, kIndicDanda},
      {kDevanagariLetterCategories, 0x03, kIndicVisarga},
      {kBengaliLetterCategories, 0x4E, kIndicConsonant},  // KHANDA TA
      {kBengaliLetterCategories, 0x57, kIndicMatra},      // AU length mark
      {kBengaliLetterCategories, 0x64, 0},                // no danda of its own
      {kGurmukhiLetterCategories, 0x70, kIndicVowelModifier},
      {kGujaratiLetterCategories, 0x46, 0},
      {kOriyaLetterCategories, 0x56, kIndicMatra},
      {kOriyaLetterCategories, 0x5F, kIndicConsonant},
  };
  for (const Case& k : cases) EXPECT_EQ(k.fTable[k.fOffset], k.fWant) << std::hex << k.fOffset;
  EXPECT_EQ(FormOf(kBengaliFormMatrix, 0x30), 5);
  EXPECT_EQ(FormOf(kOriyaFormMatrix, 0x2F), 2);
  // Past offset 0x39 the matrices say nothing.
  EXPECT_EQ(FormOf(kBengaliFormMatrix, 0x5F), 0);
  EXPECT_EQ(FormOf(kOriyaFormMatrix, 0x3A), 0);
  EXPECT_EQ(FormOf(kOriyaFormMatrix, 0x14), 0);
}

// Split rows by offset; matras outside the rows have none.
TEST(IndicTables, MatraRowsAndTheirBounds) {
  const uint32_t* o = IndicMatraRow(kOriyaSplit, 0x0B00, 0x0B4C);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o[kMatraPre], 0x0B47u);
  EXPECT_EQ(o[kMatraExtra], 0x0B57u);
  const uint32_t* e = IndicMatraRow(kDevanagariSplit, 0x0900, 0x0963);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e[kMatraBelow], 0x0963u);
  for (uint32_t matra : {0x0B56u, 0x0B57u, 0x0B3Du})
    EXPECT_EQ(IndicMatraRow(kOriyaSplit, 0x0B00, int(matra)), nullptr) << std::hex << matra;
  EXPECT_EQ(IndicMatraRow(kBengaliSplit, 0x0980, 0x09D7), nullptr);
  // Gurmukhi has no rows for the vocalic L signs.
  EXPECT_EQ(IndicMatraRow(kGurmukhiSplit, 0x0A00, 0x0A62), nullptr);
}
