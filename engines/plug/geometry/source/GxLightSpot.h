#pragma once
// GxLightSpot: a ball light within a cone. Angles are full cone angles in
// degrees; the renderer gets the cosines of their halves.

#include "GxLightBall.h"

constexpr u32 GxLightSpotFlag_CustomAngleFlare = 1u << 0;
constexpr u32 GxLightSpotFlag_CustomAngleShadow = 1u << 1;

class GxLightSpot : public GxLightBall
{
    MW_DECLARE_CLASS(GxLightSpot, GxLightBall)
public:
    GxLightSpot();
    ~GxLightSpot() override;

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    u32 GetLightKind() const override { return 5; }

    void SetAngles(f32 inner, f32 outer, f32 flareFactor);
    void RecomputeAngles();

    u32 SpotFlags = 0;
    f32 AngleInner = 30.f;
    f32 AngleOuter = 45.f;
    f32 AngleFlare = 45.f;
    f32 AngleInnerShadow = 30.f;
    f32 AngleOuterShadow = 45.f;
    f32 Cosines[5] = {};
};
