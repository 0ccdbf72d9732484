#pragma once
// CPlugFilePHlsl: the pixel generator program of the fixed rendering paths
// (".PHlsl.Txt"), the twin of CPlugFileVHlsl: its macros are filled with
// defines generated from the rendering context, byte for byte.

#include "PlugFileGPUP.h"

class CPlugFilePHlsl : public CPlugFileGPUP
{
    MW_DECLARE_CLASS(CPlugFilePHlsl, CPlugFileGPUP)
public:
    CPlugFilePHlsl();
    ~CPlugFilePHlsl() override;

    void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                              CFastBuffer<SFileDependency>* dependencies) override;
    bool IsParamRelevant(CMwId key) override;
    bool IsKnownMacro(CMwId id) override;
    // The base checks, then the first binding whose value has bit 19.
    void CheckCompiled(u32 platform, u16 version, CPlugMessageContext* context, u32 arg) override;
};

// The identifier hook of the pixel generator defines (and "Projector").
void PlugFilePHlsl_InstallIds();
