#include "MwNodDependants.h"

#include "ClassicLog.h"

namespace {

CMwNodDependantTable* Table = nullptr;

} // namespace

bool CMwNodDependantTable::Create()
{
    Entries.Free();
    if (!Entries.SetCount(MwNodDependants_InitialLength))
        return false;
    FreeHead = 1;
    return true;
}

u32 CMwNodDependantTable::Take()
{
    const u32 index = FreeHead;
    if (index >= Entries.Count)
    {
        if (Entries.Count >= MwNodDependants_MaxLength)
        {
            ClassicLog_LogLine("[Mw] The dependants table is full: 65535 nods already have watchers.");
            return 0;
        }
        u32 length = Entries.Count + MwNodDependants_GrowStep;
        if (length > MwNodDependants_MaxLength)
            length = MwNodDependants_MaxLength;
        // New entries are default buffers: zero-filled, so the free list runs
        // on in index order.
        if (!Entries.SetCount(length))
        {
            ClassicLog_LogLine("[Mw] No memory to grow the dependants table.");
            return 0;
        }
    }
    CFastBuffer<CMwNod*>& list = Entries[index];
    FreeHead = index + 1 + list.Count;
    list.Count = 0;
    list.Reserve(MwNodDependants_InitialWatchers);
    return index;
}

void CMwNodDependantTable::GiveBack(u32 index)
{
    CFastBuffer<CMwNod*>& list = Entries[index];
    // Spare slots stay null, as the counted arrays expect.
    for (u32 i = 0; i < list.Count; i++)
        list.Items[i] = nullptr;
    // Unsigned arithmetic: a head below index wraps and unwraps again in Take.
    list.Count = FreeHead - index - 1;
    FreeHead = index;
}

CMwNodDependantTable* MwNodDependants_Get()
{
    return Table;
}

bool MwNodDependants_CreateTable()
{
    MwNodDependants_DestroyTable();
    Table = new CMwNodDependantTable;
    if (Table->Create())
        return true;
    ClassicLog_LogLine("[Mw] No memory for the dependants table.");
    MwNodDependants_DestroyTable();
    return false;
}

void MwNodDependants_DestroyTable()
{
    delete Table;
    Table = nullptr;
}
