// The shaping corpus's Lao subsets shape every case as the installed whole
// fonts do, and the recorder's check refuses a subset that keeps only the
// text's own code points: HarfBuzz splits SARA AM into NIKHAHIT and SARA AA
// before the font joins them again, so that subset shows .notdef where the
// whole font has its SARA AM glyph.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ZuSkip.h"
#include "ZuSubsetCheck.h"

namespace {

const char* const kNotoSansLao = "/usr/share/fonts/truetype/noto/NotoSansLao-Regular.ttf";
const char* const kNotoLoopedLao = "/usr/share/fonts/truetype/noto/NotoLoopedLao-Regular.ttf";

TEST(LaoSubsets, CommittedSubsetsShapeAsTheWholeFonts) {
  if (!ZuHaveSubsetOracles())
    ZU_SKIP_MISSING() << "hb-shape (libharfbuzz-bin) or fontTools is missing";
  for (const char* font : {kNotoSansLao, kNotoLoopedLao})
    if (!std::filesystem::exists(font)) ZU_SKIP_MISSING() << font << " is missing (fonts-noto-core)";
  ZuToolRun run = ZuCheckSubsets("NotoSansLao-Regular.ttf NotoLoopedLao-Regular.ttf");
  ASSERT_TRUE(run.fExited);
  EXPECT_EQ(run.fStatus, 0) << run.fOutput;
  EXPECT_EQ(run.fOutput, "");
}

TEST(LaoSubsets, TheCheckRefusesASubsetOfTheTextsCodePointsOnly) {
  if (!ZuHaveSubsetOracles())
    ZU_SKIP_MISSING() << "hb-shape (libharfbuzz-bin) or fontTools is missing";
  if (!std::filesystem::exists(kNotoSansLao))
    ZU_SKIP_MISSING() << kNotoSansLao << " is missing (fonts-noto-core)";
  // KO + SARA AM and nothing else.
  ZuToolRun run = ZuCheckMadeSubset(kNotoSansLao, "NotoSansLao-Regular.ttf", "--unicodes=0E81,0EB3");
  ASSERT_TRUE(run.fExited) << run.fOutput;
  EXPECT_EQ(run.fStatus, 1) << run.fOutput;
  EXPECT_NE(run.fOutput.find("NotoSansLao-Regular.ttf:"), std::string::npos) << run.fOutput;
  EXPECT_NE(run.fOutput.find("subset     [.notdef"), std::string::npos) << run.fOutput;
}

}  // namespace
