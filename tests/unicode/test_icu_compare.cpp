// The whole repertoire compared with ICU (Unicode 15.0). Every difference
// that remains is a deliberate one, listed with its reason.
#include <gtest/gtest.h>

#include "ZuSkip.h"

#ifndef ZU_HAVE_ICU
// Without ICU the comparisons are not built; on CI that fails.
TEST(UnicodeICU, ReferenceIsInstalled) {
  ZU_SKIP_MISSING() << "ICU (libicu-dev) was not found when the tests were configured";
}
#else
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <string>
#include <vector>

#include "ZuUDTestUtil.h"

using udtest::HasRecord;
using udtest::List;
using V = std::vector<uint32_t>;

namespace {

// The library's own characters: every property is its own choice.
bool IsLibraryPrivateUse(UChar32 c) {
  // Both ranges include their ends: 0xE83F and 0xF6FF belong, 0xE840 does not. Most comparisons
  // skip these characters altogether, but Decompositions still checks the shape and equivalence of
  // their lists.
  return (c >= 0xE800 && c <= 0xE83F) || (c >= 0xF600 && c <= 0xF6FF);
}

// Covers planes 0 to 2 and keeps only code points with a record of their own, so a code point that
// has none is never compared by the tests that walk this list.
std::vector<UChar32> Repertoire() {
  std::vector<UChar32> out;
  for (UChar32 c = 0; c <= 0x2FFFF; ++c)
    if (HasRecord(c)) out.push_back(c);
  return out;
}

// Steps by whole code points, not UTF-16 units, so a surrogate pair becomes one entry: U+1D15E has
// length 2 in the string but gives a vector of one value, comparable with the library's UTF-32
// lists.
V ToV(const icu::UnicodeString& s) {
  V out;
  for (int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) out.push_back(s.char32At(i));
  return out;
}

icu::UnicodeString FromV(const V& v) {
  icu::UnicodeString s;
  for (uint32_t c : v) s.append(UChar32(c));
  return s;
}

// The pairs are spelled out so that the comparison does not depend on ICU and the library
// numbering their classes alike.
int LibraryBidi(UCharDirection d) {
  switch (d) {
    case U_LEFT_TO_RIGHT: return kZuDSL;
    case U_RIGHT_TO_LEFT: return kZuDSR;
    case U_EUROPEAN_NUMBER: return kZuDSEN;
    case U_EUROPEAN_NUMBER_SEPARATOR: return kZuDSES;
    case U_EUROPEAN_NUMBER_TERMINATOR: return kZuDSET;
    case U_ARABIC_NUMBER: return kZuDSAN;
    case U_COMMON_NUMBER_SEPARATOR: return kZuDSCS;
    case U_BLOCK_SEPARATOR: return kZuDSB;
    case U_SEGMENT_SEPARATOR: return kZuDSS;
    case U_WHITE_SPACE_NEUTRAL: return kZuDSWS;
    case U_OTHER_NEUTRAL: return kZuDSON;
    case U_LEFT_TO_RIGHT_EMBEDDING: return kZuDSLRE;
    case U_LEFT_TO_RIGHT_OVERRIDE: return kZuDSLRO;
    case U_RIGHT_TO_LEFT_ARABIC: return kZuDSAL;
    case U_RIGHT_TO_LEFT_EMBEDDING: return kZuDSRLE;
    case U_RIGHT_TO_LEFT_OVERRIDE: return kZuDSRLO;
    case U_POP_DIRECTIONAL_FORMAT: return kZuDSPDF;
    case U_DIR_NON_SPACING_MARK: return kZuDSNSM;
    case U_BOUNDARY_NEUTRAL: return kZuDSBN;
    // The isolates have no class of their own in the library's numbering.
    case U_FIRST_STRONG_ISOLATE:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE: return kZuDSON;
    default: return -1;
  }
}

int LibraryTag(int32_t t) {
  switch (t) {
    case U_DT_NONE: return kZuUDTagNone;
    case U_DT_CANONICAL: return kZuUDTagCanonical;
    case U_DT_COMPAT: return kZuUDTagCompat;
    case U_DT_CIRCLE: return kZuUDTagCircle;
    case U_DT_FINAL: return kZuUDTagFinal;
    case U_DT_FONT: return kZuUDTagFont;
    case U_DT_FRACTION: return kZuUDTagFraction;
    case U_DT_INITIAL: return kZuUDTagInitial;
    case U_DT_ISOLATED: return kZuUDTagIsolated;
    case U_DT_MEDIAL: return kZuUDTagMedial;
    case U_DT_NARROW: return kZuUDTagNarrow;
    case U_DT_NOBREAK: return kZuUDTagNoBreak;
    case U_DT_SMALL: return kZuUDTagSmall;
    case U_DT_SQUARE: return kZuUDTagSquare;
    case U_DT_SUB: return kZuUDTagSub;
    case U_DT_SUPER: return kZuUDTagSuper;
    case U_DT_VERTICAL: return kZuUDTagVertical;
    case U_DT_WIDE: return kZuUDTagWide;
    default: return -1;
  }
}

// Counts mismatches and reports the first few.
struct Mismatches {
  int fCount = 0;
  // Every mismatch is counted, but only the first ten print a message: with 500 bad characters the
  // log shows ten and fCount ends at 500. The tests therefore finish by checking fCount, which
  // also tells how widespread a difference is.
  void Add(UChar32 c, const std::string& what) {
    if (++fCount <= 10) ADD_FAILURE() << "U+" << std::hex << c << ": " << what;
  }
};

}  // namespace

