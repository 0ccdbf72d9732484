#include "GmMath.h"

#include "GmVec.h"

#include <bit>
#include <cmath>

u32 GmReal_ToHalf(u32 floatBits)
{
    const u32 sign = (floatBits >> 16) & 0x8000u;
    const u32 biasedExponent = (floatBits >> 23) & 0xFFu;
    const s32 e = static_cast<s32>(biasedExponent) - 112; // rebias 127 -> 15
    u32 mantissa = floatBits & 0x7FFFFFu;

    if (e <= 0) {
        // Below the half's normal range: a subnormal half down to 2^-25,
        // which rounds up to the smallest one; anything smaller is 0.
        if (biasedExponent <= 101)
            return 0;
        u32 m = (mantissa | 0x800000u) >> (1 - e);
        m += 0x1000u; // round half up at bit 13
        return sign | (m >> 13);
    }
    if (biasedExponent == 0xFFu) {
        if (mantissa == 0)
            return sign | 0x7C00u;
        // Keep a NaN a NaN when its payload lies below the half's mantissa.
        u32 payload = mantissa >> 13;
        if (payload == 0)
            payload = 1;
        return sign | 0x7C00u | payload;
    }
    mantissa += 0x1000u; // round half up at bit 13
    u32 exponent = static_cast<u32>(e);
    if (mantissa & 0x800000u) {
        mantissa = 0;
        ++exponent;
    }
    if (exponent > 30)
        return sign | 0x7C00u;
    return sign | (exponent << 10) | (mantissa >> 13);
}

bool GmReal_SafeDivide(f32* out, f32 a, f32 b)
{
    constexpr f32 kQuotientLimit = std::bit_cast<f32>(0x758637BCu); // 3.4028233e32
    if (std::fabs(b) < 1.0f && std::fabs(a) >= std::fabs(b) * kQuotientLimit)
        return false;
    *out = a / b;
    return true;
}

bool GmReal_IsFinite(f32 x)
{
    return std::isfinite(x);
}

bool Math_IsPowerOfTwo(u32 n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

bool GmMath_SolveQuadratic(f32* r0, f32* r1, f32 a, f32 b, f32 c)
{
    if (std::fabs(a) < GmTol_Relative) {
        if (std::fabs(b) >= GmTol_Relative) {
            *r0 = *r1 = -c / b;
            return true;
        }
        if (std::fabs(c) < GmTol_Relative) {
            *r0 = *r1 = 0.0f;
            return true;
        }
        return false;
    }
    const f32 d = b * b - 4.0f * a * c;
    if (!(d >= 0.0f))
        return false; // negative or NaN
    const f32 s = std::sqrt(d);
    const f32 twoA = 2.0f * a;
    const f32 low = (-b - s) / twoA;
    const f32 high = (-b + s) / twoA;
    // Dividing by a negative 2a swaps the order of the two roots.
    *r0 = a > 0.0f ? low : high;
    *r1 = a > 0.0f ? high : low;
    return true;
}
