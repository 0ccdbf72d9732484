#pragma once
// Scalar helpers of the math and geometry code: float to half, safe division,
// finiteness, powers of two and the quadratic solver.

#include "ClassicTypes.h"

// Half-precision bits (in the low 16 bits of the result) of the IEEE single
// whose bits are floatBits. Rounds half up; values too small for a half
// subnormal give 0 without their sign, and too large ones give infinity.
u32 GmReal_ToHalf(u32 floatBits);

// out = a / b and true, unless the quotient would overflow: false when
// abs(b) < 1 and abs(a) >= abs(b) * 3.4028233e32 (0 / 0 included).
bool GmReal_SafeDivide(f32* out, f32 a, f32 b);

// False for NaN and the infinities.
bool GmReal_IsFinite(f32 x);

// True when n is not 0 and has a single bit set.
bool Math_IsPowerOfTwo(u32 n);

// Real roots of a x^2 + b x + c = 0 with *r0 <= *r1. A (nearly) linear equation
// gives its root twice, 0 = 0 gives 0 twice. False without real roots, or for
// a (nearly) constant non-zero equation.
bool GmMath_SolveQuadratic(f32* r0, f32* r1, f32 a, f32 b, f32 c);
