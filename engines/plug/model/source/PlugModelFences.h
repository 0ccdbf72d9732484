#pragma once
// CPlugModelFences: the parameters of fences laid on a block grid. Nothing
// here lays them: files holding one load, save and expose their members.

#include "GmVec.h"
#include "MwNod.h"

constexpr u32 PlugClassId_ModelFences = 0x090A4000u;

class CPlugModelFences : public CMwNod
{
    MW_DECLARE_CLASS(CPlugModelFences, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CPlugModelFences);
public:
    CPlugModelFences();
    ~CPlugModelFences() override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CMwNod* MaterialFences = nullptr; // counted CPlugMaterial
    f32 BlockSizeXZ = 1.f;
    u32 BlockFenceCountXZ = 16;
    GmVec2 FenceRangeY = {0.f, 0.5f}; // yMin, yMax
    u32 Debug = 0;
    u32 DebugRand = 0;
    u32 DebugEdges = 0;
    u32 IsOrthos = 1;
    u32 IsDiags = 1;
    u32 OnlyOnePlaneY = 1;
    u32 UseSkinShader = 0;
    u32 RandSeed = 0;
    f32 LodMaxDist = 0.f; // no distance until one is loaded or set

private:
    // The common head of the older chunks: size, count, range, material and
    // a nod no longer kept.
    void ArchiveOldHead(CClassicArchive* archive);
    void DropNod(CClassicArchive* archive);
};
