/*
 * Saves and loads a list of fogs keyed by a real, and keeps a newly inserted key from holding a
 * neighbour's fog. Reading first rebuilds the list with empty keys, so that one loop then serves
 * both directions.
 */
#include "GxFogBlender.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

u32 CGxFogKeys::InsertKey(f32 x, f32 tolerance, bool* inserted)
{
    const u32 index = CFuncCurveNodKeys::InsertKey(x, tolerance, inserted);
    // inserted is read here, so a caller must pass a real pointer, not null.
    if (*inserted)
        ValueRule::Drop(Keys.Items[index].Value);
    return index;
}

GxFogBlender::GxFogBlender()
{
}

GxFogBlender::~GxFogBlender()
{
}

MW_DEFINE_CLASS(GxFogBlender, GxClassId_FogBlender, MwClass_Creatable);

MW_DEFINE_CHUNKS(GxFogBlender,
    {0x04008000, MwChunk_ReadWrite});

void GxFogBlender::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x04008000:
        {
            archive->DoBool(&Flag);
            u32 version = 1;
            archive->DoNat32(&version);
            u32 count = Fogs.Keys.Count;
            archive->DoNat32(&count);
            if (!archive->IsWriting)
            {
                // The old keys go before the count is checked, so a refused count leaves the list
                // empty and the rest of the chunk unread.
                Fogs.ClearKeys();
                // Each entry takes at least its key's 4 bytes.
                if (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 4))
                    break;
                for (u32 i = 0; i < count; i++)
                    Fogs.Keys.Add(CFuncCurveNodKeys::Key{0.f, nullptr});
            }
            for (CFuncCurveNodKeys::Key& key : Fogs.Keys)
            {
                archive->DoReal(&key.X);
                archive->DoNodRef(key.Value);
            }
            break;
        }
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

MW_DEFINE_NO_MEMBERS(GxFogBlender);
