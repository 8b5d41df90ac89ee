// The main job as a program: what it prints for the corpus's cases of one
// direction equals hb-shape's JSON, and bad input gets a named message, exit
// status 1 and no output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ShapeCorpus.h"
#include "ZuSkip.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome Execute(const std::vector<std::string>& args) {
  Outcome r;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("LC_ALL", "C", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  char buf[4096];
  for (ssize_t n; (n = read(outPipe[0], buf, sizeof buf)) > 0;) r.out.append(buf, size_t(n));
  for (ssize_t n; (n = read(errPipe[0], buf, sizeof buf)) > 0;) r.err.append(buf, size_t(n));
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string HbShape() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
    std::string p = std::string(dir) + "/hb-shape";
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// The JSON records in order: every number of every glyph, names apart.
struct JsonGlyph {
  std::string g;
  long cl, dx, dy, ax, ay;
};
bool ParseJson(const std::string& text, std::vector<JsonGlyph>* out) {
  out->clear();
  size_t at = 0;
  while ((at = text.find("{\"g\":", at)) != std::string::npos) {
    JsonGlyph j{};
    char name[128] = "";
    if (std::sscanf(text.c_str() + at, "{\"g\":\"%127[^\"]\",\"cl\":%ld,\"dx\":%ld,\"dy\":%ld,\"ax\":%ld,\"ay\":%ld",
                    name, &j.cl, &j.dx, &j.dy, &j.ax, &j.ay) != 6)
      return false;
    j.g = name;
    out->push_back(j);
    ++at;
  }
  return true;
}

// The program's JSON against hb-shape's: the same glyphs and clusters,
// every offset and advance within a font unit. Answers hb-shape's glyphs.
std::vector<JsonGlyph> ExpectSameJson(const Outcome& a, const Outcome& b, const std::string& where) {
  std::vector<JsonGlyph> x, y;
  EXPECT_EQ(a.status, 0) << where << a.err;
  EXPECT_EQ(b.status, 0) << where << b.err;
  EXPECT_TRUE(ParseJson(a.out, &x)) << where << a.out;
  EXPECT_TRUE(ParseJson(b.out, &y)) << where << b.out;
  EXPECT_EQ(x.size(), y.size()) << where << "\n" << a.out << b.out;
  if (a.status != 0 || b.status != 0 || x.size() != y.size()) return {};
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(x[i].g, y[i].g) << where;
    EXPECT_EQ(x[i].cl, y[i].cl) << where;
    for (auto [p, q] : {std::pair{x[i].dx, y[i].dx}, {x[i].dy, y[i].dy}, {x[i].ax, y[i].ax},
                        {x[i].ay, y[i].ay}})
      EXPECT_LE(std::labs(p - q), 1) << where << "\n" << a.out << b.out;
  }
  return y;
}

TEST(Program, JsonEqualsHbShapesOnOneDirectionCases) {
  std::string hb = HbShape();
  if (hb.empty()) ZU_SKIP_MISSING() << "hb-shape is not installed (libharfbuzz-bin)";
  shapetest::DifferenceTable table;
  std::string error;
  const std::string dir = shapetest::CorpusDir();
  ASSERT_TRUE(shapetest::LoadDifferences(dir + "/differences.txt", &table, &error)) << error;
  int compared = 0;
  for (const std::string& path : shapetest::CorpusFiles(dir)) {
    shapetest::CorpusFile file;
    ASSERT_TRUE(shapetest::LoadCorpusFile(path, &file, &error)) << error;
    for (const shapetest::Case& c : file.cases) {
      if (c.mixedLine >= 0 || table.Find(c)) continue;
      std::vector<std::string> common = {"--output-format=json", "--unicodes=" + shapetest::FormatCodePoints(c.text),
                                         dir + "/" + c.font};
      std::vector<std::string> ours = {ZU_SHAPE_BINARY}, theirs = {hb};
      for (const std::string& a : common) ours.push_back(a);
      for (const std::string& a : common) theirs.push_back(a);
      // hb-shape's options as the case gives them.
      for (size_t from = 0; from < c.options.size();) {
        size_t sp = c.options.find(' ', from);
        std::string opt = c.options.substr(from, sp == std::string::npos ? std::string::npos : sp - from);
        if (!opt.empty()) {
          ours.push_back(opt);
          theirs.push_back(opt);
        }
        if (sp == std::string::npos) break;
        from = sp + 1;
      }
      Outcome a = Execute(ours), b = Execute(theirs);
      ExpectSameJson(a, b, file.name + ":" + std::to_string(c.lineNumber));
      ++compared;
    }
  }
  EXPECT_GT(compared, 20);
}

