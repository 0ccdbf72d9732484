#pragma once
// GxLightBall: a point light with a range. Its radii (lighting, specular,
// index, shadow, flare) follow Radius unless marked custom, and each of the
// first three has an attenuation record of four coefficients for the renderer.

#include "GxLightPoint.h"

// Ball flag bits.
constexpr u32 GxLightBallFlag_CustomRadiusSpecular = 1u << 0;
constexpr u32 GxLightBallFlag_CustomRadiusShadow = 1u << 1;
constexpr u32 GxLightBallFlag_CustomRadiusFlare = 1u << 2;
constexpr u32 GxLightBallFlag_AttenuationShift = 3;
constexpr u32 GxLightBallFlag_TweakShift = 6;
constexpr u32 GxLightBallFlag_CustomRadiusIndex = 1u << 9;

enum EGxLightAttenuation : u32
{
    GxLightAttenuation_HyperTnL = 0,
    GxLightAttenuation_Quadratic = 1, // "1-(D/R)^2"
    GxLightAttenuation_HyperNorm2 = 2,
    GxLightAttenuation_HdrRadius = 3,
};

class GxLightBall : public GxLightPoint
{
    MW_DECLARE_CLASS(GxLightBall, GxLightPoint)
public:
    GxLightBall();
    ~GxLightBall() override;

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    u32 GetLightKind() const override { return 3; }
    void ResetToWhite() override;
    void OnIntensityChanged() override { RecomputeAttenuation(); }

    void SetRadius(f32 radius, f32 specularFactor);
    void RecomputeRadii();
    void RecomputeAttenuation();
    u32 GetAttenuationType() const { return (BallFlags >> GxLightBallFlag_AttenuationShift) & 7; }
    u32 GetTweakHN2() const { return (BallFlags >> GxLightBallFlag_TweakShift) & 7; }
    void SetAttenuationType(u32 type);
    void SetTweakHN2(u32 tweak);

    f32 AttHTnLR = 0.f;
    f32 AttHTnLR2 = 0.f;
    f32 AttHyper2DerivAt0 = -1.5f;
    f32 AttHyper2Tension = 0.3f;
    f32 AttQuadFactor = 1.f / 64.f;
    u32 BallFlags = GxLightAttenuation_HyperNorm2 << GxLightBallFlag_AttenuationShift;
    f32 Radius = 10.f;
    f32 RadiusSpecular = 10.f;
    f32 RadiusIndex = 10.f;
    f32 RadiusShadow = 10.f;
    f32 RadiusFlare = 40.f;
    f32 EmittingRadius = 0.f;
    f32 EmittingCylinderLenZ = 0.f;
    GmVec3 AmbientRGB = {0.f, 0.f, 0.f};
    f32 Attenuation[3][4] = {};

private:
    // The two factors of the oldest layouts; below -0.5 when the chunk had none.
    f32 LegacyA = -1.f;
    f32 LegacyB = -1.f;
    void ComputeAttenuation(u32 index, f32 radius);
};
