#pragma once
// CFuncCloudsParam: how the cloud layer is placed and moved: its height
// centre, near and far bottom heights, a speed scale, the lighting mode and
// up to two distance/height points.
//
// Chunks: 0x05046001 the points, 0x05046002 (versioned) the values;
// 0x05046000 of older files holds the values without a version.

#include "FastBuffer.h"
#include "Func.h"
#include "GmVec.h"

struct SFuncCloudsPoint
{
    f32 Dist = 0.0f;
    f32 Height = 0.0f;
};

class CFuncCloudsParam : public CFunc
{
    MW_DECLARE_CLASS(CFuncCloudsParam, CFunc)
    MW_MEMBER_TABLE_ACCESS(CFuncCloudsParam);
public:
    CFuncCloudsParam();
    ~CFuncCloudsParam() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // PointDists and PointHeights with an index; an index at or beyond the
    // points answers 1.
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // The point list: u32 count, then dist and height per point; a list read
    // keeps its first two points.
    void ArchivePoints(CClassicArchive* archive);
    // The values in the order of the chunks that hold them.
    void ArchiveValues(CClassicArchive* archive);

    u32 HeightCenter = 0; // 0 "% Camera", 1 "% WorldXZ"
    GmVec2 HeightCenterXZ{0.0f, 0.0f};
    f32 BottomNearZ = 1000.0f;
    f32 BottomFarZ = 1000.0f;
    f32 SpeedScale = 97.192f;
    u32 Lighting = 0; // 0 "per object", 1 "per sprite"
    CFastBuffer<SFuncCloudsPoint> Points;
    u32 MaterialUseT3b = 0;
};
