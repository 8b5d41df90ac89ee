// The shaping corpus's parser, its checks and the comparison rules, and the
// committed corpus itself: every file loads and covers what it must.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include "ShapeCorpus.h"

namespace {

using shapetest::Glyph;

// Files in a folder of this process's own, as ctest runs tests side by
// side; the folder goes when the program ends.
std::string TempFolder() {
  // The folder object is built on the first call and shared by every later one, so all files of a
  // run land under one path; its destructor runs at normal program exit. The process id in the
  // name keeps programs that run at the same time apart.
  static struct Folder {
    std::string path = ::testing::TempDir() + "zu_shape_" + std::to_string(getpid());
    ~Folder() {
      // The error_code overload reports failure without throwing, which matters in a destructor
      // that runs during program exit. It also makes a folder that was never created harmless.
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } folder;
  return folder.path;
}

// Puts the text under the given name in the process's folder and answers the full path. A second
// call with the same name replaces the earlier content, which the tables below rely on when they
// write one bad text after another.
std::string WriteTemp(const std::string& name, const std::string& text) {
  std::string dir = TempFolder();
  std::filesystem::create_directories(dir);
  std::string path = dir + "/" + name;
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // caller can open the path.
  std::ofstream(path) << text;
  return path;
}

TEST(ShapeCorpus, GlyphStrings) {
  // The Glyph values stand in the order name, cluster, x offset, y offset, x advance, y advance.
  // So "a=2+10,-5" is cluster 2 with no offset and advances 10 and -5, and "17=3@1,2+0" is cluster
  // 3 with offset 1,2 and no advance.
  struct Good {
    const char* text;
    std::vector<Glyph> glyphs;
  } good[] = {
      {"[]", {}},
      {"[o=0+1253|uniFB03=1+1980]", {{"o", 0, 0, 0, 1253, 0}, {"uniFB03", 1, 0, 0, 1980, 0}}},
      {"[dotbelowcomb=0@-140,-429+0]", {{"dotbelowcomb", 0, -140, -429, 0, 0}}},
      {"[a=2+10,-5|17=3@1,2+0]", {{"a", 2, 0, 0, 10, -5}, {"17", 3, 1, 2, 0, 0}}},
  };
  for (const Good& g : good) {
    std::vector<Glyph> out;
    std::string error;
    ASSERT_TRUE(shapetest::ParseGlyphs(g.text, &out, &error)) << g.text << ": " << error;
    EXPECT_EQ(out, g.glyphs) << g.text;
    // The round trip fixes the printed form: a zero offset and a zero y advance are left out, but
    // the x advance is printed even when it is 0, as in "@-140,-429+0".
    EXPECT_EQ(shapetest::FormatGlyphs(out), g.text) << "printed as hb-shape prints it";
  }
  // Cluster and x advance are both required, and an offset needs both of its numbers. A negative
  // cluster, an empty glyph between or after bars, and the extents and flags hb-shape can append
  // are refused too, not skipped.
  for (const char* bad : {"o=0+1", "[o+1]", "[o=x+1]", "[o=0]", "[o=0@1+2]", "[o=0@1,2]",
                          "[o=0+1,2,3]", "[=0+1]", "[o=-1+1]", "[o=0+1||p=1+2]", "[o=0+1|]",
                          "[o=0+1<0,0,1,1>]", "[o=0+1#1]"}) {
    std::vector<Glyph> out;
    std::string error;
    EXPECT_FALSE(shapetest::ParseGlyphs(bad, &out, &error)) << bad;
    // A refusal has to come with a reason, since callers print this string to say what is wrong.
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(ShapeCorpus, Features) {
  // A range runs from start up to but not including end, in the manner of HarfBuzz's own feature
  // ranges: "liga[2]" covers 2 to 3, "calt[:4]" covers 0 to 4, and a range with no end has ~0u
  // there. A bare tag means value 1 and a leading minus means 0.
  struct Good {
    const char* text;
    const char* tag;
    uint32_t value;
    unsigned start, end;
  } good[] = {
      {"liga", "liga", 1, 0, ~0u},         {"-kern", "kern", 0, 0, ~0u},
      {"+smcp", "smcp", 1, 0, ~0u},        {"aalt=2", "aalt", 2, 0, ~0u},
      {"kern[3:5]=0", "kern", 0, 3, 5},    {"liga[2]", "liga", 1, 2, 3},
      {"calt[:4]", "calt", 1, 0, 4},       {"calt[2:]", "calt", 1, 2, ~0u},
      {"'ss01'=on", "ss01", 1, 0, ~0u},    {"\"cv1 \"=off", "cv1 ", 0, 0, ~0u},
      {"ss1", "ss1 ", 1, 0, ~0u},
  };
  for (const Good& g : good) {
    shapetest::Feature f;
    std::string error;
    ASSERT_TRUE(shapetest::ParseFeature(g.text, &f, &error)) << g.text << ": " << error;
    // The tag is compared as a C string of four characters, so a shorter one must come out padded
    // with spaces: "ss1" is read as "ss1 ".
    EXPECT_STREQ(f.tag, g.tag) << g.text;
    EXPECT_EQ(f.value, g.value) << g.text;
    EXPECT_EQ(f.start, g.start) << g.text;
    EXPECT_EQ(f.end, g.end) << g.text;
  }
  // The tag must be present, at most four characters long and free of a hyphen inside; quotes and
  // brackets must pair up, and neither a value nor an index may be negative.
  for (const char* bad : {"", "-", "liga[", "liga[a:b]", "liga=x", "ligat", "li-ga", "'liga",
                          "liga[-1]", "liga=-1", "liga]"}) {
    shapetest::Feature f;
    std::string error;
    EXPECT_FALSE(shapetest::ParseFeature(bad, &f, &error)) << bad;
  }
}

TEST(ShapeCorpus, CaseLines) {
  shapetest::Case c;
  std::string error;
  // A case line has four fields parted by semicolons: font, options, code points and glyphs. The
  // options are parted by spaces, and the comma in --features parts one feature from the next.
  ASSERT_TRUE(shapetest::ParseCase(
      "fonts/X.ttf;--direction=rtl --features=-liga,kern[1:2]=0 --script=hebr --language=he;"
      "U+05D0,U+05B8;[uni05B8=0@10,0+0|uni05D0=0+600]",
      &c, &error))
      << error;
  EXPECT_EQ(c.font, "fonts/X.ttf");
  EXPECT_TRUE(c.rtl);
  ASSERT_EQ(c.features.size(), 2u);
  EXPECT_STREQ(c.features[1].tag, "kern");
  EXPECT_EQ(c.features[1].start, 1u);
  EXPECT_EQ(c.script, "hebr");
  EXPECT_EQ(c.language, "he");
  EXPECT_EQ(c.text, (std::vector<uint32_t>{0x5D0, 0x5B8}));
  // The two glyphs stay in the order printed, which for a right-to-left run is visual: the mark of
  // cluster 1 or 0 may precede its letter, and nothing here sorts them.
  EXPECT_EQ(c.expected.size(), 2u);

  // The text in says need only occur somewhere in the message. It ties each row to the rule it
  // breaks, so a line refused for another reason fails the test.
  struct Bad {
    const char* line;
    const char* says;
  } bad[] = {
      {"fonts/X.ttf;--direction=ltr;U+0041", "FONT;OPTIONS"},
      {"fonts/X.ttf;--direction=ltr;U+0041;[A=0+1];x", "FONT;OPTIONS"},
      {";--direction=ltr;U+0041;[A=0+1]", "no font"},
      {"fonts/X.ttf;;U+0041;[A=0+1]", "--direction"},
      {"fonts/X.ttf;--direction=ttb;U+0041;[A=0+1]", "cannot honour"},
      {"fonts/X.ttf;--direction=ltr --font-size=12;U+0041;[A=0+1]", "cannot honour"},
      {"fonts/X.ttf;--direction=ltr --features=li-ga;U+0041;[A=0+1]", "feature"},
      {"fonts/X.ttf;--direction=ltr;U+0041;[A=1+1]", "past the text"},
      {"fonts/X.ttf;--direction=ltr;;[]", "no code points"},
      {"fonts/X.ttf;--direction=ltr;U+41;[A=0+1]", "code point"},
      {"fonts/X.ttf;--direction=ltr;U+D800;[A=0+1]", "scalar"},
      {"fonts/X.ttf;--direction=ltr;U+110000;[A=0+1]", "scalar"},
      {"fonts/X.ttf;--direction=ltr;U+0041;A=0+1", "[...]"},
  };
  for (const Bad& b : bad) {
    std::string why;
    // The Case filled by the good line above is reused here, so after these calls only the return
    // value and the message are looked at. For example "[A=1+1]" is refused because a text of one
    // code point has 0 as its only cluster, and U+110000 because Unicode ends at U+10FFFF.
    EXPECT_FALSE(shapetest::ParseCase(b.line, &c, &why)) << b.line;
    EXPECT_NE(why.find(b.says), std::string::npos) << b.line << " said " << why;
  }
}

TEST(ShapeCorpus, VisualRunsOfLevels) {
  using R = shapetest::LevelRun;
  // Each run is start, end (exclusive) and level, listed from left to right. The order comes from
  // reversing stretches from the highest level down to 1. For 2,2,1,3,3 the stretches at levels 3
  // and 2 are single runs and stay put, then at level 1 the whole row turns round, giving 3-5,
  // 2-3, 0-2.
  struct Row {
    std::vector<int> levels;
    std::vector<R> runs;
  } rows[] = {
      {{}, {}},
      {{0, 0, 0}, {{0, 3, 0}}},
      {{1, 1}, {{0, 2, 1}}},
      // Latin, Hebrew, digits in a left-to-right paragraph: the digits come
      // before the Hebrew they follow.
      {{0, 0, 1, 1, 2, 2}, {{0, 2, 0}, {4, 6, 2}, {2, 4, 1}}},
      // Hebrew, Latin, Hebrew in a right-to-left paragraph.
      {{1, 1, 2, 2, 1}, {{4, 5, 1}, {2, 4, 2}, {0, 2, 1}}},
      {{0, 1, 0, 1}, {{0, 1, 0}, {1, 2, 1}, {2, 3, 0}, {3, 4, 1}}},
      {{2, 2, 1, 3, 3}, {{3, 5, 3}, {2, 3, 1}, {0, 2, 2}}},
  };
  for (const Row& r : rows) EXPECT_EQ(shapetest::VisualRuns(r.levels), r.runs);
}

const char* kOne = "fonts/A.ttf;--direction=ltr;U+0061,U+0062;[a=0+10|b=1+20]\n";
// "ab אב" at level 0 and "12" inside the Hebrew at level 2.
const char* kMixed =
    "# line level=0 levels=0,0,0,1,1,1,2,2: U+0061,U+0062,U+0020,U+05D0,U+05D1,U+0020,U+0031,U+0032\n"
    "fonts/A.ttf;--direction=ltr;U+0061,U+0062,U+0020;[a=0+10|b=1+20|space=2+5]\n"
    "fonts/A.ttf;--direction=ltr;U+0031,U+0032;[one=0+7|two=1+7]\n"
    "fonts/H.ttf;--direction=rtl;U+05D0,U+05D1,U+0020;[space=2+5|bet=1+9|alef=0+8]\n";

TEST(ShapeCorpus, MixedLinesJoinTheirRunsInVisualOrder) {
  std::string path = WriteTemp("mixed.tests", std::string(kOne) + "# a comment\n\n" + kMixed);
  shapetest::CorpusFile file;
  std::string error;
  ASSERT_TRUE(shapetest::LoadCorpusFile(path, &file, &error)) << error;
  EXPECT_EQ(file.name, "mixed.tests");
  ASSERT_EQ(file.cases.size(), 4u);
  ASSERT_EQ(file.lines.size(), 1u);
  // -1 marks a case that belongs to no mixed line.
  EXPECT_EQ(file.cases[0].mixedLine, -1);
  // runStart is the run's place in the logical text, though the cases stand in visual order. The
  // digits therefore come first with 6 and the Hebrew after them with 3.
  EXPECT_EQ(file.cases[2].runStart, 6);
  EXPECT_EQ(file.cases[3].runStart, 3);
  // These are indexes into file.cases; index 0 is the plain case.
  EXPECT_EQ(file.lines[0].runs, (std::vector<int>{1, 2, 3}));

  // Lines turns four cases into two lines to compose: the plain case becomes a line with no
  // levels, and the three runs become one line with the whole text of eight code points.
  std::vector<shapetest::Line> lines = shapetest::Lines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].lineNumber, 1);
  EXPECT_TRUE(lines[0].levels.empty());
  EXPECT_EQ(shapetest::FormatGlyphs(lines[0].expected), "[a=0+10|b=1+20]");
  EXPECT_EQ(lines[1].lineNumber, 4);
  EXPECT_EQ(lines[1].text.size(), 8u);
  ASSERT_EQ(lines[1].runs.size(), 3u);
  EXPECT_EQ(lines[1].runs[2]->font, "fonts/H.ttf");
  // Each run counts its clusters from 0, and joining adds the run's start. The digits at 0 and 1
  // become 6 and 7 (start 6), and the Hebrew clusters 2, 1, 0 become 5, 4, 3 (start 3).
  EXPECT_EQ(shapetest::FormatGlyphs(lines[1].expected),
            "[a=0+10|b=1+20|space=2+5|one=6+7|two=7+7|space=5+5|bet=4+9|alef=3+8]");
}

TEST(ShapeCorpus, MixedLineFaults) {
  // The header followed by latin and then hebrew would be a sound mixed line. The first rows below
  // swap, change, drop or interrupt those parts, and the later ones damage the header itself.
  const std::string head =
      "# line level=0 levels=0,0,1,1: U+0061,U+0062,U+05D0,U+05D1\n";
  const std::string latin = "fonts/A.ttf;--direction=ltr;U+0061,U+0062;[a=0+1|b=1+1]\n";
  const std::string hebrew = "fonts/H.ttf;--direction=rtl;U+05D0,U+05D1;[bet=1+1|alef=0+1]\n";
  // As in the case lines, says is a part of the message that shows which rule refused the text.
  struct Bad {
    std::string text;
    const char* says;
  } bad[] = {
      {head + hebrew + latin, "visual order"},
      {head + latin + "fonts/H.ttf;--direction=ltr;U+05D0,U+05D1;[b=1+1|a=0+1]\n", "direction"},
      {head + latin, "lacks level runs"},
      {head + latin + "# comment\n" + hebrew, "must follow"},
      {head + "\n" + latin + hebrew, "must follow"},
      {head + head + latin + hebrew, "must follow"},
      {"# line level=0 levels=0,0: U+0061\n" + latin, "as many levels"},
      {"# line level=2 levels=2: U+0061\n", "paragraph level"},
      {"# line level=1 levels=0,0: U+0061,U+0062\n" + latin, "below the paragraph"},
      {"# line levels=0: U+0061\n", "needs level"},
      {"# line level=0 levels=0 depth=3: U+0061\n", "unknown field"},
      {"# line level=0 levels=0 U+0061\n", "\": \""},
      {"# line level=0 levels=x: U+0061\n", "bad level"},
      {latin + "fonts/A.ttf;--direction=ltr;U+0061\n", "mixed.tests:2:"},
  };
  for (const Bad& b : bad) {
    shapetest::CorpusFile file;
    std::string error;
    // Every text is written under the same name. The last row counts on that: its second line is
    // short of a field, and the message must carry "mixed.tests:2:" so that the faulty line can be
    // found.
    EXPECT_FALSE(shapetest::LoadCorpusFile(WriteTemp("mixed.tests", b.text), &file, &error)) << b.text;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.text << " said " << error;
  }
  shapetest::CorpusFile file;
  std::string error;
  // A file that cannot be opened is an error and not an empty corpus, or a mistyped path would
  // pass with nothing checked.
  EXPECT_FALSE(shapetest::LoadCorpusFile(::testing::TempDir() + "absent.tests", &file, &error));
}

TEST(ShapeCorpus, DifferenceTable) {
  std::string corpusPath = WriteTemp("mixed.tests", std::string(kOne) + kMixed);
  shapetest::CorpusFile file;
  std::string error;
  ASSERT_TRUE(shapetest::LoadCorpusFile(corpusPath, &file, &error)) << error;

  // Two rows are declared so that cases below can name either. A row must be declared for a case
  // to refer to it; the listed case by itself is refused as "unknown row".
  const std::string rows =
      "# comment\n"
      "row normalisation: HarfBuzz composes\n"
      "row space-width: HarfBuzz gives widths\n";
  // Same font, options and text as the plain case but other glyphs. The entry is matched although
  // its glyphs differ from the corpus's, since it holds what HarfBuzz gives where the corpus holds
  // something else.
  const std::string listed =
      "case normalisation mixed.tests: fonts/A.ttf;--direction=ltr;U+0061,U+0062;[ab=0+30]\n";
  shapetest::DifferenceTable table;
  ASSERT_TRUE(shapetest::LoadDifferences(WriteTemp("differences.txt", rows + listed), &table, &error))
      << error;
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[1].name, "space-width");
  EXPECT_EQ(table.rows[1].reason, "HarfBuzz gives widths");
  ASSERT_EQ(table.cases.size(), 1u);
  // Loading only judges the table's own text. Whether its cases exist needs the loaded corpus, so
  // that is a second step and takes the files as an argument.
  EXPECT_TRUE(shapetest::CheckDifferences(table, {file}, &error)) << error;
  // Find answers a null pointer for a case that is not listed, which is the usual state and not an
  // error.
  const shapetest::DifferenceCase* found = table.Find(file.cases[0]);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->row, "normalisation");
  EXPECT_EQ(shapetest::FormatGlyphs(found->harfbuzz.expected), "[ab=0+30]");
  EXPECT_EQ(table.Find(file.cases[1]), nullptr);

