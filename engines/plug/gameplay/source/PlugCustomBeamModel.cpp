/*
 * Streams a beam's fields in a fixed order, with one routine for both reading and writing. Each
 * version's additions follow the older fields, so a short old stream is a prefix of the newest
 * layout. The list and version helpers are shared with the custom bullet model. ReleaseLists must
 * run before destruction, because the destructor gives up no reference.
 */
#include "PlugCustomBeamModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugCustomBulletModel.h"

CPlugCustomBeamModel::CPlugCustomBeamModel()
{
}

CPlugCustomBeamModel::~CPlugCustomBeamModel()
{
    // The owner released the references (ReleaseLists).
}

void CPlugCustomBeamModel::ReleaseLists()
{
    MwNodBuffer_ReleaseAll(NodList1);
    MwNodBuffer_ReleaseAll(NodList2);
}

void CPlugCustomBeamModel::Archive(CClassicArchive* archive, u32 version)
{
    // The caller's version is ignored when writing, so every version test below passes.
    if (archive->IsWriting)
        version = PlugCustomBeam_CurrentVersion;
    else if (!PlugCustomModel_CheckVersion(version, PlugCustomBeam_CurrentVersion, "CustomBeam"))
        return;
    archive->DoString(&Name);
    // A failed list leaves the stream position unknown, so nothing after it is read.
    if (!PlugCustomModel_ArchiveNodList(archive, NodList1) || !PlugCustomModel_ArchiveNodList(archive, NodList2))
        return;
    Id1.Archive(archive);
    Id2.Archive(archive);
    Id3.Archive(archive);
    // A version-3 stream fills Real1 to Real3 and the three flags, then stops; Real4, Real5, Int1
    // and LaserRadiusDamage keep their values.
    if (version >= 1)
    {
        archive->DoReal(&Real1);
        archive->DoReal(&Real2);
        archive->DoReal(&Real3);
    }
    if (version >= 2)
    {
        archive->DoBool(&Flag1);
        archive->DoBool(&Flag2);
    }
    if (version >= 3)
        archive->DoBool(&Flag3);
    if (version >= 4)
    {
        archive->DoReal(&Real4);
        archive->DoReal(&Real5);
    }
    if (version >= 5)
        archive->DoInteger(&Int1);
    if (version >= 6)
        archive->DoReal(&LaserRadiusDamage);
}

MW_DEFINE_CLASS(CPlugCustomBeamModel, PlugClassId_CustomBeamModel, MwClass_Abstract);

MW_DEFINE_NO_CHUNKS(CPlugCustomBeamModel);

// BulletName reads and writes a copy of Name.
MW_BEGIN_MEMBERS(CPlugCustomBeamModel)
    MW_MEMBER(0, String, "BulletName", Name, MwMemberFlags_ReadWrite, 0x2F80),
    MW_MEMBER(1, Real, "LaserRadiusDamage", LaserRadiusDamage, MwMemberFlags_ReadWrite, 0x2F80),
MW_END_MEMBERS(CPlugCustomBeamModel);
