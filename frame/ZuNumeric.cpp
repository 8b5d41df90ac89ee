#include "zuvari/ZuNumeric.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
// Magnitude of a 32-bit value as unsigned, so that -2^31 has one too.
uint32_t Magnitude(int v) {
  return v < 0 ? 0u - uint32_t(v) : uint32_t(v);
}
int Signed(uint32_t magnitude, bool negative) {
  uint32_t bits = negative ? 0u - magnitude : magnitude;
  int out;
  std::memcpy(&out, &bits, sizeof out);
  return out;
}
}  // namespace

int ZuFixedMul(int a, int b) {
  bool negative = (a < 0) != (b < 0);
  uint32_t ma = Magnitude(a), mb = Magnitude(b);
  uint32_t aH = ma >> 16, aL = ma & 0xFFFF, bH = mb >> 16, bL = mb & 0xFFFF;
  uint32_t result = ((aH * bH) << 16) + aH * bL + aL * bH + ((aL * bL) >> 16);
  return Signed(result, negative);
}

int ZuFixedDiv(int a, int b) {
  const uint32_t kMax = 0x7FFFFFFF;
  uint32_t neg = (a < 0) != (b < 0) ? 1 : 0;
  if (a == 0) return b != 0 ? 0 : int(kMax);
  if (b == 0) return Signed(kMax + neg, false);
  uint32_t ma = Magnitude(a), mb = Magnitude(b);
  uint32_t q = ma / mb, r = ma % mb;
  if (q >= 0x8000) return Signed(kMax + neg, false);
  uint32_t result = q << 16;
  if (r == 0) return Signed(result, neg != 0);
  if (r < 0x8000) {
    r <<= 16;
    result += r / mb;
    r %= mb;
  } else {
    // r << 16 would overflow: take the fraction bits one at a time. r < mb
    // here, so 2r fits 32 bits. A doubled remainder equal to the divisor
    // takes its bit at once, so that r stays below mb even when mb is 2^31.
    for (uint32_t bit = 0x8000; bit != 0; bit >>= 1) {
      r <<= 1;
      if (r >= mb) {
        result += bit;
        r -= mb;
      }
    }
  }
  if (uint64_t(r) * 2 > mb) result += 1;
  return Signed(result, neg != 0);
}

float ZuFloatAbs(float x) {
  if (x >= 0) return x;
  return -x;
}

float ZuFloatMax(float a, float b) { return a >= b ? a : b; }

float ZuFloatSqrt(float x) { return float(std::sqrt(double(x))); }
float ZuFloatATan(float x) { return float(std::atan(double(x))); }
float ZuFloatCos(float x) { return float(std::cos(double(x))); }
