/*
 * Loads and saves the lightning settings through one versioned chunk, and releases the nods they
 * hold on destruction. ArchiveChunk makes the same calls in both directions, so their order is the
 * stored layout: the reference, the list, four reals, then the version 1 fields.
 */
#include "PlugFxLightning.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugGameplayArchive.h"

CPlugFxLightning::CPlugFxLightning()
{
}

CPlugFxLightning::~CPlugFxLightning()
{
    // Both members hold counted nods through raw pointers, so the counts have to be given back by
    // hand.
    MwNod_SetRef(LightningRef, nullptr);
    MwNodBuffer_ReleaseAll(LightningNods);
}

MW_DEFINE_CLASS(CPlugFxLightning, PlugClassId_FxLightning, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugFxLightning,
    {0x090D8000, MwChunk_ReadWrite});

void CPlugFxLightning::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090D8000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // A version above the current one fails the load, as every chunk does.
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    PlugGameplay_DoClassRef(archive, LightningRef, MwClassId_None, chunkId);
    if (!PlugGameplay_ArchiveClassRefs(archive, LightningNods, MwClassId_None, chunkId))
        return;
    for (f32& real : LightningReal)
        archive->DoReal(&real);
    // A version 0 chunk ends after the four reals; a new nod read from one keeps its vector {0.25,
    // 0.25, 1} and LightningReal4 at 3.
    if (version >= 1)
    {
        archive->DoReal(&LightningVec.x);
        archive->DoReal(&LightningVec.y);
        archive->DoReal(&LightningVec.z);
        archive->DoReal(&LightningReal4);
    }
}

MW_DEFINE_NO_MEMBERS(CPlugFxLightning);
