#pragma once
// CFuncFullColorGradient: four RGBA keys at 0, KeyFramePos1, KeyFramePos2 and
// 1.
//
// Chunk: 0x05039000 the sixteen colour reals and positions 1 and 2.

#include "Func.h"
#include "GmVec.h"

class CFuncFullColorGradient : public CFunc
{
    MW_DECLARE_CLASS(CFuncFullColorGradient, CFunc)
public:
    CFuncFullColorGradient();
    ~CFuncFullColorGradient() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CFunc.
    GmVec4 KeyColors[4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
                           {1.0f, 1.0f, 1.0f, 1.0f}};
    f32 KeyFramePos1 = 1.0f;
    f32 KeyFramePos2 = 1.0f;
};
