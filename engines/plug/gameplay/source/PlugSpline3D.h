#pragma once
// CPlugSpline3D: a 3-D spline for traffic to follow. Its control points are
// the key times and positions of the curve it owns (not a counted member: the
// spline made it and the spline's end is its end).

#include "FastBuffer.h"
#include "MwNod.h"

class CFuncKeysTrans;
struct GmVec3;

constexpr u32 PlugClassId_Spline3D = 0x090CF000u;

struct SPlugSplineArcLength
{
    f32 Length;
    f32 Param;
};

class CPlugSpline3D : public CMwNod
{
    MW_DECLARE_CLASS(CPlugSpline3D, CMwNod)
public:
    // Makes the (empty) curve.
    CPlugSpline3D();
    ~CPlugSpline3D() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // The first real of the last arc-length entry while the cache is valid.
    f32 GetLength() const;
    // Adds v to every key position that has a key time, then drops the cache.
    void Translate(const GmVec3& v);

    CFuncKeysTrans* Keys = nullptr;
    CFastBuffer<SPlugSplineArcLength> ArcLengths; // a cache nothing here fills
    u32 ArcLengthsValid = 0;
    CFastBuffer<u32> Indices;

private:
    void ArchiveCurve(CClassicArchive* archive);
};
