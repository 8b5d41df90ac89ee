// The reference host's transcoders: fonts whose bytes map through their
// cmap, and the library's host path over them against glibc iconv on the
// double-byte and Macintosh CJK pages.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "HostTestUtil.h"
#include "ZuHostFontAccess.h"
#include "zuvari/ZuTranslator.h"
#include "zuvari/Zuvari.h"

namespace {

constexpr int kFirstByte = 0x20;
// The fixtures' glyph of a byte: one glyph a byte from 0x20 on.
int32_t GlyphOfByte(int b) { return 1 + b - kFirstByte; }

// Converts with iconv; false when it cannot convert everything.
bool Iconv(const char* to, const char* from, const std::string& in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return false;
  out->assign(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out->data();
  size_t dstLeft = out->size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  out->resize(out->size() - dstLeft);
  return r != size_t(-1) && srcLeft == 0;
}

std::string Utf32(const std::vector<unsigned int>& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 4);
}

std::vector<unsigned short> Utf16(const std::vector<unsigned int>& text) {
  std::vector<unsigned short> out;
  for (unsigned int c : text) {
    if (c > 0xFFFF) {
      out.push_back(static_cast<unsigned short>(0xD800 | (c - 0x10000) >> 10));
      out.push_back(static_cast<unsigned short>(0xDC00 | ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<unsigned short>(c));
    }
  }
  return out;
}

class Transcoders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(fAccess.AddPath(hosttest::SourcePath("tests/host/fixtures/cjk_codepages.ttf")), 1);
    ASSERT_EQ(fAccess.AddPath(hosttest::SourcePath("tests/host/fixtures/symbol_bytes.ttf")), 1);
    ASSERT_EQ(fAccess.AddPath(hosttest::SourcePath("tests/host/fixtures/mac_roman_only.ttf")), 1);
    fCJK = fAccess.FindFont("Zu Fixture cjk_codepages Regular");
    fSymbol = fAccess.FindFont("Zu Fixture symbol_bytes Regular");
    fMac = fAccess.FindFont("Zu Fixture mac_roman_only Regular");
    ASSERT_TRUE(fCJK && fSymbol && fMac);
  }
  zuhost::HostFontAccess fAccess;
  ZuFontDict *fCJK = nullptr, *fSymbol = nullptr, *fMac = nullptr;
};

}  // namespace

TEST_F(Transcoders, CodePagesOfTheOS2TableAndTheMacintoshCmaps) {
  std::vector<int> pages;
  for (int i = 0; i < fAccess.ZuGetNumCodePages(fCJK); ++i)
    pages.push_back(fAccess.ZuGetNthCodePage(fCJK, i));
  EXPECT_EQ(pages, (std::vector<int>{932, 936, 949, 950, 10001, 10002, 10003, 10025}));
  EXPECT_EQ(fAccess.ZuGetNthCodePage(fCJK, 8), 0);
  EXPECT_EQ(fAccess.ZuGetFontPlatform(fCJK), 1);
  EXPECT_EQ(fAccess.ZuGetFontPlatform(fMac), 2) << "only a Macintosh cmap, no code pages";
  EXPECT_EQ(fAccess.ZuGetNumCodePages(fMac), 1);
  EXPECT_EQ(fAccess.ZuGetNthCodePage(fMac, 0), 10000);
}

