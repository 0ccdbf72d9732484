/*
 * Archives an item's placement settings and offers them as members that can be read and set by
 * path. The on/off switches share one 16-bit word, PlacementFlags, which the first chunk stores
 * whole and GetParam and SetParam reach bit by bit. Pivot positions and rotations are two separate
 * buffers in the second chunk, and the four actions add or remove at their ends. The table of
 * switch bits and the member table at the end must agree on the indexes.
 */
#include "GameItemPlacementParam.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

// Three 4-byte floats make 12 and four make 16. Padding or an extra field would change the stored
// records, so it stops the build here.
static_assert(sizeof(GmVec3) == 12 && sizeof(GmQuat) == 16, "pivots are archived as raw f32 records");

CGameItemPlacementParam::CGameItemPlacementParam()
{
}

CGameItemPlacementParam::~CGameItemPlacementParam()
{
}

MW_DEFINE_CLASS(CGameItemPlacementParam, 0x2E020000, MwClass_Creatable);
// Each id listed here needs its case in ArchiveChunk, or it would fall through to the base class.
MW_DEFINE_CHUNKS(CGameItemPlacementParam,
                 {0x2E020000, MwChunk_SkippableReadWrite},
                 {0x2E020001, MwChunk_SkippableReadWrite});

void CGameItemPlacementParam::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x2E020000: ArchiveValues(archive); break;
        case 0x2E020001: ArchivePivots(archive); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

// One routine serves reading and writing, so the order of the calls is the file layout. Moving a
// line would make existing files load values into the wrong fields.
void CGameItemPlacementParam::ArchiveValues(CClassicArchive* archive)
{
    u32 version = 0;
    // On false nothing more is archived and the fields keep their values.
    if (!ArchiveChunkVersion(archive, 0x2E020000, &version))
        return;
    // The word is stored as it is, so the value of each switch bit is part of the file format.
    archive->DoNat16(&PlacementFlags);
    archive->DoReal(&Cube_Center.x);
    archive->DoReal(&Cube_Center.y);
    archive->DoReal(&Cube_Center.z);
    // This order is the stored one and differs from the order in the member table. Eight reals
    // follow the three of Cube_Center.
    for (f32* value : {&Cube_Size, &GridSnap_HStep, &GridSnap_VStep, &GridSnap_HOffset, &GridSnap_VOffset,
                       &FlyVStep, &FlyVOffset, &PivotSnap_Distance})
        archive->DoReal(value);
}

// Each buffer is archived on its own, positions first, so the two may differ in length.
void CGameItemPlacementParam::ArchivePivots(CClassicArchive* archive)
{
    Pivots_Positions.Archive(archive);
    PivotRotations.Archive(archive);
}

void CGameItemPlacementParam::AddPivotPosition()
{
    Pivots_Positions.Add(GmVec3{0.f, 0.f, 0.f});
}

// Starts with a quaternion of length 1. All zeros, as used for a new position, would not be a
// rotation.
void CGameItemPlacementParam::AddPivotRotation()
{
    PivotRotations.Add(GmQuat{1.f, 0.f, 0.f, 0.f});
}

// An empty buffer stays as it is, since taking 1 from a count of 0 gives no valid size.
void CGameItemPlacementParam::RemoveLastPivotPosition()
{
    if (Pivots_Positions.Count)
        Pivots_Positions.SetCount(Pivots_Positions.Count - 1);
}

void CGameItemPlacementParam::RemoveLastPivotRotation()
{
    if (PivotRotations.Count)
        PivotRotations.SetCount(PivotRotations.Count - 1);
}

namespace {

// The seven switches: member index and bit.
struct SPlacementBitMember
{
    // The index of the switch in the member table below, not a position in this array.
    u32 Index;
    u16 Bit;
};
// A new switch needs an entry here and a virtual row in the member table with the same index.
// Without the entry, GetParam and SetParam pass it to the base class.
constexpr SPlacementBitMember PlacementBitMembers[] = {
    {0x01, GameItemPlacement_SwitchPivotManually}, {0x04, GameItemPlacement_GhostMode},
    {0x0A, GameItemPlacement_YawOnly},             {0x0B, GameItemPlacement_NotOnObject},
    {0x0C, GameItemPlacement_AutoRotation},        {0x14, GameItemPlacement_HasPath},
    {0x15, GameItemPlacement_IsFreelyAnchorable},
};

// The bit of the switch member at the path's position, or 0.
u16 PlacementBitAt(const CMwParamPath* path)
{
    // Only looks at the member and leaves the path as it is, so the base class can still handle a
    // member not found here.
    const CMwMemberInfo* member = path->PeekMember();
    for (const SPlacementBitMember& entry : PlacementBitMembers)
        if (MwMember_Is(member, CGameItemPlacementParam::ClassInfo, entry.Index))
            return entry.Bit;
    return 0;
}

} // namespace