// Another Unicode version would show up in the other tests as many scattered property differences;
// this one names the cause directly.
TEST(UnicodeICU, VersionIs15) {
  UVersionInfo v;
  u_getUnicodeVersion(v);
  EXPECT_EQ(v[0], 15);
  EXPECT_EQ(v[1], 0);
}

TEST(UnicodeICU, Names) {
  Mismatches m;
  int controls = 0;
  for (UChar32 c : Repertoire()) {
    if (IsLibraryPrivateUse(c)) continue;
    std::string ours = udtest::Name(c);
    char theirs[128];
    // Reset for each character, because ICU functions return at once when handed an error code
    // that already holds a failure.
    UErrorCode err = U_ZERO_ERROR;
    u_charName(c, U_UNICODE_CHAR_NAME, theirs, sizeof theirs, &err);
    ASSERT_TRUE(U_SUCCESS(err));
    if (u_charType(c) == U_CONTROL_CHAR) {
      // Deliberate: control characters carry the name "<control>", as in
      // UnicodeData.txt; ICU gives them none.
      ++controls;
      if (ours != "<control>") m.Add(c, "control name " + ours);
      continue;
    }
    if (ours != theirs) m.Add(c, "name " + ours + " vs " + theirs);
  }
  // The controls are U+0000 to U+001F (32), U+007F (1) and U+0080 to U+009F (32), 65 in all. A
  // lower count means that some of them have no record and were never visited.
  EXPECT_EQ(controls, 65);
  EXPECT_EQ(m.fCount, 0);
}

TEST(UnicodeICU, BidiClasses) {
  Mismatches m;
  for (UChar32 c : Repertoire()) {
    if (IsLibraryPrivateUse(c)) continue;
    int theirs = LibraryBidi(u_charDirection(c));
    int current = udtest::U16(c, ZuUDBidiClass);
    if (current != theirs) m.Add(c, "bidi " + std::to_string(current));
    // The legacy classes differ from today's exactly for the four
    // characters whose classes changed after Unicode 3.2.
    int legacy = udtest::U16(c, ZuUDBidiClassLegacy);
    // Starts from today's class and overrides five code points: U+002B and U+002D become
    // terminators, U+002F a separator, U+00AD and U+2044 neutrals. Any other character must give
    // the same class for both selectors.
    int want = theirs;
    if (c == 0x2B || c == 0x2D) want = kZuDSET;
    if (c == 0x2F) want = kZuDSES;
    if (c == 0xAD || c == 0x2044) want = kZuDSON;
    if (legacy != want) m.Add(c, "legacy bidi " + std::to_string(legacy));
  }
  EXPECT_EQ(m.fCount, 0);
}

