/*
 * Stores and loads the nod through the single chunk 0x09066000, the 8-byte records first and the
 * points after them, an order that saved files depend on; any other chunk id goes to the base
 * class.
 */
#include "PlugPointsInSphereOpt.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugPointsInSphereOpt::CPlugPointsInSphereOpt()
{
}

CPlugPointsInSphereOpt::~CPlugPointsInSphereOpt()
{
}

MW_DEFINE_CLASS(CPlugPointsInSphereOpt, PlugClassId_PointsInSphereOpt, MwClass_Creatable, "PointsInSphere.Hvk");

MW_DEFINE_CHUNKS(CPlugPointsInSphereOpt,
    {0x09066000, MwChunk_ReadWrite});

void CPlugPointsInSphereOpt::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09066000:
            Items.Archive(archive);
            Points.Archive(archive);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

MW_DEFINE_NO_MEMBERS(CPlugPointsInSphereOpt);
