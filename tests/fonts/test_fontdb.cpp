// The font database: its file format, its two files, the built-in database
// and the singleton.
#include <gtest/gtest.h>

#include "zuvari/ZuPlatformUtils.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ZuFakeMultiProcessing.h"
#include "ZuTestHooks.h"
#include "fonts/ZuFontDatabaseImpl.h"
#include "zuvari/Zuvari.h"

namespace fs = std::filesystem;

namespace {
// Feeds small database texts to ZuFontDatabaseImpl and checks the records that GetEntry gives back
// by name and platform. The file tests write their texts with FontDBFiles, hand the paths to
// SetDBPaths and then look names up; the first lookup does the load, so the paths have to be set
// before it. The user file is read first and the main file after it, and the newest record for a
// name and platform wins. An empty path object selects the built-in database, a null main path
// selects nothing.
constexpr int kUTF8 = 65001;

ZuPath PathOf(const std::string& text) { return ZuPath(ZuString(text.c_str(), kUTF8)); }

// Fixture files in a directory of their own, removed at the end.
class FontDBFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name are both part of the directory name, so tests running at
    // the same time in several processes do not overwrite or delete one another's files.
    fDir = fs::temp_directory_path() /
           ("zuvari-fontdb-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(fDir);
  }
  void TearDown() override { fs::remove_all(fDir); }

  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path p = fDir / name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the path is returned. Binary mode keeps CR and LF as given, and a second write under
    // the same name replaces the first.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  fs::path fDir;
};

struct Expect {
  const char* fName;
  short fPlatform;
  bool fFound;
  ZuAccessTechnology fTech = 0;
  ZuScriptCode fScript = 0;
  ZuCodePage fCodePage = 0;
  short fWin31 = 0;
};

struct Case {
  const char* fWhat;
  const char* fUser;  // null: no user file
  std::string fMain;
  std::vector<Expect> fExpect;
};

// One over-long token of each kind: a 64-byte name, a 20-byte key, a 16-byte type and a 64-byte
// value. The 63-byte name is the longest that passes. In K3 a good type comes before the bad
// value, which shows that the line adds no record even when its beginning was in order.
std::string OverLongTokens() {
  std::string text;
  text.append("\"").append(64, 'n').append("\" type=winroman\n");
  text.append("\"").append(63, 'm').append("\" type=winroman\n");
  text.append("\"K1\" averyveryverylongkey=1 type=winroman\n");
  text.append("\"K2\" type=macromanianxxxxx\n");
  text.append("\"K3\" type=winroman complementary=\"").append(64, 'c');
  return text.append("\"\n");
}

std::string LongLine() {
  std::string line = "\"Long\" type=winroman";
  // Padding to 300 characters puts the second type beyond the cut at 255. Read whole, the line
  // would end with type=wince and code page 1250; cut, it keeps 1252.
  line.append(300 - line.size(), ' ');
  return line + " type=wince\n\"After\" type=wincyrillic\n";
}
}  // namespace

