#pragma once
// CPlugBodyPath: an array of three-word records and an array of words, loaded
// and saved as they stand; nothing here reads them.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_BodyPath = 0x090F0000u;

struct SPlugBodyPathRecord
{
    u32 Words[3];
};

class CPlugBodyPath : public CMwNod
{
    MW_DECLARE_CLASS(CPlugBodyPath, CMwNod)
public:
    CPlugBodyPath();
    ~CPlugBodyPath() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    CFastBuffer<SPlugBodyPathRecord> Records;
    CFastBuffer<u32> Words;
};
