// The library's ligatures: record order, range lists, ligature sets, the
// tables a Unicode font builds from the character database (checked against
// an independent reading of UnicodeData.txt), and the matcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "FontTestEnv.h"
#include "RunComposer.h"
#include "ZuSkip.h"

using namespace fonttest;

namespace {

// Zero-pads to the eight words of a record: component count, first glyph, a flag, the remaining
// components, then the ligature. So {2, 5, 1, 9, 100} is glyphs 5 and 9 giving 100, with three
// zero words behind it.
std::vector<int32_t> Rec(std::vector<int32_t> words) {
  words.resize(8, 0);
  return words;
}

}  // namespace

TEST(Ligatures, RecordsSortByFirstGlyphLongestFirstThenComponents) {
  std::vector<std::vector<int32_t>> recs = {
      Rec({2, 5, 1, 9, 100}),     Rec({3, 5, 1, 9, 9, 101}), Rec({2, 4, 1, 9, 102}),
      Rec({2, 5, 1, 7, 103}),     Rec({2, 5, 1, 7, 103}),    Rec({5, 5, 1, 1, 1, 1, 1, 104}),
  };
  // The sort works on one contiguous block of records, so the separate vectors are joined first;
  // record i then starts at word i * 8.
  std::vector<int32_t> flat;
  for (auto& r : recs) flat.insert(flat.end(), r.begin(), r.end());
  std::qsort(flat.data(), recs.size(), sizeof(LigRecord), CompareLigRecords);
  std::vector<int> order;
  // Packs two words into one number: count 2 with first glyph 4 reads 2004. Expected are glyph 4
  // before glyph 5 and, under glyph 5, the counts 5, 3, 2, 2, 2.
  for (size_t i = 0; i < recs.size(); ++i) order.push_back(flat[i * 8 + kZuLigRecordWords - 8 + 0] * 1000 + flat[i * 8 + 1]);
  // (count, first glyph) in table order.
  EXPECT_EQ(order, (std::vector<int>{2004, 5005, 3005, 2005, 2005, 2005}));
  // Records 3 to 5 are the two-component ones of glyph 5; word 3 is their second component, and 7
  // has to come before 9.
  EXPECT_EQ(flat[3 * 8 + 3], 7) << "equal length: components ascending";
  EXPECT_EQ(flat[5 * 8 + 3], 9);
  // Words 24 and 32 start records 3 and 4, the pair entered twice on purpose.
  EXPECT_EQ(CompareLigRecords(&flat[24], &flat[32]), 0) << "identical records";
}

TEST(Ligatures, EnumeratorWalksTheRangesInOrder) {
  // Both ends of a range count and {0, 0} closes the list. The ranges are neither sorted nor
  // merged: 3 + 1 + 1 gives 5, with 0x31 seen twice.
  const ZuCodePointRange list[] = {{0x30, 0x32}, {0x10, 0x10}, {0x31, 0x31}, {0, 0}};
  LigatureEnumerator e(list);
  EXPECT_EQ(e.GetNumOfLigatures(), 5);
  std::vector<unsigned> seen;
  // Zero is the end marker, so code point 0 can't be a member of a list.
  for (unsigned c = e.GetNextLigature(); c; c = e.GetNextLigature()) seen.push_back(c);
  EXPECT_EQ(seen, (std::vector<unsigned>{0x30, 0x31, 0x32, 0x10, 0x31}));
  // Asking again after the end keeps giving zero instead of starting over.
  EXPECT_EQ(e.GetNextLigature(), 0u);
  // A null list behaves as an empty one.
  LigatureEnumerator none(nullptr);
  EXPECT_EQ(none.GetNextLigature(), 0u);
  EXPECT_EQ(none.GetNumOfLigatures(), 0);
}

