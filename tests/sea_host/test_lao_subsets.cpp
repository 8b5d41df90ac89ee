// The shaping corpus's Lao subsets shape every case as the installed whole
// fonts do, and the recorder's check refuses a subset that keeps only the
// text's own code points: HarfBuzz splits SARA AM into NIKHAHIT and SARA AA
// before the font joins them again, so that subset shows .notdef where the
// whole font has its SARA AM glyph.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ZuRunTool.h"
#include "ZuSkip.h"

namespace {

const char* const kNotoSansLao = "/usr/share/fonts/truetype/noto/NotoSansLao-Regular.ttf";
const char* const kNotoLoopedLao = "/usr/share/fonts/truetype/noto/NotoLoopedLao-Regular.ttf";

bool HaveOracles() {
  return ZuRunCommand("hb-shape --version >/dev/null 2>&1").fStatus == 0 &&
         ZuRunCommand(std::string(ZuPython()) + " -c 'import fontTools' 2>&1").fStatus == 0;
}

TEST(LaoSubsets, CommittedSubsetsShapeAsTheWholeFonts) {
  if (!HaveOracles()) ZU_SKIP_MISSING() << "hb-shape (libharfbuzz-bin) or fontTools is missing";
  for (const char* font : {kNotoSansLao, kNotoLoopedLao})
    if (!std::filesystem::exists(font)) ZU_SKIP_MISSING() << font << " is missing (fonts-noto-core)";
  ZuToolRun run = ZuRunCommand(ZuToolCommand(
      "tools/record_shape_test.py", "--check NotoSansLao-Regular.ttf NotoLoopedLao-Regular.ttf"));
  ASSERT_TRUE(run.fExited);
  EXPECT_EQ(run.fStatus, 0) << run.fOutput;
  EXPECT_EQ(run.fOutput, "");
}

TEST(LaoSubsets, TheCheckRefusesASubsetOfTheTextsCodePointsOnly) {
  if (!HaveOracles()) ZU_SKIP_MISSING() << "hb-shape (libharfbuzz-bin) or fontTools is missing";
  if (!std::filesystem::exists(kNotoSansLao))
    ZU_SKIP_MISSING() << kNotoSansLao << " is missing (fonts-noto-core)";
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("zu-lao-subset-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string subset = (dir / "NotoSansLao-Regular.ttf").string();
  // KO + SARA AM and nothing else.
  ZuToolRun made = ZuRunCommand(std::string(ZuPython()) + " -m fontTools.subset '" +
                                kNotoSansLao + "' --unicodes=0E81,0EB3 --glyph-names" +
                                " --output-file='" + subset + "' 2>&1");
  ASSERT_EQ(made.fStatus, 0) << made.fOutput;
  ZuToolRun run =
      ZuRunCommand(ZuToolCommand("tools/record_shape_test.py", "--check '" + subset + "'"));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(run.fExited);
  EXPECT_EQ(run.fStatus, 1) << run.fOutput;
  EXPECT_NE(run.fOutput.find("NotoSansLao-Regular.ttf:"), std::string::npos) << run.fOutput;
  EXPECT_NE(run.fOutput.find("subset     [.notdef"), std::string::npos) << run.fOutput;
}

}  // namespace
