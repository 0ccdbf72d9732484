#pragma once
// The view volume of a camera or a light. A perspective projection (IsOrtho 0)
// keeps its x and y extents as slopes at unit distance: the volume spans x from
// MinX * z to MaxX * z. An orthographic one (IsOrtho 1) keeps the six values
// given to SetOrtho.

#include "ClassicTypes.h"

struct GmProjection {
    u32 IsOrtho;
    f32 MinX, MinY, Near, MaxX, MaxY, Far;

    // fovDeg is the vertical field of view.
    void SetPerspectiveFov(f32 fovDeg, f32 aspect, f32 near, f32 far);
    void SetOrtho(f32 minX, f32 minY, f32 near, f32 maxX, f32 maxY, f32 far);
    // Perspective: the x extent is re-centred with half width (MaxY - MinY) / 2 *
    // aspect. Orthographic: MaxX = MaxY * aspect.
    void SetAspect(f32 aspect);
    // Perspective: both extents scaled around their middles. Orthographic: the
    // maxima scaled.
    void Scale(f32 sx, f32 sy);
    // The projections of the side planes used by the frustum code.
    void GetSideX(GmProjection& r) const;
    void GetSideY(GmProjection& r) const;
};

static_assert(sizeof(GmProjection) == 28, "GmProjection is a u32 and 6 floats");