  // The first two rows differ by one space: "normalisation:" lacks the ": " that ends a name,
  // while "normalisation: " has it and then gives no reason. A case must also name a file ending
  // in .tests.
  struct Bad {
    std::string text;
    const char* says;
  } bad[] = {
      {"row normalisation:\n", "\"row NAME: REASON\""},
      {"row normalisation: \n", "no reason"},
      {"row two words: why\n", "bad row name"},
      {"row a: why\nrow a: again\n", "twice"},
      {listed, "unknown row"},
      {rows + "case normalisation: fonts/A.ttf;--direction=ltr;U+0061;[a=0+1]\n", "FILE.tests"},
      {rows + "case normalisation mixed.txt: fonts/A.ttf;--direction=ltr;U+0061;[a=0+1]\n", "FILE.tests"},
      {rows + "case normalisation mixed.tests: fonts/A.ttf;U+0061;[a=0+1]\n", "FONT;OPTIONS"},
      {rows + "something else\n", "neither"},
  };
  for (const Bad& b : bad) {
    shapetest::DifferenceTable t;
    std::string why;
    EXPECT_FALSE(shapetest::LoadDifferences(WriteTemp("differences.txt", b.text), &t, &why)) << b.text;
    EXPECT_NE(why.find(b.says), std::string::npos) << b.text << " said " << why;
  }

