#pragma once
// Flat disc of Radius around Centre, facing Normal. It has no material and no
// box: the box operations leave their output as it was. Payload: f32 Centre x,
// y, z, Normal x, y, z, Radius.

#include "GmSurf.h"

class GmSurfCircle : public GmSurf
{
public:
    GmSurfCircle();
    ~GmSurfCircle() override;

    void Archive(CClassicArchive* archive, u32 version) override;
    void SetDefault() override;
    void GetLocalBox(GmBox& box) const override;
    void GetBox(const GmIso4& location, GmBox& box) const override;
    bool UpdateMaterialIds(const u8* idByIndex, u32 count) override;
    void SetMaterialId(u8 id) override;

    GmVec3 Centre;
    GmVec3 Normal;
    f32 Radius;
};
