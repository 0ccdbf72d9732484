#pragma once
// 2x2 matrix of floats, row by row: the rotation part of the 2-D isometry GmIso3.
// A matrix transforms a column vector: x' = m00 x + m01 y.

#include "ClassicTypes.h"

struct GmMat2 {
    f32 m00, m01, m10, m11;

    void SetIdentity();
    // {cos, sin, -sin, cos}.
    void SetRotation(f32 angle);
    // this = [[cos, -sin], [sin, cos]] x this: undoes SetRotation of the same angle.
    void Rotate(f32 angle);
    // this = a x this.
    void PreMultiply(const GmMat2& a);
};

static_assert(sizeof(GmMat2) == 16, "GmMat2 is 4 raw floats");
