#pragma once
// CPlugShaderApply: the concrete shader: a generic shader with an ordered list
// of bitmap layers (CPlugBitmapAddress) and a blend state. Layers are bound by
// name to the samplers the pixel programs of the passes declare: a missing
// layer is made with the shared default bitmap, a surplus layer is parked in
// the pool, from which a later binding of the same name takes it back with
// its settings.
//
// The samplers of a pixel program are the entries of its compile record's
// binding table: an entry's first word is the sampler's name (-1 unnamed),
// its position the sampler index, the entry count the sampler count.
//
// References: layers, pooled layers, SamplerBitmaps and the default bitmap
// are counted; the layers' owner pointer back to the shader is not, and is
// cleared before the shader lets a layer go. DecalLayer is not counted.
//
// Main thread only.

#include "PlugBitmapAddress.h"
#include "PlugShaderGeneric.h"

#include <vector>

class CPlugBitmap;

constexpr u32 PlugClassId_ShaderApply = 0x09026000u;

// BlendWord.
constexpr u32 PlugApplyBlend_Initial = 0x26000001u;
constexpr u32 PlugApplyBlend_Auto = 1u << 22;
constexpr u32 PlugApplyBlend_MainAlpha = 1u << 27;
constexpr u32 PlugApplyBlend_KeepBit8 = 1u << 28;
constexpr u32 PlugApplyBlend_Bit29 = 1u << 29;
constexpr u32 PlugApplyBlend_ForceMainAlpha = 1u << 30;

// EGxBlendFactor values the shader code names.
constexpr u32 GxBlend_Zero = 0;
constexpr u32 GxBlend_One = 1;
constexpr u32 GxBlend_SrcAlpha = 4;
constexpr u32 GxBlend_InvSrcAlpha = 5;
constexpr u32 GxBlend_DstColor = 6;

constexpr u32 PlugApplyPreset_Count = 6;

// The bitmap that layers made for unbound samplers use: made by the first
// apply shader, shared by all of them, gone with the last.
CPlugBitmap* PlugShaderApply_GetDefaultBitmap();
// The layer names the analysis after a load looks for, named at the
// identifier table's start.
void PlugShaderApply_InstallIds();

class CPlugShaderApply : public CPlugShaderGeneric
{
    MW_DECLARE_CLASS(CPlugShaderApply, CPlugShaderGeneric)
public:
    CPlugShaderApply();
    ~CPlugShaderApply() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* used,
                              CFastBuffer<SFileDependency>* dependencies) override;

    // The layer operations of CPlugShader.
    bool IsLayered() const override;
    u32 GetLayerCount() const override;
    u32 GetInputLayerCount() const override;
    void GetLayerNameId(u32 index, CMwId* out) const override;
    void GetLayerNameText(u32 index, CFastString* out) const override;
    // Null for an index at or beyond the count.
    CPlugBitmapAddress* GetLayer(u32 index) const override;
    // A layer that is no bitmap address is ignored.
    void SetLayer(u32 index, CMwNod* layer) override;
    void RemoveAllLayers() override;
    u32 GetLayerSlotCount() const override;
    CPlugBitmapAddress* GetLayerAt(u32 index) const override;
    s32 FindLayer(const CMwNod* layer) const override;
    CPlugBitmapAddress* GetLayerAt2(u32 index) const override;
    u32 QueryTwoPassBlend(u32 reserved, u32* out1, u32* out2) override;
    void OnBlendChanged() override;
    void GetBlendFactors(u32* src, u32* dst) const override;
    s32 GetLayerTexCoord(u32 index) const override;
    void SetLayerTexCoord(u32 index, s32 texCoord) override;
    u32 GetLayerCoordClass(u32 index) const override;
    // The generic operation, then blend preset 1 below 0.999, else preset 0.
    bool SetOpacity(f32 value) override;

    // Layers.
    CPlugBitmapAddress* AddBitmapLayer(CMwNod* bitmap, s32 texCoordIndex);
    CPlugBitmapAddress* AddLayerCopy(const CPlugBitmapAddress* source);
    // At or beyond the count: a copy appended; null source: RemoveLayer.
    void SetLayerFrom(u32 index, const CPlugBitmapAddress* source);
    // Layer index goes to the pool (or refreshes the pooled layer of its name).
    void RemoveLayer(u32 index);
    // The pooled layer named name, inserted at index: 1, or 0 when none.
    u32 TakePooledLayer(u32 index, const CMwId& name);
    CPlugBitmapAddress* GetMainLayer(u32* outIndex) const;

    // Blend.
    void SetBlendFactors(u32 src, u32 dst);
    void SetBlendOperation(u32 op);
    void ApplyPreset(u32 index);
    bool IsBlendPreset(u32 index) const;
    void SetAutoBlend(bool on);
    void SetAlphaBlend(u32 src, u32 dst, u32 op);
    bool IsOpacityInAlphaShader() const;
    u32 GetBlendOperation() const { return (BlendWord >> 10) & 7; }

    // Fields after those of CPlugShaderGeneric, in order.
    f32 Reserved = 1.0f;
    u8 ApplyByte = 0;
    std::vector<CPlugBitmapAddress*> LayerPool; // counted
    CMwNodRef SamplerBitmaps;
    std::vector<CPlugBitmapAddress*> Layers; // counted
    CPlugBitmapAddress* DecalLayer = nullptr;
    u32 BlendWord = PlugApplyBlend_Initial;
    u32 ApplyWord1 = 0x007F007Fu;
    u32 AlphaBlendWord = 0x00000002u;
    u32 PreLightWord = 0x0000007Cu;
    u8 ApplyBytes[4] = {1, 1, 1, 1};
    std::vector<CPlugShaderPass*> RetiredPasses; // counted

private:
    void ApplyAutoBlend();
    void InsertLayer(u32 index, CPlugBitmapAddress* layer);
    // A layer of the default bitmap appended, on texcoord index.
    CPlugBitmapAddress* AddDefaultLayer(s32 texCoordIndex);
    void ReleaseLayer(CPlugBitmapAddress* layer);
    void ClearPool();

    void ArchiveLayers(CClassicArchive* archive);
    void ArchivePool(CClassicArchive* archive);
    void ReadOldBlendWord(CClassicArchive* archive, u32 clearBits);
    void ReadOldLayers(CClassicArchive* archive, bool textWord);

    void BindShadowLayers(const CSystemParametrization* current, CSystemParametrization* used);
    void BindProjectorLayer(const CSystemParametrization* current, CSystemParametrization* used);
    void ConfigureShadowLayer(u32 index, u32 filtering);
    CPlugBitmapAddress* LayerForSampler(u32 index);
    void TrimLayersToSamplers(u32 samplerCount);
    void NameLayers();
    void BindSamplers();

    void RetireBlendOnlyPasses();
    void BindLayersToSamplers();
    void RemoveLayerFunctions(const CMwId& name);
    void AnalyseLayers();
    void AnalysePreLight();
    void AnalyseBlend();
};