TEST(Ligatures, TheFirstMatchingSetWins) {
  CalyraFontLigSets sets;
  // Adding in table order matters, because the order decides which set is found when several would
  // match.
  for (const ZuLigSetSpec& s : gUnicodeLigatureSets)
    sets.Add(new CalyraLigSet(s.fType, s.fScript, s.fLanguage, s.fRanges));
  struct Case {
    int fType;
    short fScript;
    unsigned short fLanguage;
    const ZuCodePointRange* fRanges;
  } cases[] = {
      {kZuLigStandard, 0, 13, gRomanLigatureSetOpt},
      {kZuLigStandard, 0, 41, gTurkishLigatureSetOpt},
      {kZuLigStandard, 0, 25, gItalianPortugueseLigatureSetOpt},
      {kZuLigStandard, 0, 32, gItalianPortugueseLigatureSetOpt},
      {kZuLigStandard, 0, 41 | 0x100, gRomanLigatureSetOpt},  // all 16 bits count
      {kZuLigRequired, 0, 41, gRomanLigatureSetReq},
      {kZuLigRequired, 4, 1, gArabicLigatureSetReq},
      {kZuLigStandard, 4, 1, gArabicLigatureSetOpt},
      {kZuLigDiscretionary, 5, 0, gHebrewLigatureSetDisc},
      {kZuLigRequired, 6, 0, gGreekLigatureSetReq},
      {kZuLigRequired, 24, 0, gArmenianLigatureSetReq},
      {kZuLigRequired, 7, 0, nullptr},  // Cyrillic has none
      {kZuLigDiscretionary, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    // The address of the range list identifies the set, and null stands for no set. Language 41 |
    // 0x100 is 297, which must fall through to the general Roman set and not be taken for Turkish
    // 41.
    CalyraLigSet* set = sets.Get(c.fType, c.fScript, c.fLanguage);
    EXPECT_EQ(set ? set->GetRanges() : nullptr, c.fRanges)
        << c.fType << " " << c.fScript << " " << c.fLanguage;
  }
}

// ---- tables against UnicodeData.txt ----

namespace {

// A host whose font maps every code point to the glyph of the same number.
class IdentityAccess : public FakeFontAccess {
 public:
  // With glyph numbers equal to code points, the words of a built table can be compared directly
  // with values from the character database.
  int ZuUnicodeToGlyphs(ZuFontDict*, const uint32_t* cps, int n, ZuEncoding*, int,
                        int32_t* glyphs, int* count) override {
    for (int i = 0; i < n; ++i) glyphs[i] = int32_t(cps[i]);
    *count = n;
    return 0;
  }
};

// One character's data as the file gives it. The decomposition is a single level deep; Nfd does
// the full expansion.
struct UcdChar {
  int fCcc = 0;
  bool fNSM = false;
  std::string fTag;  // "" canonical
  std::vector<uint32_t> fDecomp;
};

// UnicodeData.txt read on its own: combining classes, bidi NSM, the
// decomposition field; ranges of the file (First/Last) have no
// decompositions and are skipped.
struct Ucd {
  std::map<uint32_t, UcdChar> fChars;
  std::set<uint32_t> fExclusions;
  // Canonical pairs to their composed character, the reverse of the two-character decompositions.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> fCompose;
  std::map<std::pair<uint32_t, std::string>, uint32_t> fForms;  // (base, tag) -> form

  // Returns false if either file can't be opened, which the caller turns into a skip. The
  // characters must all be read before the compositions are derived.
  bool Load() {
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    std::ifstream excl("/usr/share/unicode/CompositionExclusions.txt");
    if (!data || !excl) return false;
    std::string line;
    while (std::getline(data, line)) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      std::string field;
      while (std::getline(ss, field, ';')) f.push_back(field);
      // The fields used go up to index 5, so shorter lines are passed over.
      if (f.size() < 6) continue;
      uint32_t cp = uint32_t(std::stoul(f[0], nullptr, 16));
      UcdChar c;
      c.fCcc = std::stoi(f[3]);
      c.fNSM = f[4] == "NSM";
      std::stringstream ds(f[5]);
      std::string tok;
      // A token such as <initial> is the tag; the others are hexadecimal code points. A canonical
      // decomposition has no tag, which leaves fTag empty.
      while (ds >> tok) {
        if (tok[0] == '<')
          c.fTag = tok;
        else
          c.fDecomp.push_back(uint32_t(std::stoul(tok, nullptr, 16)));
      }
      fChars[cp] = c;
    }
    while (std::getline(excl, line)) {
      if (line.empty() || line[0] == '#') continue;
      // The conversion stops at the first character that isn't a hex digit, so a remark after the
      // code point does no harm.
      fExclusions.insert(uint32_t(std::stoul(line, nullptr, 16)));
    }
    // A second pass, since Ccc looks up the first component, which may stand later in the file
    // than the character itself.
    for (auto& [cp, c] : fChars) {
      // Only pairs that may be recomposed are kept: canonical, two long, not excluded, and with
      // both the first component and the result of combining class 0.
      if (c.fTag.empty() && c.fDecomp.size() == 2 && !fExclusions.count(cp) &&
          Ccc(c.fDecomp[0]) == 0 && c.fCcc == 0 && !(cp >= 0xE000 && cp <= 0xF8FF))
        fCompose[{c.fDecomp[0], c.fDecomp[1]}] = cp;
      // Only single letters give forms; a ligature's presentation form has several components and
      // is left out. The insert keeps the first entry, so the lowest code point wins when two
      // share a base and tag.
      if (c.fDecomp.size() == 1 && (c.fTag == "<initial>" || c.fTag == "<medial>" ||
                                    c.fTag == "<final>" || c.fTag == "<isolated>"))
        fForms.insert({{c.fDecomp[0], c.fTag}, cp});
    }
    return true;
  }
  // Characters the file doesn't list one by one count as class 0, that is as starters.
  int Ccc(uint32_t cp) const {
    auto it = fChars.find(cp);
    return it == fChars.end() ? 0 : it->second.fCcc;
  }
  // Expands canonical decompositions recursively, then puts marks in canonical order. U+1E69
  // becomes 1E63 0307, then 0073 0323 0307. Tagged decompositions are left whole.
  std::vector<uint32_t> Nfd(const std::vector<uint32_t>& s) const {
    std::vector<uint32_t> out;
    for (uint32_t cp : s) {
      auto it = fChars.find(cp);
      if (it != fChars.end() && it->second.fTag.empty() && !it->second.fDecomp.empty()) {
        auto d = Nfd(it->second.fDecomp);
        out.insert(out.end(), d.begin(), d.end());
      } else {
        out.push_back(cp);
      }
    }
    // Each run of characters with a nonzero class is sorted by itself; a character of class 0 is a
    // barrier no mark may cross.
    for (size_t i = 0; i < out.size();) {
      if (!Ccc(out[i])) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < out.size() && Ccc(out[j])) ++j;
      // The sort has to be stable: marks of the same class interact, and changing their order
      // would change the text.
      std::stable_sort(out.begin() + long(i), out.begin() + long(j),
                       [&](uint32_t a, uint32_t b) { return Ccc(a) < Ccc(b); });
      i = j;
    }
    return out;
  }
  // Every sequence canonically equivalent to cp that mark reordering and
  // composition reach from its decomposition and its NFD.
  std::set<std::vector<uint32_t>> Equivalents(uint32_t cp) const {
    const UcdChar& c = fChars.at(cp);
    // Worked for U+1E69: the seeds are {1E63, 0307} and {0073, 0323, 0307}. Swapping the marks
    // adds {0073, 0307, 0323}, and composing its first two adds {1E61, 0323}.
    std::set<std::vector<uint32_t>> seen = {c.fDecomp, Nfd(c.fDecomp)};
    std::vector<std::vector<uint32_t>> todo(seen.begin(), seen.end());
    while (!todo.empty()) {
      // A copy, because the entry is popped at once and the queue grows inside the loop.
      auto s = todo.back();
      todo.pop_back();
      for (size_t i = 0; i + 1 < s.size(); ++i) {
        int a = Ccc(s[i]), b = Ccc(s[i + 1]);
        std::vector<std::vector<uint32_t>> next;
        // Neighbouring marks may change places only when their classes differ and neither is 0.
        // Both directions are tried, so non-canonical orders are reached too.
        if (a && b && a != b) {
          auto t = s;
          std::swap(t[i], t[i + 1]);
          next.push_back(t);
        }
        auto p = fCompose.find({s[i], s[i + 1]});
        if (p != fCompose.end()) {
          auto t = s;
          t[i] = p->second;
          t.erase(t.begin() + long(i) + 1);
          next.push_back(t);
        }
        // Only sequences not seen before are queued; without that a swap and its reverse would
        // keep the loop going for ever.
        for (auto& t : next)
          if (seen.insert(t).second) todo.push_back(t);
      }
    }
    // Full composition leads back to the character itself, which is no ligature of several
    // components.
    seen.erase({cp});
    return seen;
  }
};