// The path is advanced only once the member is known to be a switch. The answer is always 0 or 1,
// never the bit's own value.
u32 CGameItemPlacementParam::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const u16 bit = PlacementBitAt(path);
    if (!bit)
        return Super::GetParam(path, out);
    path->PopMember();
    out->SetScratch<u32>(HasFlag(bit) ? 1u : 0u);
    return MwParam_Ok;
}

u32 CGameItemPlacementParam::SetParam(CMwParamPath* path, const void* value)
{
    // A null value goes to the base class along with foreign members, the path still unmoved, so
    // the read below never meets null.
    const u16 bit = PlacementBitAt(path);
    if (!bit || !value)
        return Super::SetParam(path, value);
    path->PopMember();
    // The value is read as 32 bits and any nonzero one sets the switch: writing 2 reads back as 1.
    SetFlag(bit, *static_cast<const u32*>(value) != 0);
    return MwParam_Ok;
}

// Virtual rows name no field: their values pass through GetParam and SetParam above, which find
// them by index. Renumbering a row therefore means changing PlacementBitMembers too.
MW_BEGIN_MEMBERS(CGameItemPlacementParam)
    MW_MEMBER_ARRAY(0x00, FastBuffer, Vec3, "Pivots_Positions", Pivots_Positions, MwMemberFlags_Array, "Pivot position", 0x3F80, "Pivot positions"),
    MW_MEMBER_VIRTUAL(0x01, Bool, "SwitchPivotManually", MwMemberFlags_ClassReadWrite, 0x2F80, "ManualPivotSwitch"),
    MW_MEMBER(0x02, Real, "FlyVStep", FlyVStep, MwMemberFlags_ReadWrite, 0x2F84, "Levitation_VStep"),
    MW_MEMBER(0x03, Real, "FlyVOffset", FlyVOffset, MwMemberFlags_ReadWrite, 0x2F80, "Levitation_VOffset"),
    MW_MEMBER_VIRTUAL(0x04, Bool, "GhostMode", MwMemberFlags_ClassReadWrite, 0x2F80, "Levitation_GhostMode"),
    MW_MEMBER(0x05, Real, "GridSnap_HStep", GridSnap_HStep, MwMemberFlags_ReadWrite, 0x2F84, "GridSnap_HStep"),
    MW_MEMBER(0x06, Real, "GridSnap_VStep", GridSnap_VStep, MwMemberFlags_ReadWrite, 0x2F80, "GridSnap_VStep"),
    MW_MEMBER(0x07, Real, "GridSnap_HOffset", GridSnap_HOffset, MwMemberFlags_ReadWrite, 0x2F80, "GridSnap_HOffset"),
    MW_MEMBER(0x08, Real, "GridSnap_VOffset", GridSnap_VOffset, MwMemberFlags_ReadWrite, 0x2F80, "GridSnap_VOffset"),
    MW_MEMBER(0x09, Real, "PivotSnap_Distance", PivotSnap_Distance, MwMemberFlags_ReadWrite, 0x2F84, "PivotSnap_Distance"),
    MW_MEMBER_VIRTUAL(0x0A, Bool, "YawOnly", MwMemberFlags_ClassReadWrite, 0x2F84, "OneAxisRotation"),
    MW_MEMBER_VIRTUAL(0x0B, Bool, "NotOnObject", MwMemberFlags_ClassReadWrite, 0x2F80, "NotOnItem"),
    MW_MEMBER_VIRTUAL(0x0C, Bool, "AutoRotation", MwMemberFlags_ClassReadWrite, 0x2F80, "AutoRotation"),
    MW_MEMBER(0x0D, Vec3, "Cube_Center", Cube_Center, MwMemberFlags_ReadWrite, 0x2F84, "Cube_Center"),
    MW_MEMBER(0x0E, Real, "Cube_Size", Cube_Size, MwMemberFlags_ReadWrite, 0x2F80, "Cube_Size"),
    MW_MEMBER_ARRAY(0x0F, FastBuffer, Quat, "PivotRotations", PivotRotations, MwMemberFlags_Array, "Pivot rotation", 0x2F84, "Pivot rotations"),
    MW_MEMBER_ACTION(0x10, "AddPivotPosition", AddPivotPosition, 0x2F80, "AddPivotPosition"),
    MW_MEMBER_ACTION(0x11, "AddPivotRotation", AddPivotRotation, 0x2F80, "AddPivotRotation"),
    MW_MEMBER_ACTION(0x12, "RemoveLastPivotPosition", RemoveLastPivotPosition, 0x2F80, "RemoveLastPivotPosition"),
    MW_MEMBER_ACTION(0x13, "RemoveLastPivotRotation", RemoveLastPivotRotation, 0x2F80, "RemoveLastPivotRotation"),
    MW_MEMBER_VIRTUAL(0x14, Bool, "HasPath", MwMemberFlags_ClassReadWrite, 0x2F80, "HasPath"),
    MW_MEMBER_VIRTUAL(0x15, Bool, "IsFreelyAnchorable", MwMemberFlags_ClassReadWrite, 0x2F84, "IsFreelyAnchorable"),
MW_END_MEMBERS(CGameItemPlacementParam);
