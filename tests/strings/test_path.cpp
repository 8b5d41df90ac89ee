// Paths: segments, directories and files in a temporary directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ZuTestHooks.h"
#include "zuvari/ZuString.h"

namespace {

// Passes the byte count instead of relying on a terminator, and 65001, the UTF-8 code page, so
// paths with non-ASCII names can be written as plain byte literals.
ZuString S(const std::string& utf8) {
  return ZuString(utf8.data(), int(utf8.size()), 65001);
}

// Converts a copy, so the string under test is not the one asked for its UTF-8 form. A null result
// becomes "<null>", which differs from the empty text some cases expect, so a failed conversion
// cannot pass for an empty path.
std::string Text(const ZuString& s) {
  ZuString copy(s);
  int n = 0;
  const char* p = copy.GetConstUTF8Ptr(&n);
  return p ? std::string(p, n) : "<null>";
}

// Gives each test a new directory of its own in fRoot and deletes it with its contents afterwards,
// so tests may leave files behind.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zupath-XXXXXX";
    // A fatal failure here keeps the test body from running, so no test builds its paths on an
    // empty root.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fRoot = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + fRoot + "'";
    (void)std::system(cmd.c_str());
  }
  std::string fRoot;
};

}  // namespace

// One trailing slash is dropped and a further one stays with the removed segment: "/usr/local//"
// gives "local/". Without a slash before the segment nothing is left, and "///" also leaves
// nothing, with two slashes removed.
TEST(ZuPath, RemoveLastSegment) {
  struct Case {
    const char* path;
    const char* left;
    const char* removed;
  } cases[] = {
      {"/usr/local", "/usr/", "local"},
      {"/usr/local/", "/usr/", "local"},
      {"/usr/local//", "/usr/", "local/"},
      {"fonts", "", "fonts"},
      {"/", "", ""},
      {"///", "", "//"},
      {"a/b", "a/", "b"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ZuPath p(S(c.path));
    // Starts with other text so that the rows expecting an empty segment show that the argument is
    // overwritten.
    ZuString removed(S("junk"));
    p.RemoveLastSegment(&removed);
    EXPECT_EQ(Text(p.GetPath()), c.left);
    EXPECT_EQ(Text(removed), c.removed);
    // The removed text is optional: with null the path must be cut at the same place.
    ZuPath q(S(c.path));
    q.RemoveLastSegment(nullptr);
    EXPECT_EQ(Text(q.GetPath()), c.left);
  }
}

TEST(ZuPath, AppendSegment) {
  ZuPath p(S("/usr/local"));
  // Leaves "/usr/" with its slash, so the next append must not add a second one; the append after
  // that starts from "/usr/lib" and must add one.
  p.RemoveLastSegment(nullptr);
  p.AppendSegment(S("lib"));
  EXPECT_EQ(Text(p.GetPath()), "/usr/lib");
  p.AppendSegment(S("x"));
  EXPECT_EQ(Text(p.GetPath()), "/usr/lib/x");
  EXPECT_EQ(p.GetLength(), 10);
  // The separator is added to an empty path too, so a relative segment becomes the absolute "/x".
  ZuPath empty;
  empty.AppendSegment(S("x"));
  EXPECT_EQ(Text(empty.GetPath()), "/x");
  ZuPath copy;
  copy = p;
  EXPECT_EQ(Text(copy.GetPath()), "/usr/lib/x");
}

TEST(ZuPath, EmptyPathTouchesNothing) {
  ZuPath p;
  EXPECT_FALSE(p.Exists());
  EXPECT_FALSE(p.IsDirectory());
  EXPECT_FALSE(p.EnsurePathExists());
  EXPECT_EQ(p.unicodefopen(S("r")), nullptr);
}

TEST_F(TempDir, ExistsAndIsDirectory) {
  ZuPath dir(S(fRoot));
  EXPECT_TRUE(dir.Exists());
  EXPECT_TRUE(dir.IsDirectory());
  ZuPath file(S(fRoot + "/f.txt"));
  EXPECT_FALSE(file.Exists());
  // Mode "w" creates the file that the check above found missing.
  FILE* f = file.unicodefopen(S("w"));
  ASSERT_NE(f, nullptr);
  fputs("x", f);
  fclose(f);
  EXPECT_TRUE(file.Exists());
  EXPECT_FALSE(file.IsDirectory());
  ZuPath root(S("/"));
  EXPECT_TRUE(root.IsDirectory());
  // Trailing slashes must not change the answer. The machine may lack /usr/local, so the expected
  // value comes from access.
  ZuPath slashes(S("/usr/local//"));
  EXPECT_EQ(slashes.Exists(), access("/usr/local", F_OK) == 0);
}

TEST_F(TempDir, NonAsciiNames) {
  ZuPath p(S(fRoot));
  // Keeping the segment moves p to the new directory, so the later IsDirectory call tests that
  // one. The stat call uses the raw UTF-8 bytes, which shows how the name is stored on disk.
  EXPECT_TRUE(p.MakeDirectory(S("caf\xC3\xA9-\xE4\xB8\x80"), true));
  struct stat st;
  EXPECT_EQ(stat((fRoot + "/caf\xC3\xA9-\xE4\xB8\x80").c_str(), &st), 0);
  EXPECT_TRUE(p.IsDirectory());
}

TEST_F(TempDir, MakeDirectory) {
  ZuPath p(S(fRoot));
  EXPECT_TRUE(p.MakeDirectory(S("a"), false));
  EXPECT_EQ(Text(p.GetPath()), fRoot);  // unchanged after success
  EXPECT_FALSE(p.MakeDirectory(S("a"), false));  // exists now
  EXPECT_EQ(Text(p.GetPath()), fRoot);  // unchanged after failure
  // Asking to keep the segment has no effect when the directory cannot be made; only a success
  // extends the path.
  EXPECT_FALSE(p.MakeDirectory(S("a"), true));
  EXPECT_EQ(Text(p.GetPath()), fRoot);
  EXPECT_TRUE(p.MakeDirectory(S("b"), true));
  EXPECT_EQ(Text(p.GetPath()), fRoot + "/b");
  struct stat st;
  ASSERT_EQ(stat((fRoot + "/b").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & S_IRWXO, 0u);  // nothing for others
  EXPECT_EQ(st.st_mode & S_IRWXU, unsigned(S_IRWXU));
}

TEST_F(TempDir, EnsurePathExists) {
  // The doubled and the trailing slash must not stop the missing levels x, y and z from being
  // made.
  ZuPath deep(S(fRoot + "/x/y//z/"));
  EXPECT_FALSE(deep.Exists());
  EXPECT_TRUE(deep.EnsurePathExists());
  EXPECT_TRUE(deep.IsDirectory());
  EXPECT_EQ(Text(deep.GetPath()), fRoot + "/x/y//z/");  // the path is const
  EXPECT_TRUE(deep.EnsurePathExists());  // nothing missing

  // A file in the way.
  FILE* f = fopen((fRoot + "/file").c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  // The nearest existing ancestor is a plain file, so no directory can be made below it.
  ZuPath blocked(S(fRoot + "/file/sub/dir"));
  EXPECT_FALSE(blocked.EnsurePathExists());
}

// A relative path none of whose ancestors exists ends the walk at the empty
// path: false, and nothing is made (neither here nor at the root).
TEST_F(TempDir, RelativePathWithoutAncestor) {
  // The working directory belongs to the whole process, so it is saved here and put back at the
  // end for the tests that follow.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(fRoot.c_str()), 0);
  ZuPath rel(S("fonts/sub"));
  EXPECT_FALSE(rel.EnsurePathExists());
  EXPECT_NE(access("fonts", F_OK), 0);
  // Appending to an empty path gives a leading slash, so rebuilding from there would aim at
  // "/fonts".
  EXPECT_NE(access("/fonts", F_OK), 0);
  ASSERT_EQ(mkdir("fonts", 0700), 0);
  // Now the walk finds "fonts" and only "sub" has to be made.
  EXPECT_TRUE(rel.EnsurePathExists());
  EXPECT_EQ(access("fonts/sub", F_OK), 0);
  ZuPath single(S("fonts"));
  EXPECT_TRUE(single.Exists());
  ASSERT_EQ(chdir(cwd), 0);
}

namespace {

// Every directory and file under root, as paths relative to it.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    out.push_back(std::filesystem::relative(e.path(), root).string());
  // Directory iteration has no set order; sorting lets callers compare the result with a fixed
  // list.
  std::sort(out.begin(), out.end());
  return out;
}

// Empties root but keeps the directory itself, so the next attempt starts from the same state.
void Clear(const std::string& root) {
  for (const auto& e : std::filesystem::directory_iterator(root))
    std::filesystem::remove_all(e.path());
}

}  // namespace

// Running out of memory at any allocation makes no directory but the ones
// asked for, reports success only when the whole path exists, and leaves the
// path object's text as it was (or with the new segment, when kept).
TEST_F(TempDir, OutOfMemoryMakesNothingElsewhere) {
  // Listed in the sorted order that Tree returns, because a success is compared with the whole
  // list.
  const std::vector<std::string> kChain = {"a", "a/b", "a/b/c"};
  zutest::ForEachFailingMalloc(
      [&] {
        ZuPath deep(S(fRoot + "/a/b/c"));
        bool ok = deep.EnsurePathExists();
        // The tree is read and cleared before the checks, so leftovers of one run cannot help the
        // next. A failed run may have made part of the chain, but nothing outside it.
        std::vector<std::string> made = Tree(fRoot);
        Clear(fRoot);
        for (const std::string& d : made)
          EXPECT_NE(std::find(kChain.begin(), kChain.end(), d), kChain.end())
              << d;
        if (ok) {
          EXPECT_EQ(made, kChain);
        }
        return ok;
      },
      [](long, bool) {});

  for (bool keep : {false, true}) {
    ZuString segment(S("d"));
    // Fails the first allocation, then the second, and so on. If a call needs three, rounds 1 to 3
    // each lose one, and round 4 counts 3 < 4 and ends the loop.
    for (long k = 1;; ++k) {
      ZuPath p(S(fRoot));
      // Counting starts after the path and segment are built, so only the allocations of
      // MakeDirectory are counted and made to fail.
      const long before = zutest::MallocCalls();
      zutest::FailNthMalloc(k);
      bool made = p.MakeDirectory(segment, keep);
      // Must come before Tree and the checks, which allocate memory themselves.
      zutest::FailNone();
      const long calls = zutest::MallocCalls() - before;
      std::vector<std::string> tree = Tree(fRoot);
      Clear(fRoot);
      EXPECT_EQ(Text(p.GetPath()), made && keep ? fRoot + "/d" : fRoot)
          << "allocation " << k << " keep " << keep;
      if (made) {
        EXPECT_EQ(tree, std::vector<std::string>{"d"});
      }
      // After a failure the tree may be empty or hold "d", but no other name.
      for (const std::string& d : tree) EXPECT_EQ(d, "d");
      // Not beside the directory either, where a lost separator would put it.
      EXPECT_NE(access((fRoot + "d").c_str(), F_OK), 0);
      // This name lies outside fRoot, so TearDown would not delete it, and a leftover would fail
      // the following rounds too.
      rmdir((fRoot + "d").c_str());
      if (calls < k) break;
    }
  }
}
