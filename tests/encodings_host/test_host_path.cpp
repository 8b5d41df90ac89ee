// The translators' host path over the fake host with scripted transcode
// answers: which host calls are made with what, what each answer gives, and
// that every handle goes back exactly once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ZuFakeHost.h"
#include "ZuTestHooks.h"
#include "encodings/ZuTranslatorImpl.h"
#include "zuvari/Zuvari.h"

using zutest::FakeFont;
using zutest::FakeFontAccess;
using zutest::FakeTranscodeAnswer;

namespace {

// Drives the two translators over a fake font access that replays queued transcode answers and
// records the calls it receives. A typical HostPath test queues answers with Answer, calls a
// translator, then compares the result code, the counts, the recorded call and the number of live
// handles. SetUp registers the fonts and installs a context; TearDown has to remove that context
// before it counts handles, because the translators hold their last ones between calls. Le16
// writes UTF-16 units as bytes and serves on both sides, as a scripted answer and as the source
// the host should have been given.
std::vector<uint8_t> Le16(std::initializer_list<unsigned> units) {
  std::vector<uint8_t> out;
  for (unsigned u : units) {
    // Low byte first: 0x3042 becomes 42 30.
    out.push_back(uint8_t(u & 0xFF));
    out.push_back(uint8_t(u >> 8));
  }
  return out;
}

// Each font added here stands for one way a call can go: a full Japanese one, one without a font
// name, one that refuses a transcoder, one with a byte map, and one known by its name alone. The
// tests choose the path by choosing the font.
class HostPath : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeFont mincho;
    mincho.fFamily = mincho.fName = mincho.fFullName = "Mincho";
    // The sole page claimed by a font in this fixture, which is why a request for 950 without a
    // font finds none.
    mincho.fCodePages = {932};
    fMincho = fAccess.AddFont(mincho);
    FakeFont nameless;
    nameless.fFamily = "Nameless";
    nameless.fNoFontName = true;
    fNameless = fAccess.AddFont(nameless);
    FakeFont stubborn;
    stubborn.fFamily = stubborn.fName = "Stubborn";
    stubborn.fNoTranscoder = true;
    fStubborn = fAccess.AddFont(stubborn);
    FakeFont latin;
    latin.fFamily = latin.fName = "Latin";
    // Pairs of byte and glyph. Glyph 36 leads back to byte 0x41 and glyph 99 to byte 0x80, which
    // GlyphToCharacter relies on.
    latin.fByteMap = {{0x41, 36}, {0x80, 99}};
    fLatin = fAccess.AddFont(latin);
    FakeFont symbol;
    symbol.fFamily = symbol.fName = "Symbol";
    fSymbol = fAccess.AddFont(symbol);
    // The facts are what a translator compares with the requested page. Tests may change them, as
    // the fixture is built anew for each test.
    fInfo.fFacts[fMincho].fCodePage = 932;
    fInfo.fFacts[fLatin].fCodePage = 1252;
    fInfo.fFacts[fStubborn].fCodePage = 932;
    fContext = IZuFontContext::Create();
    ASSERT_NE(fContext, nullptr);
    fContext->Init(&fAccess, &fInfo, nullptr, nullptr, nullptr);
    ZuvariSetFontContext(fContext);
    // Taken last, after fonts and context have made their own allocations, so a later difference
    // comes from the translator calls.
    fBlocks = zutest::LiveBlocks();
  }
  void TearDown() override {
    // Must come before the counts: removing the context makes the translators give back what they
    // hold. The context itself is disposed of last.
    ZuvariSetFontContext(nullptr);
    EXPECT_EQ(fAccess.LiveTranscoders(), 0) << "released with the old context";
    EXPECT_EQ(fAccess.LiveEncodings(), 0);
    EXPECT_EQ(fAccess.Misuses(), 0) << "each handle released once";
    IZuFontContext::Dispose(fContext);
  }
  ZuToUnicodeTranslator* To() { return GetZuToUnicodeTranslator(); }
  ZuFromUnicodeTranslator* From() { return GetZuFromUnicodeTranslator(); }
  // Answers are used in the order they are queued. A count left at -1 is filled in by the fake:
  // three output bytes with no written count are reported as 3.
  void Answer(int result, std::vector<uint8_t> output, int consumed = -1,
              int written = -1) {
    fAccess.fTranscodeAnswers.push_back({result, std::move(output), consumed, written});
  }

  FakeFontAccess fAccess;
  zutest::FakeFontInfo fInfo;
  // Owned by the fixture, from Create in SetUp to Dispose in TearDown. It points at fAccess and
  // fInfo, which outlive it.
  IZuFontContext* fContext = nullptr;
  ZuFontDict *fMincho, *fNameless, *fStubborn, *fLatin, *fSymbol;
  long fBlocks = 0;
};

}  // namespace

