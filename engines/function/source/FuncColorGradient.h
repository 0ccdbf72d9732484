#pragma once
// CFuncColorGradient: four RGB keys with their positions, in a colour space
// (0 linear, 1 sRGB). A gradient is always linear once loaded: older files
// kept sRGB colours, which the load converts.
//
// Chunks: 0x05038001 is written (colours, positions 1 and 2, space);
// 0x05038000 of older files holds sRGB colours without the space.

#include "Func.h"
#include "GmVec.h"

class CFuncColorGradient : public CFunc
{
    MW_DECLARE_CLASS(CFuncColorGradient, CFunc)
public:
    enum EColorSpace : u32
    {
        Linear = 0,
        Srgb = 1,
    };

    CFuncColorGradient();
    ~CFuncColorGradient() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Converts to linear.
    void OnArchiveLoaded() override;
    // "ColorSpace" goes through SetColorSpace.
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Converts the four colours into space when it differs from the current
    // one, then stores it.
    void SetColorSpace(u32 space);

    // Fields after those of CFunc.
    GmVec3 KeyColors[4] = {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    f32 KeyPositions[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    u32 KeyCount = 4; // not stored
    u32 ColorSpace = Linear;

private:
    void ArchiveKeys(CClassicArchive* archive);
};