  // Every listed case names one case of the corpus, once.
  struct Unmatched {
    // These texts are well formed and load without complaint, even the repeated entry; only the
    // check against the corpus refuses them.
    std::string text;
    const char* says;
  } unmatched[] = {
      {"case space-width other.tests: fonts/A.ttf;--direction=ltr;U+0061,U+0062;[a=0+1|b=1+1]\n",
       "no corpus file"},
      {"case space-width mixed.tests: fonts/A.ttf;--direction=ltr;U+0061;[a=0+1]\n", "no such case"},
      {"case space-width mixed.tests: fonts/B.ttf;--direction=ltr;U+0061,U+0062;[a=0+1|b=1+1]\n",
       "no such case"},
      {listed + listed, "twice"},
  };
  for (const Unmatched& u : unmatched) {
    shapetest::DifferenceTable t;
    // The rows go in front so that the named row is known and loading succeeds. Without them the
    // test would stop at the loader and never reach the check it is about.
    ASSERT_TRUE(shapetest::LoadDifferences(WriteTemp("differences.txt", rows + u.text), &t, &error))
        << error;
    EXPECT_FALSE(shapetest::CheckDifferences(t, {file}, &error)) << u.text;
    EXPECT_NE(error.find(u.says), std::string::npos) << u.text << " said " << error;
  }
  // Equal cases of a file share their entry.
  shapetest::CorpusFile doubled = file;
  // "twice" is about entries in the table, not cases in the corpus: two equal cases with one entry
  // pass, and both must find the same entry, as the pointer comparison below shows.
  doubled.cases.push_back(doubled.cases[0]);
  EXPECT_TRUE(shapetest::CheckDifferences(table, {doubled}, &error)) << error;
  EXPECT_EQ(table.Find(doubled.cases.back()), found);
}

