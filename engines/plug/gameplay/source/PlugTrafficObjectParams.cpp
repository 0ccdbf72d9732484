/*
 * Archives the traffic settings of an item from two chunks. The older one holds just a speed and a
 * path type, while the newer one is versioned and goes through ArchiveCurrent, which fills in what
 * an older version lacks. The member table shows the two kinds as enumerations named by the arrays
 * at the top.
 */
#include "PlugTrafficObjectParams.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "PlugParticleEmitterSubModel.h"

namespace
{

constexpr u32 RW = MwMemberFlags_ReadWrite;

// The stored number is the place in this list, so 1 is "Squares Path"; reordering the names would
// change what saved items show.
const char* const PathTypeNames[] = {"Spline Path", "Squares Path", "Squares Zone"};
constexpr SMwEnumRecord PathTypeEnum = {"TrafficPathType", 3, PathTypeNames};
const char* const ModelNames[] = {"Linear Constant",  "Linear Follow",   "Zone Random Bounce",
                                  "Zone Follow",      "Direction Follow", "Wait for pickup",
                                  "A* Follow",        "A* Constant Air", "Linear Stop and Rotate",
                                  "A* Constant Ground"};
// The count has to match the names above, here ten.
constexpr SMwEnumRecord ModelEnum = {"TrafficModel", 10, ModelNames};

} // namespace

CPlugTrafficObjectParams::CPlugTrafficObjectParams()
{
    // The header gives BaseOffset no initial value, so it is set here, before a chunk without an
    // offset could leave it unset.
    BaseOffset.SetIdentity();
}

CPlugTrafficObjectParams::~CPlugTrafficObjectParams()
{
}

MW_DEFINE_CLASS(CPlugTrafficObjectParams, PlugClassId_TrafficObjectParams, MwClass_Creatable,
                "PlugTrafficObjectParams.Hvk");

MW_DEFINE_CHUNKS(CPlugTrafficObjectParams,
    {0x090D1000, MwChunk_ReadWrite},
    {0x090D1001, MwChunk_ReadWrite});

void CPlugTrafficObjectParams::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // This older chunk has no version of its own, and what it lacks stays as it was.
    if (chunkId == 0x090D1000)
    {
        archive->DoReal(&DefaultSpeed);
        archive->DoNat32(&TrafficPathType);
        return;
    }
    if (chunkId != 0x090D1001)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 6;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    ArchiveCurrent(archive, version);
}

void CPlugTrafficObjectParams::ArchiveCurrent(CClassicArchive* archive, u32 version)
{
    archive->DoReal(&DefaultSpeed);
    archive->DoNat32(&TrafficPathType);
    archive->DoNat32(&TrafficModel);
    if (version >= 1)
        PlugParticle_DoIso4(archive, BaseOffset);
    // Version 2 alone has a natural at this place. It must be read, or the fields after it would
    // be taken four bytes too early.
    if (version == 2)
    {
        u32 dropped = 0;
        archive->DoNat32(&dropped);
    }
    if (version >= 4)
        archive->DoNat32(&PointDelay);
    // Set even when the chunk lacks it, so that reading into a nod already in use leaves no
    // earlier value: version 4 gives 15 here and 30 below.
    if (version >= 5)
        archive->DoReal(&DefaultAcceleration);
    else
        DefaultAcceleration = PlugTraffic_DefaultAcceleration;
    if (version >= 6)
        archive->DoReal(&DefaultDecceleration);
    else
        DefaultDecceleration = PlugTraffic_DefaultDecceleration;
}

MW_BEGIN_MEMBERS(CPlugTrafficObjectParams)
    MW_MEMBER(0x0, Real, "DefaultSpeed", DefaultSpeed, RW),
    MW_MEMBER(0x1, Real, "DefaultAcceleration", DefaultAcceleration, RW),
    MW_MEMBER(0x2, Real, "DefaultDecceleration", DefaultDecceleration, RW),
    MW_MEMBER_ENUM(0x3, "TrafficPathType", TrafficPathType, RW, PathTypeEnum),
    MW_MEMBER_ENUM(0x4, "TrafficModel", TrafficModel, RW, ModelEnum),
    MW_MEMBER(0x5, Iso4, "BaseOffset", BaseOffset, RW),
    MW_MEMBER(0x6, Natural, "PointDelay", PointDelay, RW),
MW_END_MEMBERS(CPlugTrafficObjectParams);
