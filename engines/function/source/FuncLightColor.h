#pragma once
// CFuncLightColor: a light's colour blended between two colours by the signal
// of CFuncLight, or read from the first row of an image (one column per
// phase step).
//
// Chunks: 0x05019002 (the colours, then the image); 0x05019000 and 0x05019001
// of older files.

#include "FuncLight.h"
#include "GmVec.h"

class CFuncLightColor : public CFuncLight
{
    MW_DECLARE_CLASS(CFuncLightColor, CFuncLight)
    MW_MEMBER_TABLE_ACCESS(CFuncLightColor);
public:
    CFuncLightColor();
    ~CFuncLightColor() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    void ApplyToLight(f32 phase, CMwNod* light, void* state) override;

    // The image's pixel (column of phase, row 0) as red, green, blue; false
    // when the image has no pixels of three or four bytes to read there.
    bool SampleImage(f32 phase, f32 rgb[3]) const;

    GmVec4 Color0{0.0f, 0.0f, 0.0f, 1.0f};
    GmVec4 Color1{1.0f, 1.0f, 1.0f, 1.0f};
    CMwNod* Image = nullptr; // CPlugFileImg, counted
};
