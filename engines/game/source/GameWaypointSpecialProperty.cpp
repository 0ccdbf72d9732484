/*
 * Loads and saves an item's waypoint data, with one chunk for the tag and order and one for the
 * script traits. ArchiveChunk sends the current and the old chunk ids to the same two routines,
 * and these serve both directions. The traits pass through a block archive of their own, so damage
 * in them stays inside that block.
 */
#include "GameWaypointSpecialProperty.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicPrintf.h"
#include "GameWaypointTraitsArchive.h"
#include "MwMemberTable.h"
#include "ScriptTraitsMetadata.h"

// Traits exists from construction on, because the archive code uses it without a null check.
CGameWaypointSpecialProperty::CGameWaypointSpecialProperty() : Traits(new CScriptTraitsMetadata())
{
}

CGameWaypointSpecialProperty::~CGameWaypointSpecialProperty()
{
    delete Traits;
}

MW_DEFINE_CLASS(CGameWaypointSpecialProperty, 0x2E009000, MwClass_Creatable);
MW_DEFINE_CHUNKS(CGameWaypointSpecialProperty,
                 {0x2E009000, MwChunk_ReadWrite},
                 {0x2E009001, MwChunk_SkippableReadWrite},
                 {0x0313B000, MwChunk_ReadOnly},  // the old ids of the two
                 {0x0313B001, MwChunk_SkippableReadOnly});

void CGameWaypointSpecialProperty::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x2E009000:
        case 0x0313B000: ArchiveTagChunk(archive, chunkId); break;
        case 0x2E009001:
        case 0x0313B001: ArchiveTraitsChunk(archive, chunkId); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CGameWaypointSpecialProperty::ArchiveTagChunk(CClassicArchive* archive, u32 chunkId)
{
    // The starting value is the version a written chunk carries, so writing takes the string
    // branch below.
    u32 version = 2;
    if (!ArchiveChunkVersion(archive, chunkId, &version) || version == 0)
        return;
    if (version == 1)
    {
        u32 spawn = 0;
        archive->DoNat32(&spawn);
        FastString_Format(Tag, "Spawn%d", s32(spawn));
    }
    else
    {
        archive->DoString(&Tag);
    }
    archive->DoNat32(&Order);
}

void CGameWaypointSpecialProperty::ArchiveTraitsChunk(CClassicArchive* archive, u32 chunkId)
{
    u32 version = 0;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    u32 hasTraits = Traits->IsEmpty() ? 0 : 1;
    archive->DoNat32(&hasTraits);
    if (!hasTraits)
    {
        // Entries held before this read must not survive a chunk that stores none.
        if (!archive->IsWriting)
            Traits->Clear();
        return;
    }
    CGameWaypointTraitsArchive block(archive);
    if (archive->IsWriting)
    {
        // The bytes reach the outer archive when this return destroys block, not during this call.
        Traits->Archive(&block);
        return;
    }
    if (!block.ReadInto(Traits))
    {
        // A failed read may have filled the traits in part, so they are emptied rather than kept
        // half read.
        Traits->Clear();
        ClassicLog_LogLine("[CrashInfo] The waypoint's traits are damaged: they are dropped");
    }
}

MW_BEGIN_MEMBERS(CGameWaypointSpecialProperty)
    MW_MEMBER(0, String, "Tag", Tag, MwMemberFlags_ReadWrite, 0x2D88),
    MW_MEMBER(1, Natural, "Order", Order, MwMemberFlags_ReadWrite, 0x2D88),
MW_END_MEMBERS(CGameWaypointSpecialProperty);
