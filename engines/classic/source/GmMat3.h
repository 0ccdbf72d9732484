#pragma once
// 3x3 matrix of floats, row by row {m00, m01, m02, m10, ..., m22}. A matrix
// transforms a column vector: v' = M v, so x' = m00 x + m01 y + m02 z. Used as the
// rotation part of GmIso4, where it may also carry scale.

#include "GmVec.h"

class CClassicArchive;
struct GmQuat;

struct GmMat3 {
    f32 m00, m01, m02;
    f32 m10, m11, m12;
    f32 m20, m21, m22;

    void SetIdentity();
    void Copy(const GmMat3& other);
    void Transpose();
    void SetTransposed(const GmMat3& other);
    // All nine floats times s.
    void Scale(f32 s);
    // this = this x b.
    void MultiplyRight(const GmMat3& b);
    // this = b x a (a applied first).
    void SetProduct(const GmMat3& a, const GmMat3& b);
    // Inverse through the adjugate. False, with the matrix unchanged, when
    // abs(determinant) < 1e-5.
    bool Invert();
    f32 Determinant() const;
    bool IsMirrored() const;
    // Rows 0-1, 2-0 and 2-1 have absolute dot products below 0.001; lengths are
    // not checked.
    bool IsOrthogonal() const;
    // Every row passes GmVec3::IsNearEqual.
    bool IsNearEqual(const GmMat3& other) const;
    // Row 0 normalised, row 2 = row 0 x row 1 normalised, row 1 = row 2 x row 0;
    // the identity when row 0 or the new row 2 cannot be normalised.
    void Orthonormalize();
    // Rotation of a unit quaternion.
    void SetFromQuat(const GmQuat& q);
    // Columns X = normalise(up x dir), Y = normalise(dir) x X, Z = normalise(dir);
    // the identity when up x dir or dir cannot be normalised.
    void SetFromDirUp(const GmVec3& dir, const GmVec3& up);
    // Rotations by k quarter turns, built from exact 0, 1 and -1.
    void SetRotationXQuarter(s32 k);
    void SetRotationYQuarter(s32 k);

    // Rows and columns 0 to 2 (a larger index names the last one).
    GmVec3 GetRow(u32 i) const;
    void SetRow(u32 i, const GmVec3& row);
    GmVec3 GetColumn(u32 i) const;
    void SetColumn(u32 i, const GmVec3& column);
    // M v.
    GmVec3 Transform(const GmVec3& v) const;
    // M^T v.
    GmVec3 TransformTransposed(const GmVec3& v) const;

    // The nine floats in memory order, each through CClassicArchive::DoReal (GmArchive.cpp).
    void Archive(CClassicArchive& archive);
};

static_assert(sizeof(GmMat3) == 36, "GmMat3 is 9 raw floats");