// Looks in the library's own mark ranges, both ends included.
bool InMarkTable(uint32_t cp) {
  for (const ZuUnicodeMarkRange& r : gUnicodeMarks)
    if (cp >= r.fFirst && cp <= r.fLast) return true;
  return false;
}

// The table the rules give for one set on the identity font.
std::vector<int32_t> ExpectedTable(const Ucd& ucd, const ZuCodePointRange* ranges) {
  // A character is a mark if either source says so: the library's ranges or the NSM bidi class of
  // the file.
  auto isMark = [&](uint32_t cp) {
    auto it = ucd.fChars.find(cp);
    return InMarkTable(cp) || (it != ucd.fChars.end() && it->second.fNSM);
  };
  // Gives the presentation form of a letter for a tag, or -1 if it has none. U+0640, the joining
  // stroke, stands for itself in every form.
  auto form = [&](uint32_t cp, const char* tag) -> int64_t {
    if (cp == 0x0640) return 0x0640;
    if (!ucd.fForms.count({cp, "<isolated>"})) return -1;  // forms need the isolated one
    auto it = ucd.fForms.find({cp, tag});
    return it == ucd.fForms.end() ? int64_t(-1) : int64_t(it->second);
  };
  std::vector<int32_t> table;
  LigatureEnumerator e(ranges);
  for (uint32_t cp = e.GetNextLigature(); cp; cp = e.GetNextLigature()) {
    std::string tag;
    std::set<std::vector<uint32_t>> seqs;
    // This private-use character has no entry in the file, so its two components are written out
    // here.
    if (cp == 0xE818) {
      seqs = {{0x0651, 0x064B}};
    } else {
      auto it = ucd.fChars.find(cp);
      if (it == ucd.fChars.end() || it->second.fDecomp.empty()) continue;
      tag = it->second.fTag;
      if (tag.empty())
        seqs = ucd.Equivalents(cp);
      else
        seqs = {it->second.fDecomp};
    }
    // Only for these four tags do the components have to be turned into joining forms; other
    // sequences keep their plain characters.
    bool cursive = tag == "<initial>" || tag == "<medial>" || tag == "<final>" ||
                   tag == "<isolated>";
    for (const auto& s : seqs) {
      int n = int(s.size());
      // Five components fill the record exactly: 5 plus count, first-glyph flag and ligature make
      // eight words.
      if (n < 2 || n > 5) continue;
      std::vector<int32_t> w(8, 0);
      w[0] = n;
      bool anyMark = false, abandon = false;
      // A medial or final ligature is joined to what precedes it, so its first letter starts out
      // joined.
      bool joinedPrev = tag == "<medial>" || tag == "<final>";
      // Picks each letter's form from its neighbours. For U+FEFB, lam and alef with nothing joined
      // outside, lam joins onward and becomes initial FEDF; alef has no initial form, so it ends
      // the join as final FE8E. The record is {2, FEDF, 1, FE8E, FEFB}.
      for (int c = 0; c < n; ++c) {
        int64_t g = s[size_t(c)];
        anyMark |= isMark(s[size_t(c)]);
        // Marks are transparent to joining: they keep their own code point and leave joinedPrev as
        // it was.
        if (cursive && !isMark(s[size_t(c)])) {
          int next = c + 1;
          while (next < n && isMark(s[size_t(next)])) ++next;
          // A join needs both sides: an initial form here and a final form on the next letter.
          // After the last letter the ligature's own tag decides.
          bool joinsNext = form(s[size_t(c)], "<initial>") != -1 &&
                           (next < n ? form(s[size_t(next)], "<final>") != -1
                                     : tag == "<initial>" || tag == "<medial>");
          const char* f = joinedPrev && joinsNext ? "<medial>"
                          : joinsNext             ? "<initial>"
                          : joinedPrev            ? "<final>"
                                                  : "<isolated>";
          joinedPrev = joinsNext;
          g = form(s[size_t(c)], f);
          // Only an isolated letter may fall back to its plain character. A joining form that is
          // missing drops the whole sequence, since the text could never contain it.
          if (g == -1 && std::string(f) == "<isolated>") g = s[size_t(c)];
          if (g == -1) abandon = true;
        }
        // Word 2 lies between the first component and the rest, so component 1 goes to word 3,
        // component 2 to word 4.
        if (c == 0)
          w[1] = int32_t(g);
        else
          w[size_t(2 + c)] = int32_t(g);
      }
      if (abandon) continue;
      // The flag is 1 only if no component is a mark.
      w[2] = anyMark ? 0 : 1;
      // The ligature follows the last component directly: word 4 for two components, word 7 for
      // five.
      w[size_t(n + 2)] = int32_t(cp);
      table.insert(table.end(), w.begin(), w.end());
    }
  }
  std::qsort(table.data(), table.size() / 8, sizeof(LigRecord), CompareLigRecords);
  return table;
}

}  // namespace

