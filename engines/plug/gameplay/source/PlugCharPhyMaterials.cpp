#include "PlugCharPhyMaterials.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugCharPhyMaterial.h"
#include "PlugGameplayArchive.h"

CPlugCharPhyMaterials::CPlugCharPhyMaterials() = default;

CPlugCharPhyMaterials::~CPlugCharPhyMaterials()
{
    MwNodBuffer_ReleaseAll(Materials);
}

MW_DEFINE_CLASS(CPlugCharPhyMaterials, PlugClassId_CharPhyMaterials, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugCharPhyMaterials,
    {0x090FB000, MwChunk_ReadWrite});

namespace
{

// The nod array's own version word: written 10, not checked on reading.
constexpr u32 NodArrayVersion = 10;

// The stored count, then the entries. A count above the table reads the
// table's entries and steps over the others: files cannot name more
// surfaces than the engine has.
void ArchiveRemap(CClassicArchive* archive, u32 (&remap)[PlugCharPhy_SurfaceCount])
{
    u32 count = PlugCharPhy_SurfaceCount;
    archive->DoNat32(&count);
    if (archive->IsWriting)
    {
        archive->DoData(remap, sizeof(remap));
        return;
    }
    const u32 kept = count < PlugCharPhy_SurfaceCount ? count : PlugCharPhy_SurfaceCount;
    if (!archive->CheckSizeRead(u64(count) * 4))
        return;
    for (u32 i = 0; i < PlugCharPhy_SurfaceCount; i++)
        remap[i] = 0;
    archive->DoData(remap, kept * 4);
    if (count > kept)
    {
        ClassicLog_LogLinef("[CharPhyMaterials] %u surface remap entries for %u surfaces: the rest is skipped", count,
                            PlugCharPhy_SurfaceCount);
        archive->Skip((count - kept) * 4);
    }
}

} // namespace

void CPlugCharPhyMaterials::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090FB000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    const u32 failures = ClassicArchive_GetReadFailureCount();
    ArchiveRemap(archive, SurfaceRemap);
    if (ClassicArchive_GetReadFailureCount() != failures)
        return;
    u32 arrayVersion = NodArrayVersion;
    archive->DoNat32(&arrayVersion);
    PlugGameplay_ArchiveClassRefs(archive, Materials, PlugClassId_CharPhyMaterial, chunkId);
}

MW_DEFINE_NO_MEMBERS(CPlugCharPhyMaterials);
