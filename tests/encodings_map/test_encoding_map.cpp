// The encoding map: the documented cases and invalid forms as one table,
// random text against iconv and against a substitution log's run-map
// queries, memory failure, and the splitting of long runs.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ZuIconv.h"
#include "ZuTestHooks.h"
#include "encodings/ZuUnitRuns.h"
#include "zuvari/ZuEncodingMap.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

// Feeds UTF-8, UTF-16 and UTF-32 text to ZuEncodingMap and compares the five vectors it builds
// with expected ones. Fixed cases go through Set, which picks the setter for a Form, and Values,
// which widens any vector to long long so that one kind of comparison serves them all. Random text
// starts as code points, is encoded by iconv, mapped, and judged by CheckValid, which counts the
// offsets itself and replays the run map into a SubstitutionLog. Other tests cover text that turns
// invalid part way, failed allocations, and ZuCompressUnitRuns called directly with small limits.
template <class T>
std::vector<long long> Values(const ZuVector<T>& v) {
  std::vector<long long> out;
  for (int i = 0; i < v.Size(); ++i) out.push_back(static_cast<long long>(v[i]));
  return out;
}

// A run map entry keeps the units per character in its low 4 bits and the number of characters
// above them: Entry(2, 3) is 2 * 16 + 3 = 35.
constexpr long long Entry(long long count, long long units) { return count << 4 | units; }

enum Form { kUTF8, kUTF16, kUTF32 };

// The units are code units of the given form, one per element, and are narrowed to that form's
// width here. An empty list may hand the setter a null pointer with count 0.
int Set(ZuEncodingMap& map, Form form, const std::vector<unsigned int>& units) {
  switch (form) {
    case kUTF8: {
      std::string bytes;
      for (unsigned int u : units) bytes.push_back(char(u));
      return map.SetUTF8(bytes.data(), int(bytes.size()));
    }
    case kUTF16: {
      std::vector<unsigned short> v(units.begin(), units.end());
      return map.SetUTF16(v.data(), int(v.size()));
    }
    case kUTF32:
      return map.SetUTF32(units.data(), int(units.size()));
  }
  // Reached for no named form; -1 matches none of the expected results, so a wrong form would show
  // as a failure.
  return -1;
}

// Both offset maps carry one closing entry more than they have items. For a, U+1F600, b in UTF-16
// there are 3 characters and 4 units, so charToUnit has 4 entries ending in 4 and unitToChar has 5
// ending in 3.
struct MapCase {
  const char* name;
  Form form;
  std::vector<unsigned int> units;
  int result;
  std::vector<long long> text, charToUnit, unitToChar, unitsPerChar, runs;
};

