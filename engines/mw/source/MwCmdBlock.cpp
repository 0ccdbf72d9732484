/*
 * Loads a retired block kind by accepting its five chunk ids and reading nothing for them; other
 * ids go to the base class, so a derived block can end its own switch here.
 */
#include "MwCmdBlock.h"

CMwCmdBlock::CMwCmdBlock()
{
}

CMwCmdBlock::~CMwCmdBlock()
{
}

MW_DEFINE_CLASS(CMwCmdBlock, 0x01030000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CMwCmdBlock,
    {0x01030000, MwChunk_ReadOnly},
    {0x01030001, MwChunk_ReadOnly},
    {0x01030002, MwChunk_ReadOnly},
    {0x01030003, MwChunk_ReadOnly},
    {0x01030004, MwChunk_ReadOnly});

void CMwCmdBlock::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x01030000:
        case 0x01030001:
        case 0x01030002:
        case 0x01030003:
        case 0x01030004:
            break; // empty payloads
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}
