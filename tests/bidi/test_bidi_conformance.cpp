// Conformance of the resolvers and the reordering against the Unicode
// bidi test data (BidiTest.txt from the unicode-data package).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zuvari/ZuBidi.h"

#include "ZuSkip.h"

namespace {

// Reads the Unicode test data once and holds each resolver to the levels it lists. Data() parses
// the text into groups, each with expected levels and display order, and cases that point to their
// group by index. RunCases picks the cases a resolver covers, resolves them, applies the
// whitespace rule and compares. The reordering test needs only the groups, as it starts from the
// expected levels. When the data cannot be opened, the fixture skips the tests.
const char kBidiTestPath[] = "/usr/share/unicode/BidiTest.txt";

// One data line with the @Levels and @Reorder lines in force above it.
struct BidiCase {
  // Counted from 1, for finding the case again from a failure report.
  int line;
  std::vector<short> classes;
  // The values are bits that add up: 3 asks for auto and LTR, 7 for all three.
  int paragraphs;  // 1 auto, 2 LTR, 4 RTL
  int group;       // index into BidiData::groups
};

// An @Levels line with its @Reorder line: -1 marks a level of x.
struct LevelGroup {
  int line;
  std::vector<int> levels;
  // Text positions in display order, with the positions of x left out, so it can be shorter than
  // levels.
  std::vector<int> order;
};

// loaded tells data that could not be opened from data that held no cases.
struct BidiData {
  bool loaded = false;
  std::vector<LevelGroup> groups;
  std::vector<BidiCase> cases;
};

// Isolate codes, which this library does not resolve, map to -1.
int ClassFromName(const std::string& s) {
  static const std::map<std::string, int> kNames = {
      {"L", kZuDSL},     {"R", kZuDSR},     {"AL", kZuDSAL},  {"EN", kZuDSEN},
      {"ES", kZuDSES},   {"ET", kZuDSET},   {"AN", kZuDSAN},  {"CS", kZuDSCS},
      {"NSM", kZuDSNSM}, {"BN", kZuDSBN},   {"B", kZuDSB},    {"S", kZuDSS},
      {"WS", kZuDSWS},   {"ON", kZuDSON},   {"LRE", kZuDSLRE}, {"LRO", kZuDSLRO},
      {"RLE", kZuDSRLE}, {"RLO", kZuDSRLO}, {"PDF", kZuDSPDF}, {"LRI", -1},
      {"RLI", -1},       {"FSI", -1},       {"PDI", -1}};
  auto it = kNames.find(s);
  // Names not in the table give -2, apart from the -1 of the isolates. Both are negative, and both
  // filters below reject such a text.
  return it == kNames.end() ? -2 : it->second;
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  // >> skips any run of blanks, so leading, trailing and doubled blanks give no empty words.
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

const BidiData& Data() {
  // The static is filled by the lambda on the first call and kept to the end of the program, so
  // the tests share one parse and may hold references into it.
  static BidiData data = [] {
    BidiData d;
    std::ifstream in(kBidiTestPath);
    if (!in) return d;
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
      ++lineNo;
      const size_t hash = text.find('#');
      // Comments are cut before the line is looked at, so a line that is only a comment becomes
      // empty and matches no branch.
      if (hash != std::string::npos) text.resize(hash);
      // rfind with position 0 can match only at the start of the line, which makes it a prefix
      // test; 8 below is the length of the tag.
      if (text.rfind("@Levels:", 0) == 0) {
        LevelGroup g;
        g.line = lineNo;
        for (const std::string& w : Words(text.substr(8)))
          g.levels.push_back(w == "x" ? -1 : std::stoi(w));
        d.groups.push_back(g);
      } else if (text.rfind("@Reorder:", 0) == 0) {
        // The order belongs to the last @Levels line read, so a @Reorder line ahead of any group
        // is passed over.
        if (!d.groups.empty())
          for (const std::string& w : Words(text.substr(9)))
            d.groups.back().order.push_back(std::stoi(w));
      } else if (!text.empty() && text[0] != '@') {
        const size_t semi = text.find(';');
        // A case needs a group above it; without one the index below would be -1.
        if (semi == std::string::npos || d.groups.empty()) continue;
        BidiCase c;
        c.line = lineNo;
        // For a line such as "L R; 7" this reads the 7 after the semicolon, and the classes come
        // from the part before it.
        c.paragraphs = std::stoi(text.substr(semi + 1));
        // An index rather than a pointer, because the vector of groups moves its elements as it
        // grows.
        c.group = int(d.groups.size()) - 1;
        for (const std::string& w : Words(text.substr(0, semi)))
          c.classes.push_back(short(ClassFromName(w)));
        if (c.classes.empty()) continue;
        d.cases.push_back(std::move(c));
      }
    }
    d.loaded = true;
    return d;
  }();
  return data;
}

// The paragraph level a text gives itself: its first strong character.
int LevelFromText(const std::vector<short>& classes) {
  for (short c : classes) {
    if (c == kZuDSL) return 0;
    if (c == kZuDSR || c == kZuDSAL) return 1;
  }
  return 0;
}

// The lines the reference resolver covers: no isolates, B only at the end,
// at most 7 embedding codes (the resolver's explicit levels stop at 15).
bool ReferenceCovers(const std::vector<short>& classes) {
  int embeddings = 0;
  for (size_t i = 0; i < classes.size(); ++i) {
    const short c = classes[i];
    if (c < 0) return false;
    // The reference resolver treats a B inside the text as a neutral and does not start a new
    // paragraph there.
    if (c == kZuDSB && i + 1 != classes.size()) return false;
    if (c == kZuDSLRE || c == kZuDSRLE || c == kZuDSLRO || c == kZuDSRLO ||
        c == kZuDSPDF)
      ++embeddings;
  }
  // An embedding raises the level by at most 2, so seven from paragraph level 1 reach 1 + 7 * 2 =
  // 15 and none is ignored. Counting PDF as well only makes the filter stricter.
  return embeddings <= 7;
}

// The lines every resolver covers: only these classes.
bool AllResolversCover(const std::vector<short>& classes) {
  // Leaves out ES, ET, AL, BN, B and S among others, since the resolvers give different answers
  // for them.
  for (short c : classes)
    if (c != kZuDSL && c != kZuDSR && c != kZuDSAN && c != kZuDSEN &&
        c != kZuDSON && c != kZuDSWS && c != kZuDSNSM)
      return false;
  return true;
}

std::string Join(const std::vector<int>& v) {
  std::string s;
  for (int x : v) {
    if (!s.empty()) s += ' ';
    s += x < 0 ? std::string("x") : std::to_string(x);
  }
  return s;
}

// Runs one resolver over every covered case and paragraph level, then the
// whitespace rule through the reference resolver, and compares the levels
// at the positions that are not x. Returns the number of cases run.
template <class Resolve>
long RunCases(bool (*covers)(const std::vector<short>&), Resolve resolve,
              const char* name) {
  const BidiData& d = Data();
  long run = 0, failed = 0;
  std::string report;
  std::vector<unsigned char> levels;
  std::vector<short> resolved;
  for (const BidiCase& c : d.cases) {
    if (!covers(c.classes)) continue;
    const int n = int(c.classes.size());
    const std::vector<int>& want = d.groups[c.group].levels;
    // A shorter list would be read past its end in the comparison below, so the case is reported
    // and left out.
    if (int(want.size()) != n) {
      ADD_FAILURE() << "line " << c.line << ": level count differs";
      continue;
    }
    // p takes the values 1, 2 and 4, the three bits of paragraphs, so one line can give up to
    // three runs.
    for (int p = 1; p <= 4; p <<= 1) {
      if (!(c.paragraphs & p)) continue;
      ++run;
      const bool autoLevel = p == 1;
      const int paragraph = autoLevel ? LevelFromText(c.classes) : p == 4 ? 1 : 0;
      levels.assign(n, 0xEE);
      resolved.assign(n, -1);
      resolve(autoLevel, paragraph, c.classes.data(), levels.data(),
              resolved.data(), n);
      // The expected levels have trailing blanks and separators already reset, which the resolve
      // call alone does not promise. This pass changes levels in place and must see the original
      // classes, as the resolved ones no longer show what was a blank. It also overwrites
      // resolved.
      ZuDSResolveDirections(kZuDSWhitespaceOnly | unsigned(paragraph),
                            c.classes.data(), levels.data(), resolved.data(),
                            n, nullptr, ZuDSUC24);
      bool ok = true;
      for (int i = 0; i < n; ++i)
        if (want[i] >= 0 && want[i] != levels[i]) ok = false;
      // The count goes up for every failing case, but only the first ten are written to the
      // report.
      if (!ok && ++failed <= 10) {
        std::vector<int> got(levels.begin(), levels.end());
        report += "  line " + std::to_string(c.line) + " paragraph " +
                  (autoLevel ? "auto" : p == 2 ? "LTR" : "RTL") + ": want [" +
                  Join(want) + "] got [" + Join(got) + "]\n";
      }
    }
  }
  EXPECT_EQ(failed, 0) << name << ": " << failed << " of " << run
                       << " cases fail; first ones:\n"
                       << report;
  // Callers compare this with a minimum, so a filter or parser that lets hardly anything through
  // cannot pass unnoticed.
  return run;
}

class BidiConformance : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Data().loaded) ZU_SKIP_MISSING() << kBidiTestPath << " is not installed";
  }
};

