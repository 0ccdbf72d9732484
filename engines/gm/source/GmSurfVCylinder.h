#pragma once
// Vertical cylinder standing on its origin, from y = 0 to y = Height. It stays
// upright whatever its location's rotation: only the translation places it.
// Payload: f32 Radius, f32 Height (radius first), u16 material index.

#include "GmSurf.h"

class GmSurfVCylinder : public GmSurfPrimitive
{
public:
    GmSurfVCylinder();
    ~GmSurfVCylinder() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;

    f32 Height;
    f32 Radius;
};
