// Converting a long text in chunks through a small output buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encodings/ZuTranslatorImpl.h"

namespace {

// Every code page with a built-in translator both ways among the plausible
// numbers (the decode-only encodings have their own chunk tests).
std::vector<int> TranslatorPages() {
  std::vector<int> pages;
  auto consider = [&](int cp) {
    ZuTranscodingParams p, back;
    if (!ZuUnicodeTranslatorImpl::GetTranscodingParams(p, cp, true) ||
        !ZuUnicodeTranslatorImpl::GetTranscodingParams(back, cp, false))
      return;
    unsigned int none = 0;
    back.fUnicode.Init(&none, 0);
    if (back.fTranslator(back) != kTranscodeNoTranslator) pages.push_back(cp);
  };
  for (int cp = 0; cp < 1300; ++cp) consider(cp);
  for (int cp = 10000; cp < 10300; ++cp) consider(cp);
  for (int cp : {20127, 20866, 21866, 65001, 88591, 88592, 88593, 88594,
                 88595, 88596, 88597, 88598, 88599, 885981, 885910, 885913,
                 885915, 885916})
    consider(cp);
  return pages;
}

// A long text the page can carry: for the UTF pages every kind of
// character; for a byte page the characters its bytes give.
std::vector<unsigned int> TextFor(int cp) {
  std::vector<unsigned int> text;
  if (cp == 65001 || cp == 1200 || cp == 1201) {
    for (int i = 0; i < 300; ++i)
      for (unsigned int c : {0x41u, 0xE9u, 0x4E00u, 0x1F600u, 0x10FFFFu, 0x0Du})
        text.push_back(c + (c < 0x10000 ? i % 7 : 0));
    return text;
  }
  std::string bytes;
  for (int r = 0; r < 8; ++r)
    for (int b = 0x20; b <= 0xFF; ++b) bytes.push_back(char(b));
  std::vector<unsigned int> decoded(bytes.size() * 4);
  int n = int(decoded.size());
  GetZuToUnicodeTranslator()->Translate(0, cp, nullptr, bytes.data(),
                                        int(bytes.size()), decoded.data(), n);
  decoded.resize(n);
  // Keep what maps back to one byte sequence and again to itself.
  for (unsigned int c : decoded) {
    if (c == 0 || c == 0xFFFD) continue;
    char out[16];
    int m = 16;
    if (GetZuFromUnicodeTranslator()->Translate(0, cp, nullptr, &c, 1, out,
                                                m) != 0 || m == 0)
      continue;
    text.push_back(c);
  }
  return text;
}

template <class U>
std::vector<U> Units(const std::vector<unsigned int>& text) {
  if constexpr (sizeof(U) == 4) {
    return text;
  } else {
    std::vector<U> u;
    for (unsigned int c : text) {
      if (c > 0xFFFF) {
        u.push_back(U(0xD800 | (c - 0x10000) >> 10));
        u.push_back(U(0xDC00 | ((c - 0x10000) & 0x3FF)));
      } else {
        u.push_back(U(c));
      }
    }
    return u;
  }
}

template <class U>
void CheckChunks(int cp, const std::vector<unsigned int>& codePoints) {
  ZuToUnicodeTranslator* to = GetZuToUnicodeTranslator();
  ZuFromUnicodeTranslator* from = GetZuFromUnicodeTranslator();
  std::vector<U> text = Units<U>(codePoints);
  ASSERT_FALSE(text.empty());

  // One call each way.
  int total = 0;
  ASSERT_EQ(from->Translate(0, cp, nullptr, text.data(), int(text.size()),
                            nullptr, total), 0);
  std::string bytes(total, '\0');
  ASSERT_EQ(from->Translate(0, cp, nullptr, text.data(), int(text.size()),
                            bytes.data(), total), 0);
  std::vector<U> decoded(text.size() + 8);
  int produced = int(decoded.size());
  ASSERT_EQ(to->Translate(0, cp, nullptr, bytes.data(), int(bytes.size()),
                          decoded.data(), produced), 0);
  decoded.resize(produced);

  // From Unicode through a 5-byte buffer: the count answers the space left.
  std::string chunked;
  U* in = text.data();
  int left = int(text.size());
  for (int guard = 0; left > 0; ++guard) {
    ASSERT_LT(guard, int(text.size()) + 1);
    char out[5];
    int space = 5;
    ASSERT_EQ(from->ChunkTranslate(0, cp, nullptr, in, left, out, space), 0);
    ASSERT_GE(space, 0);
    ASSERT_LT(space, 5);
    chunked.append(out, 5 - space);
  }
  EXPECT_EQ(in, text.data() + text.size());
  EXPECT_TRUE(chunked == bytes);

  // To Unicode through a 3-unit buffer: the count answers the units written.
  std::vector<U> back;
  char* src = bytes.data();
  int srcLeft = int(bytes.size());
  for (int guard = 0; srcLeft > 0; ++guard) {
    ASSERT_LT(guard, int(bytes.size()) + 1);
    U out[3];
    int n = 3;
    ASSERT_EQ(to->ChunkTranslate(0, cp, nullptr, src, srcLeft, out, n), 0);
    ASSERT_GT(n, 0);
    ASSERT_LE(n, 3);
    back.insert(back.end(), out, out + n);
  }
  EXPECT_EQ(src, bytes.data() + bytes.size());
  EXPECT_TRUE(back == decoded);
}

}  // namespace