TEST(HostPathWithoutContext, AnswersOneAndWritesNothing) {
  // Needs no context to be installed, which holds because the fixture's TearDown sets it back to
  // null.
  ASSERT_EQ(ZuvariFontContext(), nullptr);
  unsigned short text[] = {0x3042};
  char out[4] = {'x', 'x', 'x', 'x'};
  int n = 4;
  EXPECT_EQ(GetZuFromUnicodeTranslator()->Translate(0, 932, nullptr, text, 1, out, n),
            kTranscodeHostFailed);
  // The count is cleared on failure while the buffer keeps its old bytes, so a caller has to go by
  // the count.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(out[0], 'x');
  char* src = out;
  int left = 4;
  unsigned short units[4];
  n = 4;
  EXPECT_EQ(GetZuToUnicodeTranslator()->ChunkTranslate(0, 932, nullptr, src, left,
                                                      units, n),
            kTranscodeHostFailed);
}

TEST_F(HostPath, FromUnicodeSixteenBit) {
  unsigned short text[] = {0x3042, 0x0041};
  // Three bytes for two characters: 82 A0 for U+3042 and 41 for the letter.
  Answer(0, {0x82, 0xA0, 0x41});
  char out[8] = {};
  int n = 8;
  EXPECT_EQ(From()->Translate(0, 932, fMincho, text, 2, out, n), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(std::string(out, 3), "\x82\xA0\x41");
  ASSERT_EQ(fAccess.fTranscodeCalls.size(), 1u);
  const auto& call = fAccess.fTranscodeCalls[0];
  EXPECT_EQ(call.fSource, Le16({0x3042, 0x0041})) << "2 bytes a unit";
  EXPECT_EQ(call.fSourceEncoding, FakeFontAccess::EncodingOfKind(13));
  EXPECT_EQ(call.fFlags, 1);
  EXPECT_GE(call.fCapacity, 8) << "room for the whole text, whatever the caller's";
  // One encoding is made, for the code page side. The Unicode side uses the predefined encoding
  // checked above.
  EXPECT_EQ(fAccess.Calls("ZuNewCodePageEncoding"), 1);
  EXPECT_EQ(fAccess.LiveTranscoders(), 1) << "held until the next call";
  EXPECT_EQ(zutest::LiveBlocks(), fBlocks) << "the scratch is freed";
}

// Measure and fill: the full length with no output, and with too little.
TEST_F(HostPath, FromUnicodeMeasuresAndFills) {
  unsigned short text[] = {0x3042, 0x3044};
  // The host is asked again on each of the three calls below, so each needs its own queued answer.
  Answer(0, {0x82, 0xA0, 0x82, 0xA2});
  int n = 0;
  EXPECT_EQ(From()->Translate(0, 932, fMincho, text, 2, nullptr, n), 0);
  EXPECT_EQ(n, 4);
  Answer(0, {0x82, 0xA0, 0x82, 0xA2});
  char out[3] = {};
  n = 3;
  // With room for 3 of 4 bytes, n still reports the full length so the caller can retry with
  // enough room. The bytes that fit are written even though this splits the second character.
  EXPECT_EQ(From()->Translate(0, 932, fMincho, text, 2, out, n), kTranscodeOutputTooSmall);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(std::string(out, 3), "\x82\xA0\x82");
  Answer(0, {0x82, 0xA0, 0x82, 0xA2});
  EXPECT_EQ(From()->GetTranslationLength(0, 932, fMincho, text, 2), 4);
  EXPECT_EQ(zutest::LiveBlocks(), fBlocks);
}

TEST_F(HostPath, FromUnicodeFailures) {
  unsigned short text[] = {0x3042};
  // Each case gives the font, the host's answers and how many transcode calls may happen. The last
  // two fail before any transcode, so they queue nothing and expect 0.
  const struct {
    const char* fWhat;
    ZuFontDict* fFont;
    std::vector<FakeTranscodeAnswer> fAnswers;
    int fTranscodes;  // ZuTranscode calls expected
  } cases[] = {
      {"host error 3", fMincho, {{3, {0x41}, -1, -1}}, 1},
      {"host error 12", fMincho, {{12, {}, -1, -1}}, 1},
      {"an answer of -1", fMincho, {{-1, {}, -1, -1}}, 1},
      {"cut off even with room for all", fMincho, {{10, {0x82}, -1, -1}}, 1},
      {"a written count beyond the room", fMincho, {{0, {0x82}, -1, 1 << 20}}, 1},
      {"a negative written count", fMincho, {{0, {0x82}, -1, -5}}, 1},
      {"no transcoder", fStubborn, {}, 0},
      {"a font without a name", fNameless, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fWhat);
    // A good call first, so that a transcoder is held.
    Answer(0, {0x41});
    char out[4] = {'x', 'x', 'x', 'x'};
    int n = 4;
    ASSERT_EQ(From()->Translate(0, 932, fMincho, text, 1, out, n), 0);
    // Forgets the good call, so that the count below covers just the failing one.
    fAccess.fTranscodeCalls.clear();
    for (const auto& a : c.fAnswers) fAccess.fTranscodeAnswers.push_back(a);
    n = 4;
    // The good call wrote 0x41 here; the marker is put back to show that the failing call writes
    // nothing.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(From()->Translate(0, 932, c.fFont, text, 1, out, n), kTranscodeHostFailed);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(int(fAccess.fTranscodeCalls.size()), c.fTranscodes)
        << "the held transcoder of the previous call is not used";
    EXPECT_EQ(out[0], 'x');
    fAccess.fTranscodeAnswers.clear();
  }
  // No font, and none for the code page among the host's.
  int n = 4;
  char out[4];
  EXPECT_EQ(From()->Translate(0, 950, nullptr, text, 1, out, n), kTranscodeHostFailed);
  // Chunks from Unicode have no host path.
  unsigned short* in = text;
  int count = 1, space = 4;
  EXPECT_EQ(From()->ChunkTranslate(0, 932, fMincho, in, count, out, space),
            kTranscodeHostFailed);
  EXPECT_EQ(zutest::LiveBlocks(), fBlocks);
}

// 32-bit text reaches the host as UTF-16 (little-endian), through a buffer
// freed on every path, also when memory runs out.
TEST_F(HostPath, FromUnicodeThirtyTwoBit) {
  // U+20000 needs a surrogate pair: 0x20000 less 0x10000 is 0x10000, which gives 0xD840 and
  // 0xDC00. Three values therefore reach the host as four units.
  unsigned int text[] = {0x3042, 0x20000, 0x41};
  Answer(0, {0x82, 0xA0, 0x3F, 0x41});
  char out[8];
  int n = 8;
  EXPECT_EQ(From()->Translate(0, 932, fMincho, text, 3, out, n), 0);
  EXPECT_EQ(n, 4);
  ASSERT_EQ(fAccess.fTranscodeCalls.size(), 1u);
  EXPECT_EQ(fAccess.fTranscodeCalls[0].fSource, Le16({0x3042, 0xD840, 0xDC00, 0x41}));
  EXPECT_EQ(zutest::LiveBlocks(), fBlocks);
  // A value that is no character cannot be written as UTF-16.
  unsigned int bad[] = {0x41, 0x110000};
  n = 8;
  EXPECT_EQ(From()->Translate(0, 932, fMincho, bad, 2, out, n), kTranscodeInvalidInput);
  EXPECT_EQ(zutest::LiveBlocks(), fBlocks);
  // The first function makes one attempt and says whether it succeeded; the second runs after the
  // attempt and checks that no block is left over, whether it failed or not.
  zutest::ForEachFailingMalloc(
      [&] {
        // An attempt that fails before the host is asked leaves its answer queued, and the next
        // attempt would then find two.
        fAccess.fTranscodeAnswers.clear();
        Answer(0, {0x41});
        int m = 8;
        return From()->Translate(0, 932, fMincho, text, 3, out, m) == 0;
      },
      [&](long k, bool) { EXPECT_EQ(zutest::LiveBlocks(), fBlocks) << k; });
  fAccess.fTranscodeAnswers.clear();
}

// Each call makes its transcoder afresh and gives the previous one back.
TEST_F(HostPath, TranscodersAreReleasedOnce) {
  unsigned short text[] = {0x41};
  char out[4];
  int n = 4;
  Answer(0, {0x41});
  ASSERT_EQ(From()->Translate(0, 932, fMincho, text, 1, out, n), 0);
  EXPECT_EQ(fAccess.LiveTranscoders(), 1);
  EXPECT_EQ(fAccess.LiveEncodings(), 1);
  Answer(0, {0x41});
  n = 4;
  // Same font, other page. One transcoder and one encoding are given back and one of each is made,
  // so the live count stays at 1.
  ASSERT_EQ(From()->Translate(0, 936, fMincho, text, 1, out, n), 0);
  EXPECT_EQ(fAccess.Calls("ZuDisposeTranscoder"), 1);
  EXPECT_EQ(fAccess.Calls("ZuDisposeEncoding"), 1);
  EXPECT_EQ(fAccess.LiveTranscoders(), 1);
  // The to-Unicode translator holds its own.
  char bytes[] = {'a'};
  char* src = bytes;
  int left = 1;
  unsigned short units[4];
  n = 4;
  ASSERT_EQ(To()->ChunkTranslate(0, 932, fMincho, src, left, units, n), 0);
  // One for each direction: using the to-Unicode translator does not release what the from-Unicode
  // one holds.
  EXPECT_EQ(fAccess.LiveTranscoders(), 2);
  // A new context: the handles go back to the access that made them first.
  ZuvariSetFontContext(nullptr);
  EXPECT_EQ(fAccess.LiveTranscoders(), 0);
  EXPECT_EQ(fAccess.LiveEncodings(), 0);
  // Puts back the state SetUp left, so that TearDown runs as in the other tests.
  ZuvariSetFontContext(fContext);
}

// A translator gives its last handles back when it goes.
TEST_F(HostPath, DeletingATranslatorReleasesItsHandles) {
  unsigned short text[] = {0x41};
  char out[4];
  {
    // A translator of its own, not the shared one. The context stays installed throughout, so the
    // release seen after the block is the destructor's work.
    ZuFromUnicodeTranslatorImpl translator;
    Answer(0, {0x41});
    int n = 4;
    ASSERT_EQ(translator.Translate(0, 932, fMincho, text, 1, out, n), 0);
    EXPECT_EQ(fAccess.LiveTranscoders(), 1);
  }
  EXPECT_EQ(fAccess.LiveTranscoders(), 0);
  EXPECT_EQ(fAccess.LiveEncodings(), 0);
}

TEST_F(HostPath, ToUnicodeChunks) {
  char bytes[] = "\x82\xA0\x82\xA2z";
  char* src = bytes;
  int left = 5;
  unsigned short units[8] = {};
  int n = 8;
  // Four of the five bytes are consumed for two units, so src moves by 4 and the 'z' remains for
  // the next chunk.
  Answer(0, Le16({0x3042, 0x3044}), 4);
  EXPECT_EQ(To()->ChunkTranslate(0, 932, fMincho, src, left, units, n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(units[0], 0x3042);
  EXPECT_EQ(src, bytes + 4);
  EXPECT_EQ(left, 1);
  ASSERT_EQ(fAccess.fTranscodeCalls.size(), 1u);
  EXPECT_EQ(fAccess.fTranscodeCalls[0].fFlags, 33);
  EXPECT_EQ(fAccess.fTranscodeCalls[0].fCapacity, 16) << "2 bytes a unit";
  EXPECT_EQ(fAccess.fTranscodeCalls[0].fSource.size(), 5u);
  // The font reads the code page: its encoding is the source.
  EXPECT_NE(fAccess.fTranscodeCalls[0].fSourceEncoding, FakeFontAccess::EncodingOfKind(0));
  // A font that does not: the host's own bytes.
  fInfo.fFacts[fMincho].fCodePage = 936;
  src = bytes;
  left = 5;
  n = 8;
  // Answer 10 means the output ran full. Here some input was converted, so the call succeeds with
  // one unit; FromUnicodeFailures treats the same answer as an error because room for everything
  // was offered.
  Answer(10, Le16({0x3042}), 2);
  EXPECT_EQ(To()->ChunkTranslate(0, 932, fMincho, src, left, units, n), 0)
      << "stopped with the output full is progress";
  EXPECT_EQ(n, 1);
  EXPECT_EQ(fAccess.fTranscodeCalls[1].fSourceEncoding, FakeFontAccess::EncodingOfKind(0));

  // No movement is an error, as a caller looping over chunks would never end. With 8 units free
  // the input is to blame; with 1 unit and answer 10 the room is. Counts that cannot be true are
  // host failures: 99 bytes of 5 consumed, 64 bytes written into 16, or 1 byte, which is half a
  // unit.
  const struct {
    const char* fWhat;
    FakeTranscodeAnswer fAnswer;
    int fRoom;
    int fResult;
  } cases[] = {
      {"host error", {3, {}, -1, -1}, 8, kTranscodeHostFailed},
      {"nothing moved with room", {0, {}, 0, 0}, 8, kTranscodeInvalidInput},
      {"nothing moved, one unit of room", {10, {}, 0, 0}, 1, kTranscodeOutputTooSmall},
      {"consumed beyond the input", {0, Le16({0x41}), 99, -1}, 8, kTranscodeHostFailed},
      {"written beyond the room", {0, Le16({0x41}), 1, 64}, 8, kTranscodeHostFailed},
      {"an odd written count", {0, Le16({0x41}), 1, 1}, 8, kTranscodeHostFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fWhat);
    src = bytes;
    left = 5;
    n = c.fRoom;
    fAccess.fTranscodeAnswers.push_back(c.fAnswer);
    EXPECT_EQ(To()->ChunkTranslate(0, 932, fMincho, src, left, units, n), c.fResult);
    if (c.fResult != 0) {
      // After a failure the caller's position is unchanged, even where the host claimed to have
      // consumed something.
      EXPECT_EQ(src, bytes);
      EXPECT_EQ(n, 0);
    }
  }
  // The whole-buffer form has no host path.
  n = 8;
  EXPECT_EQ(To()->Translate(0, 932, fMincho, bytes, 5, units, n), kTranscodeNoTranslator);
  EXPECT_EQ(To()->GetTranslationLength(0, 932, fMincho, bytes, 5), 0);
}

// 32-bit output: the host's UTF-16 pairs become one code point; a pair cut
// by the end of the room is asked for again one unit shorter.
TEST_F(HostPath, ToUnicodeThirtyTwoBit) {
  char bytes[] = "abcdef";
  char* src = bytes;
  int left = 6;
  unsigned int out[3] = {};
  int n = 3;
  // Three units make two code points, since D840 DC00 joins into U+20000. Three bytes are
  // consumed, leaving 3.
  Answer(0, Le16({0x41, 0xD840, 0xDC00}), 3);
  EXPECT_EQ(To()->ChunkTranslate(0, 932, fMincho, src, left, out, n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(out[0], 0x41u);
  EXPECT_EQ(out[1], 0x20000u);
  EXPECT_EQ(left, 3);
  src = bytes;
  left = 6;
  n = 3;
  // The first answer fills the three units but ends in a lead whose trail has no room. The second
  // is asked with room for two units, and its consumed count of 2 is the one that moves src, not
  // the 4 of the first.
  Answer(10, Le16({0x41, 0x42, 0xD840}), 4);
  Answer(10, Le16({0x41, 0x42}), 2);
  EXPECT_EQ(To()->ChunkTranslate(0, 932, fMincho, src, left, out, n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(src, bytes + 2);
  // One host call for the first conversion and two for the second.
  ASSERT_GE(fAccess.fTranscodeCalls.size(), 3u);
  EXPECT_EQ(fAccess.fTranscodeCalls.back().fCapacity, 4) << "one unit shorter";
  EXPECT_EQ(zutest::LiveBlocks(), fBlocks);
  // Still ending in a lead: the host is not to be trusted.
  src = bytes;
  left = 6;
  n = 3;
  Answer(10, Le16({0x41, 0x42, 0xD840}), 4);
  Answer(10, Le16({0x41, 0xD840}), 2);
  EXPECT_EQ(To()->ChunkTranslate(0, 932, fMincho, src, left, out, n), kTranscodeHostFailed);
  EXPECT_EQ(zutest::LiveBlocks(), fBlocks);
}

TEST_F(HostPath, GlyphToCharacter) {
  // Both start at 7, a value no check expects, so a result that was never written would be
  // noticed.
  unsigned short u = 7;
  unsigned int w = 7;
  EXPECT_EQ(To()->GlyphIDToTextChar(36, &u, fLatin, 0), 1);
  EXPECT_EQ(u, 0x41);
  // Glyph 99 maps back to byte 0x80, and Windows-1252 reads that byte as the euro sign, U+20AC.
  EXPECT_EQ(To()->GlyphIDToTextChar(99, &w, fLatin, 0), 1);
  EXPECT_EQ(w, 0x20ACu) << "the byte read in the font's code page";
  EXPECT_EQ(To()->GlyphIDToTextChar(5, &u, fLatin, 0), 0);
  EXPECT_EQ(u, 0) << "a glyph without a character leaves the unit 0";
  EXPECT_EQ(fAccess.LiveTranscoders(), 0) << "each glyph's transcoder is released";
  // Pages the library cannot read (none known, or only the host's) answer
  // before any host call.
  fAccess.ClearCalls();
  u = 7;
  EXPECT_EQ(To()->GlyphIDToTextChar(36, &u, fMincho, 0), 0);
  fInfo.fFacts[fLatin].fCodePage = -1;
  EXPECT_EQ(To()->GlyphIDToTextChar(36, &u, fLatin, 0), 0);
  fInfo.fFacts[fLatin].fCodePage = 0;
  EXPECT_EQ(To()->GlyphIDToTextChar(36, &u, fLatin, 0), 0);
  EXPECT_EQ(fAccess.Calls("ZuNewTranscoder"), 0);
  EXPECT_EQ(To()->GlyphIDToTextChar(36, static_cast<unsigned short*>(nullptr), fLatin, 0), 0);
}

// The dingbat families go to the host even for pages the library reads.
TEST_F(HostPath, SymbolFontsGoToTheHost) {
  // Page 1252 is one the library reads itself, so the recorded host call is the proof of the
  // detour. SetUp gives this font nothing but its name, which is therefore what sets it apart.
  unsigned short text[] = {0xF041};
  Answer(0, {0x41});
  char out[4];
  int n = 4;
  EXPECT_EQ(From()->Translate(0, 1252, fSymbol, text, 1, out, n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(fAccess.fTranscodeCalls.size(), 1u);
}
