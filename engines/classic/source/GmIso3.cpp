/*
 * Composes, inverts and applies 2-D isometries, with both in-place products ending in SetMul.
 */
#include "GmIso3.h"

namespace {

GmVec2 Rotate(const GmMat2& r, const GmVec2& v)
{
    return {r.m00 * v.x + r.m01 * v.y, r.m10 * v.x + r.m11 * v.y};
}

GmMat2 Transposed(const GmMat2& r)
{
    return {r.m00, r.m10, r.m01, r.m11};
}

} // namespace

void GmIso3::SetIdentity()
{
    rot.SetIdentity();
    trans = {0.0f, 0.0f};
}

// The compositions work on copies, so an operand may be this isometry.

void GmIso3::Mul(const GmIso3& o)
{
    SetMul(*this, o);
}

void GmIso3::MulInverse(const GmIso3& o)
{
    GmIso3 inverse;
    inverse.SetInverse(o);
    SetMul(*this, inverse);
}

void GmIso3::SetInverse(const GmIso3& o)
{
    const GmIso3 from = o;
    rot = Transposed(from.rot);
    // rot is already the transpose here: for a quarter turn taking (1, 0) to (0, 1) and
    // translation (1, 0), trans becomes (0, 1).
    trans = Rotate(rot, {-from.trans.x, -from.trans.y});
}

void GmIso3::SetMul(const GmIso3& a, const GmIso3& b)
{
    const GmIso3 first = a;
    const GmIso3 second = b;
    rot = first.rot;
    rot.PreMultiply(second.rot);
    // Expanding Rb (Ra p + ta) + tb shows why a's translation is turned by b's rotation.
    trans = Rotate(second.rot, first.trans) + second.trans;
}

GmVec2 GmIso3::Transform(const GmVec2& p) const
{
    return Rotate(rot, p) + trans;
}
