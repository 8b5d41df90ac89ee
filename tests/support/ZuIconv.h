// glibc's iconv as an oracle: whole buffers, and single bytes of 8-bit
// pages. Header only: the shared-library tests use it too.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>

namespace zutest {

constexpr int kNoValue = -2;  // iconv cannot decode the byte

// in converted from one iconv name to another; false when iconv lacks a
// name or fails on the input.
inline bool IconvConvert(const char* to, const char* from, const std::string& in,
                         std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return false;
  out.assign(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  char* dst = out.data();
  size_t srcLeft = in.size(), dstLeft = out.size();
  bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1) &&
            iconv(cd, nullptr, nullptr, &dst, &dstLeft) != size_t(-1) &&
            srcLeft == 0;
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return ok;
}

// The code point iconv decodes one byte to under name, kNoValue when it
// cannot; false when iconv lacks the name.
inline bool IconvDecodeByte(const std::string& name, uint8_t byte, int& value) {
  iconv_t probe = iconv_open("UTF-32LE", name.c_str());
  if (probe == iconv_t(-1)) return false;
  iconv_close(probe);
  std::string out;
  value = kNoValue;
  if (IconvConvert("UTF-32LE", name.c_str(), std::string(1, char(byte)), out) &&
      out.size() == 4) {
    const auto* b = reinterpret_cast<const uint8_t*>(out.data());
    value = int(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
  }
  return true;
}

}  // namespace zutest
