/*
 * Streams the point's physics as eight values in a fixed order, inside whatever chunk the caller
 * is handling. No version or size goes with them, so adding, removing or moving a value shifts
 * everything the caller reads afterwards.
 */
#include "PlugDynaPointModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"

CPlugDynaPointModel::CPlugDynaPointModel()
{
}

CPlugDynaPointModel::~CPlugDynaPointModel()
{
}

void CPlugDynaPointModel::ArchiveInline(CClassicArchive* archive)
{
    u32 unused = 0;
    // Holds the place of the leading number: skipping it would make Center.x take its bits.
    archive->DoNat32(&unused);
    archive->DoReal(&Center.x);
    archive->DoReal(&Center.y);
    archive->DoReal(&Center.z);
    archive->DoReal(&Radius);
    archive->DoReal(&Friction);
    archive->DoReal(&Restitution);
    archive->DoReal(&GravityCoef);
}

MW_DEFINE_CLASS(CPlugDynaPointModel, PlugClassId_DynaPointModel, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugDynaPointModel);

MW_BEGIN_MEMBERS(CPlugDynaPointModel)
    MW_MEMBER(0, Vec3, "Center", Center, MwMemberFlags_ReadWrite, 0x2F80),
    MW_MEMBER(1, Real, "Radius", Radius, MwMemberFlags_ReadWrite, 0x2F80),
    MW_MEMBER(2, Real, "Friction", Friction, MwMemberFlags_ReadWrite, 0x2F80),
    MW_MEMBER(3, Real, "Restitution", Restitution, MwMemberFlags_ReadWrite, 0x2F80),
    MW_MEMBER(4, Real, "GravityCoef", GravityCoef, MwMemberFlags_ReadWrite, 0x2F80),
MW_END_MEMBERS(CPlugDynaPointModel);
