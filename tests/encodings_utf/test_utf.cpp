// UTF-8 and UTF-16 translation through the translator objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zuvari/ZuTranslator.h"

namespace {

using Bytes = std::vector<uint8_t>;
using CPs = std::vector<unsigned int>;

// The translators are fetched on every use, since TranslatorSingletons terminates them and makes
// them again; a pointer kept from before would be stale.
ZuToUnicodeTranslator* To() { return GetZuToUnicodeTranslator(); }
ZuFromUnicodeTranslator* From() { return GetZuFromUnicodeTranslator(); }

char* C(Bytes& b) { return reinterpret_cast<char*>(b.data()); }

// Decodes into 32-bit output large enough for anything.
int Decode(int cp, Bytes in, CPs& out, int flags = 0) {
  // A code point takes at least one byte, so the result fits. The filling makes a unit that is
  // counted but not written show up in a comparison.
  out.assign(in.size() + 4, 0xAAAAAAAA);
  int n = int(out.size());
  int r = To()->Translate(flags, cp, nullptr, C(in), int(in.size()),
                          out.data(), n);
  // The call leaves the full length in n, which can exceed the buffer; taking the smaller of the
  // two keeps resize from adding zeros.
  out.resize(n < int(out.size()) ? n : out.size());
  return r;
}

int Encode(int cp, CPs in, Bytes& out, int flags = 0) {
  // Four bytes are the most a code point takes in any of these encodings.
  out.assign(in.size() * 4 + 4, 0xAA);
  int n = int(out.size());
  int r = From()->Translate(flags, cp, nullptr, in.data(), int(in.size()),
                            C(out), n);
  out.resize(n < int(out.size()) ? n : out.size());
  return r;
}

}  // namespace

TEST(TranslatorSingletons, ExistAndTerminate) {
  ASSERT_NE(GetZuToUnicodeTranslator(), nullptr);
  ASSERT_NE(GetZuFromUnicodeTranslator(), nullptr);
  ZuFromUnicodeTranslator* from = GetZuFromUnicodeTranslator();
  EXPECT_EQ(ZuFromUnicodeTranslatorInitialize(), from);  // no second one
  ZuToUnicodeTranslatorTerminate();
  ZuFromUnicodeTranslatorTerminate();
  EXPECT_EQ(GetZuToUnicodeTranslator(), nullptr);
  EXPECT_EQ(GetZuFromUnicodeTranslator(), nullptr);
  ZuToUnicodeTranslatorTerminate();  // twice is harmless
  // The translators are made again because the other tests here reach them through To() and From()
  // and would meet null.
  EXPECT_NE(ZuToUnicodeTranslatorInitialize(), nullptr);
  EXPECT_NE(ZuFromUnicodeTranslatorInitialize(), nullptr);
  EXPECT_EQ(GetZuFromUnicodeTranslator(), ZuFromUnicodeTranslatorInitialize());
}

struct DecodeCase {
  const char* name;
  int cp;
  Bytes in;
  // Here 0 is success and 4 invalid input; the plain numbers also pin the values that callers see.
  int result;
  CPs out;  // the code points produced (up to the failure)
};