// Checks three things in turn: the tag and first decomposition against ICU, the full list against
// that first decomposition, and each sequence of a canonical list by normalising it. The library's
// own characters skip only the first step.
TEST(UnicodeICU, Decompositions) {
  UErrorCode err = U_ZERO_ERROR;
  // The NFKC instance is used for raw mappings because it holds the compatibility decompositions
  // as well as the canonical ones.
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(err);
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(err);
  ASSERT_TRUE(U_SUCCESS(err));
  Mismatches m;
  int lists = 0;
  for (UChar32 c : Repertoire()) {
    bool own = IsLibraryPrivateUse(c);
    int tag = udtest::U16(c, ZuUDDecompositionTag);
    V first = List(c, ZuUDDecomposition);
    V full = List(c, ZuUDFullDecomposition);
    if (!own) {
      if (tag != LibraryTag(u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE)))
        m.Add(c, "tag " + std::to_string(tag));
      icu::UnicodeString raw;
      V theirs;
      // getRawDecomposition returns false for a character that has no mapping; theirs then stays
      // empty, matching the library's empty list.
      if (nfkc->getRawDecomposition(c, raw)) theirs = ToV(raw);
      if (first != theirs) m.Add(c, "first decomposition");
    }
    auto seqs = udtest::Sequences(full);
    // Either both lists are empty or the first sequence equals the one-step decomposition. The
    // emptiness test comes first, so seqs[0] is read only when it exists.
    if (seqs.empty() != first.empty() || (!seqs.empty() && seqs[0] != first)) {
      m.Add(c, "full list does not start with the decomposition");
      continue;
    }
    if (tag != kZuUDTagCanonical) {
      if (seqs.size() > 1) m.Add(c, "compatibility list with several sequences");
      continue;
    }
    // Every sequence is canonically equivalent to the character (for the
    // library's own characters, ICU knows no decomposition: to the first).
    icu::UnicodeString target =
        nfd->normalize(own ? FromV(first) : icu::UnicodeString(c), err);
    for (const V& s : seqs) {
      ++lists;
      // For U+1E69, both 1E63 0307 and 0073 0323 0307 normalise to 0073 0323 0307, so either
      // sequence would pass.
      if (nfd->normalize(FromV(s), err) != target) m.Add(c, "inequivalent sequence");
      // Needs its own check, since the character normalises to the same target as its sequences
      // and would pass the test above.
      if (s == V{uint32_t(c)}) m.Add(c, "the character itself listed");
    }
  }
  // One check after the loop is enough: a failure in any normalize call stays in err, and later
  // calls leave it there.
  ASSERT_TRUE(U_SUCCESS(err));
  // List turns a failed query into an empty list, so without this floor a library that answered
  // nothing here could leave the sequence loop unexercised.
  EXPECT_GT(lists, 2000);
  EXPECT_EQ(m.fCount, 0);
}

TEST(UnicodeICU, CaseMappings) {
  Mismatches m;
  for (UChar32 c : Repertoire()) {
    if (IsLibraryPrivateUse(c)) continue;
    // Pairs each selector with ICU's simple mapping and its full string mapping. The title entry
    // has no function because u_strToTitle takes an extra break iterator argument and does not fit
    // the pointer type; the call below picks it when full is null.
    struct Map {
      unsigned short sel;
      UChar32 simple;
      int32_t (*full)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);
    } maps[] = {{ZuUDUppercase, u_toupper(c), u_strToUpper},
                {ZuUDLowercase, u_tolower(c), u_strToLower},
                {ZuUDTitlecase, u_totitle(c), nullptr}};
    for (const Map& map : maps) {
      V ours = List(c, map.sel);
      if (ours.size() <= 1) {
        // The library answers an empty list when a character maps to itself. Uppercasing 'a' must
        // give {0x41}, while 'A' must give {}.
        V want = map.simple == c ? V{} : V{uint32_t(map.simple)};
        if (ours != want) m.Add(c, "simple case mapping " + std::to_string(map.sel));
        continue;
      }
      // A list: the unconditional full mapping.
      UChar src[2], dst[16];
      // U16_APPEND_UNSAFE advances n by one or two units without checking bounds; src has room for
      // the two units of a supplementary character. For U+00DF, u_strToUpper then writes "SS", so
      // a list answer must be {0x53, 0x53}.
      int32_t n = 0;
      U16_APPEND_UNSAFE(src, n, c);
      UErrorCode err = U_ZERO_ERROR;
      int32_t len = map.full ? map.full(dst, 16, src, n, "", &err)
                             : u_strToTitle(dst, 16, src, n, nullptr, "", &err);
      if (U_FAILURE(err) || ToV(icu::UnicodeString(dst, len)) != ours)
        m.Add(c, "full case mapping " + std::to_string(map.sel));
    }
  }
  EXPECT_EQ(m.fCount, 0);
}

