#pragma once
// Capsule: the segment from Origin to Origin + Direction * Length (Direction of
// unit length) swept by Radius. Payload: f32 Origin x, y, z, Direction x, y, z,
// Length, u16 material index. The radius is not part of the stored form: a
// capsule read back has radius 1.

#include "GmSurf.h"

class GmSurfCapsule : public GmSurfPrimitive
{
public:
    GmSurfCapsule();
    ~GmSurfCapsule() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;

    GmVec3 Origin;
    GmVec3 Direction;
    f32 Radius;
    f32 Length;
};