TEST(ShapeCorpus, ComparisonRules) {
  // Advances of 500, 0, 600 and 400 put the pen at 0, 500, 500 and 1100 before the four glyphs.
  // The sums matter because drawn positions are compared as well as the single numbers.
  const std::vector<Glyph> expected = {{"a", 0, 0, 0, 500, 0}, {"acute", 0, -250, 10, 0, 0},
                                       {"b", 1, 0, 0, 600, 0}, {"c", 2, 0, 0, 400, 0}};
  // Each change is made to a fresh copy of the expected glyphs. Glyphs in messages are counted
  // from 0, so "glyph 3" in the last row is c: the advances 501 and 601 bring it to 1102 instead
  // of 1100, two units off though each advance is only one off.
  struct Row {
    const char* what;
    std::function<void(std::vector<Glyph>&)> change;
    const char* says;  // null: agrees
  } rows[] = {
      {"same", [](auto&) {}, nullptr},
      {"advance within a unit", [](auto& g) { g[0].ax = 501; g[1].dx = -251; }, nullptr},
      {"offset within a unit", [](auto& g) { g[1].dy = 9; }, nullptr},
      {"other glyph", [](auto& g) { g[2].name.replace(0, 1, 1, 'd'); }, "glyph d for b"},
      {"other cluster", [](auto& g) { g[1].cluster = 1; }, "cluster 1 for 0"},
      {"one glyph fewer", [](auto& g) { g.pop_back(); }, "3 glyphs for 4"},
      {"advance two units apart", [](auto& g) { g[3].ax = 402; }, "advance or offset"},
      {"vertical advance", [](auto& g) { g[0].ay = 2; }, "advance or offset"},
      // Each advance within a unit, but they add up: the third glyph is
      // drawn two units off.
      {"drawn position", [](auto& g) { g[0].ax = 501; g[2].ax = 601; }, "glyph 3: drawn position"},
  };
  for (const Row& r : rows) {
    std::vector<Glyph> actual = expected;
    r.change(actual);
    std::string diff = shapetest::CompareGlyphs(expected, actual);
    if (!r.says) {
      EXPECT_EQ(diff, "") << r.what;
    } else {
      EXPECT_NE(diff.find(r.says), std::string::npos) << r.what << " said " << diff;
      // A message must show the glyphs it got, so that a failure can be understood without running
      // the composer again.
      EXPECT_NE(diff.find(shapetest::FormatGlyphs(actual)), std::string::npos) << "both sides shown";
    }
  }
  std::vector<Glyph> off = expected;
  // By default a difference of 1 passes and 2 does not, as the rows above show. The third argument
  // widens that to 2, and the last glyph is the one changed so that no later glyph moves with it.
  off[3].ax = 402;
  EXPECT_EQ(shapetest::CompareGlyphs(expected, off, 2), "") << "a wider tolerance";
}