// Symbol and Macintosh-only fonts: their own bytes (encoding kinds 0, 1
// and 3, or none) map to glyphs through the cmap, every byte, 0x80-0x9F
// too; and glyphs back to bytes.
TEST_F(Transcoders, FontBytesMapThroughTheCmap) {
  for (ZuFontDict* font : {fSymbol, fMac}) {
    SCOPED_TRACE(font == fSymbol ? "symbol" : "Macintosh");
    for (int kind : {-1, 0, 1, 3}) {
      SCOPED_TRACE(kind);
      ZuEncoding* encoding = kind < 0 ? nullptr : fAccess.ZuGetEncoding(kind);
      std::string bytes;
      for (int b = kFirstByte; b <= 0xFF; ++b) bytes.push_back(char(b));
      std::vector<ZuRealGlyphPoint> glyphs(bytes.size());
      int count = int(glyphs.size());
      ASSERT_EQ(fAccess.ZuCharsToGlyphs(font, bytes.data(), int(bytes.size()), encoding, 0,
                                        glyphs.data(), &count),
                0);
      ASSERT_EQ(count, int(bytes.size()));
      for (int b = kFirstByte; b <= 0xFF; ++b)
        EXPECT_EQ(glyphs[size_t(b - kFirstByte)].fGlyphID, GlyphOfByte(b)) << std::hex << b;
    }
    ZuTranscoder* own = fAccess.ZuNewTranscoder(font, fAccess.ZuGetEncoding(3));
    ASSERT_NE(own, nullptr);
    for (int b : {0x20, 0x41, 0x80, 0x81, 0x8D, 0x9F, 0xFF}) {
      char out[2] = {};
      int length = 2;
      EXPECT_EQ(fAccess.ZuGlyphToChars(own, GlyphOfByte(b), out, &length, 0), 0) << b;
      EXPECT_EQ(length, 1);
      EXPECT_EQ(uint8_t(out[0]), b);
    }
    char out[2];
    int length = 2;
    EXPECT_NE(fAccess.ZuGlyphToChars(own, 0, out, &length, 0), 0) << "no byte for notdef";
    fAccess.ZuDisposeTranscoder(own);
  }
  // A symbol font's text is U+F000 + byte both ways.
  ZuTranscoder* toBytes = fAccess.ZuNewTranscoder(fSymbol, fAccess.ZuGetEncoding(1));
  const char16_t text[] = {0xF041, 0xF081, 0x0042, 0x4E00, 0xD83D, 0xDE00};
  int source = int(sizeof text), capacity = 8, written = 0;
  char bytes[8];
  EXPECT_EQ(fAccess.ZuTranscode(toBytes, text, &source, fAccess.ZuGetEncoding(13), bytes,
                                &capacity, &written, 1),
            0);
  EXPECT_EQ(std::string(bytes, size_t(written)), "\x41\x81\x42??");
  fAccess.ZuDisposeTranscoder(toBytes);
  ZuTranscoder* toText = fAccess.ZuNewTranscoder(fSymbol, fAccess.ZuGetUnicodeEncoding());
  char16_t back[4];
  source = 2;
  capacity = int(sizeof back);
  EXPECT_EQ(fAccess.ZuTranscode(toText, "\x41\x90", &source, fAccess.ZuGetEncoding(0), back,
                                &capacity, &written, 33),
            0);
  EXPECT_EQ(std::u16string(back, size_t(written / 2)), std::u16string(u"\uF041\uF090"));
  fAccess.ZuDisposeTranscoder(toText);
}

// A character the page cannot hold becomes one '?', also when it is a pair.
TEST_F(Transcoders, AnUnmappablePairIsOneQuestionMark) {
  ZuEncoding* page = fAccess.ZuNewCodePageEncoding(932);
  ZuTranscoder* tr = fAccess.ZuNewTranscoder(fCJK, page);
  const char16_t text[] = {0x0041, 0xD83D, 0xDE00, 0x0042};
  int source = int(sizeof text), capacity = 16, written = 0;
  char out[16];
  EXPECT_EQ(fAccess.ZuTranscode(tr, text, &source, fAccess.ZuGetEncoding(13), out, &capacity,
                                &written, 1),
            0);
  EXPECT_EQ(std::string(out, size_t(written)), "A?B");
  fAccess.ZuDisposeTranscoder(tr);
  fAccess.ZuDisposeEncoding(page);
}

