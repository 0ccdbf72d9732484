#pragma once
// CPlugSolidGenInfo: the pre-light values a solid's generation leaves behind
// (meters per UV, lightmap coordinate ranges, the sprite grid and its cells,
// the charts, the lightmap mode), kept so that a later pass can reuse them.

#include "FastBuffer.h"
#include "GmVec.h"

class CClassicArchive;

struct SPlugSolidGenCell
{
    GmVec3 Center;
    GmVec3 HalfSize;
};

struct SPlugSolidGenChart
{
    f32 Ratio;
    f32 Range[4];
};
static_assert(sizeof(SPlugSolidGenCell) == 24 && sizeof(SPlugSolidGenChart) == 20, "stored raw");

class CPlugSolidGenInfo
{
public:
    CPlugSolidGenInfo();
    void Archive(CClassicArchive* archive);
    // The values, ranges, grid and both record lists of source; the flag
    // word keeps only the lightmap mode and bit 8, the bits that are stored.
    void CopyFrom(const CPlugSolidGenInfo& source);

    f32 MetersPerUv = -1.f;              // not computed
    f32 Ranges[2][4];                    // {min u, min v, max u, max v}, empty at first
    u32 GridColumns = 0;
    u32 GridRows = 0;
    CFastBuffer<SPlugSolidGenCell> Cells;
    CFastBuffer<SPlugSolidGenChart> Charts;
    u32 FlagWord = 0; // bits 0-7 lightmap mode; bit 8 set by every lightmap computation
};
