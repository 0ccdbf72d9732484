#pragma once
// CPlugShaderGeneric: the abstract shader that adds a fixed colour state to
// CPlugShader: three colour channels, an opacity and a state word saying
// which channel is constant, taken from the vertices or off. The record is
// stored raw in the file, so its layout below is a file format.
//
// Every setter ends with SetDirty; "keep dirty" means SetDirty(current dirty
// bit, true), a rebuild without turning a clean shader dirty.

#include "PlugShader.h"

// StateBits.
constexpr u32 PlugGenericState_AOn = 1u << 0;
constexpr u32 PlugGenericState_AFromVertices = 1u << 1;
constexpr u32 PlugGenericState_BOn = 1u << 2;
constexpr u32 PlugGenericState_BFromVertices = 1u << 3;
constexpr u32 PlugGenericState_VertexColorNeeded = 1u << 4;
constexpr u32 PlugGenericState_COn = 1u << 5;
constexpr u32 PlugGenericState_CFromVertices = 1u << 6;
constexpr u32 PlugGenericState_OldChunk = 1u << 9;
// The state was requested by kind 4 and is applied by the next setter.
constexpr u32 PlugGenericState_Pending = 1u << 11;

// The 88-byte colour record, little-endian as stored.
struct SPlugShaderRenderState
{
    f32 ColorA[3] = {};
    f32 ColorB[3] = {};
    f32 Opacity = 0.0f;
    u8 Reserved1[16] = {}; // stored and loaded unchanged
    f32 ColorC[3] = {};
    u8 Reserved2[28] = {}; // stored and loaded unchanged
    u32 StateBits = 0;
};
static_assert(sizeof(SPlugShaderRenderState) == 88, "the colour record is a file format");

class CPlugShaderGeneric : public CPlugShader
{
    MW_DECLARE_CLASS(CPlugShaderGeneric, CPlugShader)
public:
    CPlugShaderGeneric();
    ~CPlugShaderGeneric() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Pre-lit vertices ("PreLightV") switch the constant channels off.
    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* used,
                              CFastBuffer<SFileDependency>* dependencies) override;
    void CheckProgramInputs(CPlugMessageContext* report) override;

    // The operation added after those of CPlugShader: false (nothing
    // changes) when the vertex input mask forbids a constant opacity.
    virtual bool SetOpacity(f32 value);

    // Kind 1: both channels off the vertices; 2: constant colour on A and B;
    // 3: both from the vertices; 4: pending until the next setter; any other:
    // constant colour on channel C.
    void SetRenderState(u32 kind, const f32* rgba);
    void SetConstantColors(const f32 rgba[4], bool a, bool b);
    void SetVertexChannels(bool a, bool b);
    void SetChannelsOn(bool a, bool b);
    void SetColorB(bool fromVertices, const f32 rgba[4]);
    void SetChannelC(bool on, const f32 rgb[3], bool fromVertices);
    void SetColorC(const f32 rgb[3]);
    void SetRenderStateRaw(const void* record);
    bool HasColorInput() const;

    SPlugShaderRenderState RenderState;

private:
    void KeepDirty();
    void ArchiveRenderState(CClassicArchive* archive, bool textCapable);
};
