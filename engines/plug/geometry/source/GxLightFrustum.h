#pragma once
// GxLightFrustum: a projector: a ball light seen through a projection. An
// orthographic projection is held as its centre and half sizes in the six
// values (cx, cy, cz, hx, hy, hz), a perspective one as its extents at unit
// distance (l, b, near, r, t, far).

#include "GmProjection.h"
#include "GxLightBall.h"

// Frustum flag fields.
constexpr u32 GxLightFrustumFlag_DoAttenuation = 1u << 6;
constexpr u32 GxLightFrustumFlag_ApplyShift = 7;     // 4 bits
constexpr u32 GxLightFrustumFlag_TechniqueShift = 11; // 3 bits
constexpr u32 GxLightFrustumFlag_ShadowGroupShift = 14; // 4 bits
constexpr u32 GxLightFrustumFlag_DoFadeZ = 1u << 18;

enum EGxLightFrustumTechnique : u32
{
    GxLightFrustumTechnique_RenderCube = 0,
    GxLightFrustumTechnique_2dMaskNoClipZ = 1,
    GxLightFrustumTechnique_2dBallLight = 2,
    GxLightFrustumTechnique_GenShadowMask = 3,
};

class GxLightFrustum : public GxLightBall
{
    MW_DECLARE_CLASS(GxLightFrustum, GxLightBall)
public:
    GxLightFrustum();
    ~GxLightFrustum() override;

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    u32 GetLightKind() const override { return 4; }

    u32 GetApply() const { return (FrustumFlags >> GxLightFrustumFlag_ApplyShift) & 0xF; }
    u32 GetTechnique() const { return (FrustumFlags >> GxLightFrustumFlag_TechniqueShift) & 7; }
    u32 GetShadowGroup() const { return (FrustumFlags >> GxLightFrustumFlag_ShadowGroupShift) & 0xF; }
    f32 GetNear() const;
    f32 GetFar() const;
    f32 GetRatio() const;
    void SetNear(f32 n);
    void SetFar(f32 f);
    void UpdateDerivedProjections();

    u32 FrustumFlags = 16;
    f32 RatioFadeZ = 0.5f;
    GmVec3 InstanceVector = {0.f, 0.f, 0.f};
    GmProjection Projection;
    GmProjection DerivedProjections[2];

private:
    void SetField(u32 shift, u32 width, u32 value);
    void ArchiveProjection(CClassicArchive* archive, u32 form);
};
