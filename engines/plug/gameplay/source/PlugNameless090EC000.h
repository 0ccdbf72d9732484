#pragma once
// CPlugNameless090EC000: a vehicle's tuning list: its tuning sets and the index
// of the one in use. After a load the tuning sets of four known vehicles get
// a default internal camera when they have none (the name of the file the list
// was loaded from tells the vehicle).
//
// Chunk: 0x090EC000. Files written before the class moved name 0x0A030000.

#include "FastBuffer.h"
#include "MwNod.h"

constexpr u32 PlugClassId_Nameless090EC000 = 0x090EC000u;

class CPlugNameless090EC000 : public CMwNod
{
    MW_DECLARE_CLASS(CPlugNameless090EC000, CMwNod)
public:
    CPlugNameless090EC000();
    ~CPlugNameless090EC000() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    void OnArchiveLoaded() override;

    // Fields after those of CMwNod, in order.
    CFastBuffer<CMwNod*> Entries;          // counted tuning sets (CPlugNameless090EB000 or a subclass)
    u32 EntryClassId = 0x090EB000u;        // never stored
    u32 SelectedIndex = 0;
};

// The row of the vehicle whose name the file name begins with, or -1. The
// whole vehicle name must be there: an empty or shorter name matches nothing.
s32 VehicleTuningList_VehicleOfFileName(const u16* fileName, u32 length);
