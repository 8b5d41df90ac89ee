// The committed fixture fonts and their glyph header are what
// make_fixtures.py makes.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "HostTestUtil.h"
#include "ZuRunTool.h"

namespace {

// Runs the fixture generator into a fresh temporary directory and compares its output byte for
// byte with the committed files, then compares the number of files, so that a committed fixture
// the generator no longer makes is noticed too.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Fixtures, GeneratorReproducesTheCommittedFonts) {
  const char* python = "/usr/bin/python3";
  if (access(python, X_OK) != 0) ZU_SKIP_MISSING() << "no " << python;
  char dir[] = "/tmp/zu_fixtures_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::filesystem::path fixtures = hosttest::SourcePath("tests/host/fixtures");
  const ZuToolRun run = ZuRunCommand(ZuToolCommand(
      "tests/host/fixtures/make_fixtures.py", std::string("--out '") + dir + "'"));
  ASSERT_TRUE(run.fStarted && run.fExited) << run.fOutput;
  // Exit status 2 stands for the missing Python module. The directory is removed first because the
  // skip leaves the test.
  if (run.fStatus == 2) {
    std::filesystem::remove_all(dir);
    ZU_SKIP_MISSING() << "fontTools (python3-fonttools) is not installed";
  }
  ASSERT_EQ(run.fStatus, 0) << run.fOutput;
  int compared = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary fonts. A file with no
    // committed counterpart reads as an empty string and so differs.
    EXPECT_TRUE(Slurp(e.path()) == Slurp(fixtures / name))
        << name << " differs from what make_fixtures.py makes";
    ++compared;
  }
  // Every committed fixture besides the generator and its modules.
  int committed = 0;
  for (const auto& e : std::filesystem::directory_iterator(fixtures))
    committed += e.path().extension() != ".py";
  EXPECT_EQ(compared, committed);
  std::filesystem::remove_all(dir);
}

}  // namespace
