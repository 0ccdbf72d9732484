/*
 * Archives an item's flag, sprites and records in one versioned chunk, each list as a count
 * followed by its elements. The list functions serve both directions: writing takes the count from
 * the list, while reading checks the count against the stream before sizing the list.
 */
#include "PlugCharVisModelCustom.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParamInfo.h"

CPlugCharVisModelCustom::CPlugCharVisModelCustom() = default;

CPlugCharVisModelCustom::~CPlugCharVisModelCustom() = default;

MW_DEFINE_CLASS(CPlugCharVisModelCustom, PlugClassId_CharVisModelCustom, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugCharVisModelCustom,
    {0x0910A000, MwChunk_ReadWrite});

bool CharVis_ArchiveSprites(CClassicArchive* archive, CFastBuffer<PathNodRef>& sprites)
{
    u32 count = sprites.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // Emptying comes first so that a refused count leaves no old sprites. The product is taken
        // in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass the check.
        sprites.SetCount(0);
        // Each sprite takes at least its path's length word.
        if (!archive->CheckSizeRead(u64(count) * 4))
            return false;
        sprites.SetCount(count);
    }
    for (u32 i = 0; i < count; i++)
        sprites[i].Archive(archive);
    return true;
}

bool PlugCharVisCustom_ArchiveEntries(CClassicArchive* archive, CFastBuffer<SCharVisCustomEntry>& entries)
{
    u32 count = entries.GetCount();
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        entries.SetCount(0);
        // Five words of 4 bytes make 20 per record, so 3 records need 60 bytes left.
        if (!archive->CheckSizeRead(u64(count) * 20))
            return false;
        entries.SetCount(count);
    }
    for (u32 i = 0; i < count; i++)
    {
        SCharVisCustomEntry& entry = entries[i];
        archive->DoReal(&entry.Real1);
        archive->DoReal(&entry.Real2);
        archive->DoReal(&entry.Real3);
        archive->DoBool(&entry.Bool);
        archive->DoReal(&entry.Real4);
    }
    return true;
}

void CPlugCharVisModelCustom::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x0910A000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 1;
    // Version 0 ends here too, with the fields unchanged.
    if (!ArchiveChunkVersion(archive, chunkId, &version) || version == 0)
        return;
    archive->DoBool(&Flag);
    // The records follow the sprites in the stream, so after a refused sprite count their place is
    // unknown and Entries is left alone.
    if (CharVis_ArchiveSprites(archive, Sprites))
        PlugCharVisCustom_ArchiveEntries(archive, Entries);
}

void CPlugCharVisModelCustom::GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context)
{
    Super::GetParamInfo(path, info, context);
    // The base call must come first, since it may set the flag cleared here.
    if (info)
        info->Words[0] &= ~0x4u;
}

MW_BEGIN_MEMBERS(CPlugCharVisModelCustom)
    MW_MEMBER_ARRAY(0, FastBuffer, DataRef, "Sprites", Sprites, MwMemberFlags_Array, "Sprite"),
MW_END_MEMBERS(CPlugCharVisModelCustom);
