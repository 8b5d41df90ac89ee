// The digit tables: digits 0-9, then percent, decimal and thousands
// separators.
#include "composer/CalyraScript.h"

namespace {
constexpr unsigned int kWesternTail[3] = {0x25, 0x2E, 0x2C};
constexpr unsigned int kArabicTail[3] = {0x66A, 0x66B, 0x66C};

// Ten consecutive digits from zero, then the tail.
struct DigitTable {
  unsigned int fCodes[13];
};
constexpr DigitTable Consecutive(unsigned int zero, const unsigned int* tail) {
  DigitTable t{};
  for (int i = 0; i < 10; ++i) t.fCodes[i] = zero + unsigned(i);
  for (int i = 0; i < 3; ++i) t.fCodes[10 + i] = tail[i];
  return t;
}

constexpr DigitTable kHindi = Consecutive(0x660, kArabicTail);
// Farsi keeps the Arabic-Indic 0-3 and 7-9 and the Extended forms of 4-6.
constexpr DigitTable kFarsi = {{0x660, 0x661, 0x662, 0x663, 0x6F4, 0x6F5,
                                0x6F6, 0x667, 0x668, 0x669, 0x66A, 0x66B,
                                0x66C}};
constexpr DigitTable kFullFarsi = Consecutive(0x6F0, kArabicTail);

// Sets 5-18: Thai, Lao, then the native digits of the Indic, Tibetan,
// Khmer and Burmese scripts.
constexpr unsigned int kNativeZeros[14] = {
    0xE50, 0xED0, 0x966, 0x9E6, 0xA66, 0xAE6, 0xB66,
    0xBE6, 0xC66, 0xCE6, 0xD66, 0xF20, 0x17E0, 0x1040};
constexpr DigitTable Native(int i) {
  return Consecutive(kNativeZeros[i], kWesternTail);
}
constexpr DigitTable kNative[14] = {Native(0), Native(1),  Native(2),
                                    Native(3), Native(4),  Native(5),
                                    Native(6), Native(7),  Native(8),
                                    Native(9), Native(10), Native(11),
                                    Native(12), Native(13)};
}  // namespace

const unsigned int ZuScript::gDefaultDigitSet[13] = {
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x25, 0x2E, 0x2C};

const unsigned int* ZuDigitTable(ZuDigitSet set) {
  switch (set) {
    case kZuDigitsHindi:
      return kHindi.fCodes;
    case kZuDigitsFarsi:
      return kFarsi.fCodes;
    case kZuDigitsFullFarsi:
      return kFullFarsi.fCodes;
    default:
      break;
  }
  if (set >= kZuDigitsThai && set <= kZuDigitsBurmese)
    return kNative[set - kZuDigitsThai].fCodes;
  return ZuScript::gDefaultDigitSet;
}