TEST(Program, BadInputGetsANamedMessageAndStatusOne) {
  const std::string font = shapetest::CorpusDir() + "/fonts/DejaVuSans.ttf";
  const std::string png = testing::TempDir() + "/zuvari-shape-bad.png";
  struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"a font that is not one", {shapetest::CorpusDir() + "/fonts/OFL.txt", "abc"}, "cannot read the font"},
      {"a missing font", {"/nonexistent/font.ttf", "abc"}, "cannot read the font"},
      {"text that is not UTF-8", {font, "ab\xC3"}, "not UTF-8"},
      {"an overlong sequence", {font, "\xC0\xAF"}, "not UTF-8"},
      {"a feature that does not parse", {"--features=kern[3", font, "abc"}, "bad feature"},
      {"a size of 0", {"--font-size=0", font, "abc"}, "--font-size"},
      {"a negative size", {"--font-size=-3", font, "abc"}, "--font-size"},
      {"an unknown option", {"--frobnicate", font, "abc"}, "unknown option"},
      {"a method outside 0-3", {"--method=4", font, "abc"}, "--method"},
      {"an unknown alignment", {"--align=left", font, "abc"}, "--align"},
      {"an unknown last alignment", {"--last-align=middle", font, "abc"}, "--last-align"},
      {"a tab without a position", {"--tab=right", font, "abc"}, "--tab"},
      {"a tab of an unknown kind", {"--tab=decimal:100", font, "abc"}, "--tab"},
      {"a tab aligned on two characters", {"--tab=align.,:100", font, "abc"}, "--tab"},
      {"an empty leader", {"--tab=left:100:", font, "abc"}, "--tab"},
      {"an automatic interval of 0", {"--auto-tabs=0", font, "abc"}, "--auto-tabs"},
      {"no text", {font}, "a font file and a text"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(png);
    std::vector<std::string> args = {ZU_SHAPE_BINARY, "--png=" + png};
    for (const std::string& a : c.args) args.push_back(a);
    Outcome r = Execute(args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(std::filesystem::exists(png)) << c.name;
  }
}