TEST_F(BidiConformance, ReferenceResolverGivesEveryExpectedLevel) {
  const long run = RunCases(
      ReferenceCovers,
      [](bool autoLevel, int paragraph, const short* classes,
         unsigned char* levels, short* resolved, int n) {
        // For auto cases the resolver finds the level itself, and the expected levels check its
        // choice. Automatic digits make a number after an Arabic letter an AN, as the standard's
        // rules ask.
        const unsigned flags =
            kZuDSAutoDigits | (autoLevel ? kZuDSLevelFromText : unsigned(paragraph));
        ZuDSResolveDirections(flags, classes, levels, resolved, n, nullptr,
                              ZuDSUC24);
      },
      "UC24");
  // Every case of the file that the resolver covers was reached.
  EXPECT_GE(run, 352000);
}

TEST_F(BidiConformance, HandWrittenResolversGiveEveryExpectedLevel) {
  // Runs in step with kNames; the two must keep the same order and length.
  const ZuDSAlgorithm kAlgorithms[] = {ZuDSLv2, ZuDSLv1, ZuDSPk2};
  const char* kNames[] = {"Lv2", "Lv1", "Pk2"};
  for (int a = 0; a < 3; ++a) {
    const ZuDSAlgorithm algorithm = kAlgorithms[a];
    const long run = RunCases(
        AllResolversCover,
        [algorithm](bool, int paragraph, const short* classes,
                    unsigned char* levels, short* resolved, int n) {
          ZuDSResolveDirections(unsigned(paragraph), classes, levels, resolved,
                                n, nullptr, algorithm);
        },
        kNames[a]);
    EXPECT_GE(run, 8000) << kNames[a];
  }
}

