// The corpus's subsets of single-script copies (fonts with both an older
// and a newer Indic script tag, whose engine asks for the older one): the
// recorder's check shapes every case on the committed subset and on the
// source font's copy, made again, and they agree; a subset of the
// unmodified font, which keeps the newer tag, is refused, since hb-shape
// then takes the newer tag's lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ZuSkip.h"
#include "ZuSubsetCheck.h"

namespace {

const char* const kLohitDevanagari =
    "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";
const char* const kLohitOdia = "/usr/share/fonts/truetype/lohit-oriya/Lohit-Odia.ttf";

TEST(ScriptCopySubsets, CommittedSubsetsShapeAsTheCopies) {
  if (!ZuHaveSubsetOracles())
    ZU_SKIP_MISSING() << "hb-shape (libharfbuzz-bin) or fontTools is missing";
  for (const char* font : {kLohitDevanagari, kLohitOdia})
    if (!std::filesystem::exists(font))
      ZU_SKIP_MISSING() << font << " is missing (fonts-lohit-deva, fonts-lohit-orya)";
  ZuToolRun run = ZuCheckSubsets("Lohit-Devanagari-deva.ttf Lohit-Odia-orya.ttf");
  ASSERT_TRUE(run.fExited);
  EXPECT_EQ(run.fStatus, 0) << run.fOutput;
  EXPECT_EQ(run.fOutput, "");
}

TEST(ScriptCopySubsets, TheCheckRefusesASubsetOfTheUnmodifiedFont) {
  if (!ZuHaveSubsetOracles())
    ZU_SKIP_MISSING() << "hb-shape (libharfbuzz-bin) or fontTools is missing";
  if (!std::filesystem::exists(kLohitOdia))
    ZU_SKIP_MISSING() << kLohitOdia << " is missing (fonts-lohit-orya)";
  // Every glyph and both script tags, "ory2" and "orya": what the recorder
  // would keep without the copy.
  ZuToolRun run = ZuCheckMadeSubset(kLohitOdia, "Lohit-Odia-orya.ttf",
                                    "--unicodes='*' --glyphs='*' --layout-features='*'");
  ASSERT_TRUE(run.fExited) << run.fOutput;
  EXPECT_EQ(run.fStatus, 1) << run.fOutput;
  EXPECT_NE(run.fOutput.find("Lohit-Odia-orya.ttf:"), std::string::npos) << run.fOutput;
  EXPECT_NE(run.fOutput.find("whole font"), std::string::npos) << run.fOutput;
}

}  // namespace
