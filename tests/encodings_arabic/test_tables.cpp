// Whole-table properties of the legacy Arabic encoding tables: order, the
// fixed points, and that every record, allograph and ligature decodes to
// what it stands for.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "ArabicTestSupport.h"
#include "ZuRunTool.h"
#include "ZuSkip.h"
#include "zuvari/ZuUnicodeData.h"

using namespace arabic;

namespace {

// Checks the stored tables against literal expected values, then sends their bytes through Decode
// and compares the text that comes back with what the tables claim. A small descriptor pairs a
// table with its name and count, so one loop can serve the Sahvar, Windows and Fendri tables. The
// Windows table holds only overrides: for a key it lacks, the Windows variant uses the Sahvar
// record. The ligature walk near the end relies on the word layout that the stream test pins down.
// The tests share only constant tables and keep no state between them, so their order does not
// matter.
struct TableRef {
  const char* fName;
  const ZuLegacyArabicMapping* fRecords;
  int fCount;
};

// Later tests pick entries by position, 0 for Sahvar and 1 for its Windows overrides, so new
// tables belong at the end.
const TableRef kTables[] = {{"Sahvar", gVexalTable, gVexalTableCount},
                            {"Sahvar Windows", gWinVexalTable, gWinVexalTableCount},
                            {"Fendri", gFendriTable, gFendriTableCount}};

// A linear scan that returns the first record with the key, or null. For a repeated key such as
// 0xFFFF the later records cannot be reached this way, so tests that need them loop over the table
// themselves.
const ZuLegacyArabicMapping* Find(const TableRef& t, unsigned key) {
  for (int i = 0; i < t.fCount; ++i)
    if (t.fRecords[i].fUnicode == key) return &t.fRecords[i];
  return nullptr;
}

// The first decomposition of a character in the library's database.
Units Decomposition(unsigned c) {
  // The size passed in is the buffer's room in bytes, and the call replaces it with the bytes it
  // wrote. Dividing by 4 turns that into units, so 8 bytes become two characters. A status other
  // than OK gives an empty list.
  unsigned int buffer[64] = {};
  int size = int(sizeof buffer);
  if (ZuUDGetCharacterProperty(c, ZuUDDecomposition, buffer, &size) != kZuUDOK)
    return {};
  return Units(buffer, buffer + size / 4);
}

// Takes its argument by value and reverses the copy. It turns the order of bytes, not of letters:
// 47 43 becomes 43 47, the input expected under the reverse flag.
std::string Reversed(std::string s) {
  std::reverse(s.begin(), s.end());
  return s;
}

}  // namespace

TEST(LegacyArabicTables, KeysAreOrdered) {
  for (const TableRef& t : kTables) {
    SCOPED_TRACE(t.fName);
    ASSERT_GT(t.fCount, 0);
    // Equal neighbours are allowed because 0xFFFF repeats in the Sahvar table and some Fendri keys
    // appear twice. Only a falling key is an error.
    for (int i = 1; i < t.fCount; ++i)
      EXPECT_LE(t.fRecords[i - 1].fUnicode, t.fRecords[i].fUnicode) << i;
    for (int i = 0; i < t.fCount; ++i) {
      const ZuLegacyArabicMapping& r = t.fRecords[i];
      // This has to stop the test, since strlen below would read through a null pointer.
      ASSERT_NE(r.fBytes, nullptr);
      EXPECT_GE(std::strlen(r.fBytes), 1u);
      // The table is recognised by its address. Fendri codes are a single byte, while Sahvar codes
      // may take two, such as 47 43 for U+0623.
      EXPECT_LE(std::strlen(r.fBytes), t.fRecords == gFendriTable ? 1u : 2u);
      // Decode reserves 40 units for each input byte, so a longer text could be cut short there
      // and make the decoding tests misleading.
      EXPECT_LE(TextOf(r).size(), 40u);
    }
  }
  // Sahvar keys are unique but for 0xFFFF, which stands for every byte
  // sequence without a character of its own; its lookup gives F5.
  std::set<unsigned> seen;
  // The second member of insert's result is false when the key was already in the set, which is
  // how a duplicate shows up.
  for (int i = 0; i < gVexalTableCount; ++i)
    if (gVexalTable[i].fUnicode != 0xFFFF) {
      EXPECT_TRUE(seen.insert(gVexalTable[i].fUnicode).second)
          << std::hex << gVexalTable[i].fUnicode;
    }
  EXPECT_STREQ(GetSahvarMapping(0xFFFF, 0), "\xF5");
  EXPECT_STREQ(GetSahvarMapping(0xFFFF, 1), "\xF5");
}