TEST(ShapeCorpus, CheckFileComposesEveryLine) {
  shapetest::CorpusFile file;
  std::string error;
  ASSERT_TRUE(shapetest::LoadCorpusFile(WriteTemp("mixed.tests", std::string(kOne) + kMixed), &file,
                                        &error))
      << error;
  std::vector<int> seen;
  // A composer fills out and answers true, or puts its reason in the string and answers false.
  // This one hands back the expected glyphs, so no message may come of it.
  auto echo = [&](const shapetest::Line& line, std::vector<Glyph>* out, std::string*) {
    seen.push_back(line.lineNumber);
    *out = line.expected;
    return true;
  };
  EXPECT_TRUE(shapetest::CheckFile(file, echo).empty());
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));

  // Fails in both possible ways: it refuses the plain line, known by its empty levels, and gives
  // the mixed line a wrong last cluster.
  auto wrong = [](const shapetest::Line& line, std::vector<Glyph>* out, std::string* why) {
    if (line.levels.empty()) {
      *why = "no font";
      return false;
    }
    *out = line.expected;
    out->back().cluster = 0;
    return true;
  };
  std::vector<std::string> messages = shapetest::CheckFile(file, wrong);
  // A line that cannot be composed does not end the run; the next one is still tried and gets its
  // own message.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "mixed.tests:1: not composed: no font");
  // Glyph 7 is the last of eight, counted from 0. Its right cluster is 3, which is alef's 0 plus
  // the Hebrew run's start.
  EXPECT_NE(messages[1].find("mixed.tests:2: glyph 7: cluster 0 for 3"), std::string::npos)
      << messages[1];
  EXPECT_NE(messages[1].find("differences.txt"), std::string::npos);
}

