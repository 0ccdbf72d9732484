#pragma once
// CPlugFileGPUV: the vertex programs (abstract). Adds the input flags that the
// shader's input check reads (PlugFileGPUV_InputDeclaration).

#include "PlugFileGPU.h"

constexpr u32 PlugClassId_FileGPUV = 0x09075000u;

class CPlugFileGPUV : public CPlugFileGPU
{
    MW_DECLARE_CLASS(CPlugFileGPUV, CPlugFileGPU)
public:
    CPlugFileGPUV();
    ~CPlugFileGPUV() override;

    // The base checks; a found binary clears the input flags and the last word,
    // and the instance mask unless the checks reported an error.
    void CheckCompiled(u32 platform, u16 version, CPlugMessageContext* context, u32 arg) override;

    // Fields after those of CPlugFileGPU, in order.
    u32 InputFlags = 0; // eight 2-bit fields at bits 11-12, 13-14, ..., 25-26
    u32 InstanceMask = 0;
    CFastBuffer<u32> Items;
    u32 LastWord = 0;
};

// The input declaration word: false when bit 0 of the input flags is set.
// Otherwise the flags without bit 9, their fields 3-7 moved to fields 0-4 and
// fields 5-7 cleared.
bool PlugFileGPUV_InputDeclaration(u32* outWord, const CPlugFileGPUV& program);
