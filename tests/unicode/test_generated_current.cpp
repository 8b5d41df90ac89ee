// The committed tables are what the generator makes from its sources.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ZuSkip.h"

// Runs the table generator as a child process over the installed Unicode data files and compares
// its output byte for byte with the committed copies. The skip checks come first, so a missing
// input ends the test before a directory is made or a process started. The child writes into a
// fresh directory and must exit with 0 before the output is read.
extern char** environ;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

}  // namespace

TEST(UnicodeGenerator, ReproducesTheCommittedTables) {
  const std::string root = ZU_SOURCE_DIR;
  const std::string ucd = "/usr/share/unicode";
  for (const char* f : {"UnicodeData.txt", "SpecialCasing.txt", "BidiMirroring.txt",
                        "Scripts.txt", "DerivedNormalizationProps.txt",
                        "ArabicShaping.txt"})
    if (!Exists(ucd + "/" + f)) ZU_SKIP_MISSING() << "no " << f << " in " << ucd;
  const char* python = "/usr/bin/python3";
  if (access(python, X_OK) != 0) ZU_SKIP_MISSING() << "no " << python;

  // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to a
  // literal.
  char dir[] = "/tmp/zu_gen_unicode_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string script = root + "/tools/gen_unicode.py";
  std::string out = dir;
  // No shell: the paths travel as arguments as they are.
  const char* argv[] = {python, script.c_str(), "--ucd", ucd.c_str(), "--out",
                        out.c_str(), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, python, nullptr, nullptr, const_cast<char**>(argv),
                        environ),
            0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  for (const char* f : {"ZuUnicodeTables.h", "ZuUnicodeTables.cpp", "ZuMacBestEncoding.cpp"}) {
    std::string made = Slurp(out + "/" + f);
    // Slurp gives an empty string for a file it cannot open, so two missing files would otherwise
    // compare equal.
    EXPECT_FALSE(made.empty()) << f;
    EXPECT_TRUE(made == Slurp(root + "/unicode/generated/" + f))
        << f << " differs from what tools/gen_unicode.py generates";
    std::remove((out + "/" + f).c_str());
  }
  // rmdir removes only an empty directory, which is why the loop deletes each file first.
  rmdir(dir);
}
