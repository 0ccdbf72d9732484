/*
 * Builds, multiplies, inverts and applies 3x3 matrices held as plain floats. Both products go
 * through one helper working on copies, while Invert and IsMirrored rest on Determinant.
 * SetFromDirUp and Orthonormalize answer degenerate input with the identity and report nothing, so
 * a caller that must notice it has to test beforehand; Invert alone returns a failure.
 */
#include "GmMat3.h"

#include "GmQuat.h"

#include <cmath>

void GmMat3::SetIdentity()
{
    *this = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

void GmMat3::Copy(const GmMat3& other)
{
    *this = other;
}

void GmMat3::Transpose()
{
    const GmMat3 m = *this;
    *this = {m.m00, m.m10, m.m20, m.m01, m.m11, m.m21, m.m02, m.m12, m.m22};
}

void GmMat3::SetTransposed(const GmMat3& other)
{
    *this = other;
    Transpose();
}

void GmMat3::Scale(f32 s)
{
    m00 *= s; m01 *= s; m02 *= s;
    m10 *= s; m11 *= s; m12 *= s;
    m20 *= s; m21 *= s; m22 *= s;
}

// l x r, written out; both operands are copies so the result may replace either.
static GmMat3 Product(const GmMat3 l, const GmMat3 r)
{
    GmMat3 p;
    p.m00 = l.m00 * r.m00 + l.m01 * r.m10 + l.m02 * r.m20;
    p.m01 = l.m00 * r.m01 + l.m01 * r.m11 + l.m02 * r.m21;
    p.m02 = l.m00 * r.m02 + l.m01 * r.m12 + l.m02 * r.m22;
    p.m10 = l.m10 * r.m00 + l.m11 * r.m10 + l.m12 * r.m20;
    p.m11 = l.m10 * r.m01 + l.m11 * r.m11 + l.m12 * r.m21;
    p.m12 = l.m10 * r.m02 + l.m11 * r.m12 + l.m12 * r.m22;
    p.m20 = l.m20 * r.m00 + l.m21 * r.m10 + l.m22 * r.m20;
    p.m21 = l.m20 * r.m01 + l.m21 * r.m11 + l.m22 * r.m21;
    p.m22 = l.m20 * r.m02 + l.m21 * r.m12 + l.m22 * r.m22;
    return p;
}

void GmMat3::MultiplyRight(const GmMat3& b)
{
    *this = Product(*this, b);
}

void GmMat3::SetProduct(const GmMat3& a, const GmMat3& b)
{
    *this = Product(b, a);
}

f32 GmMat3::Determinant() const
{
    // Expanded along the first column with the same cofactors Invert uses.
    const f32 c00 = m11 * m22 - m12 * m21;
    const f32 c01 = m02 * m21 - m01 * m22;
    const f32 c02 = m01 * m12 - m02 * m11;
    return m00 * c00 + m10 * c01 + m20 * c02;
}

// The limit is absolute and the determinant grows with the cube of a uniform scale: a rotation
// scaled by 0.02 has 8e-6 and is refused, one scaled by 0.03 has 2.7e-5 and is inverted.
bool GmMat3::Invert()
{
    const f32 d = Determinant();
    if (std::fabs(d) < GmTol_Relative)
        return false;
    const f32 r = 1.0f / d;
    // Adjugate (transposed cofactors), row by row.
    const GmMat3 adj = {
        m11 * m22 - m12 * m21, m02 * m21 - m01 * m22, m01 * m12 - m02 * m11,
        m12 * m20 - m10 * m22, m00 * m22 - m02 * m20, m02 * m10 - m00 * m12,
        m10 * m21 - m11 * m20, m01 * m20 - m00 * m21, m00 * m11 - m01 * m10,
    };
    *this = adj;
    Scale(r);
    return true;
}

bool GmMat3::IsMirrored() const
{
    return Determinant() < 0.0f;
}

// Because lengths enter the dot products, very short rows pass at any angle: two parallel rows of
// length 0.01 give only 0.0001.
bool GmMat3::IsOrthogonal() const
{
    const GmVec3 r0 = GetRow(0), r1 = GetRow(1), r2 = GetRow(2);
    return std::fabs(GmVec3_Dot(r0, r1)) < GmTol_Orthogonal
        && std::fabs(GmVec3_Dot(r2, r0)) < GmTol_Orthogonal
        && std::fabs(GmVec3_Dot(r2, r1)) < GmTol_Orthogonal;
}

// The tolerance is relative to the components of other, so swapping the operands can change the
// answer, and a 0 in other matches only an exact 0 here.
bool GmMat3::IsNearEqual(const GmMat3& other) const
{
    for (u32 i = 0; i < 3; ++i)
        if (!GetRow(i).IsNearEqual(other.GetRow(i)))
            return false;
    return true;
}

void GmMat3::Orthonormalize()
{
    GmVec3 r0 = GetRow(0);
    if (!r0.Normalize()) {
        SetIdentity();
        return;
    }
    // Row 1 only fixes the plane, and the old row 2 is ignored, so a mirrored matrix comes out
    // unmirrored. Rows (2,0,0) and (1,3,0) give r0 = (1,0,0), r2 = (0,0,1) and a new row 1 of
    // (0,1,0).
    GmVec3 r2 = GmVec3_Cross(r0, GetRow(1));
    if (!r2.Normalize()) {
        SetIdentity();
        return;
    }
    SetRow(0, r0);
    // The cross product of two perpendicular unit vectors already has unit length, so this row
    // needs no Normalize.
    SetRow(1, GmVec3_Cross(r2, r0));
    SetRow(2, r2);
}

// q and -q give the same matrix, since each term is a product of two components. With w = x =
// sqrt(0.5), m12 = -1 and m21 = 1: Y turns to Z, as in SetRotationXQuarter(1).
void GmMat3::SetFromQuat(const GmQuat& q)
{
    const f32 w = q.w, x = q.x, y = q.y, z = q.z;
    m00 = 1.0f - 2.0f * (y * y + z * z);
    m01 = 2.0f * (x * y - w * z);
    m02 = 2.0f * (x * z + w * y);
    m10 = 2.0f * (x * y + w * z);
    m11 = 1.0f - 2.0f * (x * x + z * z);
    m12 = 2.0f * (y * z - w * x);
    m20 = 2.0f * (x * z - w * y);
    m21 = 2.0f * (y * z + w * x);
    m22 = 1.0f - 2.0f * (x * x + y * y);
}

void GmMat3::SetFromDirUp(const GmVec3& dir, const GmVec3& up)
{
    // Parallel up and dir have a zero cross product, which ends in the identity below. With up =
    // (0,1,0) and dir = (0,0,1), X is (1,0,0).
    GmVec3 axisX = GmVec3_Cross(up, dir);
    GmVec3 axisZ = dir;
    if (!axisX.Normalize() || !axisZ.Normalize()) {
        SetIdentity();
        return;
    }
    SetColumn(0, axisX);
    SetColumn(1, GmVec3_Cross(axisZ, axisX));
    SetColumn(2, axisZ);
}

// Cosine and sine of k quarter turns, exact: c = table[k mod 4], s = table[(k - 1) mod 4].
static void QuarterTurn(s32 k, f32* c, f32* s)
{
    // For k = -1, turn is 3, so c = table[3] = 0 and s = table[2] = -1.
    static const f32 kTable[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    const u32 turn = static_cast<u32>(k) & 3u; // two's complement: k mod 4 also for negative k
    *c = kTable[turn];
    *s = kTable[(turn + 3u) & 3u];
}

void GmMat3::SetRotationXQuarter(s32 k)
{
    f32 c, s;
    QuarterTurn(k, &c, &s);
    *this = {1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c};
}

void GmMat3::SetRotationYQuarter(s32 k)
{
    f32 c, s;
    QuarterTurn(k, &c, &s);
    *this = {c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c};
}

// Rows and columns by index; an index beyond 2 names the last one.
GmVec3 GmMat3::GetRow(u32 i) const
{
    switch (i) {
    case 0: return {m00, m01, m02};
    case 1: return {m10, m11, m12};
    default: return {m20, m21, m22};
    }
}

void GmMat3::SetRow(u32 i, const GmVec3& row)
{
    switch (i) {
    case 0: m00 = row.x; m01 = row.y; m02 = row.z; break;
    case 1: m10 = row.x; m11 = row.y; m12 = row.z; break;
    default: m20 = row.x; m21 = row.y; m22 = row.z; break;
    }
}

GmVec3 GmMat3::GetColumn(u32 i) const
{
    switch (i) {
    case 0: return {m00, m10, m20};
    case 1: return {m01, m11, m21};
    default: return {m02, m12, m22};
    }
}

void GmMat3::SetColumn(u32 i, const GmVec3& column)
{
    switch (i) {
    case 0: m00 = column.x; m10 = column.y; m20 = column.z; break;
    case 1: m01 = column.x; m11 = column.y; m21 = column.z; break;
    default: m02 = column.x; m12 = column.y; m22 = column.z; break;
    }
}

GmVec3 GmMat3::Transform(const GmVec3& v) const
{
    return {m00 * v.x + m01 * v.y + m02 * v.z,
            m10 * v.x + m11 * v.y + m12 * v.z,
            m20 * v.x + m21 * v.y + m22 * v.z};
}

// Dots v with the columns, which undoes Transform for a pure rotation without building an inverse;
// a matrix with scale needs Invert instead.
GmVec3 GmMat3::TransformTransposed(const GmVec3& v) const
{
    return {m00 * v.x + m10 * v.y + m20 * v.z,
            m01 * v.x + m11 * v.y + m21 * v.z,
            m02 * v.x + m12 * v.y + m22 * v.z};
}
