#pragma once
// 2-D isometry: a GmMat2 rotation then a translation, 6 floats. A point p maps to
// R p + t. "a o b" below means b applied first. The rotation is assumed rigid
// wherever an inverse is taken (its transpose).

#include "GmMat2.h"
#include "GmVec.h"

struct GmIso3 {
    GmMat2 rot;
    GmVec2 trans;

    void SetIdentity();
    // this = o o this.
    void Mul(const GmIso3& o);
    // this = o^-1 o this.
    void MulInverse(const GmIso3& o);
    // this = o^-1.
    void SetInverse(const GmIso3& o);
    // this = b o a.
    void SetMul(const GmIso3& a, const GmIso3& b);
    // R p + t.
    GmVec2 Transform(const GmVec2& p) const;
};

static_assert(sizeof(GmIso3) == 24, "GmIso3 is 6 raw floats");