TEST(LegacyArabicTables, FixedPoints) {
  // The expected rows name their table by pointer, so Sahvar and Windows records can stand in one
  // list.
  const TableRef& mac = kTables[0];
  const TableRef& win = kTables[1];
  const struct {
    const TableRef* fTable;
    unsigned fKey;
    Units fText;  // empty: the key itself
    const char* fBytes;
  } records[] = {
      {&mac, 0x0020, {0xF220}, "\x20"},
      {&mac, 0x0623, {}, "\x47\x43"},
      {&mac, 0xFEFB, {0x0644, 0x0627}, "\xD5"},
      {&win, 0x005F, {0xF25F}, "\x97"},
      {&win, 0x00A0, {0xF2A0}, "\xA0"},
      {&win, 0xFEAA, {0x062F}, "\x7E"},
      {&win, 0xFEBE, {0x0636}, "\xCA\xA2"},
      {&win, 0xFEC0, {0x0636}, "\xCA\xA1"},
  };
  for (const auto& e : records) {
    SCOPED_TRACE(std::string(e.fTable->fName) + " " + Hex({e.fKey}));
    const ZuLegacyArabicMapping* r = Find(*e.fTable, e.fKey);
    ASSERT_NE(r, nullptr);
    // TextOf returns the key when a record stores no text, so comparing texts alone could not tell
    // a missing text from one that repeats the key. The null pointer itself is therefore checked
    // against the empty list.
    EXPECT_EQ(r->fText == nullptr, e.fText.empty());
    if (!e.fText.empty()) {
      EXPECT_EQ(TextOf(*r), e.fText);
    }
    EXPECT_STREQ(r->fBytes, e.fBytes);
  }
  // Five different Windows keys are listed above, so a count of five means that they are the whole
  // override table.
  EXPECT_EQ(gWinVexalTableCount, 5);
  bool lamMeemKhah = false;
  // Find would stop at the first 0xFFFF record, so this loop picks the wanted one by its text. If
  // several records had that text, the last would decide.
  for (int i = 0; i < gVexalTableCount; ++i)
    if (gVexalTable[i].fUnicode == 0xFFFF &&
        TextOf(gVexalTable[i]) == Units{0x0644, 0x0645, 0x062E})
      lamMeemKhah = std::strcmp(gVexalTable[i].fBytes, "\xF5") == 0;
  EXPECT_TRUE(lamMeemKhah);

  // The telling allograph rows.
  const struct {
    const ZuVexalAllograph* fTable;
    int fCount;
    unsigned fChar;
    // Null marks a form that the row does not have. The dad rows show the order: the third and
    // fourth Windows forms, CA A1 and CA A2, are the bytes the records above give for U+FEC0 and
    // U+FEBE, the medial and final dad.
    const char* fForms[4];
  } rows[] = {
      {gVexalMappingWin, gVexalMappingWinCount, 0x0622, {"\x47\x42", nullptr, nullptr, "\x83\x42"}},
      {gVexalMappingMac, gVexalMappingMacCount, 0x0622, {"\x47\x42", nullptr, nullptr, "\x83\x42"}},
      {gVexalMappingWin, gVexalMappingWinCount, 0x0628, {"\x86", "\x48", "\x84", "\x85"}},
      {gVexalMappingMac, gVexalMappingMacCount, 0x0633, {"\x53\xA2", "\x53\xA1", "\x9D\xA1", "\x9D\xA2"}},
      {gVexalMappingWin, gVexalMappingWinCount, 0x0636, {"\x56\xA2", "\x56\xA1", "\xCA\xA1", "\xCA\xA2"}},
      {gVexalMappingMac, gVexalMappingMacCount, 0x0636, {"\x56\xA2", "\x56\xA1", "\xA0\xA1", "\xA0\xA2"}},
      {gVexalMappingWin, gVexalMappingWinCount, 0x0640, {"\x60", "\x60", "\x60", "\x60"}},
      {gVexalMappingMac, gVexalMappingMacCount, 0x064E, {"\x6E", "\x6E", "\x6E", "\x6E"}},
      {gVexalMappingWin, gVexalMappingWinCount, 0x005B, {"\x5D", nullptr, nullptr, nullptr}},
      {gVexalMappingMac, gVexalMappingMacCount, 0x002C, {"\x2C", nullptr, nullptr, nullptr}},
      {gVexalMappingWin, gVexalMappingWinCount, 0x007B, {"\x7D", nullptr, nullptr, nullptr}},
      {gVexalMappingWin, gVexalMappingWinCount, 0x007D, {"\x7C", nullptr, nullptr, nullptr}},
      {gVexalMappingMac, gVexalMappingMacCount, 0x220E, {"\x78", nullptr, nullptr, nullptr}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Hex({row.fChar}));
    const ZuVexalAllograph* entry = nullptr;
    for (int i = 0; i < row.fCount; ++i)
      if (row.fTable[i].fUnicode == row.fChar) entry = &row.fTable[i];
    // Stops here if the row is absent, because the loop below reads through the pointer.
    ASSERT_NE(entry, nullptr);
    for (int k = 0; k < 4; ++k) {
      // A missing form must be null in the table as well. An empty string would not do, as it
      // would claim a form that has no bytes.
      if (!row.fForms[k]) {
        EXPECT_EQ(entry->fForms[k], nullptr) << k;
      } else {
        ASSERT_NE(entry->fForms[k], nullptr) << k;
        EXPECT_STREQ(entry->fForms[k], row.fForms[k]) << k;
      }
    }
  }
  // The two tables have the same rows but for U+005D, which the Macintosh
  // one lacks.
  EXPECT_EQ(gVexalMappingWinCount, gVexalMappingMacCount + 1);
  bool macHas5D = false;
  for (int i = 0; i < gVexalMappingMacCount; ++i)
    macHas5D |= gVexalMappingMac[i].fUnicode == 0x005D;
  EXPECT_FALSE(macHas5D);
}

