#pragma once
// Up to ten spheres, each off the shape's origin. Payload: u32 SphereCount, per
// sphere f32 Radius then Centre x, y, z (radius first), u16 material index. A
// count above ten fails the read.

#include "GmSurf.h"

struct GmSurfMultiSphereItem {
    GmVec3 Centre;
    f32 Radius;
};

constexpr u32 GmSurfMultiSphere_MaxSpheres = 10;

class GmSurfMultiSphere : public GmSurfPrimitive
{
public:
    GmSurfMultiSphere();
    ~GmSurfMultiSphere() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;
    // False, with nothing added, when the ten slots are taken.
    bool AddSphere(const GmVec3& centre, f32 radius);

    GmSurfMultiSphereItem Spheres[GmSurfMultiSphere_MaxSpheres];
    u32 SphereCount = 0;
};