// Neighbours of equal length share one run: two three-byte characters give a single Entry(2, 3),
// while lengths 1, 2, 1 stay three entries. Invalid text answers 4 and keeps what came before: for
// D83D DE00 DE00 the pair is character 0, and the maps close at unit 2 with character 1.
const MapCase kCases[] = {
    {"UTF-16 a, U+1F600, b", kUTF16, {0x61, 0xD83D, 0xDE00, 0x62}, 0,
     {0x61, 0x1F600, 0x62}, {0, 1, 3, 4}, {0, 1, 1, 2, 3}, {1, 2, 1},
     {Entry(1, 1), Entry(1, 2), Entry(1, 1)}},
    {"UTF-8 two three-byte characters", kUTF8, {0xE4, 0xB8, 0x80, 0xE2, 0x82, 0xAC}, 0,
     {0x4E00, 0x20AC}, {0, 3, 6}, {0, 0, 0, 1, 1, 1, 2}, {3, 3}, {Entry(2, 3)}},
    {"UTF-8 every length", kUTF8, {0x41, 0xC3, 0xA9, 0xE4, 0xB8, 0x80, 0xF0, 0x9F, 0x98, 0x80}, 0,
     {0x41, 0xE9, 0x4E00, 0x1F600}, {0, 1, 3, 6, 10},
     {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4}, {1, 2, 3, 4},
     {Entry(1, 1), Entry(1, 2), Entry(1, 3), Entry(1, 4)}},
    {"UTF-32", kUTF32, {0x41, 0x1F600, 0x10FFFF}, 0, {0x41, 0x1F600, 0x10FFFF},
     {0, 1, 2, 3}, {0, 1, 2, 3}, {1, 1, 1}, {Entry(3, 1)}},
    {"empty UTF-8", kUTF8, {}, 0, {}, {0}, {0}, {}, {}},
    {"empty UTF-16", kUTF16, {}, 0, {}, {0}, {0}, {}, {}},
    {"empty UTF-32", kUTF32, {}, 0, {}, {0}, {0}, {}, {}},
    // Invalid input: the characters before it, both maps ending at the
    // first unit of the invalid character.
    {"UTF-16 lone lead at the end", kUTF16, {0x61, 0xD800}, 4, {0x61}, {0, 1}, {0, 1}, {1},
     {Entry(1, 1)}},
    {"UTF-16 lone lead before a letter", kUTF16, {0x61, 0xD800, 0x62}, 4, {0x61}, {0, 1},
     {0, 1}, {1}, {Entry(1, 1)}},
    {"UTF-16 lone trail first", kUTF16, {0xDC00, 0x61}, 4, {}, {0}, {0}, {}, {}},
    {"UTF-16 trail after a pair", kUTF16, {0xD83D, 0xDE00, 0xDE00}, 4, {0x1F600}, {0, 2},
     {0, 0, 1}, {2}, {Entry(1, 2)}},
    {"UTF-8 overlong two bytes", kUTF8, {0x41, 0xC0, 0x80}, 4, {0x41}, {0, 1}, {0, 1}, {1},
     {Entry(1, 1)}},
    {"UTF-8 overlong three bytes", kUTF8, {0xE0, 0x80, 0x80}, 4, {}, {0}, {0}, {}, {}},
    {"UTF-8 overlong four bytes", kUTF8, {0x41, 0x42, 0xF0, 0x8F, 0xBF, 0xBF}, 4, {0x41, 0x42},
     {0, 1, 2}, {0, 1, 2}, {1, 1}, {Entry(2, 1)}},
    {"UTF-8 stray continuation", kUTF8, {0xC3, 0xA9, 0xA9}, 4, {0xE9}, {0, 2}, {0, 0, 1},
     {2}, {Entry(1, 2)}},
    {"UTF-8 encoded surrogate", kUTF8, {0x41, 0xED, 0xA0, 0x80}, 4, {0x41}, {0, 1}, {0, 1},
     {1}, {Entry(1, 1)}},
    {"UTF-8 cut at the end", kUTF8, {0x41, 0xE4, 0xB8}, 4, {0x41}, {0, 1}, {0, 1}, {1},
     {Entry(1, 1)}},
    {"UTF-8 cut by a letter", kUTF8, {0xE4, 0xB8, 0x41}, 4, {}, {0}, {0}, {}, {}},
    {"UTF-8 above U+10FFFF", kUTF8, {0xF4, 0x90, 0x80, 0x80}, 4, {}, {0}, {0}, {}, {}},
    {"UTF-8 byte F5", kUTF8, {0x41, 0xF5, 0x80, 0x80, 0x80}, 4, {0x41}, {0, 1}, {0, 1}, {1},
     {Entry(1, 1)}},
};

TEST(EncodingMap, DocumentedCasesAndInvalidForms) {
  for (const MapCase& c : kCases) {
    ZuEncodingMap map;
    // A first text that must leave nothing behind.
    const unsigned short first[] = {0xD83D, 0xDE00, 0x41, 0x42, 0x43, 0x44, 0x45};
    // Seven units that make six characters, with runs of two lengths, so leftovers would show in
    // each of the five vectors.
    ASSERT_EQ(map.SetUTF16(first, 7), 0);
    EXPECT_EQ(Set(map, c.form, c.units), c.result) << c.name;
    EXPECT_EQ(Values(map.Text()), c.text) << c.name;
    EXPECT_EQ(Values(map.CharToUnit()), c.charToUnit) << c.name;
    EXPECT_EQ(Values(map.UnitToChar()), c.unitToChar) << c.name;
    EXPECT_EQ(Values(map.UnitsPerChar()), c.unitsPerChar) << c.name;
    EXPECT_EQ(Values(map.RunMap()), c.runs) << c.name;
  }
}

