// Turns a host's text in UTF-32, UTF-16 or UTF-8 into the code points the
// composer takes, with index maps between the host's code units and the
// characters, and the run map that a substitution log's client-encoding
// queries read (load it with SubstitutionLog::AppendUTFMappingRange).
#pragma once

#include <cstdint>

#include "zuvari/ZuMem.h"
#include "zuvari/ZuVector.h"

class ZU_EXPORT ZuEncodingMap : public ZuClass {
 public:
  ZuEncodingMap() = default;
  ~ZuEncodingMap() = default;
  ZuEncodingMap(const ZuEncodingMap&) = delete;
  ZuEncodingMap& operator=(const ZuEncodingMap&) = delete;

  // Each Set replaces all five vectors. A null text or a negative count is
  // an empty text. Answers 0; or kTranscodeInvalidInput (4) at the first
  // invalid character, with the characters before it decoded and both index
  // maps ending there (see below); or kZuErrNoMemory (5) with all five
  // vectors empty.
  int SetUTF32(const unsigned int* text, int n);
  // n units, read in the host's byte order. A surrogate that is not part of
  // a lead-trail pair is invalid.
  int SetUTF16(const unsigned short* text, int n);
  // n bytes. Overlong forms, encoded surrogates, values above U+10FFFF,
  // stray continuation bytes and cut sequences are invalid.
  int SetUTF8(const char* text, int n);

  // Rebuilds the run map from the units per character; 0 or kZuErrNoMemory
  // (run map empty).
  int CompressUTFMapping();

  // Entries count << 4 | units: runs of count characters of units code
  // units each, in text order. Runs longer than kMaxRunLength characters
  // are split.
  const ZuVector<int32_t>& RunMap() const { return fRunMap; }
  // The code points.
  const ZuVector<unsigned int>& Text() const { return fText; }
  // Per character the index of its first unit, then one entry more: the
  // unit count (at an invalid character: its first unit).
  const ZuVector<int32_t>& CharToUnit() const { return fCharToUnit; }
  // Per unit the index of its character, then one entry more: the
  // character count.
  const ZuVector<int32_t>& UnitToChar() const { return fUnitToChar; }
  // Per character its number of code units (1-4).
  const ZuVector<uint8_t>& UnitsPerChar() const { return fUnitsPerChar; }

  // The longest run one run-map entry can hold.
  static constexpr int kMaxRunLength = (1 << 27) - 1;

 private:
  int Reserve(int units);
  void Empty();
  // Ends the maps after chars characters and units units and rebuilds the
  // run map; answers result, or kZuErrNoMemory.
  int Finish(int chars, int units, int result);

  ZuVector<int32_t> fRunMap;
  ZuVector<unsigned int> fText;
  ZuVector<int32_t> fCharToUnit;
  ZuVector<int32_t> fUnitToChar;
  ZuVector<uint8_t> fUnitsPerChar;
};
