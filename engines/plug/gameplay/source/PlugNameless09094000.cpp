/*
 * Starts a list with seven values and stores it with a flag, two whole numbers and eight reals.
 * Writing uses 0x09094001 only; the older 0x09094000 yields just the list and drops the rest, so
 * the other fields keep their current values.
 */
#include "PlugNameless09094000.h"

#include "MwMemberTable.h"
#include "PlugVehicleTuningIo.h"

CPlugNameless09094000::CPlugNameless09094000()
{
    static constexpr f32 Gears[] = {338.0f, 297.0f, 207.0f, 143.0f, 100.0f, 84.0f, 56.0f};
    BlockList.SetCount(7);
    for (u32 i = 0; i < 7; i++)
        BlockList[i] = Gears[i];
}

CPlugNameless09094000::~CPlugNameless09094000()
{
}

MW_DEFINE_NAMELESS_CLASS(CPlugNameless09094000, PlugClassId_Nameless09094000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugNameless09094000,
    {0x09094000, MwChunk_ReadOnly},
    {0x09094001, MwChunk_ReadWrite});

void CPlugNameless09094000::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    CVehicleTuningIo io(archive, chunkId);
    u32 version = 0;
    switch (chunkId)
    {
    case 0x09094000:
        if (!io.Version(version, 0))
            break;
        io.DropR(8);
        io.List(BlockList);
        io.DropList(2);
        break;
    case 0x09094001:
        if (!io.Version(version, 2))
            break;
        io.List(BlockList);
        io.B(BlockFlag);
        io.N(BlockNat1);
        io.N(BlockNat2);
        // The stored order differs from the declared one and must stay as it is.
        for (f32* real : {&BlockReal3, &BlockReal1, &BlockReal2, &BlockReal5, &BlockReal6, &BlockReal7})
            io.R(*real);
        // Later versions add their real at the end. A version 1 chunk holds BlockReal4 but no
        // BlockReal8, which then keeps its value, 1.0 on a new object.
        if (version >= 1)
            io.R(BlockReal4);
        if (version >= 2)
            io.R(BlockReal8);
        break;
    default:
        Super::ArchiveChunk(archive, chunkId);
        break;
    }
}

MW_DEFINE_NO_MEMBERS(CPlugNameless09094000);