// The ligature tables word for word: (first; further components; ligature;
// flag; type).
TEST(LegacyArabicTables, LigatureStreams) {
  // Holds an entry in readable order. The stored order differs, with the flag ahead of the further
  // components, and Stream does the conversion.
  struct Entry {
    unsigned fFirst;
    std::vector<unsigned> fFurther;
    unsigned fLigature, fFlag, fType;
  };
  const std::vector<Entry> required = {
      {0x64, {0x83}, 0xD5, 1, 1}, {0x64, {0xB8, 0xC2}, 0xF6, 1, 1},
      {0x71, {0x6B}, 0x76, 0, 1}, {0x71, {0x6C}, 0x77, 0, 1},
      {0x71, {0x6D}, 0x78, 0, 1}, {0x71, {0x6E}, 0x73, 0, 1},
      {0x71, {0x6F}, 0x74, 0, 1}, {0x71, {0x70}, 0x75, 0, 1},
      {0xB8, {0x83}, 0xEE, 1, 4}};
  const std::vector<Entry> standard = {
      {0x48, {0xBB}, 0xCC, 1, 2}, {0x48, {0xBC}, 0xCD, 1, 1},
      {0x4A, {0x8E}, 0xCE, 1, 2}, {0x4A, {0x8F}, 0xCF, 1, 1},
      {0x4A, {0x91}, 0xD0, 1, 2}, {0x4A, {0x92}, 0xD1, 1, 1},
      {0x4A, {0xBB}, 0xD2, 1, 2}, {0x4A, {0xBC}, 0xD3, 1, 1},
      {0x61, {0xC8}, 0xD4, 1, 1}, {0x64, {0x8E}, 0xD6, 1, 2},
      {0x64, {0x91}, 0xD7, 1, 2}, {0x64, {0x94}, 0xD8, 1, 2},
      {0x64, {0xBB, 0xD6}, 0xF3, 1, 2}, {0x64, {0xBB, 0xD7}, 0xF4, 1, 2},
      {0x64, {0xBB, 0xD8}, 0xF5, 1, 2}, {0x64, {0xBB}, 0xD9, 1, 2},
      {0x64, {0xBC}, 0xDA, 1, 1}, {0x64, {0xC5}, 0xDB, 1, 1},
      {0x64, {0xC8}, 0xDC, 1, 1}, {0x65, {0x8E}, 0xDD, 1, 2},
      {0x65, {0x91}, 0xDE, 1, 2}, {0x65, {0x94}, 0xDF, 1, 2},
      {0x65, {0xBB}, 0xE0, 1, 2}, {0x65, {0xBC}, 0xE1, 1, 1},
      {0x66, {0x8E}, 0xE2, 1, 2}, {0x66, {0x8F}, 0xE3, 1, 1},
      {0x66, {0xBB}, 0xE4, 1, 2}, {0x66, {0xBC}, 0xE5, 1, 1},
      {0x66, {0xC8}, 0xE6, 1, 1}, {0x6A, {0xBB}, 0xE7, 1, 2},
      {0x6A, {0xBC}, 0xE8, 1, 1}, {0x84, {0x99}, 0xE9, 1, 4},
      {0x84, {0xBF}, 0xEA, 1, 4}, {0x88, {0x99}, 0xEB, 1, 4},
      {0x88, {0xBF}, 0xEC, 1, 4}, {0x8B, {0x99}, 0xED, 1, 4},
      {0xA1, {0x99}, 0x9A, 1, 4}, {0xA1, {0x9B}, 0x9C, 1, 4},
      {0xBE, {0x99}, 0xEF, 1, 4}, {0xBE, {0xBF}, 0xF0, 1, 4},
      {0xC7, {0x99}, 0xF1, 1, 4}, {0xC7, {0xBF}, 0xF2, 1, 4}};
  // Flattens entries into the stored word sequence, where an entry with n components takes n + 4
  // words. The entry 64, B8, C2 giving F6 becomes 3, 64, 1, B8, C2, F6, 1, which is seven words.
  auto Stream = [](const std::vector<Entry>& entries) {
    std::vector<unsigned> words;
    for (const Entry& e : entries) {
      words.push_back(unsigned(e.fFurther.size() + 1));
      words.push_back(e.fFirst);
      words.push_back(e.fFlag);
      words.insert(words.end(), e.fFurther.begin(), e.fFurther.end());
      words.push_back(e.fLigature);
      words.push_back(e.fType);
    }
    // Two zero words close the stream. They are part of the comparison, so an extra entry at the
    // end of a stored table would be noticed; the first zero is also where the walk in
    // LigaturesDecodeToTheirComponents stops.
    words.push_back(0);
    words.push_back(0);
    return words;
  };
  // A bare pointer carries no length, so the caller supplies it from the expected stream, end
  // words included.
  auto Stored = [](const unsigned short* table, size_t n) {
    return std::vector<unsigned>(table, table + n);
  };
  // The variable named std does not hide the namespace in the lines below, because a name in front
  // of :: is looked up without regard to variables.
  std::vector<unsigned> req = Stream(required), std = Stream(standard);
  EXPECT_EQ(Stored(gVexalReqLigatureTable, req.size()), req);
  EXPECT_EQ(Stored(gVexalLigatureTable, std.size()), std);
  // n, first, flag, further components, ligature, type.
  EXPECT_EQ(Stored(gVexalReqLigatureTable, 6),
            (std::vector<unsigned>{2, 0x64, 1, 0x83, 0xD5, 1}));
}

