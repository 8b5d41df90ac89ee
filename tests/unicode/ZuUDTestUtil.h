// Small helpers over ZuUDGetCharacterProperty for the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "zuvari/ZuUnicodeData.h"

namespace udtest {

struct Answer {
  int fResult;
  int fSize;
  std::vector<unsigned char> fBytes;  // the whole buffer after the call
};

// Queries with a buffer of bufferBytes bytes, pre-filled with 0xAB so that
// writes are visible.
inline Answer Query(unsigned cp, unsigned short selector, int bufferBytes = 256) {
  Answer a;
  a.fBytes.assign(bufferBytes > 0 ? bufferBytes : 0, 0xAB);
  a.fSize = bufferBytes;
  a.fResult = ZuUDGetCharacterProperty(cp, selector,
                                       a.fBytes.empty() ? nullptr : a.fBytes.data(),
                                       &a.fSize);
  return a;
}

// A UTF-32 list answer, without its terminator.
inline std::vector<uint32_t> List(unsigned cp, unsigned short selector) {
  Answer a = Query(cp, selector, 4096);
  std::vector<uint32_t> out(a.fResult == 0 ? a.fSize / 4 : 0);
  if (!out.empty()) std::memcpy(out.data(), a.fBytes.data(), a.fSize);
  return out;
}

inline std::string Name(unsigned cp) {
  Answer a = Query(cp, ZuUDName, 512);
  if (a.fResult != 0 || a.fSize == 0) return std::string();
  return std::string(reinterpret_cast<const char*>(a.fBytes.data()), a.fSize);
}

inline int U16(unsigned cp, unsigned short selector) {
  Answer a = Query(cp, selector, 2);
  uint16_t v;
  std::memcpy(&v, a.fBytes.data(), 2);
  return a.fResult == 0 ? v : -1;
}

// Whether the code point has a record of its own.
inline bool HasRecord(unsigned cp) {
  if (cp > kZuUDLastCodePoint) return false;
  const unsigned short* page = gUnicodeDatabaseMainTable[cp >> 8];
  return page && page[cp & 0xFF];
}

// The sequences of a full decomposition list.
inline std::vector<std::vector<uint32_t>> Sequences(const std::vector<uint32_t>& list) {
  std::vector<std::vector<uint32_t>> out(1);
  for (uint32_t c : list) {
    if (c == 1)
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  if (list.empty()) out.clear();
  return out;
}

}  // namespace udtest
