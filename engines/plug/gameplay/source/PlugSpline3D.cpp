/*
 * Streams a spline's curve, moves it and reports its length. The curve object holds the positions
 * and key times, while the arc lengths are a cache beside it with a valid flag. Reading a curve or
 * translating it clears that flag, and GetLength gives 0 until it is set again. Length and
 * Translate have no field of their own and run through GetParam and SetParam.
 */
#include "PlugSpline3D.h"

#include "ClassicArchive.h"
#include "FuncKeysTrans.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugGameplayArchive.h"

#include <algorithm>

namespace
{

constexpr u32 OldChunk = 0x090CF000u;
constexpr u32 CurveChunk = 0x090CF001u;

enum : u32
{
    MemberLength = 0,
    MemberTranslate = 1,
};

// Key times for positions that have none take their own index; earlier
// times stay.
void MatchKeyTimes(CFuncKeysTrans& keys)
{
    // Taken before the resize, since it marks where the new entries start. With 2 times and 4
    // positions, entries 2 and 3 become 2.0 and 3.0; with more times than positions the surplus is
    // cut off.
    const u32 before = keys.Xs.Count;
    const u32 wanted = keys.Trans.Count;
    if (!keys.Xs.SetCount(wanted))
    {
        ClassicArchive_OnReadFailure();
        return;
    }
    for (u32 i = before; i < wanted; i++)
        keys.Xs.Items[i] = f32(i);
}

} // namespace

CPlugSpline3D::CPlugSpline3D() : Keys(new CFuncKeysTrans())
{
    // This reference is the one the destructor releases.
    Keys->AddRef();
}

CPlugSpline3D::~CPlugSpline3D()
{
    Keys->Release();
}

MW_DEFINE_CLASS(CPlugSpline3D, PlugClassId_Spline3D, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugSpline3D,
    {0x090CF000, MwChunk_ReadWrite},
    {0x090CF001, MwChunk_ReadWrite});

void CPlugSpline3D::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    // The values still pass through the archive, so that the stream stands at the right place for
    // what follows, but none is kept.
    if (chunkId == OldChunk)
    {
        // The old form: a nod, a name and a flag nothing reads any more.
        PlugGameplay_DoDroppedRef(archive);
        CMwId dropped;
        dropped.Archive(archive);
        u32 flag = 0;
        archive->DoBool(&flag);
        return;
    }
    if (chunkId != CurveChunk)
    {
        Super::ArchiveChunk(archive, chunkId);
        return;
    }
    u32 version = 3;
    if (!ArchiveChunkVersion(archive, chunkId, &version))
        return;
    // Version 0 has a reference where later versions have the curve, so Keys is not touched by it.
    if (version == 0)
        PlugGameplay_DoDroppedRef(archive);
    else
        ArchiveCurve(archive);
    // Version 1 is the curve and a name, version 2 the curve alone, and version 3 the curve and
    // Indices.
    if (version < 2)
    {
        CMwId dropped;
        dropped.Archive(archive);
    }
    if (version >= 3)
        FastArray_ArchiveRaw(Indices, archive);
}

void CPlugSpline3D::ArchiveCurve(CClassicArchive* archive)
{
    // Only the loop flag and the positions are stored. The key times are not, which is why a read
    // has to match them to the positions.
    archive->DoBool(&Keys->IsLooping);
    FastArray_ArchiveRaw(Keys->Trans, archive);
    if (archive->IsWriting)
        return;
    MatchKeyTimes(*Keys);
    ArcLengthsValid = 0;
}

f32 CPlugSpline3D::GetLength() const
{
    // The empty test also keeps the index Count - 1 below from going out of range.
    if (!ArcLengthsValid || ArcLengths.Count == 0)
        return 0.0f;
    return ArcLengths.Items[ArcLengths.Count - 1].Length;
}

// Only positions that have a key time are visited: a curve read with fewer
// times than positions must not be walked past its times.
void CPlugSpline3D::Translate(const GmVec3& v)
{
    // With 3 times and 5 positions, only positions 0 to 2 move.
    const u32 count = std::min(Keys->Xs.Count, Keys->Trans.Count);
    for (u32 i = 0; i < count; i++)
    {
        GmVec3& p = Keys->Trans.Items[i];
        p.x += v.x;
        p.y += v.y;
        p.z += v.z;
    }
    ArcLengthsValid = 0;
}

u32 CPlugSpline3D::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // The member is only peeked at until it matches, because the base class needs the whole path.
    if (!MwMember_Is(path->PeekMember(), ClassInfo, MemberLength))
        return Super::GetParam(path, out);
    path->PopMember();
    out->SetScratch<f32>(GetLength());
    return MwParam_Ok;
}

u32 CPlugSpline3D::SetParam(CMwParamPath* path, const void* value)
{
    if (!MwMember_Is(path->PeekMember(), ClassInfo, MemberTranslate))
        return Super::SetParam(path, value);
    if (!value)
        return MwParam_BadPath;
    path->PopMember();
    // The value is an offset and not a target: setting (1, 0, 0) twice moves the points by 2 along
    // x.
    Translate(*static_cast<const GmVec3*>(value));
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CPlugSpline3D)
    MW_MEMBER_VIRTUAL(0x0, Real, "Length", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_VIRTUAL(0x1, Vec3, "Translate", MwMemberFlag_Write | MwMemberFlag_ClassSet),
    MW_MEMBER_NOD(0x2, "Keys", Keys, MwMemberFlags_ReadOnly, CFuncKeysTrans),
MW_END_MEMBERS(CPlugSpline3D);