// Each key's bytes decode to its text in each variant: folded, unfolded
// with the private-use flag, and from the bytes reversed with the reverse
// flag.
TEST(LegacyArabicTables, SahvarRecordsDecodeToTheirText) {
  for (short windows : {0, 1}) {
    SCOPED_TRACE(windows ? "Windows" : "Macintosh");
    const int cp = windows ? kWin : kMac;
    std::set<unsigned> keys;
    // The set folds the repeated 0xFFFF into one key, because the lookup has one answer for it.
    // The records behind that key are decoded one by one after this loop.
    for (int i = 0; i < gVexalTableCount; ++i) keys.insert(gVexalTable[i].fUnicode);
    int checked = 0;
    for (unsigned key : keys) {
      SCOPED_TRACE(Hex({key}));
      const char* bytes = GetSahvarMapping(key, windows);
      ASSERT_NE(bytes, nullptr);
      const ZuLegacyArabicMapping* r = nullptr;
      // Chooses the table the lookup should have used: the override table if the variant is
      // Windows and the key is in it, otherwise the Sahvar table. U+FEBE thus comes from the
      // overrides under Windows, while U+0628 comes from the Sahvar table in both variants.
      const TableRef& t = windows && Find(kTables[1], key) ? kTables[1] : kTables[0];
      // The key alone is not enough to find the record, since 0xFFFF has several. Matching the
      // bytes too selects the one the lookup answered with, F5 in that case.
      for (int i = 0; i < t.fCount; ++i)
        if (t.fRecords[i].fUnicode == key && std::strcmp(t.fRecords[i].fBytes, bytes) == 0)
          r = &t.fRecords[i];
      ASSERT_NE(r, nullptr);
      Units text = TextOf(*r);
      Decoded plain = Decode(cp, bytes);
      EXPECT_EQ(plain.fResult, 0);
      // A stored F220 reads as 0020 without the flag, so the expected text is folded first. With
      // the flag, below, the stored unit has to survive unchanged.
      EXPECT_EQ(Hex(plain.fText), Hex(Folded(text)));
      Decoded unfolded = Decode(cp, bytes, kTranscodePrivateUse);
      EXPECT_EQ(Hex(unfolded.fText), Hex(text));
      Decoded reversed = Decode(cp, Reversed(bytes), kTranscodeReverse);
      EXPECT_EQ(reversed.fResult, 0);
      EXPECT_EQ(Hex(reversed.fText), Hex(Folded(text)));
      ++checked;
    }
    // Guards against a pass that tested almost nothing, for instance because the key set came out
    // nearly empty.
    EXPECT_GT(checked, 280);
  }
  // Every record without a character of its own decodes to its text too.
  for (int i = 0; i < gVexalTableCount; ++i) {
    if (gVexalTable[i].fUnicode != 0xFFFF) continue;
    // Neither the private-use flag nor Folded is used here, so these texts must come back exactly
    // as stored.
    EXPECT_EQ(Hex(Decode(kMac, gVexalTable[i].fBytes).fText),
              Hex(TextOf(gVexalTable[i])));
  }
}

