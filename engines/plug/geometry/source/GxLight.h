#pragma once
// GxLight: the root of the graphics layer's lights. It holds the colour and
// its intensities, the lighting switches and the shadow colour, each with the
// derived figures a renderer uses (premultiplied and linear colours). The
// light classes belong to engine 0x04 but have no engine object: they are
// registered with the Plug classes (GxLight_RegisterClasses).

#include "GmVec.h"
#include "MwNod.h"

constexpr u32 GxClassId_Light = 0x04001000u;
constexpr u32 GxClassId_LightNotAmbient = 0x04006000u;
constexpr u32 GxClassId_LightPoint = 0x04003000u;
constexpr u32 GxClassId_LightBall = 0x04002000u;
constexpr u32 GxClassId_LightSpot = 0x0400B000u;
constexpr u32 GxClassId_LightFrustum = 0x0400A000u;

// Flag bits.
constexpr u32 GxLightFlag_DoLighting = 1u << 0;
constexpr u32 GxLightFlag_LightMapOnly = 1u << 1;
constexpr u32 GxLightFlag_IsShadowGen = 1u << 2;
constexpr u32 GxLightFlag_DoSpecular = 1u << 3;
constexpr u32 GxLightFlag_HasLensFlare = 1u << 4;
constexpr u32 GxLightFlag_HasSprite = 1u << 5;
constexpr u32 GxLightFlag_EnableGroup0 = 1u << 6;
constexpr u32 GxLightFlag_EnableGroups = 0xFu << 6;
constexpr u32 GxLightFlag_IgnoreLocalScale = 1u << 10;
constexpr u32 GxLight_InitialFlags = 0x4Du;

class GxLight : public CMwNod
{
    MW_DECLARE_CLASS(GxLight, CMwNod)
public:
    GxLight();
    ~GxLight() override;

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    // Virtual operations after those of CMwNod, in slot order.
    virtual u32 GetLightKind() const { return 0; }
    virtual void ResetToWhite();
    virtual void OnIntensityChanged() {}

    void SetColor(const GmVec3& color);
    void SetIntensity(f32 intensity);
    void SetShadowRGB(const GmVec3& rgb);
    void RecomputeColors();
    void CopyColorFrom(const GxLight& source);
    // Night-only lights: the three switches follow the source when on, and
    // are cleared otherwise.
    void SetNightState(bool on, const GxLight& source);
    bool IsInversed() const { return Intensity < 0.f; }

    // Fields, in order.
    CMwNod* PlugLight = nullptr; // the CPlugLight that owns the light; not counted
    u32 Flags = GxLight_InitialFlags;
    GmVec3 Color = {1.f, 1.f, 1.f};
    GmVec3 LinearColor = {1.f, 1.f, 1.f};
    f32 Intensity = 1.f;
    f32 DiffuseIntensity = 1.f;
    GmVec3 PremultipliedColor = {1.f, 1.f, 1.f};
    GmVec3 PremultipliedLinearColor = {1.f, 1.f, 1.f};
    f32 ShadowIntensity = 1.f;
    GmVec3 ShadowRGB = {1.f, 1.f, 1.f};
    f32 ShadowHue = 0.f;
    f32 ShadowSaturation = 0.f;
    f32 FlareIntensity = 1.f;
    f32 SpecularPower = 1.f;
    f32 SpecularIntens = 1.f;

protected:
    // Flag members by id: their bit, or 0.
    static u32 FlagBitOfMember(u32 memberId);
};

// The six light classes, in the registry.
void GxLight_RegisterClasses();
