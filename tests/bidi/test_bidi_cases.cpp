// Behaviour of the bidi resolvers on small texts: the rules where the
// resolvers differ, the explicit-level limits, the whitespace-only mode,
// reordering, and bad arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ZuTestHooks.h"
#include "unicode/ZuBidiInternal.h"

namespace {

// Checks direction resolving and reordering on short hand-made texts, written as arrays of class
// values with the levels and classes expected for them. The main table names the algorithms each
// text holds for, and one loop runs it through ZuDSResolveDirections. Separate tests drive the
// explicit stages, resolveExplicit and StageX, on their own, so that their levels can be seen
// before letters and numbers raise them further. The low bit of the flags is the paragraph level,
// with the mode bits added to it. In the whitespace-only mode the levels array is input as well as
// output.
constexpr short L = kZuDSL, R = kZuDSR, AL = kZuDSAL, EN = kZuDSEN,
                ES = kZuDSES, ET = kZuDSET, AN = kZuDSAN, CS = kZuDSCS,
                NSM = kZuDSNSM, BN = kZuDSBN, B = kZuDSB, S = kZuDSS,
                WS = kZuDSWS, ON = kZuDSON, RLE = kZuDSRLE, RLO = kZuDSRLO,
                PDF = kZuDSPDF;

// Which algorithm values a row applies to.
constexpr unsigned kLv2 = 1u << ZuDSLv2 | 1u << ZuDSLv2Alt;
// Bit a stands for ZuDSAlgorithm(a), the same numbering the loop in TableOfCases shifts by. A new
// algorithm value needs a bit in one of these masks and a wider loop there, or no row will reach
// it.
constexpr unsigned kUC24 = 1u << ZuDSUC24 | 1u << ZuDSUC24Current;
constexpr unsigned kPk2 = 1u << ZuDSPk2;
constexpr unsigned kLv1 = 1u << ZuDSLv1;
constexpr unsigned kHand = kLv2 | kLv1 | kPk2;

// The resolvers compare languages without their upper byte: the Farsi row passes 0x0100 | 16 and
// expects the same result as plain Farsi.
constexpr unsigned short kEnglish = 13, kArabic = 1, kFarsi = 16;

// One row is a text with its expected result. The vectors run in parallel, index i being the same
// character in each of them.
struct ResolveCase {
  const char* what;
  unsigned algorithms;
  // 0 or 1 is the paragraph level, left to right or right to left; kZuDSLevelFromText and
  // kZuDSAutoDigits are added with |.
  unsigned flags;
  std::vector<short> classes;
  // Passed on as a bare pointer, so a row that gives languages must give one for each class.
  std::vector<unsigned short> languages;  // empty: none given
  // Must be as long as classes, with -1 filling the places that are not checked; the test stops on
  // a row where the lengths differ.
  std::vector<int> levels;                // -1: not checked
  std::vector<short> resolved;            // empty: not checked
};

// count copies of cls, then tail.
std::vector<short> Nest(short cls, int count, std::vector<short> tail) {
  // Nest(RLE, 9, {PDF, L}) gives 11 classes: nine RLE, then PDF, then L.
  std::vector<short> v(count, cls);
  v.insert(v.end(), tail.begin(), tail.end());
  return v;
}
// The levels of such a text: only the last one is checked.
std::vector<int> LastLevel(int count, int level) {
  // count is the length of the whole text, not of the nest: eight RLE and an L need LastLevel(9,
  // 16). It must be at least 1, because count - 1 becomes a vector size. Braces here would build a
  // vector of two elements instead.
  std::vector<int> v(count - 1, -1);
  v.push_back(level);
  return v;
}

// Levels follow from the class and the embedding level: at an even level R goes up one and numbers
// two, at an odd level L and numbers go up one. In the first row ON stands between a number, which
// counts as R, and an L; the sides differ, so it takes the paragraph's L and level 0. In the depth
// rows each RLE goes to the next odd level, so 8 reach 2 * 8 - 1 = 15 and 31 reach 61, and the
// closing L lands one higher, at 16 or 62. Once the deepest level is closed, L lands at 14 or 60.
const ResolveCase kResolveCases[] = {
    // Reference resolver.
    {"numbers after R, neutral before L", kUC24, 0, {R, EN, ON, L}, {}, {1, 2, 0, 0}, {R, EN, L, L}},
    {"level from text, EN after AN after AL stays EN", kUC24, kZuDSLevelFromText,
     {ON, AL, EN, EN}, {}, {1, 1, 2, 2}, {R, R, AN, EN}},
    {"level from text, automatic digits", kUC24, kZuDSLevelFromText | kZuDSAutoDigits,
     {ON, AL, EN, EN}, {}, {1, 1, 2, 2}, {R, R, AN, AN}},
    {"final B takes no part", kUC24, 0, {R, B}, {}, {1, 0}, {R, BN}},
    {"inner B is a neutral", kUC24, 1, {L, B, L}, {}, {2, 2, 2}, {L, L, L}},
    {"S and WS resolve as neutrals", kUC24, 0, {R, WS, R, S, R}, {}, {1, 1, 1, 1, 1}, {R, R, R, R, R}},
    {"unknown classes are ON", kUC24, 0, {R, 99, -3, 26, R}, {}, {1, 1, 1, 1, 1}, {R, R, R, R, R}},
    {"R ET EN by the standard rule", kUC24, 0, {R, ET, EN}, {}, {1, 2, 2}, {R, EN, EN}},
    {"ES between EN by the standard rule", kUC24, 1, {EN, ES, EN}, {kEnglish, kArabic, kEnglish},
     {2, 2, 2}, {EN, EN, EN}},
    {"AL EN without automatic digits", kUC24, 0, {AL, EN}, {}, {1, 2}, {R, AN}},
    {"S stays neutral until the whitespace rule", kUC24, 1, {L, S, L}, {}, {2, 2, 2}, {L, L, L}},

    // Explicit stage of every resolver.
    {"override", kHand | kUC24, 0, {RLO, L, L, PDF}, {}, {1, 1, 1, 1}, {R, R, R, R}},
    {"mark at the start takes sor", kHand | kUC24, 1, {NSM, L}, {}, {1, 2}, {R, L}},
    {"mark after R", kHand | kUC24, 0, {R, NSM, L}, {}, {1, 1, 0}, {R, R, L}},
    // Level runs: a run's neutrals at its end take eor from the next run's
    // level, the embedding codes resolve as neutrals of the inner run.
    {"neutral before an embedding takes eor", kHand | kUC24, 0, {R, WS, kZuDSRLE, L, PDF},
     {}, {1, 1, 1, 2, 1}, {R, R, R, L, R}},
    {"LRE in an RTL paragraph: sor and eor L", kHand | kUC24, 1,
     {R, kZuDSLRE, EN, ON, PDF, R}, {}, {1, 2, 2, 2, 2, 1}, {R, L, L, L, L, R}},

    // Terminator after R.
    {"R ET EN: the ET becomes R", kLv2 | kLv1 | kPk2, 0, {R, ET, EN}, {}, {1, 1, 2}, {R, R, EN}},

    // Separators between numbers and the languages.
    {"Arabic ES between EN", kLv2 | kLv1, 1, {EN, ES, EN}, {kEnglish, kArabic, kEnglish},
     {2, 1, 2}, {EN, R, EN}},
    {"Farsi ET between EN, sub-language ignored", kLv2 | kLv1, 1, {EN, ET, EN},
     {0, 0x0100 | kFarsi, 0}, {2, 1, 2}, {EN, R, EN}},
    {"English ES between EN", kLv2 | kLv1 | kPk2, 1, {EN, ES, EN}, {kEnglish, kEnglish, kEnglish},
     {2, 2, 2}, {EN, EN, EN}},
    {"Pk2 takes no languages", kPk2, 1, {EN, ES, EN}, {kEnglish, kArabic, kEnglish},
     {2, 2, 2}, {EN, EN, EN}},
    {"Arabic CS between EN", kLv2 | kLv1, 1, {EN, CS, EN}, {0, kArabic, 0}, {2, 2, 2}, {EN, EN, EN}},
    {"ET between EN, no languages", kLv2 | kLv1, 1, {EN, ET, EN}, {}, {2, 2, 2}, {EN, EN, EN}},
    {"Pk2: ET between numbers becomes R", kPk2, 1, {EN, ET, EN}, {}, {2, 1, 2}, {EN, R, EN}},
    {"Pk2: ET between AN and EN becomes R", kPk2, 0, {AN, ET, EN}, {}, {2, 1, 2}, {AN, R, EN}},
    {"CS between AN", kHand | kUC24, 0, {AN, CS, AN}, {}, {2, 2, 2}, {AN, AN, AN}},

    // Terminators next to numbers.
    {"Lv2: ET after AN becomes R", kLv2, 0, {AN, ET}, {}, {2, 1}, {AN, R}},
    {"Lv1, Pk2: ET after AN is neutral", kLv1 | kPk2, 0, {AN, ET}, {}, {2, 0}, {AN, L}},
    {"ET run before and after EN, level 1", kHand | kUC24, 1, {ET, ET, EN, ET}, {},
     {2, 2, 2, 2}, {EN, EN, EN, EN}},
    {"ET run before and after EN, level 0: W7 gives L", kHand | kUC24, 0, {ET, ET, EN, ET}, {},
     {0, 0, 0, 0}, {L, L, L, L}},
    {"BN inside a terminator run stays neutral", kLv2 | kLv1, 1, {ET, BN, EN}, {}, {2, 1, 2},
     {EN, R, EN}},
    {"Pk2: BN inside a terminator run becomes EN", kPk2, 1, {ET, BN, EN}, {}, {2, 2, 2},
     {EN, EN, EN}},

    // Arabic letters.
    {"AL EN: EN stays EN", kLv2 | kLv1, 0, {AL, EN}, {}, {1, 2}, {R, EN}},
    {"Pk2: EN after AL becomes AN", kPk2, 0, {AL, EN}, {}, {1, 2}, {R, AN}},
    {"AL ET EN: no rule before AL is R", kLv2 | kLv1, 0, {AL, ET, EN}, {}, {1, 2, 2}, {R, EN, EN}},
    {"Pk2: AL ET EN: the ET becomes R", kPk2, 0, {AL, ET, EN}, {}, {1, 1, 2}, {R, R, AN}},

    // B and S.
    {"B takes the paragraph direction", kLv2 | kLv1 | kUC24, 1, {L, B, R}, {}, {2, 1, 1}, {L, R, R}},
    {"Pk2 leaves B alone", kPk2, 1, {L, B, R}, {}, {2, 1, 1}, {L, B, R}},
    {"S takes the paragraph direction", kLv2 | kLv1, 1, {L, S, L}, {}, {2, 1, 2}, {L, R, L}},
    {"Pk2 leaves S alone", kPk2, 1, {L, S, L}, {}, {2, 1, 2}, {L, S, L}},

    // Depth limits: 15 for the reference resolver, 61 for the others.
    {"8 RLE reach 15", kUC24, 0, Nest(RLE, 8, {L}), {}, LastLevel(9, 16), {}},
    {"a 9th RLE is ignored", kUC24, 0, Nest(RLE, 9, {L}), {}, LastLevel(10, 16), {}},
    {"the PDF of an ignored RLE closes nothing", kUC24, 0, Nest(RLE, 9, {PDF, L}), {},
     LastLevel(11, 16), {}},
    {"the next PDF closes level 15", kUC24, 0, Nest(RLE, 9, {PDF, PDF, L}), {},
     LastLevel(12, 14), {}},
    {"31 RLE reach 61", kHand, 0, Nest(RLE, 31, {L}), {}, LastLevel(32, 62), {}},
    {"a 32nd RLE is ignored", kHand, 0, Nest(RLE, 32, {L}), {}, LastLevel(33, 62), {}},
    {"the PDF of an ignored RLE closes nothing", kHand, 0, Nest(RLE, 32, {PDF, L}), {},
     LastLevel(34, 62), {}},
    {"the next PDF closes level 61", kHand, 0, Nest(RLE, 32, {PDF, PDF, L}), {},
     LastLevel(35, 60), {}},
};

std::string Name(unsigned algorithm) { return "algorithm " + std::to_string(algorithm); }

// Runs each row once for every algorithm in its mask, so a row shared by several resolvers also
// states that they agree.
TEST(BidiResolve, TableOfCases) {
  for (const ResolveCase& c : kResolveCases) {
    for (unsigned a = 0; a <= 5; ++a) {
      // The shift binds tighter than &, so this tests bit a of the mask.
      if (!(c.algorithms & 1u << a)) continue;
      // The trace names row and algorithm, as a bare index in a failure would not tell which of
      // the many runs it came from.
      SCOPED_TRACE(std::string(c.what) + ", " + Name(a));
      const int n = int(c.classes.size());
      // 0xEE is 238, far above any level in the table, and -1 is no class a row expects, so an
      // entry the resolver leaves unwritten fails where it is checked.
      std::vector<unsigned char> levels(n, 0xEE);
      std::vector<short> resolved(n, -1);
      // No languages means a null pointer, not the data pointer of an empty vector, whose value
      // the standard library leaves open.
      ZuDSResolveDirections(c.flags, c.classes.data(), levels.data(),
                            resolved.data(), n,
                            c.languages.empty() ? nullptr : c.languages.data(),
                            ZuDSAlgorithm(a));
      // Guards the loop below, which indexes c.levels by the length of classes. ASSERT leaves the
      // whole test, so later rows are not run either.
      ASSERT_EQ(c.levels.size(), levels.size());
      for (int i = 0; i < n; ++i)
        if (c.levels[i] >= 0) {
          EXPECT_EQ(levels[i], c.levels[i]) << "at " << i;
        }
      // The depth rows give no classes; there only the last level matters.
      if (!c.resolved.empty()) {
        EXPECT_EQ(resolved, c.resolved);
      }
    }
  }
}

// The levels passed in are taken as already resolved, and only the whitespace rule is applied to
// them in place. The classes are the original ones, and they come back unchanged in resolved.
TEST(BidiResolve, WhitespaceOnlyModeResetsTrailingRuns) {
  struct Case {
    unsigned flags;
    std::vector<short> classes;
    std::vector<int> in, out;
  };
  // In the first row the WS at 3 stands before the S at 4, so both drop from 1 to the paragraph
  // level 0, and so does the WS at the end. The WS at 1 is followed by R and keeps its 2. The
  // second row is the same text in a paragraph of level 1.
  const Case cases[] = {
      // Before S, at the end; WS inside the line keeps its level.
      {kZuDSWhitespaceOnly, {L, WS, R, WS, S, L, WS}, {2, 2, 1, 1, 1, 2, 2}, {2, 2, 1, 0, 0, 2, 0}},
      {kZuDSWhitespaceOnly | 1, {L, WS, R, WS, S, L, WS}, {2, 2, 1, 2, 2, 2, 2}, {2, 2, 1, 1, 1, 2, 1}},
      // Explicit codes and BN inside a trailing run take part in it.
      {kZuDSWhitespaceOnly, {R, WS, PDF, BN}, {1, 1, 1, 1}, {1, 0, 0, 0}},
      // They take the level before them elsewhere; B resets like S.
      {kZuDSWhitespaceOnly, {R, BN, R, B}, {1, 3, 1, 1}, {1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    const int n = int(c.classes.size());
    std::vector<unsigned char> levels(c.in.begin(), c.in.end());
    std::vector<short> resolved(n, -1);
    ZuDSResolveDirections(c.flags, c.classes.data(), levels.data(), resolved.data(),
                          n, nullptr, ZuDSUC24);
    // Widened to int so that a mismatch prints numbers instead of characters. In the last row BN
    // comes in at 3 and leaves at 1, the level of the R before it, while the final B drops to 0.
    EXPECT_EQ(std::vector<int>(levels.begin(), levels.end()), c.out);
    EXPECT_EQ(resolved, c.classes);
  }
}

// The whitespace-only mode resolves no classes, so what comes back in resolved is the conversion
// alone, there and back.
TEST(BidiResolve, WhitespaceOnlyModeFoldsStoredClasses) {
  // Classes come back through the conversion tables: the standard ones as
  // given, none and the stored classes 20-25 folded, unknown ones as ON.
  std::vector<short> classes, want;
  // Goes two values past each end of the range 0 to 25, so that both negative and too large
  // classes are tried.
  for (short c = -2; c <= 27; ++c) {
    classes.push_back(c);
    short w = c;
    // Values 1 to 19 match none of these tests and must come back as they are.
    if (c <= 0 || c == 20 || c == 21 || c >= 26) w = ON;
    if (c == 22) w = ES;
    if (c == 23 || c == 25) w = CS;
    if (c == 24) w = BN;
    want.push_back(w);
  }
  const int n = int(classes.size());
  // Zeroed because this mode reads the levels; what becomes of them is not checked here.
  std::vector<unsigned char> levels(n, 0);
  std::vector<short> resolved(n, -1);
  ZuDSResolveDirections(kZuDSWhitespaceOnly, classes.data(), levels.data(),
                        resolved.data(), n, nullptr, ZuDSUC24);
  EXPECT_EQ(resolved, want);
}

// Calls the explicit stage with the kRef classes first, then repeats the text with the public
// ones, to separate the depth limit from the later raising of L.
TEST(BidiResolve, ReferenceExplicitLevelsStopAt15) {
  // Ten RLE: levels 1, 3, ..., 15, then two ignored ones; each ignored
  // embedding consumes one PDF before a PDF closes level 15.
  std::vector<short> cls(10, kRefRLE);
  for (short c : {kRefL, kRefPDF, kRefL, kRefPDF, kRefL, kRefPDF, kRefL})
    cls.push_back(c);
  std::vector<unsigned char> levels(cls.size(), 0xEE);
  // Works in place: cls is overwritten with the resulting classes, which is why the second half
  // builds its text anew. The L at 10, 12 and 14 stay at 15, since the PDFs at 11 and 13 only use
  // up the two ignored RLE. The PDF at 15 closes level 15 but still carries it, and the L at 16
  // falls to 13.
  resolveExplicit(0, kRefON, cls.data(), levels.data(), int(cls.size()), 0);
  EXPECT_EQ(std::vector<int>(levels.begin(), levels.end()),
            (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 15, 15, 15, 15, 15, 15, 15, 15, 13}));
  // The condition covers the ten RLE and the PDFs at odd places, all of which become BN; the L at
  // even places keep their class.
  for (size_t i = 0; i < cls.size(); ++i)
    EXPECT_EQ(cls[i], i < 10 || i % 2 == 1 ? kRefBN : kRefL) << i;

  // The same text through the entry point: the L characters end up at
  // 16, 16, 16 and 14.
  std::vector<short> in(10, RLE);
  for (short c : {L, PDF, L, PDF, L, PDF, L}) in.push_back(c);
  std::vector<short> resolved(in.size());
  ZuDSResolveDirections(0, in.data(), levels.data(), resolved.data(), int(in.size()),
                        nullptr, ZuDSUC24);
  // Each L sits on an odd level and goes up one: 15 becomes 16, and 13 becomes 14.
  EXPECT_EQ(levels[10], 16);
  EXPECT_EQ(levels[12], 16);
  EXPECT_EQ(levels[14], 16);
  EXPECT_EQ(levels[16], 14);
}

// process takes one character at a time, returns its level and may change its class through the
// reference. The object carries the open embeddings from call to call, so the order of the calls
// is the text.
TEST(BidiResolve, ExplicitStageStopsAt61) {
  StageX x(0);
  for (int k = 0; k < 31; ++k) {
    short c = RLE;
    // The first RLE gives 1 and the 31st, with k = 30, gives 61.
    EXPECT_EQ(x.process(c), 2 * k + 1);
    EXPECT_EQ(c, BN);
  }
  short c = RLE;  // the 32nd: ignored and counted
  EXPECT_EQ(x.process(c), 61);
  EXPECT_EQ(c, BN);
  c = kZuDSLRE;  // 62 is beyond the limit too
  EXPECT_EQ(x.process(c), 61);
  c = PDF;  // closes the LRE
  EXPECT_EQ(x.process(c), 61);
  c = PDF;  // closes the 32nd RLE
  EXPECT_EQ(x.process(c), 61);
  // Still 61, which shows that the two PDFs above were matched with the ignored codes and closed
  // no real level.
  c = L;
  EXPECT_EQ(x.process(c), 61);
  c = PDF;  // closes level 61 and keeps its level
  EXPECT_EQ(x.process(c), 61);
  EXPECT_EQ(c, BN);
  c = L;
  // 59 is the level that was in force before the 31st RLE.
  EXPECT_EQ(x.process(c), 59);
}

// Starts at level 1, so LRO goes to the next even level, 2. Nothing is open before it, and the
// stray PDF must leave the level as it is.
TEST(BidiResolve, ExplicitStageOverridesAndStrayPDF) {
  StageX x(1);
  short c = PDF;  // nothing open: only becomes BN
  EXPECT_EQ(x.process(c), 1);
  EXPECT_EQ(c, BN);
  c = kZuDSLRO;
  EXPECT_EQ(x.process(c), 2);
  // Under an override each of these classes turns into L, even the mark, BN and B.
  for (short in : {R, EN, AN, CS, NSM, BN, B, WS}) {
    c = in;
    EXPECT_EQ(x.process(c), 2);
    EXPECT_EQ(c, L) << in;
  }
  c = PDF;
  // The closing PDF still has the inner level; the change to 1 shows only at the next character.
  EXPECT_EQ(x.process(c), 2);
  c = EN;
  EXPECT_EQ(x.process(c), 1);
  // With the override closed, the class passes through unchanged again.
  EXPECT_EQ(c, EN);
}

TEST(BidiResolve, UnknownAlgorithmOrEmptyTextWritesNothing) {
  const short classes[] = {R, L, EN};
  const unsigned short langs[] = {kArabic, kArabic, kArabic};
  // One value just past the last algorithm, one further on, a negative one and a large one; the
  // fillers 7 and -1 must survive in every place.
  for (int a : {6, 7, -1, 1000}) {
    unsigned char levels[3] = {7, 7, 7};
    short resolved[3] = {-1, -1, -1};
    ZuDSResolveDirections(1, classes, levels, resolved, 3, langs, ZuDSAlgorithm(a));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(levels[i], 7) << a;
      EXPECT_EQ(resolved[i], -1) << a;
    }
  }
  for (unsigned a = 0; a <= 5; ++a) {
    // Tried both with and without the whitespace-only mode, as a length of zero or less must end
    // either of them before the first write.
    for (int n : {0, -4}) {
      unsigned char levels[3] = {7, 7, 7};
      short resolved[3] = {-1, -1, -1};
      ZuDSResolveDirections(kZuDSWhitespaceOnly, classes, levels, resolved, n, langs,
                            ZuDSAlgorithm(a));
      ZuDSResolveDirections(0, classes, levels, resolved, n, langs, ZuDSAlgorithm(a));
      EXPECT_EQ(levels[0], 7) << a;
      EXPECT_EQ(resolved[0], -1) << a;
    }
    unsigned char levels[3];
    short resolved[3];
    // Each call leaves out one array it cannot do without. Nothing is compared afterwards: the
    // test is that the calls return.
    ZuDSResolveDirections(0, nullptr, levels, resolved, 3, nullptr, ZuDSAlgorithm(a));
    ZuDSResolveDirections(0, classes, nullptr, resolved, 3, nullptr, ZuDSAlgorithm(a));
    ZuDSResolveDirections(0, classes, levels, nullptr, 3, nullptr, ZuDSAlgorithm(a));
  }
}

// Covers resolving and reordering together, on 40 * 14 = 560 characters that mix letters, numbers,
// marks, separators and embeddings.
TEST(BidiResolve, ResolvingAllocatesNothing) {
  std::vector<short> classes;
  for (int k = 0; k < 40; ++k)
    for (short c : {L, WS, R, AL, EN, CS, EN, ET, AN, RLE, NSM, ON, PDF, B})
      classes.push_back(c);
  const int n = int(classes.size());
  std::vector<unsigned char> levels(n);
  std::vector<short> resolved(n);
  std::vector<int> map(n);
  // Read after the vectors have been set up, so that their own allocations are not counted.
  const long before = zutest::MallocCalls();
  for (unsigned a = 0; a <= 5; ++a) {
    ZuDSResolveDirections(kZuDSLevelFromText, classes.data(), levels.data(),
                          resolved.data(), n, nullptr, ZuDSAlgorithm(a));
    ZuDSReorder(levels.data(), map.data(), n);
  }
  EXPECT_EQ(zutest::MallocCalls(), before);
}

// map[v] is the index in the text of the character shown at place v. For levels 1 1 2 3 3,
// reversing the 3s gives 0 1 2 4 3, reversing from level 2 up gives 0 1 3 4 2, and reversing the
// whole gives 2 4 3 1 0.
TEST(BidiReorder, TableOfLevels) {
  struct Case {
    std::vector<unsigned char> levels;
    std::vector<int> map;
  };
  // A run of one level is turned round when the level is odd and keeps its order when it is even,
  // which is why 255 255 swaps and 2 2 does not.
  const Case cases[] = {
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      {{1, 2, 2, 1}, {3, 1, 2, 0}},
      {{2, 2}, {0, 1}},
      {{1}, {0}},
      {{1, 1, 2, 3, 3}, {2, 4, 3, 1, 0}},
      {{0, 1, 0, 1, 1}, {0, 1, 2, 4, 3}},
      // The deepest level there is.
      {{255, 255}, {1, 0}},
      {{255, 0, 254, 254}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    // A copy, so that it can be compared with the row after the call.
    std::vector<unsigned char> levels = c.levels;
    std::vector<int> map(levels.size(), -1);
    ZuDSReorder(levels.data(), map.data(), int(levels.size()));
    EXPECT_EQ(map, c.map);
    EXPECT_EQ(levels, c.levels);  // the levels are only read
  }
}

TEST(BidiReorder, EmptyOrMissingArraysDoNothing) {
  // With two characters at level 1 a real reordering would put 1 in map[0], so the -1 there shows
  // that nothing was done.
  unsigned char levels[2] = {1, 1};
  int map[2] = {-1, -1};
  ZuDSReorder(levels, map, 0);
  ZuDSReorder(levels, map, -3);
  EXPECT_EQ(map[0], -1);
  ZuDSReorder(nullptr, map, 2);
  EXPECT_EQ(map[0], -1);
  ZuDSReorder(levels, nullptr, 2);
}

TEST(BidiReorder, FlipReversesASlice) {
  int map[] = {0, 1, 2, 3, 4, 5};
  // Turns round the entries 1 to 4 and leaves 0 and 5, on either side of them, alone.
  Flip(map, 1, 4);
  EXPECT_EQ(std::vector<int>(map, map + 6), (std::vector<int>{0, 4, 3, 2, 1, 5}));
  // Neither call has anything to turn round, so the order from the first Flip must stand.
  Flip(map, 2, 1);
  Flip(map, 2, 0);
  EXPECT_EQ(std::vector<int>(map, map + 6), (std::vector<int>{0, 4, 3, 2, 1, 5}));
}

}  // namespace