TEST(LegacyArabicTables, FendriKeysAndBytesRoundTrip) {
  std::map<unsigned char, Units> byByte;
  for (int i = 0; i < gFendriTableCount; ++i) {
    const ZuLegacyArabicMapping& r = gFendriTable[i];
    SCOPED_TRACE(Hex({r.fUnicode}) + " " + HexBytes(r.fBytes));
    // A byte means one thing wherever it appears.
    unsigned char b = static_cast<unsigned char>(r.fBytes[0]);
    // emplace leaves an existing entry alone, so the first text seen for a byte becomes the
    // reference for later records with that byte.
    auto [it, fresh] = byByte.emplace(b, TextOf(r));
    if (!fresh) {
      EXPECT_EQ(Hex(it->second), Hex(TextOf(r)));
    }
    EXPECT_EQ(Hex(Decode(kFendri, r.fBytes).fText), Hex(TextOf(r)));
    // Unlike Sahvar, Fendri has no answer for 0xFFFF, so such a record can be checked only in the
    // decoding direction.
    if (r.fUnicode == 0xFFFF) {
      EXPECT_EQ(GetFendriMapping(r.fUnicode), nullptr);
      continue;
    }
    // The key's bytes (of whichever record the lookup finds) decode to the
    // key's text, and encoding the key gives them.
    const char* bytes = GetFendriMapping(r.fUnicode);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(Hex(Decode(kFendri, bytes).fText), Hex(TextOf(r)));
    unsigned int key = r.fUnicode;
    char out[4] = {};
    // The room goes in and the number of bytes written comes back in the same variable. The
    // comparison below builds its string from that count, not from a terminating zero.
    int n = 4;
    EXPECT_EQ(GetZuFromUnicodeTranslator()->Translate(0, kFendri, nullptr, &key, 1,
                                                      out, n),
              0);
    EXPECT_EQ(std::string(out, size_t(n)), std::string(bytes));
  }
  // Some keys appear twice, and four records stand for no character, two
  // of them twelve-character phrases.
  int twice = 0, none = 0, phrases = 0;
  for (int i = 0; i < gFendriTableCount; ++i) {
    // Comparing neighbours is enough because the keys are sorted, so equal ones stand side by
    // side. A key with three records would count as two.
    if (i > 0 && gFendriTable[i].fUnicode == gFendriTable[i - 1].fUnicode &&
        gFendriTable[i].fUnicode != 0xFFFF)
      ++twice;
    if (gFendriTable[i].fUnicode == 0xFFFF) {
      ++none;
      phrases += TextOf(gFendriTable[i]).size() == 12;
    }
  }
  EXPECT_GT(twice, 0);
  EXPECT_EQ(none, 4);
  EXPECT_EQ(phrases, 2);
}

