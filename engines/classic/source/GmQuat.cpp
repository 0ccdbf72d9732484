/*
 * Converts matrices and angle triples to quaternions, in the sign convention that
 * GmMat3::SetFromQuat reads back.
 */
#include "GmQuat.h"

#include <cmath>

void GmQuat::SetFromMat3(const GmMat3& matrix)
{
    const f32 trace = matrix.m00 + matrix.m11 + matrix.m22;
    if (trace > 0.0f) {
        // For a rotation d is 2 * abs(w), and here above 1, so the division is harmless: the
        // identity has trace 3, d = 2 and w = 1.
        const f32 d = std::sqrt(trace + 1.0f);
        const f32 s = 0.5f / d;
        w = d * 0.5f;
        x = (matrix.m21 - matrix.m12) * s;
        y = (matrix.m02 - matrix.m20) * s;
        z = (matrix.m10 - matrix.m01) * s;
        return;
    }
    // Start from the largest diagonal element, the one whose component is
    // farthest from zero, so that d stays away from 0.
    const f32 m[3][3] = {
        {matrix.m00, matrix.m01, matrix.m02},
        {matrix.m10, matrix.m11, matrix.m12},
        {matrix.m20, matrix.m21, matrix.m22},
    };
    u32 i = matrix.m00 >= matrix.m11 ? 0 : 1;
    if (matrix.m22 > m[i][i])
        i = 2;
    // Keeping i, j, k cyclic gives w its right sign.
    const u32 j = (i + 1) % 3;
    const u32 k = (j + 1) % 3;
    const f32 d = std::sqrt(m[i][i] - (m[k][k] + m[j][j]) + 1.0f);
    const f32 s = 0.5f / d;
    f32 v[3];
    v[i] = d * 0.5f;
    v[j] = (m[i][j] + m[j][i]) * s;
    v[k] = (m[i][k] + m[k][i]) * s;
    w = (m[k][j] - m[j][k]) * s;
    x = v[0];
    y = v[1];
    z = v[2];
}

// Turns by b about X, then c about Z, then a about Y. The result is negated as a whole, so zero
// angles give w = -1, still the identity rotation.
void GmQuat::SetFromEuler(f32 a, f32 b, f32 c)
{
    const f32 sa = std::sin(a * 0.5f), ca = std::cos(a * 0.5f);
    const f32 sb = std::sin(b * 0.5f), cb = std::cos(b * 0.5f);
    const f32 sc = std::sin(c * 0.5f), cc = std::cos(c * 0.5f);
    w = sa * sb * sc - ca * cb * cc;
    x = -(sa * cb * sc + ca * sb * cc);
    y = -(ca * sb * sc + sa * cb * cc);
    z = sa * sb * cc - ca * cb * sc;
}
