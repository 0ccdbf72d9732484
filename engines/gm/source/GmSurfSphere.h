#pragma once
// Sphere around the shape's origin. Payload: f32 Radius, u16 material index.

#include "GmSurf.h"

class GmSurfSphere : public GmSurfPrimitive
{
public:
    GmSurfSphere();
    ~GmSurfSphere() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;
    GmSurfSphere* CloneSphere() const;

    f32 Radius;
};
