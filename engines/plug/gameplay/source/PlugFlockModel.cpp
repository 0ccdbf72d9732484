/*
 * Loads, saves and edits the settings of a flock. Three chunks share them: the behaviour values,
 * the model file with its animation numbers, and the sounds. Each chunk has its own version, and a
 * field that an older version lacks is left as it was. SetParam sends the two file members through
 * SetBirdModel and SetAnimFile, which check the nod before its file is taken; the other members go
 * to the base class. ApplyParametrization adds the model file to the dependencies.
 */
#include "PlugFlockModel.h"

#include "ClassicArchive.h"
#include "MwClassId.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugAnimFile.h"
#include "PlugGameplayArchive.h"
#include "PlugSolid.h"
#include "PlugSolid2Model.h"
#include "SystemFid.h"
#include "SystemParametrization.h"

namespace
{

constexpr u32 RW = MwMemberFlags_ReadWrite;
constexpr u32 ClassSet = MwMemberFlags_ReadWrite | MwMemberFlag_ClassSet;
// No sound class is built here: a sound reference takes any nod.
constexpr u32 SoundClassId = MwClassId_None;

// These are the indices of the "BirdModelFid" and "AnimFile" rows in the member table; SetParam
// compares against them, so a renumbered row has to be changed here too.
enum : u32
{
    MemberBirdModelFid = 2,
    MemberAnimFile = 3,
};

// The place in this list is the stored FlockType: 0 is "Bird", 1 is "Pig". A new name goes at the
// end, or existing files change their meaning, and the count in the record below grows with it.
const char* const FlockTypeNames[] = {"Bird", "Pig"};
constexpr SMwEnumRecord FlockTypeEnum = {"FlockType", 2, FlockTypeNames};

// A path that goes on past a file member goes on into the file, itself a nod.
u32 SetIntoFile(CSystemFid* fid, CMwParamPath* path, const void* value)
{
    // With no file set there is nothing for the rest of the path to go into, so the path itself is
    // reported as bad.
    return fid ? CMwNod_SetParamByPath(fid, path, value) : MwParam_BadPath;
}

} // namespace

CPlugFlockModel::CPlugFlockModel()
{
}

CPlugFlockModel::~CPlugFlockModel()
{
    // Only the sounds are counted references. The two file pointers are not, so nothing is let go
    // for them.
    MwNod_SetRef(SoundLoop, nullptr);
    MwNod_SetRef(SoundEventTakeOff, nullptr);
}

// Files written before the class moved name it 0x08050000 or 0x0A06A000, and
// its chunks likewise; the chunk loop reads them under this class's ids.
MW_DEFINE_CLASS(CPlugFlockModel, PlugClassId_FlockModel, MwClass_Creatable, "PlugFlockModel.Hvk");

MW_DEFINE_CHUNKS(CPlugFlockModel,
    {0x090E5000, MwChunk_ReadWrite},
    {0x090E5001, MwChunk_ReadWrite},
    {0x090E5002, MwChunk_ReadWrite});

void CPlugFlockModel::SetDefaultContent()
{
    // FlockType, DefSpawnCount, AnimFile, Anim and the sounds are not touched below; on a fresh
    // nod they keep the values the header gives them.
    Super::SetDefaultContent();
    Range = 100.0f;
    CosViewAngle = -0.25f;
    MinSpeed = 5.0f;
    MaxSpeed = 25.0f;
    UpdateFrequency = 100;
    Variance = 0.15f;
    Volatility = 0.6f;
    vAvoidance = 30.0f;
    kAvoidance = -8.0f;
    vGrouping = 10.0f;
    kGrouping = 1.0f;
    vMatching = 20.0f;
    kMatching = -1.0f;
    vGroundAvoid = 10.0f;
    kGroundAvoid = -3.0f;
    StandingDuration = 5000;
    AnimPeriod = 50;
    BirdModelFid = nullptr;
}

