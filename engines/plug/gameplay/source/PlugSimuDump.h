#pragma once
// CPlugSimuDump: a list of body states, stored as they stand.
//
// Its chunk's number is the bullet model's class id; it is this class's chunk
// all the same. The dump is written at version 1 (the count word and the
// entries), which every reader reads back: the later versions store nothing
// after the version and would drop the entries.

#include "FastBuffer.h"
#include "GmIso4.h"
#include "MwNod.h"

constexpr u32 PlugClassId_SimuDump = 0x0905D000u;

struct SPlugSimuDumpEntry
{
    GmIso4 Location = {};
    f32 Vector[3] = {};
    u32 Flags[4] = {};
    f32 Value1 = 0.0f;
    f32 Value2 = 0.0f; // not stored
    f32 Value3 = 0.0f; // not stored
    f32 Value4 = 0.0f; // version 1
};

class CPlugSimuDump : public CMwNod
{
    MW_DECLARE_CLASS(CPlugSimuDump, CMwNod)
public:
    CPlugSimuDump();
    ~CPlugSimuDump() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    u32 Nat1 = 0;
    CFastBuffer<SPlugSimuDumpEntry> Entries;

private:
    void ArchiveEntries(CClassicArchive* archive, u32 version);
};
