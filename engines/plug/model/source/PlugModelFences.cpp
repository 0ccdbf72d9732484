/*
 * Keeps the settings of a fence model and moves them between memory and archive, with no geometry
 * built here. ArchiveChunk picks a layout by chunk id, and every layout fills the same fields, so
 * older data loads into the current form. The archive calls are the format: their order and types
 * within a chunk must not change. The member table gives access to the same fields by name.
 */
#include "PlugModelFences.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "PlugMaterial.h"

CPlugModelFences::CPlugModelFences()
{
}

// MaterialFences is a counted reference held in a plain pointer, so it has to be released by hand.
CPlugModelFences::~CPlugModelFences()
{
    MwNod_SetRef(MaterialFences, nullptr);
}

MW_DEFINE_CLASS(CPlugModelFences, PlugClassId_ModelFences, MwClass_Creatable, "ModelFences.Hvk");

// Chunks 0x090A4006 and 0x090A4008 are the ones written; the read-only ones serve to load older
// data. An id listed here needs its case in ArchiveChunk.
MW_DEFINE_CHUNKS(CPlugModelFences,
    {0x090A4000, MwChunk_ReadOnly},
    {0x090A4001, MwChunk_ReadOnly},
    {0x090A4002, MwChunk_ReadOnly},
    {0x090A4003, MwChunk_ReadOnly},
    {0x090A4004, MwChunk_ReadOnly},
    {0x090A4005, MwChunk_ReadOnly},
    {0x090A4006, MwChunk_ReadWrite},
    {0x090A4007, MwChunk_ReadOnly},
    {0x090A4008, MwChunk_ReadWrite});

// Takes in a node reference that has no field any more, so that the values after it are read from
// the right place, then releases it.
void CPlugModelFences::DropNod(CClassicArchive* archive)
{
    CMwNod* dropped = nullptr;
    archive->DoNodRef(dropped);
    MwNod_SetRef(dropped, nullptr);
}

// The common start of chunks 0x090A4001 to 0x090A4004; a change here alters all four.
void CPlugModelFences::ArchiveOldHead(CClassicArchive* archive)
{
    archive->DoReal(&BlockSizeXZ);
    archive->DoNat32(&BlockFenceCountXZ);
    archive->DoReal(&FenceRangeY.x);
    archive->DoReal(&FenceRangeY.y);
    archive->DoNodRef(MaterialFences);
    DropNod(archive);
}

void CPlugModelFences::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090A4000:
        {
            // Two reals without a field are read and thrown away to reach FenceRangeY.
            f32 dropped[2] = {};
            archive->DoReal(&dropped[0]);
            archive->DoReal(&dropped[1]);
            archive->DoReal(&FenceRangeY.x);
            archive->DoReal(&FenceRangeY.y);
            archive->DoNodRef(MaterialFences);
            DropNod(archive);
            break;
        }
        case 0x090A4001: ArchiveOldHead(archive); break;
        case 0x090A4002:
        case 0x090A4003:
            ArchiveOldHead(archive);
            archive->DoNat32(&RandSeed);
            archive->DoBool(&Debug);
            if (chunkId == 0x090A4003)
            {
                archive->DoBool(&IsOrthos);
                archive->DoBool(&IsDiags);
            }
            break;
        case 0x090A4004:
            // The same flags as in 0x090A4003, but Debug comes after IsOrthos and IsDiags here, so
            // the two cases cannot be merged.
            ArchiveOldHead(archive);
            archive->DoNat32(&RandSeed);
            archive->DoBool(&IsOrthos);
            archive->DoBool(&IsDiags);
            archive->DoBool(&Debug);
            archive->DoBool(&DebugRand);
            break;
        case 0x090A4005:
        case 0x090A4006:
            archive->DoReal(&BlockSizeXZ);
            archive->DoNat32(&BlockFenceCountXZ);
            archive->DoReal(&FenceRangeY.x);
            archive->DoReal(&FenceRangeY.y);
            archive->DoNodRef(MaterialFences);
            // The extra reference is the one difference between 0x090A4005 and 0x090A4006.
            if (chunkId == 0x090A4005)
                DropNod(archive);
            archive->DoNat32(&RandSeed);
            archive->DoReal(&LodMaxDist);
            archive->DoBool(&IsOrthos);
            archive->DoBool(&IsDiags);
            archive->DoBool(&Debug);
            archive->DoBool(&DebugRand);
            break;
        case 0x090A4007:
        {
            // Older files stored the opposite flag.
            u32 several = 0;
            archive->DoBool(&several);
            // A stored 1 becomes 0 and a stored 0 becomes 1.
            OnlyOnePlaneY = several ? 0 : 1;
            break;
        }
        case 0x090A4008:
            archive->DoBool(&OnlyOnePlaneY);
            archive->DoBool(&UseSkinShader);
            break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

// UseSkinShader is archived but read-only through this table, while DebugEdges can be set here but
// is stored by none of the chunks above.
MW_BEGIN_MEMBERS(CPlugModelFences)
    MW_MEMBER(0, Real, "BlockSizeXZ", BlockSizeXZ, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Natural, "BlockFenceCountXZ", BlockFenceCountXZ, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Vec2, "FenceRangeY", FenceRangeY, MwMemberFlags_ReadWrite),
    MW_MEMBER(3, Real, "LodMaxDist", LodMaxDist, MwMemberFlags_ReadWrite),
    MW_MEMBER(4, Natural, "RandSeed", RandSeed, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(5, "MaterialFences", MaterialFences, MwMemberFlags_ReadWrite, CPlugMaterial),
    MW_MEMBER(6, Bool, "IsOrthos", IsOrthos, MwMemberFlags_ReadWrite),
    MW_MEMBER(7, Bool, "IsDiags", IsDiags, MwMemberFlags_ReadWrite),
    MW_MEMBER(8, Bool, "OnlyOnePlaneY", OnlyOnePlaneY, MwMemberFlags_ReadWrite),
    MW_MEMBER(9, Bool, "UseSkinShader", UseSkinShader, MwMemberFlags_ReadOnly),
    MW_MEMBER(10, Bool, "Debug", Debug, MwMemberFlags_ReadWrite),
    MW_MEMBER(11, Bool, "DebugRand", DebugRand, MwMemberFlags_ReadWrite),
    MW_MEMBER(12, Bool, "DebugEdges", DebugEdges, MwMemberFlags_ReadWrite),
MW_END_MEMBERS(CPlugModelFences);