TEST_F(FontDBFiles, FileFormat) {
  // Tokens act from left to right. In A, type sets technology 0 and win31=1 then makes it 7; in B
  // the type comes last and sets 0 again, while the win31 field stays 1. In L unicode=false is
  // undone by unicode=true, so 4 is expected as in H, where G gets 5. After restoredefault a name
  // takes no further records, so X in the user file blocks X in the main file. A version-2 line
  // ends the reading of its file but leaves the records already read in place.
  std::vector<Case> cases = {
      {"win31 and type act in their order", nullptr,
       "\"A\" type=winroman win31=1\n\"B\" win31=1 type=winroman\n"
       "\"C\" type=winroman win31=true\n\"D\" type=winroman win31=no\n",
       {{"A", 1, true, 7, 0, 1252, 1}, {"B", 1, true, 0, 0, 1252, 1},
        {"C", 1, true, 7, 0, 1252, 1}, {"D", 1, true, 0, 0, 1252, 0}}},
      {"unicode=0 and its neighbours", nullptr,
       "\"G\" type=macgreek unicode=0\n\"H\" type=macgreek\n\"I\" unicode=0\n"
       "\"J\" type=winroman unicode=1\n\"K\" type=macfendri unicode=0\n"
       "\"L\" type=macgreek unicode=false unicode=true\n",
       {{"G", 2, true, 5, 6, 10006}, {"H", 2, true, 4, 6, 10006},
        {"I", 1, false}, {"I", 2, false}, {"I", 3, false},
        {"J", 1, true, 4, 0, 1252}, {"K", 2, true, 2, 4, 10103},
        {"L", 2, true, 4, 6, 10006}}},
      {"restoredefault in the user file keeps the main file's record out",
       "\"X\" restoredefault\n\"Y\" type=wince\n",
       "\"X\" type=winroman\n\"Y\" type=wincyrillic\n\"Z\" type=winturkish\n",
       {{"X", 1, false}, {"Y", 1, true, 0, 7, 1251}, {"Z", 1, true, 0, 81, 1254}}},
      {"the main file's record wins over the user file's",
       "\"Y\" type=wince\n\"U\" type=winbaltic\n", "\"Y\" type=wincyrillic\n",
       {{"Y", 1, true, 0, 7, 1251}, {"U", 1, true, 0, 85, 1257}}},
      {"a version-2 file contributes nothing", nullptr,
       "#%VERSION 2\n\"A\" type=winroman\n", {{"A", 1, false}}},
      {"the version-2 line stops the reading where it stands", nullptr,
       "#%VERSION 1\n\"A\" type=winroman\n#%VERSION 2\n\"B\" type=winroman\n",
       {{"A", 1, true, 0, 0, 1252}, {"B", 1, false}}},
      {"each file starts at version 0", "#%VERSION 7\n",
       "\"M\" type=winroman\n", {{"M", 1, true, 0, 0, 1252}}},
      {"a last line without terminator", nullptr,
       "\"A\" type=winroman\n\"B\" type=wince",
       {{"A", 1, true, 0, 0, 1252}, {"B", 1, true, 0, 29, 1250}}},
      {"CR LF", nullptr, "\"A\" type=winroman\r\n\r\n\"B\" type=wince\r\n",
       {{"A", 1, true, 0, 0, 1252}, {"B", 1, true, 0, 29, 1250}}},
      {"CR alone", nullptr, "\"A\" type=winroman\r\"B\" type=wince\r",
       {{"A", 1, true, 0, 0, 1252}, {"B", 1, true, 0, 29, 1250}}},
      {"a line over 255 characters is cut", nullptr, LongLine(),
       {{"Long", 1, true, 0, 0, 1252}, {"After", 1, true, 0, 7, 1251}}},
      {"over-long tokens drop their line", nullptr,
       OverLongTokens(),
       {{"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", 1,
         false},
        {"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", 1,
         true, 0, 0, 1252},
        {"K1", 1, false}, {"K2", 1, false}, {"K2", 2, false}, {"K3", 1, false}}},
      {"names, comments, unknown keys and types", nullptr,
       "  \t\"Times New Roman CE\" type=wince\n# \"C\" type=winroman\n"
       "\"U\" type=klingon\n\"V\" foo=bar type=winroman\n\"Broken type=wince\n"
       "\"\" type=winroman\nBare type = macce\n\"T\" type=macthai\n"
       "\"W\"\ttype=1253\n\"Q\" type=\n",
       {{"Times New Roman CE", 1, true, 0, 29, 1250}, {"C", 1, false},
        {"U", 1, false}, {"U", 2, false}, {"V", 1, true, 0, 0, 1252},
        {"Broken", 1, false}, {"Bare", 2, true, 0, 29, 10029},
        {"T", 2, true, 0, 21, 10021}, {"W", 1, true, 0, 6, 1253},
        {"Q", 1, false}}},
      {"platforms stay apart, the newest record wins", nullptr,
       "\"P\" type=macroman\n\"P\" type=winroman\n\"P\" type=winsahvar\n",
       {{"P", 2, true, 0, 0, 10000}, {"P", 1, true, 1, 4, 10101}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fWhat);
    std::string main = Write("main.txt", c.fMain);
    ZuPath mainPath = PathOf(main);
    ZuPath userPath = c.fUser ? PathOf(Write("user.txt", c.fUser)) : ZuPath();
    // A new database for each case, because one that has answered a lookup does not load again.
    ZuFontDatabaseImpl db;
    db.SetDBPaths(&mainPath, c.fUser ? &userPath : nullptr);
    for (const Expect& e : c.fExpect) {
      SCOPED_TRACE(std::string(e.fName) + " on platform " +
                   std::to_string(e.fPlatform));
      ZuFontRec* r = db.GetEntry(e.fName, e.fPlatform);
      ASSERT_EQ(r != nullptr, e.fFound);
      if (!r) continue;
      EXPECT_STREQ(r->GetName(), e.fName);
      EXPECT_EQ(r->GetPlatform(), e.fPlatform);
      EXPECT_EQ(r->GetAccessTechnology(), e.fTech);
      EXPECT_EQ(r->GetWritingScript(), e.fScript);
      EXPECT_EQ(r->GetCodePage(), e.fCodePage);
      EXPECT_EQ(r->GetWin31(), e.fWin31);
    }
  }
}

// A UTF-8 byte-order mark at the start of a file is no part of its first
// line: each file reads the same with and without it, as the main file and
// as the user file, whether a version line or a record line comes first.
TEST_F(FontDBFiles, ByteOrderMarkAtTheStart) {
  const std::string kMark = "\xEF\xBB\xBF";
  const struct {
    const char* fWhat;
    std::string fText;
  } files[] = {
      {"version line first",
       "#%VERSION 1\n\"A\" type=winroman\n#%VERSION 2\n\"B\" type=wince\n"},
      {"version-2 line first", "#%VERSION 2\n\"A\" type=winroman\n"},
      {"record line first", "\"A\" type=winroman\r\n\"B\" type=wince\r\n"},
      {"bare name first", "A type=macce\n"},
      {"only the mark", ""},
  };
  // Only name and platform are used from these rows; what is found is compared between two loads
  // instead. A is looked up on both platforms because winroman files it under 1 and macce under 2.
  const Expect lookups[] = {{"A", 1, true, 0, 0, 1252},
                            {"A", 2, true, 0, 29, 10029},
                            {"B", 1, true, 0, 29, 1250}};
  // Loads the text once and turns the answers into strings, with the record count last, so that
  // two loads can be compared as a whole. Entries keep the order of lookups: index 0 is A on
  // platform 1.
  auto Lookups = [&](const std::string& text, bool asUser) {
    ZuPath path = PathOf(Write("db.txt", text));
    // An empty file, not an empty path: an empty path would bring in the built-in records and
    // change the count.
    ZuPath empty = PathOf(Write("empty.txt", ""));
    ZuFontDatabaseImpl db;
    if (asUser)
      db.SetDBPaths(&empty, &path);
    else
      db.SetDBPaths(&path, nullptr);
    std::vector<std::string> found;
    for (const Expect& e : lookups) {
      ZuFontRec* r = db.GetEntry(e.fName, e.fPlatform);
      found.push_back(!r ? std::string("none")
                         : std::string(r->GetName()) + " " +
                               std::to_string(r->GetAccessTechnology()) + " " +
                               std::to_string(r->GetWritingScript()) + " " +
                               std::to_string(r->GetCodePage()));
    }
    found.push_back("count " + std::to_string(db.Count()));
    return found;
  };
  for (const auto& f : files) {
    for (bool asUser : {false, true}) {
      SCOPED_TRACE(std::string(f.fWhat) + (asUser ? ", user file" : ", main file"));
      std::vector<std::string> plain = Lookups(f.fText, asUser);
      EXPECT_EQ(Lookups(kMark + f.fText, asUser), plain);
      // Two loads that both find nothing are equal too, so a text opening with the record for A
      // must also find it.
      if (f.fText.find("\"A\"") == 0) {
        EXPECT_NE(plain[0], "none");
      }
    }
  }
  // The record line found only once the mark is skipped.
  EXPECT_EQ(Lookups(kMark + files[2].fText, false)[0], "A 0 0 1252");
}

// The mark counts only at the very start of a file: elsewhere, or cut
// short, its bytes are read as they are.
TEST_F(FontDBFiles, ByteOrderMarkElsewhere) {
  // The expected names hold the stray bytes themselves. In the first row the line no longer starts
  // with a quote, so the name is taken bare, quotes included. X is used after the raw bytes
  // because a letter that is a hex digit, such as B, would be read as part of the escape.
  const struct {
    const char* fWhat;
    std::string fText;
    const char* fName;  // found on platform 1 just as it is written
  } cases[] = {
      {"a mark at the start of a later line",
       "\"A\" type=winroman\n\xEF\xBB\xBF\"B\" type=wince\n",
       "\xEF\xBB\xBF\"B\""},
      {"a second mark after the first", "\xEF\xBB\xBF\xEF\xBB\xBFX type=wince\n",
       "\xEF\xBB\xBFX"},
      {"two bytes of a mark", "\xEF\xBBX type=wince\n", "\xEF\xBBX"},
      {"one byte of a mark", "\xEFX type=wince\n", "\xEFX"},
      {"the mark's bytes out of order", "\xBB\xEF\xBFX type=wince\n",
       "\xBB\xEF\xBFX"},
      {"a mark's first byte before a line end", "\xEF\r\nX type=wince\n", "X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fWhat);
    ZuPath path = PathOf(Write("db.txt", c.fText));
    ZuFontDatabaseImpl db;
    db.SetDBPaths(&path, nullptr);
    ZuFontRec* r = db.GetEntry(c.fName, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetCodePage(), 1250);
  }
  // A file shorter than the mark: its two bytes are kept as a bare name, and without a type that
  // makes no record.
  ZuPath shortFile = PathOf(Write("short.txt", "\xEF\xBB"));
  ZuFontDatabaseImpl db;
  db.SetDBPaths(&shortFile, nullptr);
  EXPECT_EQ(db.GetEntry("\xEF\xBB", 1), nullptr) << "a name without a type";
  EXPECT_EQ(db.Count(), 0);
}

// Many restored names: each keeps its later records out, in both files, and
// leaves every other name and every earlier record alone.
TEST_F(FontDBFiles, ManyRestoredNames) {
  constexpr int kNames = 4000;
  std::string user, main;
  user += "\"Early 0\" type=winroman\n";
  for (int i = 0; i < kNames; ++i) {
    std::string n = std::to_string(i);
    user += "\"Gone " + n + "\" restoredefault\n";
    user += "\"Gone " + n + "\" restoredefault\n";  // named twice
    main += "\"Gone " + n + "\" type=wince\n\"Kept " + n + "\" type=wince\n";
  }
  // The restoring line blocks the wincyrillic record after it but does not remove the winroman
  // record from the user file, so 1252 is expected below and not 1251.
  main += "\"Early 0\" restoredefault\n\"Early 0\" type=wincyrillic\n";
  ZuPath mainPath = PathOf(Write("main.txt", main));
  ZuPath userPath = PathOf(Write("user.txt", user));
  ZuFontDatabaseImpl db;
  db.SetDBPaths(&mainPath, &userPath);
  for (int i = 0; i < kNames; i += 97) {
    std::string n = std::to_string(i);
    EXPECT_EQ(db.GetEntry(("Gone " + n).c_str(), 1), nullptr) << n;
    EXPECT_NE(db.GetEntry(("Kept " + n).c_str(), 1), nullptr) << n;
  }
  // 4000 kept names and Early 0. The 4000 restored names leave no record, not even an empty one.
  EXPECT_EQ(db.Count(), kNames + 1);
  ZuFontRec* early = db.GetEntry("Early 0", 1);
  ASSERT_NE(early, nullptr) << "a record before the restoring line stays";
  EXPECT_EQ(early->GetCodePage(), 1252);
}

TEST_F(FontDBFiles, ComplementaryAndSubstituteNames) {
  ZuPath main = PathOf(Write("main.txt",
                             "\"C\" type=winarabic complementary=\"Arial CE\" "
                             "substitute=Tahoma\n\"D\" type=winarabic\n"));
  ZuFontDatabaseImpl db;
  db.SetDBPaths(&main, nullptr);
  ZuFontRec* c = db.GetEntry("C", 1);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->GetComplementaryFont(), "Arial CE");
  EXPECT_STREQ(c->GetSubstituteFont(), "Tahoma");
  ZuFontRec* d = db.GetEntry("D", 1);
  ASSERT_NE(d, nullptr);
  // D comes right after C, so a null here also shows that names from one line are not carried into
  // the next.
  EXPECT_EQ(d->GetComplementaryFont(), nullptr);
}

TEST_F(FontDBFiles, PathsAfterTheFirstLookupChangeNothing) {
  ZuPath first = PathOf(Write("first.txt", "\"A\" type=winroman\n"));
  ZuPath second = PathOf(Write("second.txt", "\"B\" type=winroman\n"));
  ZuPath user = PathOf(Write("user.txt", ""));
  ZuFontDatabaseImpl db;
  db.SetDBPaths(&first, nullptr);
  EXPECT_NE(db.GetEntry("A", 1), nullptr);
  // The first lookup has loaded the database, so this call is ignored as a whole: A stays, B is
  // not found, and the user path remains empty.
  db.SetDBPaths(&second, &user);
  EXPECT_NE(db.GetEntry("A", 1), nullptr);
  EXPECT_EQ(db.GetEntry("B", 1), nullptr);
  EXPECT_EQ(db.GetUserDBPath()->GetLength(), 0);
}

TEST_F(FontDBFiles, MissingSourcesGiveAnEmptyDatabase) {
  ZuPath missing = PathOf((fDir / "none.txt").string());
  ZuFontDatabaseImpl db;
  // A named file that does not exist is not replaced by the built-in database; the lookup just
  // finds nothing.
  db.SetDBPaths(&missing, &missing);
  EXPECT_EQ(db.GetEntry("Arial CE", 1), nullptr);
  ZuFontDatabaseImpl none;
  none.SetDBPaths(nullptr, nullptr);
  EXPECT_EQ(none.MainPath().GetLength(), 0) << "no path: no database";
  EXPECT_EQ(none.GetEntry("Arial CE", 1), nullptr);
  // Loaded means that the load was done, not that it found a source.
  EXPECT_TRUE(none.IsLoaded());
}

TEST(FontDB, BuiltInDatabase) {
  ZuPath empty;
  ZuFontDatabaseImpl db;
  db.SetDBPaths(&empty, nullptr);
  ZuString main = db.MainPath().GetPath();
  EXPECT_STREQ(main.GetConstUTF8Ptr(nullptr), kZuDefaultFontDBPath);
  ZuFontRec* r = db.GetEntry("Arial CE", 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetAccessTechnology(), kZuTechCodePage) << "unicode=0";
  EXPECT_EQ(r->GetWritingScript(), 29);
  EXPECT_EQ(r->GetCodePage(), 1250);
  ZuFontRec* win31 = db.GetEntry("MS Sans Serif", 1);
  ASSERT_NE(win31, nullptr);
  EXPECT_EQ(win31->GetAccessTechnology(), kZuTechWin31);
  EXPECT_GT(db.Count(), 50);
}

// Every allocation of a load may fail: the database then answers from what
// it could read, and gives every block back.
TEST_F(FontDBFiles, LoadingWithoutMemory) {
  std::string user = Write("user.txt", "\"U\" type=wince\n");
  long live = zutest::LiveBlocks();
  // The first lambda is one whole attempt and reports success when both sources answered. Its
  // paths and database are locals, so they are gone when the second lambda compares the block
  // count.
  zutest::ForEachFailingMalloc(
      [&] {
        ZuPath empty, userPath = PathOf(user);
        ZuFontDatabaseImpl db;
        db.SetDBPaths(&empty, &userPath);
        ZuFontRec* r = db.GetEntry("Arial CE", 1);
        return r && r->GetCodePage() == 1250 && db.GetEntry("U", 1);
      },
      [&](long k, bool) { EXPECT_EQ(zutest::LiveBlocks(), live) << k; });
}

// A built-in text that does not inflate to its recorded length is skipped;
// the files still answer.
TEST_F(FontDBFiles, BuiltInDatabaseThatDoesNotInflate) {
  std::string user = Write("user.txt", "\"U\" type=wince\n");
  std::vector<unsigned char> corrupt(gZippedDefaultFontDB,
                                     gZippedDefaultFontDB + gZippedDefaultFontDBSize);
  corrupt[corrupt.size() / 2] ^= 0x55;
  // The variable is global and later tests load from it, so it has to be put back. The loop below
  // uses expectations only, which lets a failing case still reach the restoring line.
  const ZuBuiltInFontDB saved = gZuBuiltInFontDB;
  // Three ways to fail: damaged data, a recorded length half the real one, and input cut off after
  // 10 bytes.
  const ZuBuiltInFontDB broken[] = {
      {corrupt.data(), unsigned(corrupt.size()), gDefaultFontDBLength},
      {gZippedDefaultFontDB, gZippedDefaultFontDBSize, gDefaultFontDBLength / 2},
      {gZippedDefaultFontDB, 10, gDefaultFontDBLength},
  };
  long live = zutest::LiveBlocks();
  for (const ZuBuiltInFontDB& b : broken) {
    gZuBuiltInFontDB = b;
    {
      ZuPath empty, userPath = PathOf(user);
      ZuFontDatabaseImpl db;
      db.SetDBPaths(&empty, &userPath);
      EXPECT_EQ(db.GetEntry("Arial CE", 1), nullptr);
      EXPECT_NE(db.GetEntry("U", 1), nullptr);
    }
    EXPECT_EQ(zutest::LiveBlocks(), live);
  }
  gZuBuiltInFontDB = saved;
}

TEST(FontDB, Defaults) {
  ZuFontDatabaseImpl db;
  EXPECT_STREQ(db.GetDefault(0), "");
  FontDBDefaults defaults = {};
  std::strcpy(defaults.fRoman, "Roman");
  std::strcpy(defaults.fArabic, "Arabic");
  std::strcpy(defaults.fHebrew, "Hebrew");
  std::strcpy(defaults.fCentralEuropean, "CE");
  std::strcpy(defaults.fCyrillic, "Cyrillic");
  std::strcpy(defaults.fGreek, "Greek");
  std::strcpy(defaults.fTurkish, "Turkish");
  std::strcpy(defaults.fBaltic, "Baltic");
  db.SetDefaults(&defaults);
  // Scripts 21, -1 and 200 have no field of their own and fall back to the Roman name.
  struct {
    short fScript;
    const char* fName;
  } cases[] = {{0, "Roman"},    {4, "Arabic"},  {5, "Hebrew"}, {6, "Greek"},
               {7, "Cyrillic"}, {29, "CE"},     {81, "Turkish"}, {85, "Baltic"},
               {21, "Roman"},   {-1, "Roman"},  {200, "Roman"}};
  for (const auto& c : cases) EXPECT_STREQ(db.GetDefault(c.fScript), c.fName);

  // Empty entries keep what is set; a field without its NUL gives 127 bytes.
  FontDBDefaults more = {};
  // Fills the whole field, leaving no terminator. The other fields are empty strings, so Roman has
  // to survive this call.
  std::memset(more.fTurkish, 'T', sizeof more.fTurkish);
  db.SetDefaults(&more);
  EXPECT_STREQ(db.GetDefault(0), "Roman");
  EXPECT_EQ(std::string(db.GetDefault(81)), std::string(127, 'T'));
  db.SetDefaults(nullptr);
}

TEST_F(FontDBFiles, LoadsOnceUnderItsMutex) {
  ZuPath main = PathOf(Write("main.txt", "\"A\" type=winroman\n"));
  // Declared outside the block so that it outlives the database, which disposes its mutex through
  // it, and can be asked for its counts afterwards.
  zutest::FakeMultiProcessing mp;
  {
    ZuFontDatabaseImpl db;
    db.SetDBPaths(&main, nullptr);
    db.Init(&mp);
    EXPECT_EQ(mp.Count("NewMutex"), 1);
    std::vector<std::thread> threads;
    // Sized before the threads start: they hold references to their own elements, which must not
    // move. Equal pointers afterwards mean that the four lookups shared one load.
    std::vector<ZuFontRec*> found(4);
    for (auto& f : found)
      threads.emplace_back([&db, &f] { f = db.GetEntry("A", 1); });
    for (auto& t : threads) t.join();
    for (ZuFontRec* f : found) EXPECT_EQ(f, found[0]);
    EXPECT_NE(found[0], nullptr);
    int locks = mp.Count("LockMutex");
    // How many of the threads get as far as the lock depends on timing, so one is the least that
    // can be asked.
    EXPECT_GE(locks, 1);
    db.GetEntry("A", 1);
    EXPECT_EQ(mp.Count("LockMutex"), locks) << "lookups after the load take no lock";
    db.Terminate();
    // Repeated on purpose: the mutex must still be disposed just once.
    db.Terminate();
  }
  EXPECT_EQ(mp.Count("DisposeMutex"), 1);
  EXPECT_EQ(mp.LiveHandles(), 0);
  EXPECT_EQ(mp.Misuses(), 0);
}

TEST(FontDB, SingletonFollowsInitializeAndTerminate) {
  long live = zutest::LiveBlocks();
  IZuFontDatabase* db = IZuFontDatabase::GetZuFontDatabase();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(IZuFontDatabase::GetZuFontDatabase(), db);
  ZuPath empty;
  // The singleton exists already; the paths given by these calls still reach it, as the lookup in
  // the built-in database shows.
  ZuvariInitialize(&empty, nullptr, 3, 1);
  EXPECT_EQ(ZuPlatformUtils::GetClientArea(), 3);
  EXPECT_EQ(ZuPlatformUtils::GetClientType(), 1);
  // A second call keeps the singleton and replaces the client identity.
  ZuvariInitialize(&empty, nullptr, 0, 0);
  EXPECT_EQ(ZuPlatformUtils::GetClientArea(), 0);
  EXPECT_EQ(ZuPlatformUtils::GetClientType(), 0);
  ASSERT_EQ(IZuFontDatabase::GetZuFontDatabase(), db);
  EXPECT_NE(db->GetEntry("Arial CE", 1), nullptr) << "the built-in database";
  ZuvariTerminate();
  IZuFontDatabase* again = IZuFontDatabase::GetZuFontDatabase();
  ASSERT_NE(again, nullptr);
  // Checked by state and not by pointer, since the new object may get the address of the old one.
  EXPECT_FALSE(static_cast<ZuFontDatabaseImpl*>(again)->IsLoaded());
  IZuFontDatabase::ReleaseZuFontDatabase();
  // The second release finds no singleton and must do nothing; the block count then has to match
  // the one from before the first use.
  IZuFontDatabase::ReleaseZuFontDatabase();
  EXPECT_EQ(zutest::LiveBlocks(), live);
}

TEST(FontDB, TypeTable) {
  int rows = 0;
  for (const ZuFontDBType* row = gTypeMapping; row->fKey[0]; ++row) {
    ++rows;
    // Macintosh types on platform 2, the others on 1.
    std::string key = row->fKey;
    // A numeric key carries no prefix, so its code page decides: 1253 goes to platform 1, values
    // from 10000 up go to platform 2.
    bool mac = key.rfind("mac", 0) == 0 ||
               (std::isdigit(key[0]) && row->fCodePage >= 10000);
    EXPECT_EQ(row->fPlatform, mac ? 2 : 1) << key;
  }
  EXPECT_EQ(rows, 47);
  EXPECT_EQ(ZuFindFontDBType("macthai")->fPlatform, 2);
  EXPECT_EQ(ZuFindFontDBType("10010")->fScript, 83);
  EXPECT_EQ(ZuFindFontDBType("MacRoman"), nullptr);
  // An empty key must not match the closing row, whose key is empty too.
  EXPECT_EQ(ZuFindFontDBType(""), nullptr);
}
