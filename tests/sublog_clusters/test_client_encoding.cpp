// The client-encoding run map and the twins of the queries, against code
// unit counts taken from the platform's iconv.
#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <vector>

#include "../sublog/SLTestLogs.h"
#include "zuvari/ZuSubstitutionLog.h"

using namespace sltest;

namespace {

// Code units of one code point in the named encoding, by iconv.
int UnitsOf(uint32_t cp, const char* encoding, int unitBytes) {
  iconv_t cd = iconv_open(encoding, "UTF-32LE");
  // The function returns a value, so it cannot use ASSERT, which leaves with a plain return.
  EXPECT_NE(cd, (iconv_t)-1);
  // One code point in UTF-32LE, lowest byte first; the top byte is 0 because code points end at
  // 0x10FFFF.
  char in[4] = {char(cp & 0xFF), char(cp >> 8 & 0xFF), char(cp >> 16 & 0xFF), 0};
  char out[16];
  char* ip = in;
  char* op = out;
  size_t il = 4, ol = sizeof out;
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  EXPECT_NE(r, (size_t)-1);
  iconv_close(cd);
  // iconv lowers ol by the bytes it writes, so the difference is the length of the result. 0x1F600
  // takes 4 bytes in UTF-8 and also in UTF-16LE, which makes 4 units there and 2 here.
  return int(sizeof out - ol) / unitBytes;
}

// A text, its units per character and the run map built from them by hand.
struct Text {
  std::vector<int> units;   // per character
  std::vector<int> starts;  // first unit of each character, then the total
};

Text RandomText(std::mt19937& rng, int n, const char* encoding, int unitBytes) {
  static const uint32_t samples[] = {'a', 'Z', 0xE9, 0x3A9, 0x915, 0x20AC, 0x1F600, 0x10348, 0x2A6B2};
  Text t;
  // The leading 0 gives starts one entry more than units: the start of character c is starts[c],
  // and the last entry is the total.
  t.starts.push_back(0);
  for (int i = 0; i < n; ++i) {
    // Runs of equal widths are common in real text.
    uint32_t cp = samples[rng() % 9];
    // The repeat is cut off at n, so the text has exactly n characters even when the last run
    // would go beyond.
    int repeat = 1 + int(rng() % 4);
    for (int k = 0; k < repeat && int(t.units.size()) < n; ++k) {
      t.units.push_back(UnitsOf(cp, encoding, unitBytes));
      t.starts.push_back(t.starts.back() + t.units.back());
    }
    // The loop's own ++i counts one character of the run; the others are added here, so i keeps
    // step with the number of characters written.
    i += repeat - 1;
  }
  return t;
}

void FillRunMap(SubstitutionLog& log, const Text& t, int chars) {
  // The map survives a reset of the log, so it is emptied before it is filled again.
  log.ClearRunMap();
  for (int i = 0; i < chars;) {
    int j = i;
    while (j < chars && t.units[j] == t.units[i]) ++j;
    // Each entry covers the longest stretch of equal widths. Widths 1, 1, 3, 1 give the entries
    // (2, 1), (1, 3) and (1, 1).
    ASSERT_EQ(log.AppendUTFMappingRange(j - i, t.units[i]), 0);
    i = j;
  }
}

// The character holding unit u, and the first unit of character c, from the
// per-character counts; one to one past the text.
int CharOf(const Text& t, int u) {
  int total = t.starts.back();
  int n = int(t.units.size());
  if (u >= total) return n + (u - total);
  // This finds the first start beyond u and steps back one. With starts 0, 1, 3, 4 the unit 2
  // gives entry 2, so it belongs to character 1, of which it is the second unit.
  return int(std::upper_bound(t.starts.begin(), t.starts.end(), u) - t.starts.begin()) - 1;
}
int UnitOf(const Text& t, int c) {
  int n = int(t.units.size());
  return c >= n ? t.starts.back() + (c - n) : t.starts[c];
}

TEST(RunMap, Conversions) {
  SubstitutionLog log;
  // Without a map both directions are one to one.
  for (int u : {0, 5, 17, 40}) EXPECT_EQ(log.ClientEncodingToUTF32(u), u);
  for (int c : {0, 5, 17, 40}) EXPECT_EQ(log.UTF32ToClientEncoding(c), c);
  log.AppendUTFMappingRange(5, 1);
  log.AppendUTFMappingRange(1, 2);
  log.AppendUTFMappingRange(10, 1);
  // The map now covers 16 characters in 17 units. Units 5 and 6 both belong to character 5, and
  // from there the character is one less than the unit. Behind the map the count goes on one to
  // one: unit 20 is 16 + (20 - 17) = 19.
  const struct {
    int unit, character;
  } toChar[] = {{5, 5}, {6, 5}, {7, 6}, {20, 19}, {40, 39}, {0, 0}, {17, 16}};
  for (const auto& c : toChar) EXPECT_EQ(log.ClientEncodingToUTF32(c.unit), c.character) << c.unit;
  const struct {
    int character, unit;
  } toUnit[] = {{6, 7}, {16, 17}, {5, 5}, {39, 40}, {0, 0}};
  for (const auto& c : toUnit) EXPECT_EQ(log.UTF32ToClientEncoding(c.character), c.unit) << c.character;
  EXPECT_EQ(log.MaxExtentClientEncoding(17), log.MaxExtent(16, 0));
  log.RecordMultiple(4, 3);
  EXPECT_EQ(log.MaxExtentClientEncoding(17), log.MaxExtent(16, 0));

  // A width must lie between 1 and 15, since an entry keeps it in four bits below the count. That
  // also limits the count: 1 << 27 moved up by four bits would no longer fit into an int.
  EXPECT_EQ(log.AppendUTFMappingRange(1, 0), kSLErrBadArgument);
  EXPECT_EQ(log.AppendUTFMappingRange(1, 16), kSLErrBadArgument);
  EXPECT_EQ(log.AppendUTFMappingRange(-1, 2), kSLErrBadArgument);
  EXPECT_EQ(log.AppendUTFMappingRange(1 << 27, 2), kSLErrBadArgument);
  EXPECT_EQ(log.RunMap().Size(), 3);
  // One character of two units, packed as count << 4 | width.
  EXPECT_EQ(log.RunMap()[1], 1 << 4 | 2);

  log.Reset();
  EXPECT_EQ(log.RunMap().Size(), 3);  // survives the reset
}

TEST(RunMap, RandomTextsAgreeWithIconv) {
  std::mt19937 rng(11);
  const struct {
    const char* encoding;
    int unitBytes;
  } encodings[] = {{"UTF-8", 1}, {"UTF-16LE", 2}};
  for (const auto& e : encodings) {
    for (int round = 0; round < 20; ++round) {
      Text t = RandomText(rng, 50 + round * 7, e.encoding, e.unitBytes);
      SubstitutionLog log;
      FillRunMap(log, t, int(t.units.size()));
      int total = t.starts.back();
      // The loops go 5 beyond the total to include the one to one part behind the text.
      for (int u = 0; u <= total + 5; ++u)
        ASSERT_EQ(log.ClientEncodingToUTF32(u), CharOf(t, u)) << e.encoding << " unit " << u;
      for (int c = 0; c <= int(t.units.size()) + 5; ++c)
        ASSERT_EQ(log.UTF32ToClientEncoding(c), UnitOf(t, c)) << e.encoding << " char " << c;
    }
  }
}

// Every twin equals its query in characters on converted indices.
TEST(RunMap, TwinsEqualTheirQueries) {
  std::mt19937 rng(21);
  for (int round = 0; round < 30; ++round) {
    Text t = RandomText(rng, 40, round % 2 ? "UTF-8" : "UTF-16LE", round % 2 ? 1 : 2);
    int chars = int(t.units.size());
    int n = chars;
    Generator gen(300 + round, kAllKinds, chars + 40);
    std::vector<Call> calls = gen.Calls(n, 12);
    SubstitutionLog log;
    log.SetInputCount(chars);
    // The output count is set before the records go in, because each record adjusts it from the
    // value it finds.
    log.SetOutputCount(chars);
    for (const Call& c : calls) ASSERT_EQ(Record(log, c), 0);
    // The starts are 7 apart and the lengths 2 to 4, so the clusters ascend without overlap, and
    // the condition keeps them inside the text.
    for (int s = 1; s + 4 < chars; s += 7) log.AppendCluster(s, static_cast<unsigned char>(2 + s % 3));
    FillRunMap(log, t, chars);
    int total = t.starts.back();
    SCOPED_TRACE(round);

    for (int u = 0; u <= total; ++u) {
      // Each unit is tried, also those in the middle of a character, which must give the same
      // answer as the character they belong to.
      int c = CharOf(t, u);
      for (int h : {0, 40, 100}) {
        I2OMapping twin(u, h), plain(c, h);
        log.InputToOutputClientEncoding(twin);
        log.InputToOutput(plain, 0);
        // The twin converts the index for its work, but the caller must find its own input unit
        // unchanged.
        ASSERT_EQ(twin.fInput.fIndex, u);
        ASSERT_TRUE(twin.fOutput.fIndex == plain.fOutput.fIndex &&
                    twin.fOutput.fHundredths == plain.fOutput.fHundredths &&
                    twin.fReversed == plain.fReversed && twin.fComponent == plain.fComponent)
            << u;
        ASSERT_EQ(log.FromClusterBaseClientEncoding(u, h), UnitOf(t, log.FromClusterBase(c, h)));
        SLPosition a(u, h), b(c, h);
        log.ToClusterBaseClientEncoding(a);
        log.ToClusterBase(b);
        ASSERT_EQ(a.fIndex, UnitOf(t, b.fIndex));
        ASSERT_EQ(a.fHundredths, b.fHundredths);
      }
      SLRange r1, r2;
      bool g1 = log.GetGroupClientEncoding(u, r1);
      bool g2 = log.GetGroup(c, r2);
      ASSERT_EQ(g1, g2);
      if (g1) {
        ASSERT_EQ(r1.fStart.fIndex, UnitOf(t, r2.fStart.fIndex));
        ASSERT_EQ(r1.fEnd.fIndex, UnitOf(t, r2.fEnd.fIndex));
        ASSERT_EQ(r1.fEnd.fHundredths, r2.fEnd.fHundredths);
      }
      int s1, s2;
      unsigned char l1, l2;
      log.GetClusterClientEncoding(u, s1, l1);
      log.GetCluster(c, s2, l2);
      ASSERT_EQ(s1, UnitOf(t, s2));
      // The length in units is the distance between the converted ends of the cluster, since its
      // characters may differ in width.
      ASSERT_EQ(l1, UnitOf(t, s2 + l2) - UnitOf(t, s2));
      for (int d = 0; d < 4; d += 3) {  // one relative, one absolute direction
        SLPosition p1(u, 0), p2(c, 0);
        bool rv1 = false, rv2 = false;
        ASSERT_EQ(log.VisualMoveClientEncoding(d, p1, rv1), log.VisualMove(d, p2, rv2));
        ASSERT_EQ(p1.fIndex, UnitOf(t, p2.fIndex));
        ASSERT_EQ(p1.fHundredths, p2.fHundredths);
        ASSERT_EQ(rv1, rv2);
      }
    }
    // Output indices have no client encoding, so j goes in unconverted and only the resulting
    // input index is turned into units. The hundredths are passed both ways, hence a separate copy
    // for each call.
    for (int j = 0; j < n; ++j)
      for (int h : {0, 50}) {
        int h1 = h, h2 = h;
        ASSERT_EQ(log.OutputToInputClientEncoding(j, h1), UnitOf(t, log.OutputToInput(j, h2, 0)));
        ASSERT_EQ(h1, h2);
      }
    for (int k = 0; k < 10; ++k) {
      int u1 = int(rng() % (total + 1)), u2 = int(rng() % (total + 1));
      // The two random units are put in order, because a range needs its start before its end.
      if (u1 > u2) std::swap(u1, u2);
      SLRangeList twin, plain;
      twin.Append(SLRange(SLPosition(u1, 0), SLPosition(u2, 0)));
      plain.Append(SLRange(SLPosition(CharOf(t, u1), 0), SLPosition(CharOf(t, u2), 0)));
      log.InputToOutputRangesClientEncoding(twin);
      log.InputToOutputRanges(plain, 0);
      ASSERT_EQ(twin.Size(), plain.Size());
      for (int i = 0; i < twin.Size(); ++i) {
        // The results are output positions, not units, so the two lists are compared without
        // conversion.
        ASSERT_TRUE(twin[i].fStart == plain[i].fStart && twin[i].fEnd == plain[i].fEnd);
        // Back again, in units.
      }
      // Both lists have been replaced by output ranges at this point. The plain one is copied and
      // taken back in characters, to be compared with the twin's return in units.
      SLRangeList back = plain;
      log.OutputToInputRangesClientEncoding(twin);
      log.OutputToInputRanges(back, 0);
      ASSERT_EQ(twin.Size(), back.Size());
      for (int i = 0; i < twin.Size(); ++i) {
        ASSERT_EQ(twin[i].fStart.fIndex, UnitOf(t, back[i].fStart.fIndex));
        ASSERT_EQ(twin[i].fEnd.fIndex, UnitOf(t, back[i].fEnd.fIndex));
        ASSERT_EQ(twin[i].fEnd.fHundredths, back[i].fEnd.fHundredths);
      }
    }
    ASSERT_EQ(log.MaxExtentClientEncoding(total), log.MaxExtent(chars, 0));
  }
}

TEST(RunMap, LongClusterReports255Units) {
  SubstitutionLog log;
  log.AppendUTFMappingRange(300, 4);
  log.AppendCluster(10, 200);
  int s;
  unsigned char l;
  // Unit 41 lies in character 10, where the cluster begins, at 10 * 4 = 40. Its 200 characters are
  // 800 units, more than an unsigned char can hold, so the length stops at 255 and does not wrap
  // round to 32.
  log.GetClusterClientEncoding(41, s, l);
  EXPECT_EQ(s, 40);
  EXPECT_EQ(l, 255);
  // Character 1 belongs to no recorded cluster and is reported as one of its own: start 4, length
  // 4.
  log.GetClusterClientEncoding(4, s, l);
  EXPECT_EQ(s, 4);
  EXPECT_EQ(l, 4);
}

// Replay over one element per unit equals replay over one per character,
// with the run map covering the whole text or only its beginning.
TEST(RunMap, ReplayOverUnits) {
  std::mt19937 rng(31);
  for (int round = 0; round < 40; ++round) {
    Text t = RandomText(rng, 30 + round, round % 2 ? "UTF-8" : "UTF-16LE", round % 2 ? 1 : 2);
    int chars = int(t.units.size());
    // One round in three maps the whole text; in the others the map ends at a random character,
    // possibly before the first.
    int covered = round % 3 == 0 ? chars : int(rng() % (chars + 1));
    int n = chars;
    Generator gen(700 + round, kAllKinds, chars + 60);
    std::vector<Call> calls = gen.Calls(n, 15);
    SubstitutionLog log;
    for (const Call& c : calls) ASSERT_EQ(Record(log, c), 0);
    FillRunMap(log, t, covered);

    std::vector<int> perChar(log.MaxExtent(chars, 0));
    for (int i = 0; i < chars; ++i) perChar[i] = 100 + i;
    int want = ReplayLog(log, perChar.data(), chars, int(perChar.size()), 0);
    ASSERT_GE(want, 0);

    std::vector<int> perUnit;
    for (int i = 0; i < chars; ++i) {
      int units = i < covered ? t.units[i] : 1;
      perUnit.push_back(100 + i);
      // Only the first unit of a character carries its value. The -1 on the others must not turn
      // up in the result, so a replay that picks up the wrong unit is seen.
      for (int k = 1; k < units; ++k) perUnit.push_back(-1);
    }
    int unitCount = int(perUnit.size());
    int extent = log.MaxExtentClientEncoding(unitCount);
    ASSERT_EQ(extent, log.MaxExtent(chars, 0));
    // The array has to hold both the units going in and the largest count of characters during the
    // replay, and either can be the greater.
    perUnit.resize(std::max(unitCount, extent));
    int got = log.ReplayClientEncoding(nullptr, nullptr, perUnit.data(), unitCount,
                                       int(perUnit.size()), sizeof(int));
    ASSERT_EQ(got, want) << round;
    perUnit.resize(got);
    perChar.resize(want);
    ASSERT_EQ(perUnit, perChar) << round << " covered " << covered << " of " << chars;
  }
}

TEST(RunMap, ReplayRefusesAMapLongerThanTheArray) {
  SubstitutionLog log;
  // Three characters of two units need six elements, so five are refused and the array stays as it
  // was.
  log.AppendUTFMappingRange(3, 2);
  int a[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(log.ReplayClientEncoding(nullptr, nullptr, a, 5, 5, sizeof(int)), -1);
  EXPECT_EQ(a[1], 2);
  int b[6] = {1, 2, 3, 4, 5, 6};
  // Even without records the replay reduces the array to one element per character, taken from
  // units 0, 2 and 4, and returns the number of characters.
  EXPECT_EQ(log.ReplayClientEncoding(nullptr, nullptr, b, 6, 6, sizeof(int)), 3);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 3);
  EXPECT_EQ(b[2], 5);
}

}  // namespace
