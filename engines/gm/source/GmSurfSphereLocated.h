#pragma once
// Sphere off the shape's origin. Payload: f32 Centre x, y, z, Radius, u16
// material index.

#include "GmSurf.h"

class GmSurfSphereLocated : public GmSurfPrimitive
{
public:
    GmSurfSphereLocated();
    ~GmSurfSphereLocated() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;

    GmVec3 Centre;
    f32 Radius;
};
