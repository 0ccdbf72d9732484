/*
 * Keeps the detail levels of one piece of geometry, loads them from current and older chunks, and
 * answers for members that have no plain field behind them. Each level holds counted mesh pointers
 * and a parallel list of placements, and the loading code restores that pairing when a file breaks
 * it. SetLevelCount comes first, then SetLevelMeshCount, then meshes, placements and distances,
 * because the count calls reset what the later ones set. Older chunks end in the same level
 * structure as the current one.
 */
#include "PlugModelLodMesh.h"

#include "ClassicArchive.h"
#include "GmArchive.h"
#include "MwMemberTable.h"
#include "MwNodBufferOwner.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugModelArchive.h"

#include <cstring>

namespace
{

GmIso4 Identity()
{
    GmIso4 iso;
    iso.SetIdentity();
    return iso;
}

// The three parts are stored singly in the order x, y, z; the grid chunks depend on it.
void ArchiveVec3(CClassicArchive* archive, GmVec3& v)
{
    archive->DoReal(&v.x);
    archive->DoReal(&v.y);
    archive->DoReal(&v.z);
}

} // namespace

CPlugModelLodMesh::CPlugModelLodMesh()
{
}

CPlugModelLodMesh::~CPlugModelLodMesh()
{
    // The levels hold raw counted pointers, so their references are given back here, before the
    // buffers go away.
    SetLevelCount(0);
}

MW_DEFINE_CLASS(CPlugModelLodMesh, PlugClassId_ModelLodMesh, MwClass_Creatable);

// Three ids are marked for writing: the levels, the optimisation settings and the named values.
// The others are older forms whose cases fill the same fields.
MW_DEFINE_CHUNKS(CPlugModelLodMesh,
    {0x0909C000, MwChunk_ReadOnly},
    {0x0909C001, MwChunk_ReadOnly},
    {0x0909C002, MwChunk_ReadOnly},
    {0x0909C003, MwChunk_ReadWrite},
    {0x0909C004, MwChunk_ReadOnly},
    {0x0909C005, MwChunk_ReadWrite},
    {0x0909C006, MwChunk_ReadWrite});

void CPlugModelLodMesh::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0909C003:
        case 0x0909C002:
        {
            // On writing the count comes from Levels. On reading the levels are rebuilt before the
            // loop, which then fills them in place.
            const u32 count = PlugModelArchive_Count(archive, Levels.Count, 8);
            if (!archive->IsWriting)
                SetLevelCount(count);
            for (u32 i = 0; i < Levels.Count; i++)
            {
                CPlugModelLodMesh_Level& level = Levels[i];
                PlugModelArchive_NodList(archive, level.Meshes);
                // The older chunk 0x0909C002 has no placements in the stream. SetLevelMeshCount is
                // given the count just read, so it keeps the meshes and makes one identity
                // placement for each.
                if (chunkId == 0x0909C003)
                    level.Locs.Archive(archive);
                else
                    SetLevelMeshCount(i, level.Meshes.Count);
                archive->DoReal(&level.Distance);
                // Placements and meshes stay parallel whatever the file held.
                if (!archive->IsWriting && level.Locs.Count != level.Meshes.Count)
                {
                    // With 3 meshes and 2 placements read, the list becomes 3 identities: Fill
                    // covers the whole list, so the 2 that were read are not kept.
                    level.Locs.SetCount(level.Meshes.Count);
                    level.Locs.Fill(Identity());
                }
            }
            break;
        }
        // The newest of these ids joins the two older ones: 0x0909C004 held flags and group,
        // 0x0909C001 the split grid. Each test leaves out the one id that lacks that part.
        case 0x0909C005:
        case 0x0909C004:
        case 0x0909C001:
            if (chunkId != 0x0909C001)
            {
                archive->DoData(&Flags, 4);
                OptimGroupId.Archive(archive);
            }
            if (chunkId != 0x0909C004)
            {
                ArchiveVec3(archive, OptimSplitGridCellSize);
                ArchiveVec3(archive, OptimSplitGridOrigin);
            }
            break;
        case 0x0909C006:
        {
            const u32 count = PlugModelArchive_Count(archive, NamedValues.Count, 8);
            if (!archive->IsWriting)
                NamedValues.SetCount(count);
            for (u32 i = 0; i < NamedValues.Count; i++)
            {
                NamedValues[i].Id.Archive(archive);
                archive->DoNat32(&NamedValues[i].Value);
            }
            break;
        }
        case 0x0909C000:
        {
            // Holds the loaded references for the length of this case. The levels take their own
            // in SetLevelMesh, so the meshes stay alive when this owner goes.
            CMwNodBufferOwner meshes;
            CFastBuffer<u32> distances;
            PlugModelArchive_NodList(archive, meshes.Nods);
            distances.Archive(archive);
            PlugModelLodMesh_SetLevelsFromMeshes(this, meshes.Nods, distances);
            break;
        }
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void PlugModelLodMesh_SetLevelsFromMeshes(CPlugModelLodMesh* lod, CFastBuffer<CMwNod*>& meshes,
                                          const CFastBuffer<u32>& distanceBits)
{
    // Going through 0 releases the old levels first, so that nothing of them survives in the new
    // ones.
    lod->SetLevelCount(0);
    lod->SetLevelCount(meshes.Count);
    for (u32 i = 0; i < meshes.Count; i++)
    {
        // Makes the slot that SetLevelMesh then indexes, so these two calls cannot change places.
        lod->SetLevelMeshCount(i, 1);
        lod->SetLevelMesh(i, 0, meshes.Items[i]);
        // The bits are copied, not converted: 0x42C80000 becomes 100.0. When the list is shorter
        // than the meshes, the remaining levels keep the far distance.
        if (i < distanceBits.Count)
            std::memcpy(&lod->Levels[i].Distance, &distanceBits.Items[i], 4);
    }
}

