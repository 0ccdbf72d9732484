#pragma once
// CPlugFileVHlsl: the vertex generator program of the fixed rendering paths
// (".VHlsl.Txt"). Its source is made of macros that the program fills with
// defines generated from the rendering context (shadows, projectors,
// prelighting, render paths ...). The generated texts are part of the
// program's context, so they are written byte for byte as the precompiled
// binaries expect them.

#include "PlugFileGPUV.h"

class CPlugFileVHlsl : public CPlugFileGPUV
{
    MW_DECLARE_CLASS(CPlugFileVHlsl, CPlugFileGPUV)
public:
    CPlugFileVHlsl();
    ~CPlugFileVHlsl() override;

    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;
    bool IsParamRelevant(CMwId key) override;
    bool IsKnownMacro(CMwId id) override;

private:
    void ApplyShadow(const CSystemParametrization* current, CSystemParametrization* recorder);
    void ApplyProjector(const CSystemParametrization* current, CSystemParametrization* recorder);
    void ApplyPreLight(const CSystemParametrization* current, CSystemParametrization* recorder);
};

// The identifier hook of the vertex generator defines.
void PlugFileVHlsl_InstallIds();
// "HvkShadow0" to "HvkShadow6": named by the Plug engine's constructor, back
// to unassigned by its destructor.
void PlugFileVHlsl_NameShadowIds(bool name);
CMwId PlugFileVHlsl_GetShadowId(u32 index);
// The class's global table of held nods; the Plug engine's resource release
// empties it.
void PlugFileVHlsl_ReleaseGlobalTable();

// The shadow define's text: with count3 the shadow count plus 3; else "3" for
// a value with bit 8, otherwise "2" (shadow mode 1).
void PlugGpuGenerator_ShadowText(CFastString& out, u32 value, bool count3);
