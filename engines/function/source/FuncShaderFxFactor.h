#pragma once
// CFuncShaderFxFactor: values for the shader that holds the function (which
// map it scales and how); applying it does nothing by itself.
//
// Chunks: 0x05016001; 0x05016000 of older files also carried the period.

#include "FuncShader.h"

class CFuncShaderFxFactor : public CFuncShader
{
    MW_DECLARE_CLASS(CFuncShaderFxFactor, CFuncShader)
    MW_MEMBER_TABLE_ACCESS(CFuncShaderFxFactor);
public:
    enum EMapFx : u32
    {
        SelfIllumLuminance = 0,
        LightMapIntensity = 1,
    };
    enum EFctType : u32
    {
        Linear = 0,
        Smooth = 1,
        RefreshGlow = 2,
    };

    CFuncShaderFxFactor();
    ~CFuncShaderFxFactor() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 ApplyPhase(f32 phase, CMwNod* target, CFuncShaderState** state) override;

    u32 MapFx = SelfIllumLuminance;
    u32 Type = Smooth;
    f32 Base = 0.0f;
    f32 Amplitude = 1.0f;
    f32 Offset = 0.0f;
};
