// Shared helpers of the legacy Arabic encoding tests.
#pragma once

#include <string>
#include <vector>

#include "encodings/ZuLegacyArabic.h"
#include "encodings/generated/ZuLegacyArabicTables.h"
#include "zuvari/ZuTranslator.h"

namespace arabic {

constexpr int kMac = 10100, kWin = 10101, kFendri = 10103;

using Units = std::vector<unsigned int>;

// The logical text of a record: its stored units, or its key.
inline Units TextOf(const ZuLegacyArabicMapping& r) {
  if (!r.fText) return {r.fUnicode};
  Units out;
  for (const unsigned char* t = r.fText; t[0] || t[1]; t += 2)
    out.push_back(unsigned(t[0]) << 8 | t[1]);
  return out;
}

// What the text reads as without the private-use flag.
inline Units Folded(Units text) {
  for (unsigned int& u : text)
    if (u >= 0xF000 && u <= 0xF3FF) u &= 0xFF;
  return text;
}

struct Decoded {
  int fResult;
  Units fText;
};

// The whole byte string through the to-Unicode translator, 32-bit output.
inline Decoded Decode(int codePage, const std::string& bytes, int flags = 0) {
  std::vector<unsigned int> out(bytes.size() * 40 + 1);
  int n = int(out.size());
  std::string copy = bytes;
  int r = GetZuToUnicodeTranslator()->Translate(flags, codePage, nullptr,
                                                copy.data(), int(copy.size()),
                                                out.data(), n);
  if (n > int(out.size())) n = int(out.size());
  out.resize(size_t(n < 0 ? 0 : n));
  return {r, out};
}

inline std::string Hex(const Units& text) {
  std::string s;
  char buf[16];
  for (unsigned int u : text) {
    std::snprintf(buf, sizeof buf, "%s%04X", s.empty() ? "" : " ", u);
    s += buf;
  }
  return s;
}

inline std::string HexBytes(const std::string& bytes) {
  std::string s;
  char buf[8];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", b);
    s += buf;
  }
  return s;
}

}  // namespace arabic
