#pragma once
// CPlugEntitySpawner: places one entity: its kind, its model (a file
// reference) and its location.

#include "GmIso4.h"
#include "MwNod.h"
#include "MwNodFidRef.h"

constexpr u32 PlugClassId_EntitySpawner = 0x09123000u;

class CPlugEntitySpawner : public CMwNod
{
    MW_DECLARE_CLASS(CPlugEntitySpawner, CMwNod)
public:
    CPlugEntitySpawner();
    // The model's nod is released with the reference.
    ~CPlugEntitySpawner() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    u32 EntityType = 0;
    CMwNodFidRef Model;
    GmIso4 Loc;
};
