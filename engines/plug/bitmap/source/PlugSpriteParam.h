#pragma once
// CPlugSpriteParam: how the quads of a sprite visual face the camera, sort
// and fade. A sprite visual keeps one inside itself; its change hook tells
// the owner when the parameters change.

#include "GmVec.h"
#include "Plug.h"

constexpr u32 PlugClassId_SpriteParam = 0x090AC000u;

constexpr u32 PlugSpriteFlag_RenderModeMask = 0x7;
constexpr u32 PlugSpriteFlag_RadiusInScreen = 1u << 3;
constexpr u32 PlugSpriteFlag_SortBackToFront = 1u << 4;
constexpr u32 PlugSpriteFlag_UseGlobalDir = 1u << 5;
constexpr u32 PlugSpriteFlag_UsageShift = 11;

class CPlugSpriteParam : public CPlug
{
    MW_DECLARE_CLASS(CPlugSpriteParam, CPlug)
public:
    CPlugSpriteParam();
    ~CPlugSpriteParam() override;

    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    void CopyFrom(const CPlugSpriteParam& source);
    void SetFlags(const u32* flags);
    void SetRenderMode(u32 mode, bool radiusInScreen);
    u32 GetRenderMode() const { return Flags & PlugSpriteFlag_RenderModeMask; }

    // Fields, in order.
    void* HookContext = nullptr;
    void (*HookFunction)(void* context, CPlugSpriteParam* param) = nullptr;
    GmVec3 GlobalDirection = {0.f, 1.f, 0.f};
    GmVec2 PivotPoint = {0.f, 0.f};
    f32 ZBiasFactor = 0.f;
    f32 GlobalDirTiltFactor = 0.75f;
    f32 TextureHeightInWorld = 0.f;
    f32 VisibleMaxDistAtFov90 = -1.f;
    f32 VisibleMinScreenHeight01 = -1.f;
    u32 Flags = 1;

private:
    void CallHook();
};
