/*
 * Keeps one entity's kind, model reference and placement, saves them in a single versioned chunk
 * and offers them as members. ArchiveChunk passes the fields in the fixed order of the file.
 * SetParam handles the model alone, because a path may stop at the reference or go on into the nod
 * it names; the other members go to the base class.
 */
#include "PlugEntitySpawner.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "PlugParticleEmitterSubModel.h"

namespace
{

// Has to equal the index of the "Model" row in the member table at the end, since SetParam
// recognises the member by it.
constexpr u32 MemberModel = 1;

const char* const EntityTypeNames[] = {"Flock"};
constexpr SMwEnumRecord EntityTypeEnum = {"EntityType", 1, EntityTypeNames};

} // namespace

CPlugEntitySpawner::CPlugEntitySpawner()
{
    Loc.SetIdentity();
}

CPlugEntitySpawner::~CPlugEntitySpawner()
{
}

MW_DEFINE_CLASS(CPlugEntitySpawner, PlugClassId_EntitySpawner, MwClass_Creatable, "EntitySpawner.Hvk");

MW_DEFINE_CHUNKS(CPlugEntitySpawner,
    {0x09123000, MwChunk_ReadWrite});

void CPlugEntitySpawner::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x09123000)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 1;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    archive->DoNat32(&EntityType);
    PlugParticle_DoIso4(archive, Loc);
    // A held nod of another file than the one read is let go.
    Model.Archive(archive);
}

u32 CPlugEntitySpawner::SetParam(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, MemberModel))
        return Super::SetParam(path, value);
    // Taken before PopMember moves the path on, so that a failed set can hand the path back to the
    // caller where it was.
    const u8 position = path->Position;
    path->PopMember();
    u32 result = MwParam_Ok;
    if (path->HasMore())
        result = Model.SetParam(path, value);
    else
        Model.SetNod(static_cast<CMwNod*>(const_cast<void*>(value)));
    if (result != MwParam_Ok)
        path->Position = position;
    return result;
}

MW_BEGIN_MEMBERS(CPlugEntitySpawner)
    MW_MEMBER_ENUM(0x0, "EntityType", EntityType, MwMemberFlags_ReadWrite, EntityTypeEnum, 0x188),
    MW_MEMBER_NODREF(0x1, "Model", Model.Nod, MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet, CMwNod),
    MW_MEMBER(0x2, Iso4, "Loc", Loc, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugEntitySpawner);
