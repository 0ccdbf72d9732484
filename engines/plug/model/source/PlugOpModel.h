#pragma once
// CPlugOpModel: the holder of one operator-model record, so that files
// holding one load and save it like any other nod.

#include "MwNod.h"

constexpr u32 PlugClassId_OpModel = 0x090B9000u;

struct SPlugOpModelData;

class CPlugOpModel : public CMwNod
{
    MW_DECLARE_CLASS(CPlugOpModel, CMwNod)
public:
    CPlugOpModel();
    ~CPlugOpModel() override;
    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    SPlugOpModelData* Data = nullptr; // owned, or null
};
