/*
 * Moves vectors and runs of reals or references one element per archive call, in stream order, so
 * one helper serves reading and writing. The other helpers deal with older layouts: values passed
 * over and dropped, a nod loaded only to learn its file, and chunk numbers past a retired class's
 * last one.
 */
#include "PlugVehicleVisArchive.h"

#include "ClassicArchive.h"
#include "MwChunk.h"
#include "MwClassId.h"
#include "MwNod.h"
#include "MwNodRef.h"
#include "SystemFid.h"

void PlugVehicleVis_DoVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

void PlugVehicleVis_DoReals(CClassicArchive* archive, f32* reals, u32 count)
{
    for (u32 i = 0; i < count; i++)
        archive->DoReal(&reals[i]);
}

void PlugVehicleVis_DoRefs(CClassicArchive* archive, CMwNod** refs, u32 count)
{
    for (u32 i = 0; i < count; i++)
        archive->DoNodRef(refs[i]);
}

CSystemFid* PlugVehicleVis_ReadFidOfNod(CClassicArchive* archive)
{
    CMwNod* nod = nullptr;
    archive->DoNodRef(nod);
    CSystemFid* fid = nullptr;
    // Only a file that still holds the nod names where it came from.
    if (nod && nod->Fid && nod->Fid->IsNodLoadedAnywhere())
        fid = nod->Fid;
    // The file is taken first, because giving back the reference held here may destroy the nod.
    MwNod_SetRef(nod, nullptr);
    return fid;
}

void PlugVehicleVis_DropReals(CClassicArchive* archive, u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        f32 dropped = 0.0f;
        archive->DoReal(&dropped);
    }
}

void PlugVehicleVis_DropNaturals(CClassicArchive* archive, u32 count)
{
    for (u32 i = 0; i < count; i++)
    {
        u32 dropped = 0;
        archive->DoNat32(&dropped);
    }
}

bool PlugVehicleVis_IsUnreadOldChunk(u32 chunkId, u32 lastOldChunk, u32* flags)
{
    // With lastOldChunk 0x0A04D001, id 0x0A04D002 is answered as skippable, while 0x0A04D001
    // itself gives false and leaves *flags untouched.
    if (chunkId == MwChunk_NoChunk || MwClassId_GetClass(chunkId) != MwClassId_GetClass(lastOldChunk) ||
        chunkId <= lastOldChunk)
        return false;
    *flags = MwChunkFlag_Skippable;
    return true;
}
