#pragma once
// CPlugCharPhyMaterials: the distinct physics materials of a character and,
// for each of the 69 surface identifiers, the surface identifier of the
// material that stands for it.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_CharPhyMaterials = 0x090FB000u;
// One entry per surface identifier of the surface-name table.
constexpr u32 PlugCharPhy_SurfaceCount = 69;

class CPlugCharPhyMaterials : public CMwNod
{
    MW_DECLARE_CLASS(CPlugCharPhyMaterials, CMwNod)
public:
    CPlugCharPhyMaterials();
    ~CPlugCharPhyMaterials() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    u32 SurfaceRemap[PlugCharPhy_SurfaceCount] = {};
    CFastBuffer<CMwNod*> Materials; // counted CPlugCharPhyMaterial
};