TEST(EncodingMap, NullTextOrNegativeCountIsEmpty) {
  const char bytes[] = "abc";
  const unsigned short units[] = {0x61};
  const unsigned int points[] = {0x61};
  ZuEncodingMap map;
  // These calls run one after another while the array is built, which is enough for the result
  // codes. What the map holds afterwards is looked at in the second loop.
  struct Call {
    const char* name;
    int result;
  } calls[] = {
      {"UTF-8 null", map.SetUTF8(nullptr, 5)},
      {"UTF-8 negative", map.SetUTF8(bytes, -1)},
      {"UTF-16 null", map.SetUTF16(nullptr, 5)},
      {"UTF-16 negative", map.SetUTF16(units, -3)},
      {"UTF-32 null", map.SetUTF32(nullptr, 5)},
      {"UTF-32 negative", map.SetUTF32(points, INT32_MIN)},
  };
  for (const Call& c : calls) EXPECT_EQ(c.result, 0) << c.name;
  for (int k = 0; k < 6; ++k) {
    // Filled with three characters before each call, so an empty map afterwards is the work of
    // that call and not of the one before.
    ASSERT_EQ(map.SetUTF8(bytes, 3), 0);
    switch (k) {
      case 0: map.SetUTF8(nullptr, 5); break;
      case 1: map.SetUTF8(bytes, -1); break;
      case 2: map.SetUTF16(nullptr, 5); break;
      case 3: map.SetUTF16(units, -3); break;
      case 4: map.SetUTF32(nullptr, 5); break;
      case 5: map.SetUTF32(points, INT32_MIN); break;
    }
    EXPECT_EQ(map.Text().Size(), 0) << calls[k].name;
    // Empty text still has its closing entry: zero characters end at unit 0.
    EXPECT_EQ(Values(map.CharToUnit()), std::vector<long long>{0}) << calls[k].name;
    EXPECT_EQ(Values(map.UnitToChar()), std::vector<long long>{0}) << calls[k].name;
    EXPECT_EQ(map.RunMap().Size(), 0) << calls[k].name;
  }
}

// Random scalar values of every UTF-8 length and both UTF-16 lengths, in
// stretches so that runs of equal length occur.
std::vector<unsigned int> RandomText(std::mt19937& rng, int n) {
  std::vector<unsigned int> out;
  // One range for each UTF-8 length, with the three-byte range split in two so that the surrogates
  // D800 to DFFF are never produced. Both ends are included.
  const unsigned int lo[] = {0x0, 0x80, 0x800, 0xE000, 0x10000};
  const unsigned int hi[] = {0x7F, 0x7FF, 0xD7FF, 0xFFFF, 0x10FFFF};
  while (int(out.size()) < n) {
    int kind = int(rng() % 5);
    // One to six characters from the same range in a row. The inner loop also checks n, so the
    // last stretch is cut short and the text has exactly n characters.
    int stretch = 1 + int(rng() % 6);
    for (int i = 0; i < stretch && int(out.size()) < n; ++i)
      out.push_back(lo[kind] + unsigned(rng() % (hi[kind] - lo[kind] + 1)));
  }
  return out;
}

std::string Utf32Bytes(const std::vector<unsigned int>& text) {
  // The bytes are taken in memory order and called UTF-32LE when handed to iconv, so this relies
  // on a little-endian machine.
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 4);
}

