// The engines' letter tables: the generator reproduces the committed file
// from its data, and the tables give the categories the engines rely on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZuSkip.h"

namespace {
#include "scripts/sea/generated/ZuSeaTables.inc"
}

TEST(SeaTables, GeneratorReproducesTheTables) {
  const char* root = std::getenv("ZU_SOURCE_DIR");
  std::string dir = root ? root : ZU_SOURCE_DIR;
  const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  std::string cmd = std::string(python) + " '" + dir + "/tools/gen_sea_tables.py' --check 2>&1";
  FILE* f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string out;
  char buf[1024];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  int status = pclose(f);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  if (WEXITSTATUS(status) == 127) {
    ZU_SKIP_MISSING() << "python3 is missing: " << out;
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}

TEST(SeaTables, CategoriesTheEnginesRelyOn) {
  struct Case {
    const uint16_t* fTable;
    uint32_t fBase, fCh;
    uint16_t fWant;
  } cases[] = {
      {kThaiLetterCategories, 0x0E00, 0x0E01, 0x0004},  // KO KAI
      {kThaiLetterCategories, 0x0E00, 0x0E24, 0x0002},  // RU: not a consonant
      {kThaiLetterCategories, 0x0E00, 0x0E33, 0x1000},  // SARA AM
      {kThaiLetterCategories, 0x0E00, 0x0E48, 0x0040},  // MAI EK
      {kThaiLetterCategories, 0x0E00, 0x0E00, 0x0000},
      {kLaoLetterCategories, 0x0E80, 0x0EB3, 0x1000},
      {kLaoLetterCategories, 0x0E80, 0x0EBA, 0x0002},  // a spacing vowel
      {kKhmerLetterCategories, 0x1780, 0x17D2, 0x0004},  // COENG
      {kKhmerLetterCategories, 0x1780, 0x17BE, 0x2000},
      {kKhmerLetterCategories, 0x1780, 0x17DC, 0x0002},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fTable[c.fCh - c.fBase], c.fWant) << std::hex << c.fCh;
  EXPECT_EQ(kThaiDiacHolderProps[0x2C], 5);  // LO CHULA is tall
  EXPECT_EQ(kThaiDiacHolderProps[0x0E], 6);  // DO CHADA has a descender
  EXPECT_EQ(kThaiDiacProps[0x4D], 6);
  EXPECT_EQ(kLaoDiacProps[0x4D], 6);
}