// Every form of every allograph row decodes to the row's character or its
// decomposition; the four exceptions and U+FFFF aside.
TEST(LegacyArabicTables, AllographsDecodeToTheirRow) {
  // The bytes of the four characters are pinned in FixedPoints instead. The row for U+007B, for
  // example, holds 7D in the Windows table.
  const std::set<unsigned> exceptions = {0x002C, 0x007B, 0x007D, 0x220E, 0xFFFF};
  const struct {
    const ZuVexalAllograph* fTable;
    int fCount;
    int fCodePage;
  } tables[] = {{gVexalMappingWin, gVexalMappingWinCount, kWin},
                {gVexalMappingMac, gVexalMappingMacCount, kMac}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.fCodePage);
    int forms = 0;
    for (int i = 0; i < t.fCount; ++i) {
      const ZuVexalAllograph& row = t.fTable[i];
      if (i > 0) {
        // Stricter than the order of the record tables: here a character may have only one row.
        EXPECT_LT(t.fTable[i - 1].fUnicode, row.fUnicode);
      }
      if (exceptions.count(row.fUnicode)) continue;
      for (int k = 0; k < 4; ++k) {
        if (!row.fForms[k]) continue;
        SCOPED_TRACE(Hex({row.fUnicode}) + " form " + std::to_string(k + 1));
        Decoded d = Decode(t.fCodePage, row.fForms[k]);
        EXPECT_EQ(d.fResult, 0);
        Units self = {row.fUnicode};
        Units decomposed = Decomposition(row.fUnicode);
        // Without the check for an empty decomposition, a decode that produced nothing would equal
        // a failed property lookup and pass.
        EXPECT_TRUE(d.fText == self || (!decomposed.empty() && d.fText == decomposed))
            << Hex(d.fText);
        ++forms;
      }
    }
    EXPECT_GT(forms, 300);
  }
}