TEST_F(BidiConformance, ReorderGivesEveryExpectedOrder) {
  const BidiData& d = Data();
  long failed = 0;
  std::string report;
  for (const LevelGroup& g : d.groups) {
    std::vector<unsigned char> levels;
    std::vector<int> position;  // compact index -> index in the line
    // Places of x take no part in the order, so the levels are packed together and position
    // remembers where each came from. Levels x 1 1 pack to 1 1 with positions 1 2; the map is 1 0,
    // and translated back it reads 2 1.
    for (size_t i = 0; i < g.levels.size(); ++i)
      if (g.levels[i] >= 0) {
        levels.push_back((unsigned char)g.levels[i]);
        position.push_back(int(i));
      }
    std::vector<int> map(levels.size(), -1);
    ZuDSReorder(levels.data(), map.data(), int(levels.size()));
    std::vector<int> got;
    for (int m : map) got.push_back(position[m]);
    if (got != g.order && ++failed <= 10)
      report += "  line " + std::to_string(g.line) + ": want [" +
                Join(g.order) + "] got [" + Join(got) + "]\n";
  }
  // Without this an empty list of groups would pass, as the loop would have nothing to compare.
  EXPECT_GT(d.groups.size(), 100u);
  EXPECT_EQ(failed, 0) << report;
}

}  // namespace
