// Every scalar value against the C library's converter.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "zuvari/ZuTranslator.h"

namespace {

// Converts everything in one call. Failure comes back as a short text in angle brackets, which
// callers must tell apart from real output.
std::string IconvConvert(const char* to, const char* from,
                         const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return "<iconv_open failed>";
  // Four input bytes per character become at most four output bytes in the encodings used here, so
  // this cannot run short.
  std::string out(in.size() * 2 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == size_t(-1) || srcLeft != 0) return "<iconv failed>";
  // iconv lowers dstLeft as it writes, so the difference is the number of bytes produced.
  out.resize(out.size() - dstLeft);
  return out;
}

std::vector<unsigned int> AllScalars() {
  std::vector<unsigned int> v;
  // Surrogates are not scalar values and a strict converter rejects them. That leaves 1,114,112 -
  // 2,048 = 1,112,064 values.
  for (unsigned int c = 0; c <= 0x10FFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) v.push_back(c);
  return v;
}

}  // namespace

TEST(AgainstIconv, EveryScalarValueBothWays) {
  std::vector<unsigned int> scalars = AllScalars();
  // Reads the integers' memory as UTF-32LE, which holds only on a little-endian machine with
  // 4-byte unsigned int.
  std::string utf32(reinterpret_cast<const char*>(scalars.data()),
                    scalars.size() * 4);
  struct Page {
    int cp;
    const char* iconvName;
  };
  for (Page page : {Page{65001, "UTF-8"}, Page{1200, "UTF-16LE"},
                    Page{1201, "UTF-16BE"}}) {
    SCOPED_TRACE(page.iconvName);
    std::string expected = IconvConvert(page.iconvName, "UTF-32LE", utf32);
    // Also catches the failure texts, which are far shorter than 1000 bytes, and prints them.
    ASSERT_GT(expected.size(), 1000u) << expected;

    // The call without a buffer only measures; its count then serves as the exact capacity of the
    // second call.
    int n = 0;
    ZuFromUnicodeTranslator* from = GetZuFromUnicodeTranslator();
    ASSERT_EQ(from->Translate(0, page.cp, nullptr, scalars.data(),
                              int(scalars.size()), nullptr, n), 0);
    ASSERT_EQ(n, int(expected.size()));
    std::string ours(n, '\0');
    ASSERT_EQ(from->Translate(0, page.cp, nullptr, scalars.data(),
                              int(scalars.size()), ours.data(), n), 0);
    EXPECT_TRUE(ours == expected);

    // Decoding the converter's bytes gives back every scalar value, in
    // 32-bit code points and in UTF-16 units.
    ZuToUnicodeTranslator* to = GetZuToUnicodeTranslator();
    std::vector<unsigned int> back(scalars.size());
    int m = int(back.size());
    ASSERT_EQ(to->Translate(0, page.cp, nullptr, expected.data(),
                            int(expected.size()), back.data(), m), 0);
    EXPECT_EQ(m, int(scalars.size()));
    EXPECT_TRUE(back == scalars);

    std::string utf16 = IconvConvert("UTF-16LE", "UTF-32LE", utf32);
    // 63,488 single units plus 1,048,576 pairs make 2,160,640 units, again an exact fit.
    std::vector<unsigned short> units(utf16.size() / 2);
    int k = int(units.size());
    ASSERT_EQ(to->Translate(0, page.cp, nullptr, expected.data(),
                            int(expected.size()), units.data(), k), 0);
    EXPECT_EQ(k, int(units.size()));
    EXPECT_EQ(std::memcmp(units.data(), utf16.data(), utf16.size()), 0);
  }
}
