#include "GmBox.h"

#include "ClassicArchive.h"

#include <algorithm>
#include <cmath>

void GmBox::SetMinMax(const GmVec3& min, const GmVec3& max)
{
    Center = max * 0.5f + min * 0.5f;
    HalfSize = (max - min) * 0.5f;
}

void GmBox::Archive(CClassicArchive* archive)
{
    f32* const floats[6] = {&Center.x, &Center.y, &Center.z, &HalfSize.x, &HalfSize.y, &HalfSize.z};
    for (f32* value : floats)
        archive->DoReal(value);
}

void GmBox::ArchiveMinMax(CClassicArchive* archive)
{
    GmVec3 min = GetMin();
    GmVec3 max = GetMax();
    f32* const floats[6] = {&min.x, &min.y, &min.z, &max.x, &max.y, &max.z};
    for (f32* value : floats)
        archive->DoReal(value);
    SetMinMax(min, max);
}

void GmBox::SetTransformed(const GmBox& b, const GmIso4& l)
{
    const GmBox from = b;
    const GmMat3& r = l.rot;
    Center = r.Transform(from.Center) + l.trans;
    const GmVec3& h = from.HalfSize;
    HalfSize = {std::fabs(r.m00) * h.x + std::fabs(r.m01) * h.y + std::fabs(r.m02) * h.z,
                std::fabs(r.m10) * h.x + std::fabs(r.m11) * h.y + std::fabs(r.m12) * h.z,
                std::fabs(r.m20) * h.x + std::fabs(r.m21) * h.y + std::fabs(r.m22) * h.z};
}

void GmBox::AddBox(const GmBox& other)
{
    if (IsEmpty())
    {
        *this = other;
        return;
    }
    if (other.IsEmpty())
        return;
    const GmVec3 a0 = GetMin(), a1 = GetMax();
    const GmVec3 b0 = other.GetMin(), b1 = other.GetMax();
    const GmVec3 min = {std::min(a0.x, b0.x), std::min(a0.y, b0.y), std::min(a0.z, b0.z)};
    const GmVec3 max = {std::max(a1.x, b1.x), std::max(a1.y, b1.y), std::max(a1.z, b1.z)};
    Center = (max + min) * 0.5f;
    HalfSize = (max - min) * 0.5f;
}

void GmBoxOriented::SetFromBox(const GmBox& b)
{
    Location.SetIdentity();
    Location.trans = b.Center;
    HalfSize = (b.Center + b.HalfSize) - b.Center;
}

GmBox GmBox_FromSegment(const GmVec3& a, const GmVec3& b, f32 radius)
{
    const GmVec3 hi = {std::max(a.x, b.x) + radius, std::max(a.y, b.y) + radius, std::max(a.z, b.z) + radius};
    const GmVec3 lo = {std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius, std::min(a.z, b.z) - radius};
    GmBox box;
    box.SetMinMax(lo, hi);
    return box;
}
