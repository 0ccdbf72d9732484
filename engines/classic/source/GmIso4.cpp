#include "GmIso4.h"

#include <cmath>

void GmIso4::SetIdentity()
{
    rot.SetIdentity();
    trans = {0.0f, 0.0f, 0.0f};
}

void GmIso4::Copy(const GmIso4& other)
{
    *this = other;
}

void GmIso4::Set(const GmMat3& rotation, const GmVec3& translation)
{
    rot = rotation;
    trans = translation;
}

void GmIso4::SetTranslationRotation(const GmVec3& translation, const GmMat3& rotation)
{
    Set(rotation, translation);
}

void GmIso4::SetScaleTranslation(const GmVec3& scale, const GmVec3& translation)
{
    rot = {scale.x, 0.0f, 0.0f, 0.0f, scale.y, 0.0f, 0.0f, 0.0f, scale.z};
    trans = translation;
}

void GmIso4::SetFromQuatTrans(const GmQuatTrans& quatTrans)
{
    rot.SetFromQuat(quatTrans.quat);
    trans = quatTrans.trans;
}

// Every composition works on copies of its operands, so an operand may be this
// isometry.

void GmIso4::PreMultiply(const GmIso4& a)
{
    SetProduct(*this, a);
}

void GmIso4::PostMultiply(const GmIso4& a)
{
    SetProduct(a, *this);
}

void GmIso4::SetProduct(const GmIso4& a, const GmIso4& b)
{
    const GmIso4 first = a;
    const GmIso4 second = b;
    rot.SetProduct(first.rot, second.rot);
    trans = second.rot.Transform(first.trans) + second.trans;
}

void GmIso4::PreMultiplyInverse(const GmIso4& a)
{
    const GmIso4 inverseOf = a;
    GmMat3 transposed;
    transposed.SetTransposed(inverseOf.rot);
    rot.SetProduct(rot, transposed);
    trans = inverseOf.rot.TransformTransposed(trans - inverseOf.trans);
}

void GmIso4::PreMultiplyRotation(const GmMat3& m)
{
    rot.SetProduct(rot, m);
}

void GmIso4::PreMultiplyRotationTransposed(const GmIso4& a)
{
    GmMat3 transposed;
    transposed.SetTransposed(a.rot);
    rot.SetProduct(rot, transposed);
}

void GmIso4::Invert()
{
    SetInverse(*this);
}

void GmIso4::SetInverse(const GmIso4& a)
{
    const GmIso4 source = a;
    rot.SetTransposed(source.rot);
    trans = -rot.Transform(source.trans);
}

bool GmIso4::IsMirrored() const
{
    return rot.IsMirrored();
}

bool GmIso4::IsNearEqual(const GmIso4& other) const
{
    return trans.IsNearEqual(other.trans) && rot.IsNearEqual(other.rot);
}

// Orthogonal rotation part: the scales are the column lengths.
static void SplitOrthogonal(const GmIso4& input, GmIso4* rotation, GmIso4* scale)
{
    *rotation = input;
    f32 scales[3];
    for (u32 i = 0; i < 3; ++i) {
        GmVec3 column = input.rot.GetColumn(i);
        const f32 length = std::sqrt(column.LengthSq());
        scales[i] = length;
        // A flattened axis (length 0) stays zero instead of becoming NaN.
        if (length > 0.0f)
            column = {column.x / length, column.y / length, column.z / length};
        rotation->rot.SetColumn(i, column);
    }
    // A mirror goes into the scale, so that the rotation stays proper.
    if (rotation->rot.Determinant() < 0.0f) {
        rotation->rot.SetColumn(0, -rotation->rot.GetColumn(0));
        scales[0] = -scales[0];
    }
    scale->SetScaleTranslation({scales[0], scales[1], scales[2]}, {0.0f, 0.0f, 0.0f});
}

// Skewed rotation part: rebuild an orthonormal frame around the first pair of
// rows that is still orthogonal, then take the rest as the scale part.
static void SplitSkewed(const GmIso4& input, GmIso4* rotation, GmIso4* scale)
{
    // {kept row, rebuilt row, recomputed row}, in the order the pairs are tried.
    static const u32 kPairs[3][3] = {{1, 0, 2}, {0, 2, 1}, {2, 1, 0}};
    GmMat3& r = rotation->rot;
    *rotation = input;
    u32 pair = 0; // no orthogonal pair: the first one serves, the frame is rebuilt anyway
    for (u32 p = 0; p < 3; ++p) {
        if (std::fabs(GmVec3_Dot(r.GetRow(kPairs[p][0]), r.GetRow(kPairs[p][1]))) < GmTol_Orthogonal) {
            pair = p;
            break;
        }
    }
    // Row i of a right-handed frame is row (i + 1) x row (i + 2).
    auto cyclicCross = [&r](u32 i) { return GmVec3_Cross(r.GetRow((i + 1) % 3), r.GetRow((i + 2) % 3)); };
    const u32 kept = kPairs[pair][0], rebuilt = kPairs[pair][1], recomputed = kPairs[pair][2];
    r.SetRow(recomputed, cyclicCross(recomputed));
    GmVec3 row = r.GetRow(kept);
    row.Normalize();
    r.SetRow(kept, row);
    row = r.GetRow(recomputed);
    row.Normalize();
    r.SetRow(recomputed, row);
    r.SetRow(rebuilt, cyclicCross(rebuilt));

    *scale = input;
    scale->PreMultiplyInverse(*rotation);
}

void GmIso4::SplitRotationScale(GmIso4* rotation, GmIso4* scale) const
{
    const GmIso4 input = *this;
    GmIso4 rotationPart, scalePart;
    if (input.rot.IsOrthogonal())
        SplitOrthogonal(input, &rotationPart, &scalePart);
    else
        SplitSkewed(input, &rotationPart, &scalePart);
    if (rotation)
        *rotation = rotationPart;
    if (scale)
        *scale = scalePart;
}

void GmVec3_TransformByIso4(GmVec3& point, const GmIso4& iso)
{
    point = iso.rot.Transform(point) + iso.trans;
}