TEST(Ligatures, TablesAreTheDecompositionsOfTheSetsCharacters) {
  Ucd ucd;
  if (!ucd.Load()) {
    ZU_SKIP_MISSING() << "UnicodeData.txt (Debian unicode-data)";
  }
  FontEnv env;
  IdentityAccess access;
  FakeFont f;
  f.fName = f.fFamily = "Every Glyph";
  // More than 0xFFFF, so that every 16-bit code point is also a glyph number within the font.
  f.fNumGlyphs = 70000;
  ZuFontDict* dict = access.AddFont(f);
  ZuFontContextImpl context;
  context.Init(&access, &env.fInfo, &env.fCache, &env.fPool, nullptr);
  TestUCFont font(&context, &env.fCodeNodes, &env.fGlyphNodes);
  ASSERT_EQ(font.Init(dict), 0);
  for (const ZuLigSetSpec& s : gUnicodeLigatureSets) {
    SCOPED_TRACE(testing::Message() << "set of script " << s.fScript << ", language "
                                    << s.fLanguage << ", type " << s.fType);
    // Starts at a value no table can have, to show that the call really sets it.
    int count = -1;
    int* table = font.GetLigTable(s.fType, s.fScript, s.fLanguage, count);
    ASSERT_NE(table, nullptr);
    // Private-use ligatures come from the library's own character data,
    // which UnicodeData.txt does not have: those records are checked to be
    // whole records of the set's characters, the others compared.
    std::vector<int32_t> got;
    int privateUse = 0;
    for (int r = 0; r < count; ++r) {
      const int* rec = table + r * 8;
      int n = rec[0];
      // Has to stop the test, because the count is used as an index just below.
      ASSERT_TRUE(n >= 2 && n <= 5);
      int lig = rec[n + 2];
      // U+E818 stays in the comparison, as ExpectedTable builds its record by hand.
      if (lig >= 0xE000 && lig <= 0xF8FF && lig != 0xE818) {
        ++privateUse;
        for (int w = 1; w <= n + 2; ++w) {
          // Word 2 is the flag and may be zero; components and ligature may not.
          if (w != 2) {
            EXPECT_GT(rec[w], 0);
          }
        }
        continue;
      }
      got.insert(got.end(), rec, rec + 8);
    }
    std::vector<int32_t> want = ExpectedTable(ucd, s.fRanges);
    EXPECT_EQ(got, want);
    EXPECT_EQ(privateUse > 0, s.fScript == kZuScriptHebrew && s.fType == kZuLigRequired);
    // A zero record start follows the last record, so the table can also be walked without its
    // count.
    EXPECT_EQ(table[count * 8], 0);
    EXPECT_EQ(table[count * 8 + 1], 0);
    EXPECT_GT(count, 0);
  }
  context.Terminate();
}