// The committed corpus: every file loads, its fonts are there and small, the
// table of differences holds its rows and names only cases of the corpus,
// and the corpus covers the scripts, fonts and mixed lines it must.
TEST(ShapeCorpus, CommittedCorpus) {
  const std::string dir = shapetest::CorpusDir();
  std::vector<shapetest::CorpusFile> corpus;
  std::set<std::string> fonts, files;
  std::set<int> mixedLevels;
  for (const std::string& path : shapetest::CorpusFiles(dir)) {
    shapetest::CorpusFile file;
    std::string error;
    // Stops the whole test at the first file that does not load, as the later checks need the
    // complete corpus.
    ASSERT_TRUE(shapetest::LoadCorpusFile(path, &file, &error)) << error;
    EXPECT_FALSE(file.cases.empty()) << path;
    for (const shapetest::Case& c : file.cases) {
      std::error_code ec;
      // On failure file_size answers the largest value its type holds, so a missing font fails the
      // size limit below as well as the check on ec.
      auto size = std::filesystem::file_size(dir + "/" + c.font, ec);
      EXPECT_FALSE(ec) << file.name << ":" << c.lineNumber << ": no font " << c.font;
      EXPECT_LT(size, 64u * 1024) << c.font << " is not subset";
      fonts.insert(c.font);
    }
    for (const shapetest::MixedLine& m : file.lines) mixedLevels.insert(m.paragraphLevel);
    files.insert(file.name);
    // The file is moved away here, so its name and lines have to be read before this.
    corpus.push_back(std::move(file));
  }
  // These are the least the corpus must hold. More files or fonts may be added without touching
  // the lists, but removing or renaming one of these fails.
  for (const char* name :
       {"latin.tests", "latin-marks.tests", "cyrillic.tests", "greek.tests", "hebrew.tests", "bidi.tests",
        "arabic.tests", "syriac.tests"})
    EXPECT_TRUE(files.count(name)) << name;
  for (const char* font : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSerif.ttf", "fonts/NotoSans-Regular.ttf",
                           "fonts/NotoSerif-Regular.ttf", "fonts/NotoSansHebrew-Regular.ttf",
                           "fonts/NotoSerifHebrew-Regular.ttf"})
    EXPECT_TRUE(fonts.count(font)) << font;
  // Mixed lines must exist for both left-to-right (0) and right-to-left (1) paragraphs.
  EXPECT_EQ(mixedLevels, (std::set<int>{0, 1}));
  for (const char* licence : {"fonts/LICENSE-DejaVu.txt", "fonts/OFL.txt", "fonts/SOURCES"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + licence)) << licence;

  shapetest::DifferenceTable table;
  std::string error;
  ASSERT_TRUE(shapetest::LoadDifferences(dir + "/differences.txt", &table, &error)) << error;
  EXPECT_TRUE(shapetest::CheckDifferences(table, corpus, &error)) << error;
  std::set<std::string> rows;
  for (const shapetest::Difference& d : table.rows) rows.insert(d.name);
  // Unlike the lists above this is an exact match, so adding, renaming or removing a row in
  // differences.txt means changing this set too.
  EXPECT_EQ(rows, (std::set<std::string>{"normalisation", "fallback-marks", "space-width", "palt",
                                         "abvm", "blwm", "joining-from-font-forms",
                                         "calt-with-forms", "stch-mset", "zwj-space",
                                         "syriac-letter-set", "syllable-clusters",
                                         "indic-written-dotted-circle",
                                         "indic-mark-advance", "myanmar-mym2-only",
                                         "indic-zwnj-no-glyph",
                                         "indic-lone-matra-no-dotted-circle",
                                         "indic-half-without-joiner", "oriya-modifier-after-matra",
                                         "oriya-wa-not-consonant", "oriya-whole-cluster-below",
                                         "oriya-below-after-post", "oriya-form-matrix-base",
                                         "indic-dotted-circle-mark-feature", "indic-akhn-consonants",
                                         "indic-final-zwj",
                                         "sinhala-dead-repaya", "tibetan-signs-outside-clusters",
                                         "mark-kern-advance", "padauk-mymr", "indic-first-base-marks",
                                         "kannada-knda-dist", "kannada-below-base-limit",
                                         "kannada-below-vowel-after-below-base"}));
}

}  // namespace
