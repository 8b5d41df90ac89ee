// Where the library's 8-bit pages knowingly decode otherwise than glibc's
// iconv under the page's standard name. Header only: the shared-library
// tests use it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZuIconv.h"

namespace zutest {

constexpr int kSelfValue = -1;  // the byte gives U+00bb

// Bytes first..last give value (step 0), or value, value + 1, ... (step
// 1), or each itself (kSelfValue).
struct ByteChange {
  int first, last;
  int value;
  int step = 0;
};

struct PageDeviations {
  int codePage;
  std::vector<ByteChange> changes;
  // What a byte gives that iconv cannot decode and no change names;
  // kNoValue: every such byte must be named.
  int undefinedValue = kNoValue;
  // Decodes with the values of this iconv name instead ("" for none).
  const char* valuesOf = "";
};

// The documented differences of the pages iconv knows.
inline const std::vector<PageDeviations>& CodePageDeviations() {
  static const std::vector<PageDeviations> pages = {
      {20127, {{0x80, 0xFF, 0x0000, 1}}},
      {1250, {{0x81, 0x81, kSelfValue}, {0x83, 0x83, kSelfValue},
              {0x88, 0x88, kSelfValue}, {0x90, 0x90, kSelfValue},
              {0x98, 0x98, kSelfValue}}},
      {1251, {{0x98, 0x98, kSelfValue}}},
      {1252, {{0x81, 0x81, kSelfValue}, {0x8D, 0x8D, kSelfValue},
              {0x8F, 0x90, kSelfValue}, {0x9D, 0x9D, kSelfValue}}},
      {1253, {{0x81, 0x81, kSelfValue}, {0x88, 0x88, kSelfValue},
              {0x8A, 0x8A, kSelfValue}, {0x8C, 0x90, kSelfValue},
              {0x98, 0x98, kSelfValue}, {0x9A, 0x9A, kSelfValue},
              {0x9C, 0x9F, kSelfValue}, {0xAA, 0xAA, 0xF8F9},
              {0xD2, 0xD2, 0xF8FA}, {0xFF, 0xFF, 0xF8FB}}},
      {1254, {{0x81, 0x81, kSelfValue}, {0x8D, 0x90, kSelfValue},
              {0x9D, 0x9E, kSelfValue}}},
      {1255, {{0x81, 0x81, kSelfValue}, {0x8A, 0x8A, kSelfValue},
              {0x8C, 0x90, kSelfValue}, {0x9A, 0x9A, kSelfValue},
              {0x9C, 0x9F, kSelfValue}, {0xCA, 0xCA, 0x05BA},
              {0xD9, 0xDF, 0xF88D, 1}, {0xFB, 0xFB, 0xF894},
              {0xFC, 0xFC, 0xF895}, {0xFF, 0xFF, 0xF896}}},
      {1256, {}},
      {1257, {{0x81, 0x81, kSelfValue}, {0x83, 0x83, kSelfValue},
              {0x88, 0x88, kSelfValue}, {0x8A, 0x8A, kSelfValue},
              {0x8C, 0x8C, kSelfValue}, {0x90, 0x90, kSelfValue},
              {0x98, 0x98, kSelfValue}, {0x9A, 0x9A, kSelfValue},
              {0x9C, 0x9C, kSelfValue}, {0x9F, 0x9F, kSelfValue},
              {0xA1, 0xA1, 0xF8FC}, {0xA5, 0xA5, 0xF8FD}}},
      {20866, {}},
      {21866, {{0xAE, 0xAE, 0x045E}, {0xBE, 0xBE, 0x040E}}},
      {88591, {}},
      {88592, {{0x80, 0x9F, 0xFFFD}}},
      {88593, {{0xA5, 0xA5, 0xFFFD}, {0xAE, 0xAE, 0xFFFD},
               {0xBE, 0xBE, 0xFFFD}, {0xC3, 0xC3, 0xFFFD},
               {0xD0, 0xD0, 0xFFFD}, {0xE3, 0xE3, 0xFFFD},
               {0xF0, 0xF0, 0xFFFD}}},
      {88594, {}},
      {88595, {{0x80, 0x9F, 0xFFFD}}},
      {88596, {{0x80, 0x9F, 0xFFFD}}, 0xFFFD},
      {88597, {{0x80, 0x9F, 0xFFFD}, {0xA4, 0xA5, 0xFFFD},
               {0xAA, 0xAA, 0xFFFD}, {0xAE, 0xAE, 0xFFFD},
               {0xD2, 0xD2, 0xFFFD}, {0xFF, 0xFF, 0xFFFD}}},
      {88598, {{0x80, 0x9F, 0xFFFD}, {0xAF, 0xAF, 0x203E},
               {0xFD, 0xFE, 0xFFFD}}, 0xFFFD},
      {88599, {{0x80, 0x9F, 0xFFFD}}},
      {885910, {}},
      {885913, {}},
      // The Baltic values under the ISO 8859-15 name.
      {885915, {}, kNoValue, "ISO-8859-13"},
      {885916, {{0x80, 0x9F, 0xFFFD}}},
  };
  return pages;
}

inline const PageDeviations* DeviationsOf(int codePage) {
  for (const PageDeviations& p : CodePageDeviations())
    if (p.codePage == codePage) return &p;
  return nullptr;
}

// What the library should decode byte to: iconv's value under name (or
// under the page's valuesOf name) unless a change names the byte. Answers
// kNoValue when neither says; false when iconv lacks a name.
inline bool ExpectedByteValue(const std::string& name, const PageDeviations* page,
                              uint8_t byte, int& value) {
  std::string reference = page && *page->valuesOf ? page->valuesOf : name;
  if (!IconvDecodeByte(reference, byte, value)) return false;
  if (!page) return true;
  for (const ByteChange& c : page->changes)
    if (byte >= c.first && byte <= c.last)
      value = c.value == kSelfValue ? byte : c.value + c.step * (byte - c.first);
  if (value == kNoValue) value = page->undefinedValue;
  return true;
}

}  // namespace zutest
