/*
 * Adds a rotation to each translation key and lets keys be added from a position and two
 * directions, in code or through a member path. AddTransQuatKeyByPath checks its arguments and
 * passes them to AddTransQuatKey, which builds the quaternion and hands over to InsertKey. Quats
 * follows the same insertions and removals as the base arrays.
 */
#include "FuncKeysTransQuat.h"

#include "ClassicArchive.h"
#include "GmMat3.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"

CFuncKeysTransQuat::CFuncKeysTransQuat()
{
}

CFuncKeysTransQuat::~CFuncKeysTransQuat()
{
}

MW_DEFINE_CLASS(CFuncKeysTransQuat, 0x05004000, MwClass_Creatable, "KeysTransQuat.Hvk");

MW_DEFINE_CHUNKS(CFuncKeysTransQuat,
    {0x05004000, MwChunk_ReadWrite});

void CFuncKeysTransQuat::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x05004000: Quats.Archive(archive); break;
        default: Super::ArchiveChunk(archive, chunkId); break;
    }
}

void CFuncKeysTransQuat::ClearKeys()
{
    Super::ClearKeys();
    Quats.Free();
}

void CFuncKeysTransQuat::RemoveKey(u32 index)
{
    Super::RemoveKey(index);
    Quats.RemoveRange(index, 1);
}

void CFuncKeysTransQuat::InsertNeutralValues(u32 index)
{
    Super::InsertNeutralValues(index);
    Quats.InsertAt(index, FuncKeys_IdentityQuat);
}

// The virtual InsertNeutralValues first makes room in both arrays, with a zero translation and the
// identity rotation, which are then overwritten. The range test covers arrays whose counts did not
// match the times beforehand; the key then stays without the given values.
u32 CFuncKeysTransQuat::InsertKey(f32 x, const GmVec3& translation, const GmQuat& rotation)
{
    const u32 index = InsertKeySorted(x);
    InsertNeutralValues(index);
    if (index < Trans.Count && index < Quats.Count)
    {
        Trans[index] = translation;
        Quats[index] = rotation;
    }
    return index;
}

void CFuncKeysTransQuat::AddTransQuatKey(f32 x, const GmVec3& pos, const GmVec3& dir, const GmVec3& up)
{
    GmMat3 rotation;
    rotation.SetFromDirUp(dir, up);
    GmQuat quat;
    quat.SetFromMat3(rotation);
    InsertKey(x, pos, quat);
}

namespace {

// The argument entry at the path's position + offset when it has the kind of
// type, else null.
const void* Argument(const CMwParamPath* path, u32 offset, u32 type)
{
    // An entry at offset 3 needs at least 4 remaining. The kind must match the type exactly,
    // because the entry is an address that the caller casts to that type unseen.
    if (path->GetRemaining() <= offset || path->PeekKind(offset) != FuncKeys_ArgumentKind(type))
        return nullptr;
    return reinterpret_cast<const void*>(path->PeekEntry(offset));
}

// The three tables run in parallel, and their order is that of the offsets 0 to 3 read in
// AddTransQuatKeyByPath.
const SMwProcArg AddTransQuatKeyArgs[] = {
    {MwProcArg_Value, MwMemberType_Real},
    {MwProcArg_Value, MwMemberType_Vec3},
    {MwProcArg_Value, MwMemberType_Vec3},
    {MwProcArg_Value, MwMemberType_Vec3},
};
const char* const AddTransQuatKeyArgNames[] = {"X", "Pos", "Dir", "Up"};
const u8 AddTransQuatKeyArgFlags[] = {1, 1, 1, 1};
constexpr SMwProcArgs AddTransQuatKeyProcArgs = {4, AddTransQuatKeyArgs, AddTransQuatKeyArgNames,
                                                 AddTransQuatKeyArgFlags};

} // namespace

u32 CFuncKeysTransQuat::AddTransQuatKeyByPath(CMwParamPath* path)
{
    const void* x = Argument(path, 0, MwMemberType_Real);
    const void* pos = Argument(path, 1, MwMemberType_Vec3);
    const void* dir = Argument(path, 2, MwMemberType_Vec3);
    const void* up = Argument(path, 3, MwMemberType_Vec3);
    // The four arguments are checked together before the key is added, so a bad path changes
    // nothing.
    if (!x || !pos || !dir || !up)
        return MwParam_BadPath;
    AddTransQuatKey(*static_cast<const f32*>(x), *static_cast<const GmVec3*>(pos), *static_cast<const GmVec3*>(dir),
                    *static_cast<const GmVec3*>(up));
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CFuncKeysTransQuat)
    MW_MEMBER_PROC(0, "AddTransQuatKey", MwMemberFlag_Write, AddTransQuatKeyByPath, AddTransQuatKeyProcArgs),
MW_END_MEMBERS(CFuncKeysTransQuat);
