#pragma once
// CGameCommonItemEntityModel: an entity item's visual and physics models with
// its inventory data. One chunk, 0x2E027000 (version 0): the physics model,
// then the visual model; the name and inventory fields are not stored.

#include "FastStringInt.h"
#include "MwNod.h"

constexpr u32 GameClassId_CommonItemEntityModel = 0x2E027000u;

class CGameCommonItemEntityModel : public CMwNod
{
    MW_DECLARE_CLASS(CGameCommonItemEntityModel, CMwNod)
public:
    CGameCommonItemEntityModel();
    ~CGameCommonItemEntityModel() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CMwNod* PhyModel = nullptr; // counted, a CGameObjectPhyModel when built
    CMwNod* VisModel = nullptr; // counted, a CGameObjectVisModel when built
    CFastStringInt Name;
    CFastStringInt Description;
    u32 InventoryItemClass = 0;
    u32 Occupation = 1000;
};
