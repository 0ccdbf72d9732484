/*
 * Builds, places, merges and stores boxes kept as centre and half size, and intersects two planes
 * in a line. Operations that need corners derive them from centre and half size and convert back
 * afterwards. The empty box is a negative half size, which the union has to treat apart.
 */
#include "GmBox.h"

#include "ClassicArchive.h"

#include <cmath>

void GmBox::SetEmpty()
{
    Center = {0.f, 0.f, 0.f};
    HalfSize = {-1.f, -1.f, -1.f};
}

void GmBox::SetMinMax(const GmVec3& min, const GmVec3& max)
{
    Center = max * 0.5f + min * 0.5f;
    HalfSize = (max - min) * 0.5f;
}

void GmBox::SetTransformed(const GmBox& box, const GmIso4& location)
{
    const GmMat3& r = location.rot;
    const GmVec3 h = box.HalfSize;
    // Both centre and half size are taken from box before anything is written, so box may be this
    // same object. With h = (1, 2, 3) and a quarter turn about z, the absolute rows give half size
    // (2, 1, 3). An empty box keeps a negative x half size and so stays empty.
    const GmVec3 c = r.Transform(box.Center) + location.trans;
    HalfSize = {std::fabs(r.m00) * h.x + std::fabs(r.m01) * h.y + std::fabs(r.m02) * h.z,
                std::fabs(r.m10) * h.x + std::fabs(r.m11) * h.y + std::fabs(r.m12) * h.z,
                std::fabs(r.m20) * h.x + std::fabs(r.m21) * h.y + std::fabs(r.m22) * h.z};
    Center = c;
}

void GmBox::Transform(const GmIso4& location)
{
    const GmBox copy = *this;
    SetTransformed(copy, location);
}

void GmBox::AddBox(const GmBox& other)
{
    // An empty box has its corners swapped, min (1, 1, 1) and max (-1, -1, -1), so merging it by
    // the formula below would stretch the result towards the origin.
    if (IsEmpty())
    {
        *this = other;
        return;
    }
    if (other.IsEmpty())
        return;
    const GmVec3 a0 = GetMin(), a1 = GetMax(), b0 = other.GetMin(), b1 = other.GetMax();
    const GmVec3 min = {std::fmin(a0.x, b0.x), std::fmin(a0.y, b0.y), std::fmin(a0.z, b0.z)};
    const GmVec3 max = {std::fmax(a1.x, b1.x), std::fmax(a1.y, b1.y), std::fmax(a1.z, b1.z)};
    Center = (max + min) * 0.5f;
    HalfSize = (max - min) * 0.5f;
}

void GmBox::Archive(CClassicArchive* archive)
{
    archive->DoReal(&Center.x);
    archive->DoReal(&Center.y);
    archive->DoReal(&Center.z);
    archive->DoReal(&HalfSize.x);
    archive->DoReal(&HalfSize.y);
    archive->DoReal(&HalfSize.z);
}

void GmBox::ArchiveMinMax(CClassicArchive* archive)
{
    GmVec3 min = GetMin(), max = GetMax();
    archive->DoReal(&min.x);
    archive->DoReal(&min.y);
    archive->DoReal(&min.z);
    archive->DoReal(&max.x);
    archive->DoReal(&max.y);
    archive->DoReal(&max.z);
    SetMinMax(min, max);
}

bool GmPlane_IntersectPlanes(const GmPlane& a, const GmPlane& b, GmLine* line)
{
    GmVec3 d = GmVec3_Cross(a.Normal, b.Normal);
    const f32 lengthSq = d.LengthSq();
    // Nearly parallel planes have almost no cross product and give no line. The negated test also
    // turns away NaN.
    if (!(lengthSq > GmTol_LengthSqMin && lengthSq < GmReal_Max))
        return false;
    d = d * (1.f / std::sqrt(lengthSq));
    line->Direction = d;
    // The coordinate set to 0 is one along which the line runs well, so that
    // the other two are well conditioned.
    u32 zero = 2;
    // The direction has length 1, so at least one coordinate is 0.577 or more in size; when x and
    // y both fail the test, z must pass it.
    if (std::fabs(d.x) > 0.5f)
        zero = 0;
    else if (std::fabs(d.y) > 0.5f)
        zero = 1;
    const u32 i = zero == 0 ? 1 : 0;
    const u32 j = zero == 2 ? 1 : 2;
    const f32* na = &a.Normal.x;
    const f32* nb = &b.Normal.x;
    f32* p = &line->Point.x;
    p[zero] = 0.f;
    // Cramer's rule on the two plane equations Normal . p + Offset = 0 with p[zero] = 0. For the
    // planes x = 2 and y = 3 the offsets are -2 and -3, k is 1, and the point comes out as (2, 3,
    // 0).
    const f32 k = na[i] * nb[j] - na[j] * nb[i];
    const f32 numI = -a.Offset * nb[j] + b.Offset * na[j];
    const f32 numJ = -b.Offset * na[i] + a.Offset * nb[i];
    if (std::fabs(k) * 100000.f > std::fabs(numI) && std::fabs(k) * 100000.f > std::fabs(numJ))
    {
        p[i] = numI / k;
        p[j] = numJ / k;
    }
    return true;
}
