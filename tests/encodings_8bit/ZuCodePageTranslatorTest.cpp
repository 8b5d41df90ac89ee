// The table translators' behaviour: escapes both ways, control modes, CR LF
// handling, the multi-character table, chunk mode, one-character mode and
// measuring.
#include <gtest/gtest.h>

#include "ZuCodePageTestSupport.h"

using namespace zutest8;

namespace {

using Text = std::vector<unsigned int>;

Text Chars(const std::string& s) {
  Text t;
  for (unsigned char c : s) t.push_back(c);
  return t;
}

constexpr int kEsc = kTranscodeEscape;

TEST(CodePageTranslator, Windows1252UndefinedBytesAndTheEuro) {
  EXPECT_EQ(Decode(1252, "\x80\x81").text, (Text{0x20AC, 0x0081}));
  EXPECT_EQ(Encode(1252, {0x20AC}).bytes, "\x80");
  EXPECT_EQ(Encode(1252, {0x0081}).bytes, "\x81");
}

struct WriteCase {
  int codePage;
  int flags;
  Text text;
  std::string bytes;
  int result;
  int consumed;  // input code points
};

TEST(CodePageTranslator, EscapesWrittenInEveryMode) {
  const WriteCase kCases[] = {
      {1252, kEsc | 0x20, {'A', 0x4E00, 'B'}, "A<4E00>B", kTranscodeOK, 3},
      {1251, kEsc | 0x20, {0xE9}, "<00E9>", kTranscodeOK, 1},
      {1252, kEsc | 0x20, {0x1F600}, "<1F600>", kTranscodeOK, 1},
      {1252, kEsc | 0x20, {0x10FFFF}, "<10FFFF>", kTranscodeOK, 1},
      {1252, kEsc | 0x40, {0x10FFFF}, "<0x10FFFF>", kTranscodeOK, 1},
      {1252, kEsc | 0x40, {'A', 0x4E00}, "A<0x4E00>", kTranscodeOK, 2},
      {1252, kEsc | 0x60, {'A', 0x4E00, 'B'}, "A?B", kTranscodeOK, 3},
      {1252, kEsc | 0x80, {'A', 0x4E00, 'B'}, "A", kTranscodeStopped, 1},
      {1252, kEsc | 0xA0, {'A', 0x4E00, 'B'}, "A\x01" "B", kTranscodeOK, 3},
      // A mode that has no escape drops the character.
      {1252, kEsc | 0xC0, {'A', 0x4E00, 'B'}, "AB", kTranscodeOK, 3},
      {1252, kEsc, {'A', 0x4E00, 'B'}, "AB", kTranscodeOK, 3},
      // Without escapes an unmappable character stops the translation.
      {1252, 0x20, {'A', 0x4E00, 'B'}, "A", kTranscodeInvalidInput, 1},
      // Beyond Unicode is invalid input in every mode.
      {1252, kEsc | 0x20, {'A', 0x110000}, "A", kTranscodeInvalidInput, 1},
      {1252, kEsc | 0x60, {0xFFFFFFFF}, "", kTranscodeInvalidInput, 0},
      // A lone surrogate is a character the page lacks.
      {1252, kEsc | 0x20, {0xD800}, "<D800>", kTranscodeOK, 1},
  };
  for (const WriteCase& c : kCases) {
    Encoded e = Encode(c.codePage, c.text, c.flags);
    EXPECT_EQ(e.bytes, c.bytes) << std::hex << c.flags;
    EXPECT_EQ(e.result, c.result) << std::hex << c.flags;
    EXPECT_EQ(e.consumed, c.consumed) << std::hex << c.flags;
  }
}

TEST(CodePageTranslator, EscapesFrom16BitInput) {
  // A surrogate pair is one character.
  Encoded pair = Encode16(1252, {'x', 0xD83D, 0xDE00, 'y'}, kEsc | 0x20);
  EXPECT_EQ(pair.bytes, "x<1F600>y");
  EXPECT_EQ(pair.consumed, 4);
  Encoded stop = Encode16(1252, {'x', 0xD83D, 0xDE00, 'y'}, kEsc | 0x80);
  EXPECT_EQ(stop.result, kTranscodeStopped);
  EXPECT_EQ(stop.consumed, 1);
  EXPECT_EQ(Encode16(1252, {0xDC00, 'a'}, kEsc | 0x40).bytes, "<0xDC00>a");
}

TEST(CodePageTranslator, EscapesReadBackInModes0x20And0x40) {
  const Text kText = {'a', 0x4E00, 0xE9, 0x20AC, 0xFFFF, 0x10000,
                      0x1F600, 0x10FFFF, '<', '>', 'z'};
  for (int mode : {0x20, 0x40}) {
    Encoded e = Encode(1252, kText, kEsc | mode);
    ASSERT_EQ(e.result, kTranscodeOK);
    Decoded d = Decode(1252, e.bytes, kEsc | mode);
    EXPECT_EQ(d.result, kTranscodeOK);
    EXPECT_EQ(d.text, kText) << "mode " << std::hex << mode << " " << e.bytes;
    // Into 16-bit output the characters above U+FFFF become pairs.
    Decoded d16 = Decode(1252, e.bytes, kEsc | mode, -1, false);
    EXPECT_EQ(d16.text, (Text{'a', 0x4E00, 0xE9, 0x20AC, 0xFFFF, 0xD800,
                              0xDC00, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF, '<', '>',
                              'z'}));
  }
}

struct ReadCase {
  int flags;
  std::string bytes;
  Text text;  // empty: the bytes as ordinary characters
};

TEST(CodePageTranslator, WhatCountsAsAnEscapeWhenReading) {
  const ReadCase kCases[] = {
      {kEsc | 0x20, "<4E00>", {0x4E00}},
      {kEsc | 0x20, "<00e9>", {0xE9}},
      {kEsc | 0x20, "<10FFFF>", {0x10FFFF}},
      {kEsc | 0x20, "x<4E00>y", {'x', 0x4E00, 'y'}},
      {kEsc | 0x20, "<<4E00>", {'<', 0x4E00}},
      {kEsc | 0x20, "<4E0>", {}},      // three digits: ordinary text
      {kEsc | 0x20, "<1234567>", {}},  // seven digits
      {kEsc | 0x20, "<110000>", {}},   // beyond Unicode
      {kEsc | 0x20, "<4E00", {}},      // no ">"
      {kEsc | 0x20, "<4E0G>", {}},
      {kEsc | 0x20, "<0x4E00>", {}},   // the other mode's form
      {0x20, "<4E00>", {}},            // escapes not asked for
      {kEsc | 0x40, "<0x4E00>", {0x4E00}},
      {kEsc | 0x40, "<0X41>", {'A'}},
      {kEsc | 0x40, "<0x0000000041>", {'A'}},  // leading zeros are not digits
      {kEsc | 0x40, "<0x10FFFF>", {0x10FFFF}},
      {kEsc | 0x40, "<0x1000000>", {}},  // seven significant digits
      {kEsc | 0x40, "<0x110000>", {}},
      {kEsc | 0x40, "<0xD800>", {}},     // a surrogate
      {kEsc | 0x40, "<0x>", {}},
      {kEsc | 0x40, "<0x41", {}},
      {kEsc | 0x40, "<4E00>", {}},
  };
  for (const ReadCase& c : kCases) {
    Decoded d = Decode(1252, c.bytes, c.flags);
    EXPECT_EQ(d.result, kTranscodeOK) << c.bytes;
    EXPECT_EQ(d.text, c.text.empty() ? Chars(c.bytes) : c.text)
        << "flags " << std::hex << c.flags << " " << c.bytes;
    EXPECT_EQ(d.consumed, int(c.bytes.size()));
  }
}

TEST(CodePageTranslator, EscapeModesThatCannotBeRead) {
  for (int mode : {0x00, 0x60, 0x80, 0xA0, 0xC0, 0xE0}) {
    Decoded d = Decode(1252, "abc", kEsc | mode);
    EXPECT_EQ(d.result, kTranscodeEscapeUnsupported) << mode;
    EXPECT_EQ(d.produced, 0);
  }
  // The multi-character table is read before escapes are looked for.
  Decoded multi = Decode(10005, "\xC7" "a", kEsc | 0x60);
  EXPECT_EQ(multi.result, kTranscodeEscapeUnsupported);
  EXPECT_EQ(multi.text, (Text{0x05D5, 0x05B9}));
}

struct LineCase {
  int flags;
  std::string bytes;
  Text text;
};

TEST(CodePageTranslator, LineEndsAndControlModesToUnicode) {
  const LineCase kCases[] = {
      {0, "a\r\nb", {'a', '\r', 'b'}},
      {0, "a\r\r\nb\n", {'a', '\r', '\r', 'b', '\n'}},
      {0x4000, "a\r\nb", {'a', '\r', '\n', 'b'}},
      {0x200, "a\r\nb", {'a', '\r', '\n', 'b'}},
      {0x100, "a\r\nb", {'a', '\r', 'b'}},
      {0x100, "a\nb", {'a', '?', 'b'}},  // mode 0x100 does not keep LF
      {0x4100, "a\nb\x01", {'a', '\n', 'b', 0x01}},
      {0x4000, "\x01\x1E", {'?', 0x2011}},  // other controls as the mode says
      {0, "\x07\x1F", {'?', 0x00AD}},
  };
  for (const LineCase& c : kCases) {
    Decoded d = Decode(1252, c.bytes, c.flags);
    EXPECT_EQ(d.text, c.text) << "flags " << std::hex << c.flags;
    EXPECT_EQ(d.consumed, int(c.bytes.size()));
  }
}

TEST(CodePageTranslator, LineEndsFromUnicode) {
  EXPECT_EQ(Encode(1252, Chars("a\rb\n")).bytes, "a\rb\n");
  EXPECT_EQ(Encode(1252, Chars("a\rb\n"), 0x8).bytes, "a\r\nb\n");
  EXPECT_EQ(Encode(1252, Chars("a\rb"), 0x8 | 0x4000).bytes, "a\rb");
  // Controls go out as they are, whatever the control mode.
  EXPECT_EQ(Encode(1252, {0x01, 0x1F}, 0x200).bytes, "\x01\x1F");
}

TEST(CodePageTranslator, MacHebrewMultiCharacterTableBothWays) {
  EXPECT_EQ(Decode(10005, "\xC7").text, (Text{0x05D5, 0x05B9}));
  EXPECT_EQ(Encode(10005, {0x05D5, 0x05B9}).bytes, "\xC7");
  const struct {
    std::string bytes;
    Text text;
  } kGroups[] = {
      {"\x81", {0x05D9, 0x05D9, 0x05B7}}, {"\xC0", {0x05DC, 0x05B9}},
      {"\xC7", {0x05D5, 0x05B9}},         {"\xC8", {0x05D5, 0x05BC}},
      {"\xD6", {0x05E9, 0x05C1}},         {"\xD7", {0x05E9, 0x05C2}},
  };
  std::string allBytes;
  Text allText;
  for (const auto& g : kGroups) {
    allBytes += g.bytes + "a";
    allText.insert(allText.end(), g.text.begin(), g.text.end());
    allText.push_back('a');
  }
  EXPECT_EQ(Decode(10005, allBytes).text, allText);
  EXPECT_EQ(Encode(10005, allText).bytes, allBytes);
  // 16-bit input matches the same way.
  Encoded e16 = Encode16(10005, {0x05D9, 0x05D9, 0x05B7, 0x05D9});
  EXPECT_EQ(e16.bytes, "\x81\xE9");
  // A partial sequence is encoded character by character.
  EXPECT_EQ(Encode(10005, {0x05D9, 0x05D9}).bytes, "\xE9\xE9");
  EXPECT_EQ(Encode(10005, {0x05D5}).bytes, "\xE5");
  // The multi table applies with the private-use variant too.
  EXPECT_EQ(Decode(10005, "\xC7", kTranscodePrivateUse).text,
            (Text{0x05D5, 0x05B9}));
}

TEST(CodePageTranslator, PrivateUseLowTableOfMacRoman) {
  EXPECT_EQ(Decode(10000, "(").text, Text{0x0028});
  EXPECT_EQ(Decode(10000, "(", kTranscodePrivateUse).text, Text{0xF028});
  // The low table is not consulted when encoding.
  EXPECT_EQ(Encode(10000, {0x0028}, kTranscodePrivateUse).bytes, "(");
  EXPECT_EQ(Encode(10000, {0xF028}, kTranscodePrivateUse).result,
            kTranscodeInvalidInput);
}

TEST(CodePageTranslator, MeasureAndFill) {
  // No room: measures.
  Decoded m = Decode(10005, "\x81xy", 0, 0);
  EXPECT_EQ(m.result, kTranscodeOK);
  EXPECT_EQ(m.produced, 5);
  EXPECT_TRUE(m.text.empty());
  // Too little room: the full length, what fits written, result 3.
  Decoded small = Decode(1252, "abc", 0, 2);
  EXPECT_EQ(small.result, kTranscodeOutputTooSmall);
  EXPECT_EQ(small.produced, 3);
  EXPECT_EQ(small.text, Chars("ab"));
  Encoded e0 = Encode(1252, {'a', 0x4E00}, kEsc | 0x20, 0);
  EXPECT_EQ(e0.result, kTranscodeOK);
  EXPECT_EQ(e0.produced, 7);
  Encoded e1 = Encode(1252, {'a', 0x20AC}, 0, 1);
  EXPECT_EQ(e1.result, kTranscodeOutputTooSmall);
  EXPECT_EQ(e1.produced, 2);
  EXPECT_EQ(e1.bytes, "a");
  // Outside chunk mode whatever fits is written, even part of an escape.
  Encoded e4 = Encode(1252, {'a', 0x4E00}, kEsc | 0x20, 4);
  EXPECT_EQ(e4.result, kTranscodeOutputTooSmall);
  EXPECT_EQ(e4.produced, 7);
  EXPECT_EQ(e4.bytes, "a<4E");
}

TEST(CodePageTranslator, OneCharacterOnly) {
  const int one = kTranscodeOneChar;
  Decoded a = Decode(1252, "abc", one);
  EXPECT_EQ(a.text, Chars("a"));
  EXPECT_EQ(a.consumed, 1);
  Decoded esc = Decode(1252, "<4E00>x", one | kEsc | 0x20);
  EXPECT_EQ(esc.text, Text{0x4E00});
  EXPECT_EQ(esc.consumed, 6);
  Decoded crlf = Decode(1252, "\r\nx", one);
  EXPECT_EQ(crlf.text, Text{'\r'});
  EXPECT_EQ(crlf.consumed, 2);
  Decoded multi = Decode(10005, "\x81x", one);
  EXPECT_EQ(multi.text, (Text{0x05D9, 0x05D9, 0x05B7}));
  EXPECT_EQ(multi.consumed, 1);
  Encoded e = Encode(10005, {0x05D9, 0x05D9, 0x05B7, 'x'}, one);
  EXPECT_EQ(e.bytes, "\x81");
  EXPECT_EQ(e.consumed, 3);
  Encoded pair = Encode16(1252, {0xD83D, 0xDE00, 'x'}, one | kEsc | 0x20);
  EXPECT_EQ(pair.bytes, "<1F600>");
  EXPECT_EQ(pair.consumed, 2);
}

// Runs a translator in chunk mode through an output of the given capacity
// until the input is used up; each chunk must end on a character boundary.
template <class In, class Out, class Run>
void Chunked(const In& input, size_t capacity, Out& all, Run run) {
  size_t at = 0;
  int guard = 0;
  while (at < input.size()) {
    ASSERT_LT(++guard, 10000) << "no progress";
    auto [result, consumed, written] = run(input, at, capacity);
    ASSERT_TRUE(result == kTranscodeOK || result == kTranscodeOutputTooSmall)
        << result;
    ASSERT_GT(consumed, 0) << "capacity " << capacity;
    ASSERT_LE(written.size(), capacity);
    all.insert(all.end(), written.begin(), written.end());
    at += size_t(consumed);
  }
}

TEST(CodePageTranslator, ChunkModeToUnicodeStopsBeforeACharacterThatDoesNotFit) {
  std::string bytes;
  for (int i = 0; i < 40; ++i) bytes += "ab\x81<4E00>\r\nc\xC7<1F600>";
  for (size_t cap : {3, 4, 5, 7, 16}) {
    for (bool wide : {true, false}) {
      // In 16-bit output U+1F600 is a pair, which a chunk never splits.
      Decoded whole = Decode(10005, bytes, kEsc | 0x20, -1, wide);
      Text all;
      Chunked(bytes, cap, all, [&](const std::string& in, size_t at, size_t c) {
        Decoded d = Decode(10005, in.substr(at), kEsc | 0x20 | kTranscodeChunk,
                           int(c), wide);
        // Only whole characters: the consumed bytes decode to exactly what
        // was written.
        EXPECT_EQ(Decode(10005, in.substr(at, size_t(d.consumed)), kEsc | 0x20,
                         -1, wide).text,
                  d.text);
        return std::make_tuple(d.result, d.consumed, d.text);
      });
      EXPECT_EQ(all, whole.text) << "capacity " << cap << " wide " << wide;
    }
  }
  // Room for nothing of the next character: nothing consumed, result 3.
  Decoded none = Decode(10005, "\x81", kTranscodeChunk, 2);
  EXPECT_EQ(none.result, kTranscodeOutputTooSmall);
  EXPECT_EQ(none.consumed, 0);
  EXPECT_TRUE(none.text.empty());
}

TEST(CodePageTranslator, ChunkModeFromUnicodeKeepsEscapesWhole) {
  Text text;
  for (int i = 0; i < 40; ++i) {
    Text part = {'a', 0x4E00, 0x05D9, 0x05D9, 0x05B7, '\r', 0x1F600, 0x20AC};
    text.insert(text.end(), part.begin(), part.end());
  }
  const int flags = kEsc | 0x20 | kTranscodeCRtoCRLF;
  Encoded whole = Encode(10005, text, flags);
  for (size_t cap : {7, 8, 9, 13, 64}) {
    std::string all;
    Chunked(text, cap, all, [&](const Text& in, size_t at, size_t c) {
      Text rest(in.begin() + long(at), in.end());
      Encoded e = Encode(10005, rest, flags | kTranscodeChunk, int(c));
      Text used(rest.begin(), rest.begin() + e.consumed);
      EXPECT_EQ(Encode(10005, used, flags).bytes, e.bytes);
      return std::make_tuple(e.result, e.consumed, e.bytes);
    });
    EXPECT_EQ(all, whole.bytes) << "capacity " << cap;
  }
  Encoded none = Encode(1252, {0x4E00}, kEsc | 0x20 | kTranscodeChunk, 5);
  EXPECT_EQ(none.result, kTranscodeOutputTooSmall);
  EXPECT_EQ(none.consumed, 0);
  EXPECT_EQ(none.bytes, "");
}

TEST(CodePageTranslator, EmptyInput) {
  Decoded d = Decode(1252, "", kEsc | 0x60);
  EXPECT_EQ(d.result, kTranscodeOK);
  EXPECT_EQ(d.produced, 0);
  Encoded e = Encode(1252, {});
  EXPECT_EQ(e.result, kTranscodeOK);
  EXPECT_EQ(e.produced, 0);
}

}  // namespace