TEST(UnicodeICU, Mirrors) {
  Mismatches m;
  for (UChar32 c : Repertoire()) {
    if (IsLibraryPrivateUse(c)) continue;
    UChar32 mirror = u_charMirror(c);
    // u_charMirror returns the character itself when it has no mirror, where the library gives an
    // empty list. For '(' both sides must say {0x29}.
    V want = mirror == c ? V{} : V{uint32_t(mirror)};
    if (List(c, ZuUDMirror) != want) m.Add(c, "mirror");
  }
  EXPECT_EQ(m.fCount, 0);
}

TEST(UnicodeICU, ArabicFormsInvertThePresentationForms) {
  UErrorCode err = U_ZERO_ERROR;
  const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(err);
  ASSERT_TRUE(U_SUCCESS(err));
  // The order is that of the four places in the library's forms list, so an index into kinds is
  // also an index into the list.
  const int32_t kinds[4] = {U_DT_ISOLATED, U_DT_INITIAL, U_DT_MEDIAL, U_DT_FINAL};
  Mismatches m;
  int forms = 0;
  for (UChar32 p = 0xFB50; p <= 0xFEFF; ++p) {
    // Leaves FB50 to FDFF and FE70 to FEFF; the blocks between them hold other kinds of
    // characters.
    if (p > 0xFDFF && p < 0xFE70) continue;
    int32_t type = u_getIntPropertyValue(p, UCHAR_DECOMPOSITION_TYPE);
    int slot = -1;
    for (int i = 0; i < 4; ++i)
      if (kinds[i] == type) slot = i;
    icu::UnicodeString raw;
    // Only forms of a single letter count. The lam-alef ligature U+FEFB decomposes to 0644 0627,
    // two characters, and so belongs to no one letter's list.
    if (slot < 0 || !nfkc->getRawDecomposition(p, raw) || raw.countChar32() != 1)
      continue;
    ++forms;
    // This direction accepts any nonzero value up to p in the slot, since a lower form may have
    // been kept. A wrong value that is merely small is caught by the second pass.
    V list = List(raw.char32At(0), ZuUDArabicForms);
    // Where a letter has two forms of a kind, the first one is kept.
    if (list.size() != 4 || list[slot] == 0 || list[slot] > uint32_t(p))
      m.Add(p, "missing from its letter's forms");
  }
  EXPECT_GT(forms, 200);
  EXPECT_EQ(m.fCount, 0);
  // The other way: every form a letter lists is a presentation form of that
  // very letter, of the kind its place names.
  Mismatches back;
  int letters = 0;
  for (UChar32 c : Repertoire()) {
    V list = List(c, ZuUDArabicForms);
    if (list.empty()) continue;
    ++letters;
    if (list.size() != 4) {
      back.Add(c, "not four forms");
      continue;
    }
    for (int slot = 0; slot < 4; ++slot) {
      // Zero marks a form the letter does not have. Alef joins only to the letter before it, so
      // its list is FE8D, 0, 0, FE8E.
      if (!list[slot]) continue;
      UChar32 p = UChar32(list[slot]);
      icu::UnicodeString raw;
      if (u_getIntPropertyValue(p, UCHAR_DECOMPOSITION_TYPE) != kinds[slot] ||
          !nfkc->getRawDecomposition(p, raw) || raw != icu::UnicodeString(c))
        back.Add(c, "form " + std::to_string(slot) + " is not its own");
    }
  }
  EXPECT_GT(letters, 50);
  EXPECT_EQ(back.fCount, 0);
}
#endif  // ZU_HAVE_ICU
