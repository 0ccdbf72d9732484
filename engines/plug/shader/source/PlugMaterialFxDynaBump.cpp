/*
 * Stores the five values of a bump effect and exposes them as members. The archive has three forms
 * of them, each a longer run of the same sequence.
 */
#include "PlugMaterialFxDynaBump.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugMaterialFxDynaBump::CPlugMaterialFxDynaBump()
{
}

CPlugMaterialFxDynaBump::~CPlugMaterialFxDynaBump()
{
}

MW_DEFINE_CLASS(CPlugMaterialFxDynaBump, 0x09081000, MwClass_Creatable, "MaterialFx.Hvk");

// The two shorter forms are still read, but a save uses the last, which holds all five values.
MW_DEFINE_CHUNKS(CPlugMaterialFxDynaBump,
    {0x09081000, MwChunk_ReadOnly},
    {0x09081001, MwChunk_ReadOnly},
    {0x09081002, MwChunk_ReadWrite});

void CPlugMaterialFxDynaBump::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId < 0x09081000 || chunkId > 0x09081002)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    // Each form adds to the one before.
    archive->DoReal(&SpeedMaxIntens);
    archive->DoReal(&MaxIntens);
    // The shortest form gives the two intensities alone: IsCollidable and the Inter1 sizes stay as
    // they were, 0, 2 and 5 on a new object.
    if (chunkId == 0x09081000)
        return;
    archive->DoBool(&IsCollidable);
    if (chunkId == 0x09081001)
        return;
    archive->DoReal(&Inter1SizeX);
    archive->DoReal(&Inter1SizeZ);
}

MW_BEGIN_MEMBERS(CPlugMaterialFxDynaBump)
    MW_MEMBER(0, Bool, "IsCollidable", IsCollidable, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "SpeedMaxIntens", SpeedMaxIntens, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Real, "MaxIntens", MaxIntens, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Real, "Inter1SizeX", Inter1SizeX, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Real, "Inter1SizeZ", Inter1SizeZ, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugMaterialFxDynaBump);
