// The main job with --arabic-engine: the font goes to the sample engine and
// the program prints what hb-shape prints for Arabic sentences; the signs
// with digits come out laid out by the composer, not as hb-shape gives them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ZuRunTool.h"
#include "ZuSkip.h"

namespace {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string Shape(const std::string& program, const std::string& options, const std::string& font,
                  const std::string& text) {
  ZuToolRun run = ZuRunCommand("LC_ALL=C.UTF-8 " + Quoted(program) + " " + options + " " +
                               Quoted(font) + " " + Quoted(text) + " 2>&1");
  EXPECT_TRUE(run.fExited && run.fStatus == 0) << program << ": " << run.fOutput;
  return run.fOutput;
}

// hb-shape's text form, one entry per glyph: name=cluster@dx,dy+advance.
struct Entry {
  std::string name, rest;  // rest: offsets and advance as printed
  long cluster = 0;
};
std::vector<Entry> Parse(const std::string& line) {
  std::vector<Entry> out;
  size_t from = line.find('[');
  size_t end = line.rfind(']');
  if (from == std::string::npos || end == std::string::npos) return out;
  std::string body = line.substr(from + 1, end - from - 1);
  size_t at = 0;
  while (at <= body.size()) {
    size_t bar = body.find('|', at);
    std::string item = body.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    Entry e;
    size_t eq = item.find('=');
    e.name = item.substr(0, eq);
    size_t tail = item.find_first_of("@+", eq);
    e.cluster = std::stol(item.substr(eq + 1, tail - eq - 1));
    e.rest = item.substr(tail);
    out.push_back(e);
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  return out;
}

// Differences of the program's line from hb-shape's: unlisted ones by
// glyph; a glyph of a cluster of several characters (a ligature) may carry
// any character of its cluster, since the program names the cluster by the
// substitution log's mapping of the glyph, which for the engine's group
// records is the cluster's last character, where hb-shape gives its first.
std::vector<std::string> Differences(const std::string& ours, const std::string& theirs,
                                     long textLength, int* ligatureClusters) {
  std::vector<Entry> a = Parse(ours), b = Parse(theirs);
  std::vector<std::string> out;
  if (a.size() != b.size() || a.empty()) return {"glyph count: " + ours + " / " + theirs};
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k].name != b[k].name || a[k].rest != b[k].rest) {
      out.push_back("glyph " + std::to_string(k));
      continue;
    }
    if (a[k].cluster == b[k].cluster) continue;
    long next = textLength;
    for (const Entry& e : b)
      if (e.cluster > b[k].cluster && e.cluster < next) next = e.cluster;
    if (a[k].cluster > b[k].cluster && a[k].cluster < next)
      ++*ligatureClusters;
    else
      out.push_back("cluster of glyph " + std::to_string(k));
  }
  return out;
}

long CodePoints(const std::string& utf8) {
  long n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

TEST(EngineProgram, PrintsWhatHbShapePrints) {
  const std::string hb = "/usr/bin/hb-shape";
  if (access(hb.c_str(), X_OK) != 0) ZU_SKIP_MISSING() << "hb-shape is not installed (libharfbuzz-bin)";
  const std::string sentences[] = {
      "\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 \u0627\u0644\u0631\u062D\u0645\u0646 \u0627\u0644\u0631\u062D\u064A\u0645",
      "\u0643\u062A\u0628\u064E \u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F\u064C \u0644\u0627 \u0644\u0623",
      "\u0647\u0630\u0627 \u0643\u062A\u0627\u0628 \u062C\u0645\u064A\u0644 \u062C\u062F\u064B\u0627",
  };
  const std::string signs = "\u0601\u0661\u0662\u0663 \u06DD\u0661\u0662";
  for (const char* font : {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                           "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf"}) {
    SCOPED_TRACE(font);
    if (access(font, R_OK) != 0) ZU_SKIP_MISSING() << font << " is not installed";
    int ligatureClusters = 0;
    for (const std::string& text : sentences) {
      std::vector<std::string> differences =
          Differences(Shape(ZU_SHAPE_BINARY, "--arabic-engine --direction=rtl", font, text),
                      Shape(hb, "--direction=rtl", font, text), CodePoints(text), &ligatureClusters);
      EXPECT_TRUE(differences.empty()) << differences.front();
    }
    std::printf("%s: %d ligature glyphs named by another character of their cluster\n", font,
                ligatureClusters);
  }
  const char* sans = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
  std::string plain = Shape(hb, "--direction=rtl", sans, signs);
  EXPECT_EQ(Shape(ZU_SHAPE_BINARY, "--direction=rtl", sans, signs), plain) << "without the engine";
  EXPECT_NE(Shape(ZU_SHAPE_BINARY, "--arabic-engine --direction=rtl", sans, signs), plain)
      << "laid out by the composer";
}
