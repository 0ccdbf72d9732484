#pragma once
// CFuncVisualShiver: displaces the vertices of a 3-D visual along their
// normals (or along Axis) by a travelling cosine wave whose wave vector is
// OffsetPlane, faded in with the distance from up to two planes. Positions
// are computed from the visual's rest copy, at most once per frame.
//
// Chunks: 0x0501D001; 0x0501D000 of older files lacks the second plane.

#include "FuncVisual.h"
#include "GmVec.h"

class CFuncVisualShiver : public CFuncVisual
{
    MW_DECLARE_CLASS(CFuncVisualShiver, CFuncVisual)
    MW_MEMBER_TABLE_ACCESS(CFuncVisualShiver);
public:
    enum EShiverType : u32
    {
        ShiverNormal = 0,
        ShiverAxis = 1,
    };

    CFuncVisualShiver();
    ~CFuncVisualShiver() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;
    // 1 when the vertices were written.
    u32 ApplyToVisual(f32 phase, CMwNod* visual, void* state) override;

    // The fade weight of a rest position: 1, times the factor of each plane in
    // use.
    f32 PlaneWeight(const GmVec3& p) const;

    u32 ShiverType = ShiverNormal;
    GmVec3 Axis{0.0f, 0.0f, 1.0f};
    f32 Amplitude = 0.1f;
    GmVec3 OffsetPlane{0.0f, 0.0f, 1.0f};
    u32 UsePlane = 0;
    f32 PlaneMinDist = 0.0f;
    GmVec3 PlanePoint{0.0f, 0.0f, 0.0f};
    GmVec3 PlaneNormal{0.0f, 1.0f, 0.0f};
    u32 UsePlane2 = 0;
    f32 Plane2MinDist = 0.0f;
    GmVec3 Plane2Point{0.0f, 0.0f, 0.0f};
    GmVec3 Plane2Normal{0.0f, 1.0f, 0.0f};
};