void CPlugModelLodMesh::SetLevelCount(u32 n)
{
    // Levels beyond the new count are emptied before the shrink, while they can still be reached;
    // their mesh references would otherwise stay counted.
    for (u32 i = n; i < Levels.Count; i++)
    {
        MwNodBuffer_ReleaseAll(Levels[i].Meshes);
        Levels[i].Locs.Clear();
    }
    const u32 old = Levels.Count;
    Levels.SetCount(n);
    // Slots that come into the count are emptied too, so that a level starts without meshes or
    // placements.
    for (u32 i = old; i < n; i++)
    {
        MwNodBuffer_ReleaseAll(Levels[i].Meshes);
        Levels[i].Locs.Clear();
    }
    // Runs over old levels as well, so distances have to be set after the last change of the
    // count.
    for (CPlugModelLodMesh_Level& level : Levels)
        level.Distance = PlugModelLodMesh_FarDistance;
}

void CPlugModelLodMesh::SetLevelMeshCount(u32 level, u32 n)
{
    CPlugModelLodMesh_Level& l = Levels[level];
    if (n < l.Meshes.Count)
        l.Meshes.Truncate(n);
    else
        l.Meshes.SetCount(n);
    // Fill covers every entry, also the ones that were there before. Placements given earlier are
    // lost, so resize first and call SetLevelMeshLoc afterwards.
    l.Locs.SetCount(n);
    l.Locs.Fill(Identity());
}

void CPlugModelLodMesh::SetLevelMesh(u32 level, u32 i, CMwNod* mesh)
{
    MwNod_SetRef(Levels[level].Meshes[i], mesh);
}

// Members.

namespace
{
// These values are row numbers of the member table below. Rows 1 and 2 are missing because they
// have plain fields and go through the base class.
enum : u32
{
    Member_OptimSplitGridIsUse = 0,
    Member_OptimGroupId = 3,
    Member_OptimIsCreateSubInfluences = 4,
};
} // namespace

u32 CPlugModelLodMesh::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    switch (PlugModel_MemberIndex(path->PeekMember(), ClassInfo))
    {
        // Derived on each call from the cell size and stored nowhere; a zero cell size answers 0.
        case Member_OptimSplitGridIsUse: out->SetScratch<u32>(IsSplitGridUsed() ? 1u : 0u); break;
        case Member_OptimIsCreateSubInfluences: out->SetScratch<u32>(Flags & 1u); break;
        case Member_OptimGroupId:
            // The answer is a pointer, so the text sits in a field that outlives this call. The
            // next request for the same member overwrites it.
            GroupIdText = OptimGroupId.GetText();
            out->Value = &GroupIdText;
            break;
        default: return Super::GetParam(path, out);
    }
    path->PopMember();
    return MwParam_Ok;
}

u32 CPlugModelLodMesh::SetParam(CMwParamPath* path, const void* value)
{
    const u32 index = PlugModel_MemberIndex(path->PeekMember(), ClassInfo);
    // A null value, and any member not settable here, goes on with the path unpopped, as the base
    // class expects it.
    if (!value || (index != Member_OptimGroupId && index != Member_OptimIsCreateSubInfluences))
        return Super::SetParam(path, value);
    path->PopMember();
    // Any non-zero value counts as true and the other bits stay: Flags 6 with value 5 gives 7.
    if (index == Member_OptimIsCreateSubInfluences)
        Flags = (Flags & ~1u) | (*static_cast<const u32*>(value) ? 1u : 0u);
    else
    {
        const CFastString* text = static_cast<const CFastString*>(value);
        OptimGroupId.SetFromText(text->GetText(), text->GetLength());
    }
    return MwParam_Ok;
}

// Virtual rows name no field; GetParam and SetParam above answer for them by row number.
// OptimSplitGridIsUse is read-only because it follows from the cell size.
MW_BEGIN_MEMBERS(CPlugModelLodMesh)
    MW_MEMBER_VIRTUAL(0, Bool, "OptimSplitGridIsUse", MwMemberFlags_ClassReadOnly),
    MW_MEMBER(1, Vec3, "OptimSplitGridCellSize", OptimSplitGridCellSize, MwMemberFlags_ReadWrite),
    MW_MEMBER(2, Vec3, "OptimSplitGridOrigin", OptimSplitGridOrigin, MwMemberFlags_ReadWrite),
    MW_MEMBER_VIRTUAL(3, String, "OptimGroupId", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(4, Bool, "OptimIsCreateSubInfluences", MwMemberFlags_ClassReadWrite),
MW_END_MEMBERS(CPlugModelLodMesh);
