/*
 * Reads the old main script block: five chunks consume nothing, the sixth carries the data, and
 * other ids pass down to CMwCmdBlock. No chunk here fills ThisClassNod; the destructor gives back
 * the reference it may hold.
 */
#include "MwCmdBlockMain.h"

#include "ClassicArchive.h"
#include "MwNodRef.h"

CMwCmdBlockMain::CMwCmdBlockMain()
{
}

CMwCmdBlockMain::~CMwCmdBlockMain()
{
    MwNod_SetRef(ThisClassNod, nullptr);
}

MW_DEFINE_CLASS(CMwCmdBlockMain, 0x01067000, MwClass_Creatable, "Script.Hvk");

MW_DEFINE_CHUNKS(CMwCmdBlockMain,
    {0x01067000, MwChunk_ReadOnly},
    {0x01067001, MwChunk_ReadOnly},
    {0x01067002, MwChunk_ReadOnly},
    {0x01067003, MwChunk_ReadOnly},
    {0x01067004, MwChunk_ReadOnly},
    {0x01067005, MwChunk_ReadOnly});

void CMwCmdBlockMain::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x01067000:
        case 0x01067001:
        case 0x01067002:
        case 0x01067003:
        case 0x01067004:
            break; // empty payloads
        case 0x01067005:
        {
            Name.Archive(archive);
            archive->DoNat32(&Number);
            // A filtered stream ends this chunk after the number, so reading on would consume
            // bytes that follow it.
            if (!archive->FilterR)
            {
                archive->DoString(&ScriptText);
                // Read to move the stream past the flag; its value is not kept.
                u32 dropped = 0;
                archive->DoBool(&dropped);
            }
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}