TEST(UTFDecode, Cases) {
  // The first pair, 0xD83D 0xDE00, gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600 in either byte
  // order. The overlong forms spell a value in more bytes than it needs: C0 AF would be 0x2F, a
  // slash, and must be refused rather than decoded.
  const DecodeCase cases[] = {
      {"utf16le pair", 1200, {0x3D, 0xD8, 0x00, 0xDE}, 0, {0x1F600}},
      {"utf16be pair", 1201, {0xD8, 0x3D, 0xDE, 0x00}, 0, {0x1F600}},
      {"utf16be BMP", 1201, {0x00, 0x41, 0x4E, 0x00}, 0, {0x41, 0x4E00}},
      {"utf16be lone trail DFFF", 1201, {0xDF, 0xFF}, 4, {}},
      {"utf16be lone trail DC00", 1201, {0xDC, 0x00, 0x00, 0x41}, 4, {}},
      {"utf16be lead without trail", 1201, {0x00, 0x41, 0xD8, 0x00, 0x00, 0x41},
       4, {0x41}},
      {"utf16be lead at end", 1201, {0xD8, 0x00}, 4, {}},
      {"utf16le odd byte", 1200, {0x41, 0x00, 0x42}, 4, {0x41}},
      {"utf8 ascii", 65001, {'a', 'b'}, 0, {'a', 'b'}},
      {"utf8 U+40000", 65001, {0xF1, 0x80, 0x80, 0x80}, 0, {0x40000}},
      {"utf8 U+10FFFF", 65001, {0xF4, 0x8F, 0xBF, 0xBF}, 0, {0x10FFFF}},
      {"utf8 U+1F600", 65001, {0xF0, 0x9F, 0x98, 0x80}, 0, {0x1F600}},
      {"utf8 two and three bytes", 65001, {0xC3, 0xA9, 0xE4, 0xB8, 0x80}, 0,
       {0xE9, 0x4E00}},
      {"utf8 cut short", 65001, {0x41, 0xE4, 0xB8}, 4, {0x41}},
      {"utf8 overlong slash", 65001, {0xC0, 0xAF}, 4, {}},
      {"utf8 overlong three", 65001, {0xE0, 0x80, 0xAF}, 4, {}},
      {"utf8 overlong four", 65001, {0xF0, 0x8F, 0xBF, 0xBF}, 4, {}},
      {"utf8 surrogate", 65001, {0xED, 0xA0, 0x80}, 4, {}},
      {"utf8 above 10FFFF", 65001, {0xF4, 0x90, 0x80, 0x80}, 4, {}},
      {"utf8 stray continuation", 65001, {0x41, 0x80, 0x42, 0x43, 0x44}, 4,
       {0x41}},
      {"utf8 bad continuation", 65001, {0xC3, 0x41}, 4, {}},
      {"utf8 F8 lead", 65001, {0xF8, 0x88, 0x80, 0x80, 0x80}, 4, {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    CPs out;
    EXPECT_EQ(Decode(c.cp, c.in, out), c.result);
    // Output is compared after failures too: what came before the fault must be there and nothing
    // from behind it, so the 42 43 44 after the stray 80 must not appear.
    EXPECT_EQ(out, c.out);
  }
}

struct EncodeCase {
  const char* name;
  int cp;
  CPs in;
  int result;
  Bytes out;
};

TEST(UTFEncode, Cases) {
  // A lone surrogate is refused in UTF-8 but kept in UTF-16, so the encoder can write DC 00, which
  // the big-endian decoder above refuses; such text does not make the round trip.
  const EncodeCase cases[] = {
      {"utf8 U+1F600", 65001, {0x1F600}, 0, {0xF0, 0x9F, 0x98, 0x80}},
      {"utf8 mixed", 65001, {0x41, 0xE9, 0x4E00}, 0,
       {0x41, 0xC3, 0xA9, 0xE4, 0xB8, 0x80}},
      {"utf8 lone surrogate", 65001, {0x41, 0xD800, 0x42}, 4, {0x41}},
      {"utf8 above 10FFFF", 65001, {0x110000}, 4, {}},
      {"utf16le pair", 1200, {0x1F600}, 0, {0x3D, 0xD8, 0x00, 0xDE}},
      {"utf16be pair", 1201, {0x1F600}, 0, {0xD8, 0x3D, 0xDE, 0x00}},
      {"utf16be lone surrogate kept", 1201, {0xDC00}, 0, {0xDC, 0x00}},
      {"utf16le above 10FFFF", 1200, {0x41, 0x110000}, 4, {0x41, 0x00}},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    EXPECT_EQ(Encode(c.cp, c.in, out), c.result);
    EXPECT_EQ(out, c.out);
  }
}

// The 16-bit operations carry UTF-16 text: a pair in, a pair out.
TEST(UTF16BitOperations, PairsTravelWhole) {
  Bytes utf8 = {0xF0, 0x9F, 0x98, 0x80, 0x41};
  unsigned short units[4] = {};
  int n = 4;
  EXPECT_EQ(To()->Translate(0, 65001, nullptr, C(utf8), 5, units, n), 0);
  // Four bytes become two units and 0x41 one, so n turns from the room of 4 into the 3 units
  // written.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(units[0], 0xD83D);
  EXPECT_EQ(units[1], 0xDE00);
  EXPECT_EQ(units[2], 0x41);

  char back[8] = {};
  int m = 8;
  // The two surrogates are read as one character, giving 4 + 1 bytes; taken singly, each would be
  // invalid in UTF-8.
  EXPECT_EQ(From()->Translate(0, 65001, nullptr, units, 3, back, m), 0);
  EXPECT_EQ(m, 5);
  EXPECT_EQ(Bytes(back, back + 5), utf8);
}

// Null output measures; a small output answers 3 with the whole length and
// holds the start of the text.
TEST(UTFMeasureAndFill, EveryTranslatorAndWidth) {
  // One character of each UTF-8 length and a last ASCII one: 1 + 2 + 3 + 4 + 1 = 11 bytes in
  // UTF-8, and 2 + 2 + 2 + 4 + 2 = 12 in UTF-16.
  const CPs text = {0x41, 0xE9, 0x4E00, 0x1F600, 0x42};
  for (int cp : {65001, 1200, 1201}) {
    SCOPED_TRACE(cp);
    Bytes full;
    ASSERT_EQ(Encode(cp, text, full), 0);
    int len = 0;
    EXPECT_EQ(From()->Translate(0, cp, nullptr, const_cast<unsigned int*>(
                                    text.data()), 5, nullptr, len), 0);
    EXPECT_EQ(len, int(full.size()));
    EXPECT_EQ(From()->GetTranslationLength(0, cp, nullptr,
                                           const_cast<unsigned int*>(
                                               text.data()), 5),
              int(full.size()));

    // In UTF-8 three bytes hold 41 C3 A9, two whole characters, but in UTF-16 they end inside the
    // second unit. Without chunk mode such a cut is allowed.
    Bytes small(3, 0xEE);
    int n = 3;
    EXPECT_EQ(From()->Translate(0, cp, nullptr,
                                const_cast<unsigned int*>(text.data()), 5,
                                C(small), n),
              3);
    EXPECT_EQ(n, int(full.size()));
    // What fits is written.
    EXPECT_TRUE(std::equal(small.begin(), small.end(), full.begin()));

    // Back: 32-bit and 16-bit outputs.
    int cps = 0;
    EXPECT_EQ(To()->Translate(0, cp, nullptr, C(full), int(full.size()),
                              static_cast<unsigned int*>(nullptr), cps), 0);
    EXPECT_EQ(cps, 5);
    EXPECT_EQ(To()->GetTranslationLength(0, cp, nullptr, C(full),
                                         int(full.size())), 5);
    int units = 0;
    EXPECT_EQ(To()->Translate(0, cp, nullptr, C(full), int(full.size()),
                              static_cast<unsigned short*>(nullptr), units), 0);
    // U+1F600 counts as two units here and as one code point above.
    EXPECT_EQ(units, 6);
    unsigned int two[2] = {};
    int t = 2;
    EXPECT_EQ(To()->Translate(0, cp, nullptr, C(full), int(full.size()), two,
                              t), 3);
    EXPECT_EQ(t, 5);
    EXPECT_EQ(two[0], 0x41u);
    EXPECT_EQ(two[1], 0xE9u);
  }
}

TEST(UTFOneCharacter, OnlyTheFirstIsTranslated) {
  for (int cp : {65001, 1200, 1201}) {
    SCOPED_TRACE(cp);
    Bytes full;
    // U+1F600 takes four bytes in each of the three encodings, so one expected size serves them
    // all, and a translator that stopped after a single surrogate would show.
    ASSERT_EQ(Encode(cp, {0x1F600, 0x41, 0x42}, full), 0);
    CPs out;
    EXPECT_EQ(Decode(cp, full, out, kTranscodeOneChar), 0);
    EXPECT_EQ(out, CPs({0x1F600}));
    Bytes one;
    EXPECT_EQ(Encode(cp, {0x1F600, 0x41}, one, kTranscodeOneChar), 0);
    EXPECT_EQ(one.size(), 4u);
  }
}

TEST(UTFTranslators, IgnoreEscapeAndControlFlags) {
  CPs out;
  // The eight input characters, angle brackets included, must come out as eight code points, and
  // the CR encoded below must gain no LF.
  EXPECT_EQ(Decode(65001, {'<', '0', '0', 'E', '9', '>', 0x0D, 0x0A}, out,
                   kTranscodeEscape | kTranscodeEscapeHex),
            0);
  EXPECT_EQ(out, CPs({'<', '0', '0', 'E', '9', '>', 0x0D, 0x0A}));
  Bytes b;
  EXPECT_EQ(Encode(65001, {0x0D}, b, kTranscodeCRtoCRLF), 0);
  EXPECT_EQ(b, Bytes({0x0D}));
}

TEST(TextCharToChar, SimpleForms) {
  const unsigned short text[] = {0x41, 0xD83D, 0xDE00};
  char out[8] = {};
  // 0x41 takes one byte and the pair four. With room for 2 the answer is 0, not a partial count,
  // whereas Translate would write the start and tell the full length.
  EXPECT_EQ(From()->TextCharToChar(text, 3, out, 8, 65001), 5);
  EXPECT_EQ(From()->TextCharToChar(text, 3, out, 2, 65001), 0);  // too small
  // An unknown code page also gives 0, so the caller cannot tell it from a lack of room by the
  // result.
  EXPECT_EQ(From()->TextCharToChar(text, 3, out, 8, 12345), 0);
  const unsigned int text32[] = {0x1F600, 0x41};
  EXPECT_EQ(From()->TextCharToChar(text32, 2, out, 8, 1201), 6);
  EXPECT_EQ(static_cast<uint8_t>(out[0]), 0xD8);
  EXPECT_EQ(From()->TextCharToChar(text32, 2, out, 8, 12345), 0);
  unsigned short u[4] = {};
  const char bytes[] = "\xC3\xA9x";
  EXPECT_EQ(To()->CharToTextChar(bytes, 3, u, 4, 65001), 2);
  EXPECT_EQ(u[0], 0xE9);
  EXPECT_EQ(To()->CharToTextChar("\xC0\xAF", 2, u, 4, 65001), 0);
  unsigned int w[4] = {};
  EXPECT_EQ(To()->CharToTextChar("\xF0\x9F\x98\x80", 4, w, 4, 65001), 1);
  EXPECT_EQ(w[0], 0x1F600u);
}

TEST(TextCharToCharExact, ConsumedCountsInputBytes) {
  const unsigned short text16[] = {0x41, 0xD83D, 0xDE00, 0x42};
  const unsigned int text32[] = {0x41, 0x1F600, 0x42};
  char out[16] = {};
  // Both start at values that a good call here does not give, so the checks prove that they were
  // written.
  short stopped = 7;
  int consumed = -1;
  // The result counts output bytes, 1 + 4 + 1 = 6, while consumed counts input bytes: four 16-bit
  // units make 8, and the three 32-bit ones below make 12.
  EXPECT_EQ(From()->TextCharToChar_Exact(text16, 4, out, 16, stopped, consumed,
                                         65001), 6);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(consumed, 8);
  EXPECT_EQ(From()->TextCharToChar_Exact(text32, 3, out, 16, stopped, consumed,
                                         1201), 8);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(consumed, 12);
  // UTF-8 has no escapes: a lone surrogate is a failure, answered as 0.
  const unsigned short lone[] = {0x41, 0xDC00};
  EXPECT_EQ(From()->TextCharToChar_Exact(lone, 2, out, 16, stopped, consumed,
                                         65001), 0);
}

TEST(Translators, BadArgumentsAreSafe) {
  unsigned int out[4] = {1, 2, 3, 4};
  int n = -5;  // a negative capacity is no capacity: the call measures
  EXPECT_EQ(To()->Translate(0, 65001, nullptr, const_cast<char*>("ab"), 2, out,
                            n), 0);
  EXPECT_EQ(n, 2);
  // Measuring writes nothing, even though a real buffer was passed.
  EXPECT_EQ(out[0], 1u);
  n = 4;
  // A null input counts as empty whatever length comes with it, be it the 99 here or the -1 below,
  // and the room of 4 is replaced by a length of 0.
  EXPECT_EQ(To()->Translate(0, 65001, nullptr, nullptr, 99, out, n), 0);
  EXPECT_EQ(n, 0);
  char b[4];
  int m = 4;
  EXPECT_EQ(From()->Translate(0, 65001, nullptr,
                              static_cast<unsigned int*>(nullptr), -1, b, m),
            0);
  EXPECT_EQ(m, 0);
}
