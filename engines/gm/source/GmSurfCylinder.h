#pragma once
// Cylinder centred on its origin along local y, from -HalfHeight to
// +HalfHeight. Payload: f32 HalfHeight, Radius, u16 material index.

#include "GmSurf.h"

class GmSurfCylinder : public GmSurfPrimitive
{
public:
    GmSurfCylinder();
    ~GmSurfCylinder() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    // The box of the axis end points grown by the radius: conservative for a
    // tilted cylinder.
    void GetBox(const GmIso4& location, GmBox& box) const override;

    f32 HalfHeight;
    f32 Radius;
};
