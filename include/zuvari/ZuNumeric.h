// 16.16 fixed-point arithmetic and thin float helpers.
#pragma once

#include "zuvari/ZuExport.h"

// 16.16 fixed point: a signed 32-bit integer n stands for n / 65536.
// Multiplication truncates toward zero and wraps on overflow.
ZU_EXPORT int ZuFixedMul(int a, int b);
// Division rounds to nearest (an exact half toward zero); overflow and
// division by zero give 0x7FFFFFFF, or 0x80000000 when the signs differ.
ZU_EXPORT int ZuFixedDiv(int dividend, int divisor);

// The argument when >= 0, else the argument with its sign bit flipped.
ZU_EXPORT float ZuFloatAbs(float x);
// The first argument when >= the second, else the second.
ZU_EXPORT float ZuFloatMax(float a, float b);
ZU_EXPORT float ZuFloatSqrt(float x);
ZU_EXPORT float ZuFloatATan(float x);
ZU_EXPORT float ZuFloatCos(float x);

// Marks a variable as used.
template <class T>
inline void ZuUNUSED(T const volatile&) {}
