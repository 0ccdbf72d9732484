#include "PlugCharPhySpecialProperty.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugCharPhySpecialProperty::CPlugCharPhySpecialProperty() = default;

CPlugCharPhySpecialProperty::~CPlugCharPhySpecialProperty() = default;

// Files written before the class moved carry 0x0A071000, read as 0x090F2000.
MW_DEFINE_CLASS(CPlugCharPhySpecialProperty, PlugClassId_CharPhySpecialProperty, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugCharPhySpecialProperty,
    {0x090F2000, MwChunk_ReadWrite});

void CPlugCharPhySpecialProperty::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090F2000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // A newer version fails the load: the chunk is not skippable, so its end
    // cannot be found.
    u32 version = 4;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNat32(&Nat1);
    if (version <= 1)
    {
        f32 dropped[3] = {};
        for (f32& value : dropped)
            archive->DoReal(&value);
    }
    archive->DoBool(&Bool1);
    archive->DoNat32(&Nat2);
    archive->DoReal(&Real2);
    archive->DoNat32(&Nat3);
    archive->DoReal(&Real3);
    if (version >= 1)
        archive->DoNat32(&Nat4);
    if (version >= 2)
    {
        archive->DoReal(&Vec1.x);
        archive->DoReal(&Vec1.y);
        archive->DoReal(&Vec1.z);
        archive->DoReal(&Real1);
    }
    if (version >= 3)
        archive->DoNat32(&Nat5);
    if (version >= 4)
        archive->DoBool(&Bool2);
}

MW_DEFINE_NO_MEMBERS(CPlugCharPhySpecialProperty);
