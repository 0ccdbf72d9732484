#include "GmProjection.h"

#include <cmath>

void GmProjection::SetPerspectiveFov(f32 fovDeg, f32 aspect, f32 near, f32 far)
{
    const f32 h = std::tan(fovDeg * 3.1415927f / 180.0f * 0.5f);
    const f32 w = h * aspect;
    *this = {0, -w, -h, near, w, h, far};
}

void GmProjection::SetOrtho(f32 minX, f32 minY, f32 near, f32 maxX, f32 maxY, f32 far)
{
    *this = {1, minX, minY, near, maxX, maxY, far};
}

namespace {

// The extent [min, max] scaled by s around its middle.
void ScaleAroundMiddle(f32& min, f32& max, f32 s)
{
    const f32 middle = (min + max) * 0.5f;
    const f32 half = (max - min) * 0.5f * s;
    min = middle - half;
    max = middle + half;
}

} // namespace

void GmProjection::SetAspect(f32 aspect)
{
    if (IsOrtho)
    {
        MaxX = MaxY * aspect;
        return;
    }
    const f32 middle = (MinX + MaxX) * 0.5f;
    const f32 half = (MaxY - MinY) * 0.5f * aspect;
    MinX = middle - half;
    MaxX = middle + half;
}

void GmProjection::Scale(f32 sx, f32 sy)
{
    if (IsOrtho)
    {
        MaxX *= sx;
        MaxY *= sy;
        return;
    }
    ScaleAroundMiddle(MinX, MaxX, sx);
    ScaleAroundMiddle(MinY, MaxY, sy);
}

namespace {

void SetSideDepths(const GmProjection& p, GmProjection& r)
{
    r.IsOrtho = 0;
    r.Near = p.IsOrtho ? p.Near - p.Far : p.Near;
    r.Far = p.IsOrtho ? p.Far + p.Near : p.Far;
}

} // namespace

void GmProjection::GetSideX(GmProjection& r) const
{
    const GmProjection p = *this;
    SetSideDepths(p, r);
    r.MinX = -1.0f / p.MaxX;
    r.MaxX = -1.0f / p.MinX;
    r.MinY = p.MinY;
    r.MaxY = p.MaxY;
}

void GmProjection::GetSideY(GmProjection& r) const
{
    const GmProjection p = *this;
    SetSideDepths(p, r);
    r.MinY = -1.0f / p.MaxY;
    r.MaxY = -1.0f / p.MinY;
    r.MinX = p.MinX;
    r.MaxX = p.MaxX;
}
