/*
 * Holds the settings of a user-defined light and archives them in one versioned chunk.
 * ArchiveChunk uses the same statements for reading and writing, so the order of the fields there
 * is the stored layout. The member table exposes the settings by name for reading and writing,
 * except Type, which is only archived.
 */
#include "PlugLightUserModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugLightUserModel::CPlugLightUserModel()
{
}

CPlugLightUserModel::~CPlugLightUserModel()
{
}

MW_DEFINE_CLASS(CPlugLightUserModel, PlugClassId_LightUserModel, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugLightUserModel,
    {0x090F9000, MwChunk_ReadWrite});

void CPlugLightUserModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090F9000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = PlugLightUserModel_ChunkVersion;
    // When the version is not accepted, the fields keep their values.
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNat32(&Type);
    // Reordering, adding or removing an entry changes the stored layout and would misread existing
    // data unless the version tells the two apart.
    f32* const reals[] = {&Color.x, &Color.y, &Color.z, &Intensity, &Distance, &PointEmissionRadius,
                          &PointEmissionLength, &SpotInnerAngle, &SpotOuterAngle, &SpotEmissionSizeX,
                          &SpotEmissionSizeY};
    for (f32* value : reals)
        archive->DoReal(value);
    // Version 0 data has no such field; it is set to 0 so that no earlier value survives the load.
    if (version >= 1)
        archive->DoBool(&NightOnly);
    else
        NightOnly = 0;
}

MW_BEGIN_MEMBERS(CPlugLightUserModel)
    MW_MEMBER(0, Vec3, "Color", Color, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "Intensity", Intensity, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Real, "Distance", Distance, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Real, "PointEmissionRadius", PointEmissionRadius, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Real, "PointEmissionLength", PointEmissionLength, MwMemberFlags_ReadWrite),
    MW_MEMBER(5, Real, "SpotInnerAngle", SpotInnerAngle, MwMemberFlags_ReadWrite),
    MW_MEMBER(6, Real, "SpotOuterAngle", SpotOuterAngle, MwMemberFlags_ReadWrite),
    MW_MEMBER(7, Real, "SpotEmissionSizeX", SpotEmissionSizeX, MwMemberFlags_ReadWrite),
    MW_MEMBER(8, Real, "SpotEmissionSizeY", SpotEmissionSizeY, MwMemberFlags_ReadWrite),
    MW_MEMBER(9, Bool, "NightOnly", NightOnly, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugLightUserModel);