namespace {

struct Page {
  int fCodePage;
  const char* fCharset;  // what glibc's iconv calls it
  const char* fSentence;
};

const Page kPages[] = {
    {932, "CP932", "日本語の文章を正しく変換できるか確かめます。カタカナもｶﾀｶﾅも。"},
    {936, "CP936", "中文的句子应该正确地转换，包括标点符号。"},
    {949, "CP949", "한국어 문장을 올바르게 변환하는지 확인합니다."},
    {950, "CP950", "繁體中文的句子應該正確地轉換，包括標點符號。"},
    {10001, "SHIFT_JIS", "日本語の文章を正しく変換できるか確かめます。"},
    {10002, "BIG5", "繁體中文的句子應該正確地轉換。"},
    {10003, "EUC-KR", "한국어 문장을 올바르게 변환합니다."},
    {10025, "GB2312", "中文的句子应该正确地转换。"},
};

std::vector<unsigned int> CodePointsOf(const char* utf8) {
  std::string out;
  if (!Iconv("UTF-32LE", "UTF-8", utf8, &out)) return {};
  return std::vector<unsigned int>(reinterpret_cast<const unsigned int*>(out.data()),
                                   reinterpret_cast<const unsigned int*>(out.data()) +
                                       out.size() / 4);
}

// The sentence and then every BMP character the charset maps and reads back
// as itself.
std::vector<unsigned int> TextFor(const Page& p) {
  std::vector<unsigned int> text = CodePointsOf(p.fSentence);
  for (unsigned int c = 0x20; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes, back;
    if (!Iconv(p.fCharset, "UTF-32LE", Utf32({c}), &bytes) ||
        !Iconv("UTF-32LE", p.fCharset, bytes, &back) || back != Utf32({c}))
      continue;
    text.push_back(c);
  }
  return text;
}

// A font context over the host, installed while the test runs.
struct Installed {
  explicit Installed(zuhost::HostFontAccess* access) : fContext(IZuFontContext::Create()) {
    fContext->Init(access, nullptr, nullptr, nullptr, nullptr);
    ZuvariSetFontContext(fContext);
  }
  ~Installed() {
    ZuvariSetFontContext(nullptr);
    IZuFontContext::Dispose(fContext);
  }
  IZuFontContext* fContext;
};

template <class U>
std::vector<unsigned int> ChunksBack(int cp, const std::string& bytes, int capacity) {
  std::vector<unsigned int> back;
  std::string copy = bytes;
  char* src = copy.data();
  int left = int(copy.size());
  std::vector<U> out(static_cast<size_t>(capacity));
  for (int guard = 0; left > 0 && guard <= int(bytes.size()); ++guard) {
    int n = capacity;
    int r = GetZuToUnicodeTranslator()->ChunkTranslate(0, cp, nullptr, src, left, out.data(), n);
    if (r != 0 || n <= 0) {
      ADD_FAILURE() << "chunk answer " << r << " with " << left << " bytes left";
      break;
    }
    for (int i = 0; i < n; ++i) {
      unsigned int u = out[size_t(i)];
      // 16-bit output: join the pairs to compare code points.
      if (sizeof(U) == 2 && !back.empty() && u >= 0xDC00 && u <= 0xDFFF &&
          back.back() >= 0xD800 && back.back() <= 0xDBFF)
        back.back() = 0x10000 + ((back.back() - 0xD800) << 10) + (u - 0xDC00);
      else
        back.push_back(u);
    }
  }
  return back;
}

}  // namespace

