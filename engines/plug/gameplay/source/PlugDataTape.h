#pragma once
// CPlugDataTape: recorded numbers and two raw byte blocks, stored as they
// stand. A block is a size and its bytes; a size beyond what remains of the
// stream fails the read before any room is made.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_DataTape = 0x090CE000u;

class CPlugDataTape : public CMwNod
{
    MW_DECLARE_CLASS(CPlugDataTape, CMwNod)
public:
    CPlugDataTape();
    ~CPlugDataTape() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields in order; the numbers start at 0 so that two saves match.
    u32 Nat1 = 0;
    CFastBuffer<u32> Words1;
    CFastBuffer<u32> Words2;
    CFastBuffer<u8> Data1;
    u32 Nat2 = 0;
    CFastBuffer<u8> Data2;
};
