#pragma once
// GxLightPoint: a light at a point, with its lens flare.

#include "GxLightNotAmbient.h"

class GxLightPoint : public GxLightNotAmbient
{
    MW_DECLARE_CLASS(GxLightPoint, GxLightNotAmbient)
public:
    GxLightPoint();
    ~GxLightPoint() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetLightKind() const override { return 2; }

    f32 FlareSize = 5.f;
    f32 FlareBiasZ = 0.f;
};
