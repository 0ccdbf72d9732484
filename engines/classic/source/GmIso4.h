#pragma once
// 3-D isometry (a location): a GmMat3 rotation followed by a translation, 12
// floats. It maps a point p to R p + t. The rotation part may carry scale;
// SplitRotationScale separates the two. "A o B" below means B applied first.

#include "GmMat3.h"
#include "GmQuat.h"

class CClassicArchive;

// A rotation as quaternion with its translation, as animation keys keep them.
struct GmQuatTrans {
    GmQuat quat;
    GmVec3 trans;
};

struct GmIso4 {
    GmMat3 rot;
    GmVec3 trans;

    void SetIdentity();
    void Copy(const GmIso4& other);
    void Set(const GmMat3& rotation, const GmVec3& translation);
    void SetTranslationRotation(const GmVec3& translation, const GmMat3& rotation);
    // Diagonal rotation part = scale.
    void SetScaleTranslation(const GmVec3& scale, const GmVec3& translation);
    void SetFromQuatTrans(const GmQuatTrans& quatTrans);

    // this = a o this (this first, then a).
    void PreMultiply(const GmIso4& a);
    // this = this o a (a first, then this).
    void PostMultiply(const GmIso4& a);
    // this = b o a.
    void SetProduct(const GmIso4& a, const GmIso4& b);
    // this = a^-1 o this, for a rigid a (its rotation transposed).
    void PreMultiplyInverse(const GmIso4& a);
    // Rotation part = m x R; translation unchanged.
    void PreMultiplyRotation(const GmMat3& m);
    // Rotation part = Ra^T x R; translation unchanged.
    void PreMultiplyRotationTransposed(const GmIso4& a);
    // Rigid inverse: R^T and -R^T t.
    void Invert();
    void SetInverse(const GmIso4& a);

    bool IsMirrored() const;
    // The translation, then the three rotation rows, with GmVec3::IsNearEqual.
    bool IsNearEqual(const GmIso4& other) const;
    // Splits into an orthonormal rotation that keeps the translation and a scale
    // part with zero translation, rotation o scale giving back this isometry.
    // Either output may be this isometry.
    void SplitRotationScale(GmIso4* rotation, GmIso4* scale) const;

    // The 9 rotation floats, then the translation x, y, z, each through
    // CClassicArchive::DoReal (GmArchive.cpp).
    void Archive(CClassicArchive& archive);
};

static_assert(sizeof(GmIso4) == 48, "GmIso4 is 12 raw floats");
static_assert(sizeof(GmQuatTrans) == 28, "GmQuatTrans is 7 raw floats");

// point = R point + t, in place.
void GmVec3_TransformByIso4(GmVec3& point, const GmIso4& iso);