// The library's host path on the eight pages equals glibc's iconv: from
// Unicode in both widths (the font found by its code pages), lengths, and
// chunks back to Unicode at small and large capacities.
TEST_F(Transcoders, HostPagesAgainstIconv) {
  Installed installed(&fAccess);
  ZuFromUnicodeTranslator* from = GetZuFromUnicodeTranslator();
  for (const Page& p : kPages) {
    SCOPED_TRACE(p.fCharset);
    std::vector<unsigned int> text = TextFor(p);
    ASSERT_GT(text.size(), 1000u);
    std::string want;
    ASSERT_TRUE(Iconv(p.fCharset, "UTF-32LE", Utf32(text), &want));
    std::vector<unsigned short> text16 = Utf16(text);
    std::string got(want.size() + 8, '\0');
    int n = int(got.size());
    ASSERT_EQ(from->Translate(0, p.fCodePage, nullptr, text16.data(), int(text16.size()),
                              got.data(), n),
              0);
    got.resize(size_t(n));
    EXPECT_TRUE(got == want) << "16-bit text";
    got.assign(want.size() + 8, '\0');
    n = int(got.size());
    ASSERT_EQ(from->Translate(0, p.fCodePage, nullptr, text.data(), int(text.size()),
                              got.data(), n),
              0);
    got.resize(size_t(n));
    EXPECT_TRUE(got == want) << "32-bit text";
    EXPECT_EQ(from->GetTranslationLength(0, p.fCodePage, nullptr, text16.data(),
                                         int(text16.size())),
              int(want.size()));
    EXPECT_EQ(from->GetTranslationLength(0, p.fCodePage, nullptr, text.data(), int(text.size())),
              int(want.size()));

    // Back in chunks: the whole text at large capacities, the sentence and a
    // sample of every kind of byte sequence at small ones.
    for (int capacity : {64, int(text.size())}) {
      EXPECT_TRUE(ChunksBack<unsigned short>(p.fCodePage, want, capacity) == text) << capacity;
      EXPECT_TRUE(ChunksBack<unsigned int>(p.fCodePage, want, capacity) == text) << capacity;
    }
    std::vector<unsigned int> sample = CodePointsOf(p.fSentence);
    for (size_t i = 0; i < text.size(); i += 97) sample.push_back(text[i]);
    std::string sampleBytes;
    ASSERT_TRUE(Iconv(p.fCharset, "UTF-32LE", Utf32(sample), &sampleBytes));
    for (int capacity : {1, 2, 3}) {
      EXPECT_TRUE(ChunksBack<unsigned short>(p.fCodePage, sampleBytes, capacity) == sample)
          << capacity;
      EXPECT_TRUE(ChunksBack<unsigned int>(p.fCodePage, sampleBytes, capacity) == sample)
          << capacity;
    }
  }
}

// What the host puts for what the page cannot hold, and for bytes it cannot
// read.
TEST_F(Transcoders, HostSubstitutions) {
  Installed installed(&fAccess);
  const struct {
    int fCodePage;
    std::vector<unsigned int> fText;
    std::string fBytes;
  } toBytes[] = {
      {932, {0x41, 0x1F600, 0x42}, "A?B"},  // a pair is one character
      {949, {0x0E01}, "?"},                 // Thai in Korean
      {10025, {0x0E01, 0x41}, "?A"},        // Thai in simplified Chinese
      {10025, {0x00E9}, "\xA8\xA6"},        // but the pinyin e-acute is there
      {950, {0x3042}, "?"},                 // no kana in CP950
  };
  for (const auto& c : toBytes) {
    SCOPED_TRACE(c.fCodePage);
    char out[16];
    int n = 16;
    std::vector<unsigned int> text = c.fText;
    ASSERT_EQ(GetZuFromUnicodeTranslator()->Translate(0, c.fCodePage, nullptr, text.data(),
                                                      int(text.size()), out, n),
              0);
    EXPECT_EQ(std::string(out, size_t(n)), c.fBytes);
  }
  const struct {
    int fCodePage;
    std::string fBytes;
    std::vector<unsigned int> fText;
  } toText[] = {
      {932, "\x85\x40", {0xFFFD, 0x40}},  // an unassigned lead byte
      {949, "\xFF\x41", {0xFFFD, 0x41}},
  };
  for (const auto& c : toText) {
    SCOPED_TRACE(c.fCodePage);
    EXPECT_TRUE(ChunksBack<unsigned int>(c.fCodePage, c.fBytes, 16) == c.fText);
  }
  // Bytes that end inside a character: nothing moves although there is
  // room, which the library reports as invalid input.
  std::string cut = "\x93";
  char* src = cut.data();
  int left = 1;
  unsigned short out[8];
  int n = 8;
  EXPECT_EQ(GetZuToUnicodeTranslator()->ChunkTranslate(0, 932, nullptr, src, left, out, n),
            kTranscodeInvalidInput);
}