std::vector<unsigned int> Utf32Of(const std::string& bytes) {
  std::vector<unsigned int> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

// Anything but UTF-16 is counted as UTF-8: U+20AC takes 3 units there and 1 in UTF-16, U+1F600
// takes 4 and 2.
int UnitsOf(unsigned int c, Form form) {
  if (form == kUTF16) return c > 0xFFFF ? 2 : 1;
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The map of a valid text against iconv's decoding, offsets counted here,
// and the run map as a substitution log reads it.
void CheckValid(const ZuEncodingMap& map, Form form, const std::string& encoded,
                const std::vector<unsigned int>& scalars) {
  std::string utf32;
  ASSERT_TRUE(zutest::IconvConvert("UTF-32LE", form == kUTF8 ? "UTF-8" : "UTF-16LE",
                                   encoded, utf32));
  std::vector<unsigned int> expected = Utf32Of(utf32);
  // Decoding the encoded bytes again must give back the starting code points. This checks the
  // test's own input before the map is judged by it.
  ASSERT_EQ(expected, scalars);
  ASSERT_EQ(map.Text().Size(), int(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(map.Text()[int(i)], expected[i]) << i;

  std::vector<long long> charToUnit, unitToChar, unitsPerChar;
  long long unit = 0;
  // For 0x41 and 0x20AC in UTF-8, charToUnit grows to 0, 1 and unitToChar to 0, 1, 1, 1. The
  // closing entries added after the loop are 4 and 2.
  for (size_t i = 0; i < expected.size(); ++i) {
    int u = UnitsOf(expected[i], form);
    charToUnit.push_back(unit);
    unitsPerChar.push_back(u);
    for (int k = 0; k < u; ++k) unitToChar.push_back((long long)i);
    unit += u;
  }
  charToUnit.push_back(unit);
  unitToChar.push_back((long long)expected.size());
  EXPECT_EQ(Values(map.CharToUnit()), charToUnit);
  EXPECT_EQ(Values(map.UnitToChar()), unitToChar);
  EXPECT_EQ(Values(map.UnitsPerChar()), unitsPerChar);

  SubstitutionLog log;
  for (int i = 0; i < map.RunMap().Size(); ++i) {
    // Takes the entry apart the way Entry builds it: characters in the run first, then units per
    // character.
    int32_t e = map.RunMap()[i];
    ASSERT_EQ(log.AppendUTFMappingRange(e >> 4, e & 15), 0);
  }
  // Both loops include the closing entry, so the log is also asked about the position just past
  // the text, where the two sides must still agree.
  for (int u = 0; u < int(unitToChar.size()); ++u)
    ASSERT_EQ(log.ClientEncodingToUTF32(u), unitToChar[size_t(u)]) << "unit " << u;
  for (int c = 0; c < int(charToUnit.size()); ++c)
    ASSERT_EQ(log.UTF32ToClientEncoding(c), charToUnit[size_t(c)]) << "character " << c;
}

TEST(EncodingMap, RandomTextAgainstIconvAndTheLogsRunMap) {
  // A fixed seed makes the same texts on each run, so a failing round can be repeated. Each text
  // has 1 to 300 characters.
  std::mt19937 rng(2026);
  for (int round = 0; round < 40; ++round) {
    std::vector<unsigned int> scalars = RandomText(rng, 1 + int(rng() % 300));
    std::string utf8, utf16;
    ASSERT_TRUE(zutest::IconvConvert("UTF-8", "UTF-32LE", Utf32Bytes(scalars), utf8));
    ASSERT_TRUE(zutest::IconvConvert("UTF-16LE", "UTF-32LE", Utf32Bytes(scalars), utf16));
    ZuEncodingMap map;
    ASSERT_EQ(map.SetUTF8(utf8.data(), int(utf8.size())), 0);
    CheckValid(map, kUTF8, utf8, scalars);
    std::vector<unsigned short> units(utf16.size() / 2);
    std::memcpy(units.data(), utf16.data(), utf16.size());
    // The same map is used again without being cleared, so the UTF-16 result must fully replace
    // the UTF-8 one.
    ASSERT_EQ(map.SetUTF16(units.data(), int(units.size())), 0);
    CheckValid(map, kUTF16, utf16, scalars);
  }
}

// A random valid text with an invalid form at a random character boundary:
// 4, the characters before it, and both maps ending at its first unit.
TEST(EncodingMap, InvalidFormsInsideRandomText) {
  // Overlong forms, stray continuation bytes, encoded surrogates, sequences cut short and a
  // five-byte lead. A cut one stays invalid when text follows, because the suffix starts with a
  // whole character and so never with a continuation byte.
  const std::vector<std::string> bad8 = {
      "\xC1\xBF", "\xE0\x9F\xBF", "\xF0\x8F\xBF\xBF", "\x80", "\xBF\x41",
      "\xED\xA0\x80", "\xED\xBF\xBF", "\xE4\xB8", "\xF0\x9F\x98", "\xC3", "\xF8\x88\x80\x80\x80",
  };
  const std::vector<std::vector<unsigned short>> bad16 = {
      {0xD800}, {0xDBFF, 0x41}, {0xDC00}, {0xDFFF, 0xD800}};
  std::mt19937 rng(77);
  for (int round = 0; round < 60; ++round) {
    std::vector<unsigned int> prefix = RandomText(rng, int(rng() % 40));
    std::vector<unsigned int> suffix = RandomText(rng, int(rng() % 10));
    std::string p8, s8, p16, s16;
    ASSERT_TRUE(zutest::IconvConvert("UTF-8", "UTF-32LE", Utf32Bytes(prefix), p8));
    ASSERT_TRUE(zutest::IconvConvert("UTF-8", "UTF-32LE", Utf32Bytes(suffix), s8));
    ASSERT_TRUE(zutest::IconvConvert("UTF-16LE", "UTF-32LE", Utf32Bytes(prefix), p16));
    ASSERT_TRUE(zutest::IconvConvert("UTF-16LE", "UTF-32LE", Utf32Bytes(suffix), s16));
    for (Form form : {kUTF8, kUTF16}) {
      ZuEncodingMap map;
      int at, result;
      if (form == kUTF8) {
        std::string text = p8 + bad8[size_t(round) % bad8.size()];
        // A cut sequence only stays cut at the very end.
        if (round % 2) text += s8;
        // The prefix's length in units is the offset of the first invalid unit. Both maps must
        // close there, however long the invalid form is or whatever follows it.
        at = int(p8.size());
        result = map.SetUTF8(text.data(), int(text.size()));
      } else {
        std::vector<unsigned short> units(p16.size() / 2);
        std::memcpy(units.data(), p16.data(), p16.size());
        const auto& bad = bad16[size_t(round) % bad16.size()];
        units.insert(units.end(), bad.begin(), bad.end());
        // Odd rounds append valid text, which must leave no trace in the result; even rounds end
        // with the invalid form.
        if (round % 2) {
          size_t n = units.size();
          units.resize(n + s16.size() / 2);
          std::memcpy(units.data() + n, s16.data(), s16.size());
        }
        at = int(p16.size() / 2);
        result = map.SetUTF16(units.data(), int(units.size()));
      }
      std::string what = std::string(form == kUTF8 ? "UTF-8" : "UTF-16") + " round " +
                         std::to_string(round);
      ASSERT_EQ(result, 4) << what;
      ASSERT_EQ(map.Text().Size(), int(prefix.size())) << what;
      for (size_t i = 0; i < prefix.size(); ++i)
        ASSERT_EQ(map.Text()[int(i)], prefix[i]) << what;
      ASSERT_EQ(map.CharToUnit().Size(), int(prefix.size()) + 1) << what;
      EXPECT_EQ(map.CharToUnit()[int(prefix.size())], at) << what;
      ASSERT_EQ(map.UnitToChar().Size(), at + 1) << what;
      EXPECT_EQ(map.UnitToChar()[at], int(prefix.size())) << what;
      // Adds characters times units over the runs. Entry(3, 1) and Entry(2, 2) would cover 3 + 4 =
      // 7 units, and the sum must reach the invalid form and stop there.
      int units = 0;
      for (int i = 0; i < map.RunMap().Size(); ++i)
        units += (map.RunMap()[i] >> 4) * (map.RunMap()[i] & 15);
      EXPECT_EQ(units, at) << what;
    }
  }
}

TEST(EncodingMap, WithoutMemoryAnswersFiveAndKeepsNothing) {
  const char text[] = "caf\xC3\xA9 \xF0\x9F\x98\x80";
  const unsigned short units[] = {0x61, 0xD83D, 0xDE00};
  const unsigned int points[] = {0x61, 0x1F600};
  // Not through the class's allocator: that comes from the failing hooks.
  std::optional<ZuEncodingMap> map;
  // Stricter than an empty text: after a failed allocation even the closing entries of the two
  // offset maps are gone, so their size is 0 and not 1.
  auto expectEmpty = [&](const std::string& what) {
    EXPECT_EQ(map->Text().Size(), 0) << what;
    EXPECT_EQ(map->CharToUnit().Size(), 0) << what;
    EXPECT_EQ(map->UnitToChar().Size(), 0) << what;
    EXPECT_EQ(map->UnitsPerChar().Size(), 0) << what;
    EXPECT_EQ(map->RunMap().Size(), 0) << what;
  };
  for (Form form : {kUTF8, kUTF16, kUTF32}) {
    int result = 0;
    long allocations = zutest::ForEachFailingMalloc(
        [&] {
          // Each attempt begins with a new map, so nothing kept from an earlier attempt can spare
          // it an allocation.
          map.emplace();
          if (form == kUTF8) result = map->SetUTF8(text, int(sizeof text - 1));
          if (form == kUTF16) result = map->SetUTF16(units, 3);
          if (form == kUTF32) result = map->SetUTF32(points, 2);
          return result == 0;
        },
        [&](long k, bool ok) {
          // The successful attempt is not checked here; its vectors are rightly full.
          if (ok) return;
          EXPECT_EQ(result, kZuErrNoMemory) << "allocation " << k;
          expectEmpty("form " + std::to_string(form) + " allocation " + std::to_string(k));
        });
    // At least one allocation for each of the five vectors, which shows that the loop reached
    // failures beyond the first.
    EXPECT_GE(allocations, 5);
  }
  // A longer text that cannot get room leaves nothing of the one before.
  map.emplace();
  ASSERT_EQ(map->SetUTF8(text, 3), 0);
  // Built before allocations start to fail, since the string needs memory of its own. At 1000
  // characters it is far longer than the three the map holds, so the map has to ask for more.
  std::string longer(1000, 'x');
  zutest::FailAllMallocs();
  EXPECT_EQ(map->SetUTF8(longer.data(), int(longer.size())), kZuErrNoMemory);
  zutest::FailNone();
  expectEmpty("after a shorter text");
}

TEST(EncodingMap, LongRunsAreSplitAtTheEntryLimit) {
  // A run longer than the limit is cut into full entries and a rest: seven ones with limit 3
  // become 3, 3 and 1. The count starts afresh when the length changes, so the two twos after them
  // form an entry of their own, and no units give no entries.
  struct Case {
    std::vector<uint8_t> units;
    int limit;
    std::vector<long long> runs;
  } cases[] = {
      {{1, 1, 1, 1, 1, 1, 1, 2, 2}, 3, {Entry(3, 1), Entry(3, 1), Entry(1, 1), Entry(2, 2)}},
      {{2, 2, 2, 2, 2, 2}, 3, {Entry(3, 2), Entry(3, 2)}},
      {{4, 1, 1, 1, 1}, 2, {Entry(1, 4), Entry(2, 1), Entry(2, 1)}},
      {{3}, 1, {Entry(1, 3)}},
      {{}, 3, {}},
  };
  for (const Case& c : cases) {
    ZuVector<int32_t> runs;
    ASSERT_EQ(runs.Append(0x7777), 0);  // replaced, not appended to
    // The limit is passed in so that splitting can be tested on a handful of units; reaching the
    // library's own limit would take over a hundred million characters.
    ASSERT_EQ(ZuCompressUnitRuns(c.units.data(), int(c.units.size()), runs, c.limit), 0);
    EXPECT_EQ(Values(runs), c.runs);
  }
  // The library's limit is the largest count an entry holds.
  EXPECT_EQ(ZuEncodingMap::kMaxRunLength, (1 << 27) - 1);
  // 134217727 * 16 is 2147483632, and 15 more is 2147483647, the largest int32_t. One more
  // character in a run would no longer fit beside the 4 low bits.
  EXPECT_EQ(int32_t(ZuEncodingMap::kMaxRunLength) * 16 + 15, INT32_MAX);
}

}  // namespace
