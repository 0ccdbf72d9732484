#pragma once
// CPlugNameless090EB000: an entry of a vehicle tuning list, named by its
// identifier, with a reference, a real and a flag. The tuning set
// (CPlugNameless090ED000) derives from it.
//
// Chunks: 0x090EB000 (name, reference, real), 0x090EB001 (flag). Files written
// before the class moved name 0x0A02E000 + n.

#include "MwId.h"
#include "MwNod.h"

constexpr u32 PlugClassId_Nameless090EB000 = 0x090EB000u;

class CPlugNameless090EB000 : public CMwNod
{
    MW_DECLARE_CLASS(CPlugNameless090EB000, CMwNod)
public:
    CPlugNameless090EB000();
    ~CPlugNameless090EB000() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    CMwId* GetIdPtr() override { return &EntryName; }

    // Fields after those of CMwNod, in order.
    CMwId EntryName;
    CMwNod* EntryRef = nullptr; // counted, any class
    // 0 rather than left as it comes, so that an entry never loaded saves the
    // same bytes every time.
    f32 EntryReal = 0.0f;
    u32 EntryFlag = 0;
};
