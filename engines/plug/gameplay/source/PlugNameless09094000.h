#pragma once
// CPlugNameless09094000: a block of vehicle values every tuning set creates and
// references (its Block). Chunks: 0x09094000 read only, 0x09094001.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_Nameless09094000 = 0x09094000u;

class CPlugNameless09094000 : public CMwNod
{
    MW_DECLARE_CLASS(CPlugNameless09094000, CMwNod)
public:
    // BlockList starts with the tuning set's seven gear values.
    CPlugNameless09094000();
    ~CPlugNameless09094000() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;

    // Fields after those of CMwNod, in order.
    CFastBuffer<f32> BlockList;
    u32 BlockFlag = 0;
    f32 BlockReal1 = 7000.0f;
    f32 BlockReal2 = 6500.0f;
    u32 BlockNat1 = 400;
    u32 BlockNat2 = 50;
    f32 BlockReal3 = 100.0f;
    f32 BlockReal4 = 85.0f;
    f32 BlockReal5 = 0.1f;
    f32 BlockReal6 = 0.4f;
    f32 BlockReal7 = 1.5f;
    f32 BlockReal8 = 1.0f;
};