void CPlugFlockModel::ArchiveBehaviour(CClassicArchive* archive, u32 version)
{
    // The order of the calls in this method is the layout of the chunk, so it can't be rearranged
    // to match the header. Volatility, for one, is declared right after Variance but stored after
    // kMatching.
    for (f32* real : {&Range, &CosViewAngle, &MinSpeed, &MaxSpeed})
        archive->DoReal(real);
    archive->DoNat32(&UpdateFrequency);
    for (f32* real : {&Variance, &vAvoidance, &kAvoidance, &vGrouping, &kGrouping, &vMatching, &kMatching,
                      &Volatility, &vGroundAvoid, &kGroundAvoid})
        archive->DoReal(real);
    // The layout has a real here that no field takes. It is read and forgotten, and written as 0;
    // without it StandingDuration and everything after it would be read from the wrong place.
    f32 dropped = 0.0f;
    archive->DoReal(&dropped);
    archive->DoNat32(&StandingDuration);
    // The tests add up: a version 2 chunk ends after FlockType, version 3 adds AnimFile, and
    // version 4 adds DefSpawnCount. A version 3 file therefore leaves a fresh nod's DefSpawnCount
    // at 1.
    if (version >= 2)
        archive->DoNat32(&FlockType);
    if (version >= 3)
        archive->DoFid(&AnimFile);
    if (version >= 4)
        archive->DoNat32(&DefSpawnCount);
}

void CPlugFlockModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x090E5000:
        {
            // The current version, set before the call. It has to rise together with any new
            // version test in ArchiveBehaviour.
            u32 version = 4;
            if (ArchiveChunkVersion(archive, chunkId, &version))
                ArchiveBehaviour(archive, version);
            return;
        }
        case 0x090E5001:
        {
            u32 version = 2;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            archive->DoFid(&BirdModelFid);
            archive->DoNat32(&AnimPeriod);
            // A version 1 chunk ends before these six numbers, and a fresh nod then keeps 0, 1, 2,
            // 3, 4, 17.
            if (version >= 2)
                for (u32& value : Anim)
                    archive->DoNat32(&value);
            return;
        }
        case 0x090E5002:
        {
            u32 version = 2;
            if (!ArchiveChunkVersion(archive, chunkId, &version))
                return;
            PlugGameplay_DoClassRef(archive, SoundLoop, SoundClassId, chunkId);
            if (version >= 2)
                PlugGameplay_DoClassRef(archive, SoundEventTakeOff, SoundClassId, chunkId);
            return;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
    }
}

void CPlugFlockModel::SetBirdModel(CMwNod* nod)
{
    // Either of two unrelated checks will do, and IsA also accepts classes derived from them. A
    // null nod, a nod of another kind and a solid without a file all end with a null BirdModelFid.
    const bool solid = nod && (nod->IsA(CPlugSolid::ClassInfo.ClassId) || nod->IsA(CPlugSolid2Model::ClassInfo.ClassId));
    BirdModelFid = solid ? nod->Fid : nullptr;
}

void CPlugFlockModel::SetAnimFile(CMwNod* nod)
{
    // Held while its file is looked at: reading the file's header may run
    // code that lets the nod go.
    CMwNodRef held(nod);
    CSystemFid* fid = nod ? nod->Fid : nullptr;
    if (!fid || !(fid->Kind & SystemFidKind_File))
    {
        AnimFile = nullptr;
        return;
    }
    // The class id must match exactly, unlike the IsA tests of SetBirdModel. Any other id falls
    // through and the earlier AnimFile stays.
    if (fid->GetClassIdCached() == PlugClassId_AnimFile)
        AnimFile = fid;
}

