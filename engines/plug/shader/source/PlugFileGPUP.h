#pragma once
// CPlugFileGPUP: the pixel programs (abstract).

#include "PlugFileGPU.h"

constexpr u32 PlugClassId_FileGPUP = 0x09076000u;

class CPlugFileGPUP : public CPlugFileGPU
{
    MW_DECLARE_CLASS(CPlugFileGPUP, CPlugFileGPU)
public:
    CPlugFileGPUP();
    ~CPlugFileGPUP() override;

    // The base checks; a found binary clears the two flag words first.
    void CheckCompiled(u32 platform, u16 version, CPlugMessageContext* context, u32 arg) override;

    // Fields after those of CPlugFileGPU, in order.
    u32 FlagWord0 = 0;
    u32 FlagWord1 = 0;
    u32 FirstFlaggedBinding = 0;
};