TEST(ChunkTranslate, EveryTranslatorBothDirectionsBothWidths) {
  std::vector<int> pages = TranslatorPages();
  ASSERT_GE(pages.size(), 3u);
  for (int cp : pages) {
    SCOPED_TRACE(cp);
    std::vector<unsigned int> text = TextFor(cp);
    CheckChunks<unsigned int>(cp, text);
    CheckChunks<unsigned short>(cp, text);
  }
}

// Too little room for the next character: nothing moves, and the answer
// says so instead of reporting progress that was not made.
TEST(ChunkTranslate, NoRoomForTheNextCharacter) {
  std::string bytes = "\xF0\x9F\x98\x80";
  char* src = bytes.data();
  int left = 4;
  unsigned short one[1] = {0x7777};
  int n = 1;
  EXPECT_EQ(GetZuToUnicodeTranslator()->ChunkTranslate(0, 65001, nullptr, src,
                                                       left, one, n),
            kTranscodeOutputTooSmall);
  EXPECT_EQ(src, bytes.data());
  EXPECT_EQ(left, 4);
  EXPECT_EQ(n, 0);

  unsigned int text[] = {0x4E00};
  unsigned int* in = text;
  int count = 1;
  char out[2];
  int space = 2;
  EXPECT_EQ(GetZuFromUnicodeTranslator()->ChunkTranslate(0, 65001, nullptr, in,
                                                         count, out, space),
            kTranscodeOutputTooSmall);
  EXPECT_EQ(in, text);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(space, 2);
}

// A failure in the middle: to Unicode both counts become 0 and the input
// moves past what was consumed; from Unicode nothing is updated.
TEST(ChunkTranslate, InvalidInput) {
  std::string bytes = "ab\xC0\xAF";
  char* src = bytes.data();
  int left = 4;
  unsigned int out[8];
  int n = 8;
  EXPECT_EQ(GetZuToUnicodeTranslator()->ChunkTranslate(0, 65001, nullptr, src,
                                                       left, out, n),
            kTranscodeInvalidInput);
  EXPECT_EQ(src, bytes.data() + 2);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(n, 0);

  unsigned int text[] = {0x41, 0x110000};
  unsigned int* in = text;
  int count = 2;
  char b[8];
  int space = 8;
  EXPECT_EQ(GetZuFromUnicodeTranslator()->ChunkTranslate(0, 65001, nullptr, in,
                                                         count, b, space),
            kTranscodeInvalidInput);
  EXPECT_EQ(in, text);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(space, 8);
}
