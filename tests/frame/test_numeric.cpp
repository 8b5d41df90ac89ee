/*
 * Holds fixed-point multiply and divide, and a few float helpers, to exact results. Fixed values
 * are ints with 16 fraction bits, so 65536 stands for 1.0. Multiplication truncates toward zero,
 * while division rounds to nearest with ties toward zero and saturates where an int cannot hold
 * the quotient. The tables cover chosen edges, and a second division test derives its expected
 * values in 64 bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zuvari/ZuNumeric.h"

TEST(Numeric, FixedMul) {
  struct Case {
    int a, b, expected;
  } cases[] = {
      {98304, 131072, 196608},   // 1.5 x 2.0
      {-65536, 32768, -32768},   // -1 x 0.5
      {1, 1, 0},                 // the fraction truncates
      {-1, 1, 0},
      {65536, 65536, 65536},
      {-98304, -131072, 196608},
      {0x7FFFFFFF, 65536, 0x7FFFFFFF},
      {int(0x80000000u), 65536, int(0x80000000u)},  // -2^31 has a magnitude too
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZuFixedMul(c.a, c.b), c.expected) << c.a << " x " << c.b;
}

TEST(Numeric, FixedDiv) {
  struct Case {
    int a, b, expected;
  } cases[] = {
      {65536, 196608, 21845},       // 1/3
      {131072, 196608, 43691},      // 2/3
      {1, 2, 32768},
      {3, 131072, 1},               // 1.5 raw units: halves round toward zero
      {-3, 131072, -1},
      {2147418112, 65536, 2147418112},
      {65536, 0, 2147483647},
      {-65536, 0, int(0x80000000u)},
      {0, 0, 2147483647},
      {0, 5, 0},
      {int(0x80000000u), 65536, int(0x80000000u)},
      {65536, 1, 2147483647},       // quotient overflows
      {-65536, 1, int(0x80000000u)},
      {0x7FFFFFFF, 0x7FFFFFFE, 65536},  // remainder too large to shift
      {196608, 65536, 196608},
      {-196608, 65536, -196608},
      {65536, -65536, -65536},
      // A divisor of -2^31 has a magnitude too.
      {int(0x80000000u), int(0x80000000u), 65536},
      {0x40000000, int(0x80000000u), -32768},   // 2^30 / -2^31 = -0.5
      {-0x40000000, int(0x80000000u), 32768},
      {65536, int(0x80000000u), -2},
      {0x7FFFFFFF, int(0x80000000u), -65536},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZuFixedDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(Numeric, FixedDivAgreesWithRoundedDivisionOnLargeRemainders) {
  // Divisors above 0x8000 with remainders above 0x8000 take the bitwise
  // path; compare with exact 64-bit arithmetic (round half toward zero).
  for (int64_t a : {100000LL, 1234567LL, 2000000000LL})
    for (int64_t b : {40000LL, 99999LL, 1000003LL}) {
      // A whole part of 0x8000 or more does not fit in 16.16, so such a pair is skipped:
      // 2000000000 / 40000 is 50000.
      if (a / b >= 0x8000) continue;
      int64_t num = a << 16;
      int64_t q = num / b, r = num % b;
      // The operands are positive, so the strict comparison leaves a tie at the lower value. For
      // 100000 / 99999, q and r are both 65536; twice r exceeds b, which gives 65537.
      if (2 * r > b) ++q;
      EXPECT_EQ(ZuFixedDiv(int(a), int(b)), int(q)) << a << " / " << b;
    }
}

TEST(Numeric, FloatHelpers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With a NaN on either side the second argument comes back, so the order of the arguments
  // matters.
  EXPECT_EQ(ZuFloatMax(nan, 1.0f), 1.0f);
  EXPECT_TRUE(std::isnan(ZuFloatMax(1.0f, nan)));
  EXPECT_EQ(ZuFloatMax(2.0f, 1.0f), 2.0f);
  float negZero = ZuFloatAbs(-0.0f);
  EXPECT_EQ(negZero, 0.0f);
  EXPECT_TRUE(std::signbit(negZero)) << "-0 compares equal to 0 and comes back as is";
  EXPECT_EQ(ZuFloatAbs(-2.5f), 2.5f);
  // A NaN comes back with its sign flipped, as from x >= 0 ? x : -x, since no ordered comparison
  // with NaN holds.
  EXPECT_FALSE(std::signbit(ZuFloatAbs(-nan)));
  EXPECT_TRUE(std::signbit(ZuFloatAbs(nan)));
  EXPECT_EQ(ZuFloatSqrt(2.0f), float(std::sqrt(2.0)));
  EXPECT_EQ(ZuFloatATan(1.0f), float(std::atan(1.0)));
  EXPECT_EQ(ZuFloatCos(0.5f), float(std::cos(0.5)));
}
