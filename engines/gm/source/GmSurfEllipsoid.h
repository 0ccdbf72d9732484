#pragma once
// Ellipsoid around the shape's origin with half-axes Radii along local x, y, z.
// Payload: f32 Radii x, y, z, u16 material index.

#include "GmSurf.h"

class GmSurfEllipsoid : public GmSurfPrimitive
{
public:
    GmSurfEllipsoid();
    ~GmSurfEllipsoid() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;
    GmSurfEllipsoid* CloneEllipsoid() const;

    GmVec3 Radii;
};
