#pragma once
// CFuncPuffLull: puffs and lulls of wind drawn over a surface: two materials
// to draw them, their blends, the world tile they repeat over, and how they
// are generated (count, share of puffs, size, strength range, lifetime).
// Data only.
//
// The current chunk stores the puff strength maximum twice and no lull
// maximum: the game reads both values as the puff's, so the layout stays,
// and LullWDMax lives only in memory.
//
// Chunks: 0x05035002; 0x05035000 and 0x05035001 of older files built the
// materials from a bitmap.

#include "Func.h"
#include "GmVec.h"

class CFuncPuffLull : public CFunc
{
    MW_DECLARE_CLASS(CFuncPuffLull, CFunc)
    MW_MEMBER_TABLE_ACCESS(CFuncPuffLull);
public:
    CFuncPuffLull();
    ~CFuncPuffLull() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Stores max(size, 0.0001) and its inverse.
    void SetTileSizeInWorld(f32 size);

    CMwNod* MaterialPuff = nullptr; // CPlugMaterial, counted
    CMwNod* MaterialLull = nullptr; // CPlugMaterial, counted
    f32 BlendPuff = 0.28f;
    f32 BlendLull = 0.13f;
    f32 PuffWDMax = 0.25f;
    f32 LullWDMax = 0.4f;
    f32 Combine2nd8th = 0.5f;
    f32 TileSizeInWorld = 1000.0f;
    f32 InvTileSizeInWorld = 0.001f;
    u32 GenCount = 10;
    f32 GenPuffRatio = 0.5f;
    GmVec2 GenSize{200.0f, 300.0f};
    f32 GenPuffWDMin = 0.3f;
    f32 GenPuffWDMax = 0.5f;
    f32 GenLullWDMin = 0.5f;
    f32 GenLullWDMax = 0.7f;
    u32 GenLifeTimeMin = 60000; // milliseconds
    u32 GenLifeTimeMax = 120000;

private:
    void ArchiveCommon(CClassicArchive* archive);
    // The bitmap of the oldest layouts: read, and the two materials made from
    // it (the bitmap is not kept).
    void BuildMaterialsFromBitmap(CClassicArchive* archive);
};