TEST(Ligatures, ATableOfAFontWithoutItsCharactersIsBuiltOnce) {
  FontEnv env;
  auto font = env.Make<TestUCFont>(env.Add(LatinFont()));
  int count = -1;
  int* table = font->GetLigTable(kZuLigRequired, 5, 0, count);  // Hebrew
  // A set that exists but yields nothing gives an empty table, not null; null is for a script
  // without a set.
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(table[0], 0);
  // The number of mapping calls so far. An empty result must be remembered like a full one, so the
  // second request may add none.
  int maps = env.fAccess.Calls("ZuUnicodeToGlyphs");
  font->GetLigTable(kZuLigRequired, 5, 0, count);
  EXPECT_EQ(env.fAccess.Calls("ZuUnicodeToGlyphs"), maps) << "not rebuilt";
  EXPECT_EQ(font->GetLigTable(kZuLigRequired, 7, 0, count), nullptr);
  EXPECT_EQ(count, 0);
  // The base class only hands out what is built.
  CalyraLigSet* set = font->LigSets().Get(kZuLigStandard, 0, 13);
  ASSERT_NE(set, nullptr);
  EXPECT_FALSE(set->IsBuilt());
  // The qualified call goes round the override that builds on demand, so a set not yet built gives
  // null and a count of 0.
  EXPECT_EQ(font->CalyraFont::GetLigTable(kZuLigStandard, 0, 13, count), nullptr);
  EXPECT_EQ(count, 0);
}

