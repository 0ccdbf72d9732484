/*
 * Builds and combines plane rotations; Rotate goes through PreMultiply, so each turn is applied
 * after those already held.
 */
#include "GmMat2.h"

#include <cmath>

void GmMat2::SetIdentity()
{
    *this = {1.0f, 0.0f, 0.0f, 1.0f};
}

void GmMat2::SetRotation(f32 angle)
{
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    *this = {c, s, -s, c};
}

// SetRotation(a) followed by Rotate(b) leaves the matrix of SetRotation(a - b), up to rounding.
void GmMat2::Rotate(f32 angle)
{
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    PreMultiply({c, -s, s, c});
}

void GmMat2::PreMultiply(const GmMat2& a)
{
    // Copy first: a may be this matrix.
    const GmMat2 b = *this;
    const GmMat2 l = a;
    m00 = l.m00 * b.m00 + l.m01 * b.m10;
    m01 = l.m00 * b.m01 + l.m01 * b.m11;
    m10 = l.m10 * b.m00 + l.m11 * b.m10;
    m11 = l.m10 * b.m01 + l.m11 * b.m11;
}