u32 CPlugFlockModel::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    const bool bird = MwMember_Is(member, ClassInfo, MemberBirdModelFid);
    if (!bird && !MwMember_Is(member, ClassInfo, MemberAnimFile))
        return Super::SetParam(path, value);
    path->PopMember();
    // A longer path is aimed at something inside the file already set, so the file pointer itself
    // does not change.
    if (path->HasMore())
        return SetIntoFile(bird ? BirdModelFid : AnimFile, path, value);
    CMwNod* nod = static_cast<CMwNod*>(const_cast<void*>(value));
    if (bird)
        SetBirdModel(nod);
    else
        SetAnimFile(nod);
    // Ok means that the member was handled, not that the nod was accepted: the setters may have
    // cleared the field or left it alone.
    return MwParam_Ok;
}

void CPlugFlockModel::ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                           CFastBuffer<SFileDependency>* dependencies)
{
    Super::ApplyParametrization(current, recorder, dependencies);
    if (dependencies && BirdModelFid)
        dependencies->Add(SFileDependency{BirdModelFid, true});
}

// The rows 0x17 to 0x1C are Anim[0] to Anim[5], so the element is the index less 0x17: 0x19 is
// Anim[2]. The second chunk stores the six in the same order.
MW_BEGIN_MEMBERS(CPlugFlockModel)
    MW_MEMBER_ENUM(0x0, "FlockType", FlockType, RW, FlockTypeEnum),
    MW_MEMBER(0x1, Natural, "DefSpawnCount", DefSpawnCount, RW),
    MW_MEMBER_NOD(0x2, "BirdModelFid", BirdModelFid, ClassSet, CSystemFid),
    MW_MEMBER_NOD(0x3, "AnimFile", AnimFile, ClassSet, CSystemFid),
    MW_MEMBER_NODREF(0x4, "SoundLoop", SoundLoop, RW, CMwNod),
    MW_MEMBER_NODREF(0x5, "SoundEventTakeOff", SoundEventTakeOff, RW, CMwNod),
    MW_MEMBER(0x6, Real, "Volatility", Volatility, RW),
    MW_MEMBER(0x7, Real, "Range", Range, RW),
    MW_MEMBER(0x8, Real, "CosViewAngle", CosViewAngle, RW),
    MW_MEMBER(0x9, Real, "MinSpeed", MinSpeed, RW),
    MW_MEMBER(0xA, Real, "MaxSpeed", MaxSpeed, RW),
    MW_MEMBER(0xB, Natural, "UpdateFrequency", UpdateFrequency, RW),
    MW_MEMBER(0xC, Real, "Variance", Variance, RW),
    MW_MEMBER(0xD, Real, "vAvoidance", vAvoidance, RW),
    MW_MEMBER(0xE, Real, "kAvoidance", kAvoidance, RW),
    MW_MEMBER(0xF, Real, "vGrouping", vGrouping, RW),
    MW_MEMBER(0x10, Real, "kGrouping", kGrouping, RW),
    MW_MEMBER(0x11, Real, "vMatching", vMatching, RW),
    MW_MEMBER(0x12, Real, "kMatching", kMatching, RW),
    MW_MEMBER(0x13, Real, "vGroundAvoid", vGroundAvoid, RW),
    MW_MEMBER(0x14, Real, "kGroundAvoid", kGroundAvoid, RW),
    MW_MEMBER(0x15, Natural, "StandingDuration", StandingDuration, RW),
    MW_MEMBER(0x16, Natural, "AnimPeriod", AnimPeriod, RW),
    MW_MEMBER(0x17, Natural, "Anim_StandingStar", Anim[0], RW),
    MW_MEMBER(0x18, Natural, "Anim_StandingEnd", Anim[1], RW),
    MW_MEMBER(0x19, Natural, "Anim_GlidingStart", Anim[2], RW),
    MW_MEMBER(0x1A, Natural, "Anim_GlidingEnd", Anim[3], RW),
    MW_MEMBER(0x1B, Natural, "Anim_FlappingStart", Anim[4], RW),
    MW_MEMBER(0x1C, Natural, "Anim_FlappingEnd", Anim[5], RW),
MW_END_MEMBERS(CPlugFlockModel);