TEST(Program, DrawsTheLineIntoAPng) {
  const std::string png = testing::TempDir() + "/zuvari-shape.png";
  std::filesystem::remove(png);
  Outcome r = Execute({ZU_SHAPE_BINARY, "--png=" + png, "--width=3000",
                   shapetest::CorpusDir() + "/fonts/DejaVuSans.ttf", "office"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("target 3000"), std::string::npos) << r.out;
  FILE* f = std::fopen(png.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[8] = {};
  EXPECT_EQ(std::fread(head, 1, 8, f), 8u);
  std::fclose(f);
  EXPECT_EQ(head[1], 'P');
  EXPECT_EQ(head[2], 'N');
  EXPECT_EQ(head[3], 'G');
}

// The advances printed (the text form) and their sum.
std::vector<long> Advances(const std::string& out, std::vector<std::string>* names = nullptr) {
  std::vector<long> ax;
  size_t at = out.find('[');
  while (at != std::string::npos && at + 1 < out.size() && out[at] != ']') {
    size_t end = out.find_first_of("|]", at + 1);
    std::string glyph = out.substr(at + 1, end - at - 1);
    if (names) names->push_back(glyph.substr(0, glyph.find('=')));
    ax.push_back(std::stol(glyph.substr(glyph.rfind('+') + 1)));
    at = end;
  }
  return ax;
}

// --width prints the justified positions: the advances sum to the width
// (within the rounding of each to font units), the word spaces share one
// advance and the letters keep theirs.
TEST(Program, WidthPrintsJustifiedPositions) {
  const std::string font = shapetest::CorpusDir() + "/fonts/DejaVuSans.ttf";
  Outcome natural = Execute({ZU_SHAPE_BINARY, font, "The quick brown fox"});
  ASSERT_EQ(natural.status, 0) << natural.err;
  std::vector<std::string> names;
  std::vector<long> plain = Advances(natural.out, &names);
  for (const char* width : {"22000", "19800"}) {
    Outcome r = Execute({ZU_SHAPE_BINARY, std::string("--width=") + width, font,
                         "The quick brown fox"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("target ") + width + " width " + width), std::string::npos)
        << r.out;
    std::vector<long> ax = Advances(r.out);
    ASSERT_EQ(ax.size(), plain.size());
    long sum = 0, space = -1;
    for (size_t i = 0; i < ax.size(); ++i) {
      sum += ax[i];
      if (names[i] != "space") {
        EXPECT_EQ(ax[i], plain[i]) << width << " " << i;
      } else {
        if (space < 0) space = ax[i];
        EXPECT_EQ(ax[i], space) << width << " " << i;
      }
    }
    EXPECT_LE(std::labs(sum - std::stol(width)), long(ax.size())) << r.out;
  }
}

// A right stop with a dotted leader: full stops fill the tab and "12"
// ends at the stop; the alignment options move the text after the tab.
TEST(Program, TabStopsWithLeadersAndAlignments) {
  const std::string font = shapetest::CorpusDir() + "/fonts/DejaVuSans.ttf";
  Outcome r = Execute({ZU_SHAPE_BINARY, "--tab=right:20000:.", font, "Contents\t12"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names;
  std::vector<long> ax = Advances(r.out, &names);
  long sum = 0;
  int dots = 0;
  for (size_t i = 0; i < ax.size(); ++i) {
    sum += ax[i];
    dots += names[i] == "period";
  }
  EXPECT_GT(dots, 5) << r.out;
  EXPECT_LE(std::labs(sum - 20000), long(ax.size())) << r.out;
  for (bool end : {true, false}) {
    Outcome a = Execute({ZU_SHAPE_BINARY, "--width=30000", end ? "--align=end" : "--align=center",
                         "--tab=left:12000", font, "Contents\tab cd"});
    ASSERT_EQ(a.status, 0) << a.err;
    std::vector<long> x = Advances(a.out);
    ASSERT_EQ(x.size(), 14u) << a.out;
    // "ab cd" after the tab at 12000 moves by the whole or half the slack.
    long before = 0, after = 0;
    for (size_t i = 0; i < 9; ++i) before += x[i];
    for (size_t i = 9; i < x.size(); ++i) after += x[i];
    long slack = 30000 - 12000 - after;
    EXPECT_LE(std::labs(before - (12000 + (end ? slack : slack / 2))), 9) << a.out;
  }
}

// Alternates count as feature values: aalt=n takes the n-th, as in hb-shape,
// on a font whose digits and parentheses have several.
TEST(Program, AlternateValuesEqualHbShapes) {
  const std::string font = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
  const std::string hb = HbShape();
  if (hb.empty() || !std::filesystem::exists(font)) {
    ZU_SKIP_MISSING() << "needs hb-shape and fonts-noto-core's " << font;
  }
  for (const char* features : {"--features=aalt=1", "--features=aalt=2", "--features=aalt=3",
                               "--features=aalt[1:3]=2"}) {
    Outcome ours = Execute({ZU_SHAPE_BINARY, "--output-format=json", features, font, "0(1)2"});
    Outcome theirs = Execute({hb, "--output-format=json", features, font, "0(1)2"});
    EXPECT_EQ(ExpectSameJson(ours, theirs, features).size(), 5u) << features;
  }
}

// --fonts-dir lets the composer fall back by script: the Hebrew letter the
// main font lacks comes from the Hebrew font of the directory.
TEST(Program, FontsDirGivesAFallbackFontByScript) {
  const std::string dir = testing::TempDir() + "/zuvari-shape-fonts";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(shapetest::CorpusDir() + "/fonts/NotoSansHebrew-Regular.ttf",
                             dir + "/NotoSansHebrew-Regular.ttf");
  const std::string font = shapetest::CorpusDir() + "/fonts/NotoSans-Regular.ttf";
  Outcome without = Execute({ZU_SHAPE_BINARY, "--unicodes=U+0061,U+05E9", font});
  Outcome with = Execute({ZU_SHAPE_BINARY, "--show-runs", "--fonts-dir=" + dir,
                          "--unicodes=U+0061,U+05E9", font});
  ASSERT_EQ(without.status, 0) << without.err;
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_NE(without.out.find("[a=0+561|.notdef=1+600]"), std::string::npos) << without.out;
  EXPECT_NE(with.out.find("font Noto Sans Hebrew"), std::string::npos) << with.out;
  EXPECT_NE(with.out.find("[a=0+561|uni05E9=1+730]"), std::string::npos) << with.out;
  std::filesystem::remove_all(dir);
}

// Cursive attachment, composed as Thaana, draws where HarfBuzz draws it in
// both directions: entries and exits at other heights than the baseline and
// away from the advances, a chain that a space breaks. Left to right,
// hb-shape is told a script whose own direction that is, as it would
// otherwise shape the Thaana run right to left and turn it round.
TEST(Program, CursiveFixtureEqualsHbShapes) {
  const std::string hb = HbShape();
  if (hb.empty()) {
    ZU_SKIP_MISSING() << "needs hb-shape (libharfbuzz-bin)";
  }
  const std::string font = shapetest::CorpusDir() + "/../host/fixtures/thaana_cursive.ttf";
  const std::string text = "--unicodes=U+0787,U+0780,U+0781,U+0782,U+0783,U+0020,U+0780,U+0781";
  struct {
    const char* ours;
    std::vector<std::string> theirs;
  } cases[] = {
      {"--direction=rtl", {"--direction=rtl"}},
      {"--direction=ltr", {"--direction=ltr", "--script=latn"}},
  };
  for (const auto& c : cases) {
    Outcome ours = Execute({ZU_SHAPE_BINARY, "--output-format=json", c.ours, font, text});
    std::vector<std::string> args = {hb, "--output-format=json", font, text};
    args.insert(args.begin() + 2, c.theirs.begin(), c.theirs.end());
    Outcome theirs = Execute(args);
    std::vector<JsonGlyph> b = ExpectSameJson(ours, theirs, c.ours);
    EXPECT_EQ(b.size(), 8u) << c.ours;
    bool moved = false;
    for (const JsonGlyph& g : b) moved = moved || g.dy != 0;
    EXPECT_TRUE(moved) << c.ours << ": the fixture should attach";
  }
}

}  // namespace