namespace {
// Text compared as the font draws it: a mark's spacing form has no space,
// marks stand in their canonical order, and U+E818 is shadda with fathatan.
Units AsDrawn(const Units& text) {
  Units out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned u = text[i];
    // Looks at the next unit, with 0 standing in at the end of the text, so a space is dropped
    // only when a mark follows it.
    bool mark = [](unsigned c) { return c >= 0x064B && c <= 0x0652; }(
        i + 1 < text.size() ? text[i + 1] : 0);
    if (u == 0x0020 && mark) continue;
    if (u == 0xE818) {
      out.push_back(0x0651);
      out.push_back(0x064B);
      continue;
    }
    out.push_back(u);
  }
  // The marks here have combining classes in code-point order.
  for (size_t i = 0; i < out.size();) {
    size_t j = i;
    while (j < out.size() && out[j] >= 0x064B && out[j] <= 0x0652) ++j;
    std::sort(out.begin() + long(i), out.begin() + long(j));
    // When no mark was found, j still equals i and the sort had an empty range, so one unit is
    // stepped over to keep the loop moving. Otherwise it jumps past the sorted run.
    i = j == i ? i + 1 : j;
  }
  return out;
}
}  // namespace

// A ligature byte decodes to its components' text.
TEST(LegacyArabicTables, LigaturesDecodeToTheirComponents) {
  // The tails of seen, sheen, sad and dad carry no text of their own: the
  // letter's text goes with its head.
  auto ComponentText = [](unsigned byte) -> Units {
    // Decoding such a byte alone is an error, so an empty text is returned without asking the
    // translator.
    if (byte == 0xA1 || byte == 0xA2) return {};
    return Decode(kMac, std::string(1, char(byte))).fText;
  };
  for (const unsigned short* table : {gVexalReqLigatureTable, gVexalLigatureTable}) {
    // An entry is n + 4 words long, so a pair advances by 6 and a triple by 7. The zero count at
    // the end stops the walk.
    for (const unsigned short* w = table; w[0]; w += w[0] + 4) {
      const int n = w[0];
      std::vector<unsigned> components = {w[1]};
      // The further components start at word 3, after the count, the first component and the flag.
      // There are n - 1 of them, which puts the ligature at word 2 + n, or word 4 for a pair.
      for (int k = 0; k < n - 1; ++k) components.push_back(w[3 + k]);
      const unsigned ligature = w[2 + n];
      SCOPED_TRACE(HexBytes(std::string(1, char(ligature))));
      Units expected;
      // Joins the component texts in order. For F5 the components are 64, BB and D8; D8 is itself
      // lam with a last letter, so keeping it whole would put a second lam in the middle. Only its
      // final unit stays, giving 0644 0645 062E.
      for (size_t k = 0; k < components.size(); ++k) {
        Units part = ComponentText(components[k]);
        // The lam-meem ligatures end with the lam ligature of the last
        // letter (D6-D8): only that letter is theirs.
        if (n == 3 && k == 2 && components[0] == 0x64 && components[1] == 0xBB)
          part = {part.back()};
        expected.insert(expected.end(), part.begin(), part.end());
      }
      Decoded d = Decode(kMac, std::string(1, char(ligature)), kTranscodePrivateUse);
      EXPECT_EQ(d.fResult, 0);
      // Decoding may give a mark with its space, or two marks in another order, where the
      // components do not, so both texts are normalised before they are compared.
      EXPECT_EQ(Hex(AsDrawn(d.fText)), Hex(AsDrawn(expected)));
    }
  }
}

TEST(LegacyArabicTables, GeneratorReproducesTheCommittedTables) {
  const ZuToolRun run = ZuRunCommand(ZuToolCommand("tools/gen_legacy_arabic.py", "--check"));
  ASSERT_TRUE(run.fStarted && run.fExited) << run.fOutput;
  // A shell reports 127 for a command it cannot find, so that status skips the test instead of
  // failing it. The check above comes first because the status means something only if the process
  // ran and exited.
  if (run.fStatus == 127) ZU_SKIP_MISSING() << "python3 is missing: " << run.fOutput;
  EXPECT_EQ(run.fStatus, 0) << run.fOutput;
}