// ---- the matcher ----

namespace {

// Latin with the f-ligatures, e with acute and the combining acute; Arabic
// lam, alef, fatha and the lam-alef ligature.
FakeFont LigatureFont() {
  FakeFont f = LatinFont();
  f.fCmap[0xFB00] = 300;  // ff
  f.fCmap[0xFB01] = 301;  // fi
  f.fCmap[0xFB02] = 302;  // fl
  f.fCmap[0xFB03] = 303;  // ffi
  f.fCmap[0x00E9] = 310;  // e acute
  f.fCmap[0x0301] = 311;  // combining acute
  f.fCmap[0x0644] = 320;  // lam
  // The four forms of lam in code point order: isolated, final, initial, medial. Alef below has
  // just isolated and final, since it doesn't join onward.
  f.fCmap[0xFEDD] = 321;
  f.fCmap[0xFEDE] = 322;
  f.fCmap[0xFEDF] = 323;
  f.fCmap[0xFEE0] = 324;
  f.fCmap[0x0627] = 330;  // alef
  f.fCmap[0xFE8D] = 331;
  f.fCmap[0xFE8E] = 332;
  f.fCmap[0x064E] = 340;  // fatha
  f.fCmap[0xFEFB] = 350;  // lam-alef isolated
  f.fCmap[0xFEFC] = 351;  // lam-alef final
  return f;
}

// Glyph number of an ASCII character in the Latin test font: 'f' is 0x66, giving 73, and the space
// gives 3.
constexpr int G(char c) { return c - 0x1D; }
constexpr unsigned short kTurkish = 41, kEnglish = 13;

struct MatchCase {
  const char* fWhat;
  int fType;
  short fScript;
  unsigned short fLanguage;
  std::vector<int> fIn;
  // The range handed to the matcher, both ends included; glyphs outside it must stay as they are.
  int fFirst, fLast;
  std::vector<int> fOut;
  int fTerminalMarks;  // of the first ligature record, -1 none
};

}  // namespace

TEST(Ligatures, TheMatcherFormsTheLongestLigatureAndLogsIt) {
  // Two rows need care. Turkish keeps i out of the ligature, so only ff forms. In lam fatha alef
  // the match reaches across the mark, which then follows the ligature and isn't counted as
  // terminal, whereas the acute that ends e acute is.
  const MatchCase cases[] = {
      {"ffi in English", kZuLigStandard, 0, kEnglish, {G('f'), G('f'), G('i')}, 0, 2, {303}, 0},
      {"ffi in Turkish: ff then i", kZuLigStandard, 0, kTurkish,
       {G('f'), G('f'), G('i')}, 0, 2, {300, G('i')}, 0},
      {"fi fl", kZuLigStandard, 0, kEnglish, {G('f'), G('i'), G('f'), G('l')}, 0, 3, {301, 302}, 0},
      {"e and acute", kZuLigRequired, 0, kEnglish, {G('e'), 311}, 0, 1, {310}, 1},
      {"lam fatha alef", kZuLigRequired, 4, 1, {323, 340, 332}, 0, 2, {350, 340}, 0},
      {"spanning the end of the range", kZuLigStandard, 0, kEnglish,
       {G('x'), G('f'), G('i')}, 0, 1, {G('x'), G('f'), G('i')}, -1},
      {"inside the range only", kZuLigStandard, 0, kEnglish,
       {G('f'), G('i'), G('f'), G('i')}, 2, 3, {G('f'), G('i'), 301}, 0},
      {"no set for the script", kZuLigStandard, 7, 0, {G('f'), G('i')}, 0, 1, {G('f'), G('i')}, -1},
  };
  FontEnv env;
  auto font = env.Make<TestUCFont>(env.Add(LigatureFont()));
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.fWhat);
    RunComposer composer(env.fContext);
    composer.SetRun(font.get(), c.fScript, c.fLanguage, c.fIn);
    CalyraFeatureSet features;
    // The feature covers the whole run even where the matcher gets a smaller range, so its end
    // shows whether ranges are adjusted.
    features.Add(ZuMakeOTTag("liga"), -1, 0, int(c.fIn.size()) - 1);
    int delta = font->ApplyLigatures(c.fType, &composer, features, c.fFirst, c.fLast);
    EXPECT_EQ(composer.Glyphs(), c.fOut);
    // The result is the change in glyph count: ffi turns three into one and returns -2.
    EXPECT_EQ(delta, int(c.fOut.size()) - int(c.fIn.size()));
    SubstitutionLog& log = composer.GetLog();
    EXPECT_EQ(log.Verify(int(c.fIn.size()), int(c.fOut.size())), 0);
    SubstitutionLogIterator it(&log, 0);
    if (c.fTerminalMarks >= 0) {
      ASSERT_TRUE(it.GetRecord());
      EXPECT_EQ(it.Operation(), kSLLigature);
      EXPECT_EQ(it.TermDiacs(), c.fTerminalMarks);
    } else {
      EXPECT_FALSE(it.GetRecord());
    }
    // The feature ranges follow the glyphs.
    ASSERT_EQ(features.Count(), 1);
    // For fi fl, four glyphs become two and the range end moves from 3 to 1.
    EXPECT_EQ(features[0].fLast, int(c.fOut.size()) - 1);
  }
}

TEST(Ligatures, AMarkLigatureSpanningMoreInputThanComponentsIsNotFormed) {
  FontEnv env;
  FakeFont f = LigatureFont();
  f.fCmap[0x0651] = 360;  // shadda
  f.fCmap[0x064B] = 361;  // fathatan
  f.fCmap[0xE818] = 362;  // their ligature (a mark)
  f.fCmap[0x0633] = 363;  // seen: the font knows the private ligature
  auto font = env.Make<TestUCFont>(env.Add(f));
  // The rule tested here concerns ligatures that are marks themselves, so this has to hold first.
  EXPECT_TRUE(font->IsMark(362));
  {
    SCOPED_TRACE("the two marks stand for two characters");
    RunComposer composer(env.fContext);
    composer.SetRun(font.get(), 4, 1, {363, 360, 361});
    CalyraFeatureSet features;
    EXPECT_EQ(font->ApplyLigatures(kZuLigRequired, &composer, features, 0, 2), -1);
    EXPECT_EQ(composer.Glyphs(), (std::vector<int>{363, 362}));
  }
  {
    SCOPED_TRACE("two characters between the marks were deleted");
    RunComposer composer(env.fContext);
    composer.SetRun(font.get(), 4, 1, {363, 360, 361});
    // Input: seen, shadda, two deleted characters, fathatan.
    SubstitutionLog& log = composer.GetLog();
    log.Reset();
    log.SetInputCount(5);
    log.SetOutputCount(5);
    // Leaves three outputs for five inputs, matching the three strikes. The shadda stands for
    // input 1 and the fathatan for input 4, so a ligature would span four characters with two
    // components.
    ASSERT_EQ(log.RecordDelete(2, 2), 0);
    CalyraFeatureSet features;
    EXPECT_EQ(font->ApplyLigatures(kZuLigRequired, &composer, features, 0, 2), 0);
    EXPECT_EQ(composer.Glyphs(), (std::vector<int>{363, 360, 361}));
  }
}

TEST(Ligatures, BaseFeatureApplicationRoutesTheLigatureFeatures) {
  FontEnv env;
  auto font = env.Make<TestUCFont>(env.Add(LigatureFont()));
  RunComposer composer(env.fContext);
  // "ffi fi" with liga over the first word, dlig and kern over all, then
  // liga over the second word: the first liga shrinks the run and replaces
  // the set while it is walked.
  std::vector<int> in = {G('f'), G('f'), G('i'), G(' '), G('f'), G('i')};
  composer.SetRun(font.get(), 0, kEnglish, in);
  CalyraFeatureSet& features = composer.GetFeatureSet();
  features.Add(ZuMakeOTTag("liga"), -1, 0, 2);
  features.Add(ZuMakeOTTag("kern"), -1, 0, 5);
  // Given in positions before any substitution. Once ffi has become one glyph, this range must
  // have moved from 4..5 to 2..3, or fi would not be found.
  features.Add(ZuMakeOTTag("liga"), 1, 4, 5);
  font->CalyraFont::ApplyFeatures(&composer, features, composer.GetLog());
  EXPECT_EQ(composer.Glyphs(), (std::vector<int>{303, G(' '), 301}));
  EXPECT_EQ(composer.GetLog().Verify(6, 3), 0);
}
