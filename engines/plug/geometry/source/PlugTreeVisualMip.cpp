/*
 * Keeps detail levels in two parallel arrays, LevelsTree and LevelsFarZ, and turns a viewing
 * distance into CurrentLevel. AddLevel, SetLevelFarZ and loading change the distances and then
 * call RebuildLookup, whose table SelectLevel reads for each view. The child operations number the
 * levels after the ordinary children, so the first level has index Childs.Count. Copying takes two
 * steps: CopyFrom brings only the distances, and CloneTree fills in the level nodes.
 */
#include "PlugTreeVisualMip.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodBufferOwner.h"
#include "MwNodRef.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Used with fewer than two levels: an ordinary distance minus this, times 100000, overflows to
// minus infinity, which SelectLevel answers with level 0.
constexpr f32 NoLookupStart = 3.4028235e37f;

template <class T>
bool InsertAt(CFastBuffer<T>& buffer, u32 at, const T& item)
{
    // Add makes room at the end, then the tail moves up from the back so nothing is overwritten
    // early: x put at 1 in [a, b, c] gives [a, x, b, c]. at must not exceed the old count. A
    // failed Add returns before anything is shifted.
    if (!buffer.Add(item))
        return false;
    for (u32 i = buffer.Count - 1; i > at; i--)
        buffer[i] = buffer[i - 1];
    buffer[at] = item;
    return true;
}

} // namespace

CPlugTreeVisualMip::CPlugTreeVisualMip()
{
    Flags |= PlugTreeFlag_UseRenderBefore;
}

CPlugTreeVisualMip::~CPlugTreeVisualMip()
{
    // The base destructor can no longer reach this class's override, so the levels must be deleted
    // here.
    DeleteAllChilds();
}

MW_DEFINE_CLASS(CPlugTreeVisualMip, PlugClassId_TreeVisualMip, MwClass_Creatable);

MW_DEFINE_CHUNKS(CPlugTreeVisualMip,
    {0x09015000, MwChunk_ReadOnly}, {0x09015001, MwChunk_ReadOnly}, {0x09015002, MwChunk_ReadWrite});

void CPlugTreeVisualMip::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09015000:
        case 0x09015001:
            break;
        case 0x09015002:
            ArchiveLevels(archive);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
    // Chunks of the base class may bring in other flags, so the constructor's flag is set again
    // after every read.
    if (!archive->IsWriting)
        Flags |= PlugTreeFlag_UseRenderBefore;
}

void CPlugTreeVisualMip::ArchiveLevels(CClassicArchive* archive)
{
    u32 count = LevelsTree.Count;
    archive->DoNat32(&count);
    if (archive->IsWriting)
    {
        for (u32 i = 0; i < count; i++)
        {
            archive->DoReal(&LevelsFarZ[i]);
            CMwNod* level = LevelsTree[i];
            archive->DoNodPtr(&level);
        }
        return;
    }
    // Each level takes at least eight bytes, a distance and a node reference. The 64-bit product
    // matters: a count of 0x20000000 times 8 would wrap to 0 in 32 bits.
    if (!archive->IsText && !archive->CheckSizeRead(u64(count) * 8))
        return;
    CFastBuffer<f32> distances;
    // The references are let go however the read ends; adopted ones are taken out first.
    CMwNodBufferOwner owner;
    CFastBuffer<CMwNod*>& read = owner.Nods;
    if (!distances.SetCount(count) || !read.SetCount(count))
        return PlugTree_RefuseChunk("CPlugTreeVisualMip", "no memory for the levels");
    // The owner lets go of whatever the slots hold, so they must be null before a read can end
    // early.
    for (CMwNod*& slot : read)
        slot = nullptr;
    for (u32 i = 0; i < count; i++)
    {
        archive->DoReal(&distances[i]);
        archive->DoNodRef(read[i]);
    }
    if (const char* refused = CheckAdoptable(read))
        return PlugTree_RefuseChunk("CPlugTreeVisualMip", refused);
    // The whole list is checked before the present levels are removed, so a refused chunk leaves
    // the node as it was.
    for (u32 i = 0; i < count; i++)
        if (!read[i] || IsSelfOrAncestor(read[i]))
            return PlugTree_RefuseChunk("CPlugTreeVisualMip", "a level without a node");
    // Levels a list read earlier gave may still be in the load's table.
    while (LevelsTree.Count)
        if (CPlugTree* level = RemoveChildAt(Childs.Count))
            ReleaseReadChild(level);
    LevelsFarZ.MoveFrom(distances);
    LevelsTree.SetCount(count);
    for (u32 i = 0; i < count; i++)
    {
        LevelsTree[i] = static_cast<CPlugTree*>(read[i]);
        read[i] = nullptr; // the read reference is the ownership
        SetParent(LevelsTree[i]);
    }
    // The current level and the lookup are not in the file and have to be set up from the new
    // list.
    CurrentLevel = count ? 0 : -1;
    RebuildLookup();
}

u32 CPlugTreeVisualMip::GetChildCount(u32 which) const
{
    // With two children and three levels, which 0 counts 5 and any other value counts 3, since
    // only one level is then shown.
    if (which == 0)
        return Childs.Count + LevelsTree.Count;
    return Childs.Count + (LevelsTree.Count ? 1 : 0);
}

CPlugTree* CPlugTreeVisualMip::GetChild(u32 index, u32 which) const
{
    if (index < Childs.Count)
        return Childs[index];
    if (LevelsTree.Count == 0)
        return nullptr;
    if (which == 0)
    {
        const u32 level = index - Childs.Count;
        return level < LevelsTree.Count ? LevelsTree[level] : nullptr;
    }
    return which == 1 ? LevelsTree[0] : LevelsTree[LevelsTree.Count - 1];
}

s32 CPlugTreeVisualMip::GetChildIndex(const CPlugTree* child) const
{
    const s32 index = Super::GetChildIndex(child);
    if (index >= 0)
        return index;
    for (u32 i = 0; i < LevelsTree.Count; i++)
        if (LevelsTree[i] == child)
            return s32(Childs.Count + i);
    // The index found for a level fits GetChild with which 0 only; other values show one level in
    // the first place after the children.
    return -1;
}

CPlugTree* CPlugTreeVisualMip::RemoveChildAt(u32 index)
{
    if (index < Childs.Count)
        return Super::RemoveChildAt(index);
    const u32 level = index - Childs.Count;
    if (level >= LevelsTree.Count)
        return nullptr;
    // Both arrays close the gap together so that a level keeps its distance. The node is returned
    // detached, and the caller now owns it.
    CPlugTree* node = LevelsTree[level];
    for (u32 i = level; i + 1 < LevelsTree.Count; i++)
    {
        LevelsTree[i] = LevelsTree[i + 1];
        LevelsFarZ[i] = LevelsFarZ[i + 1];
    }
    LevelsTree.Count--;
    LevelsFarZ.Count--;
    if (LevelsTree.Count == 0)
        CurrentLevel = -1;
    else if (CurrentLevel == s32(level) && CurrentLevel > 0)
        CurrentLevel--;
    DetachChild(node);
    return node;
}

bool CPlugTreeVisualMip::ReplaceChild(CPlugTree* child, u32 index)
{
    if (index < Childs.Count)
        return Super::ReplaceChild(child, index);
    const u32 level = index - Childs.Count;
    // A child that has a parent already, or that is this node or one of its ancestors, would break
    // single ownership or close a loop in the tree.
    if (level >= LevelsTree.Count || !child || child == LevelsTree[level] || child->Parent || IsSelfOrAncestor(child))
        return false;
    CPlugTree* previous = LevelsTree[level];
    LevelsTree[level] = child;
    if (OwnerSolid)
        child->Generate(false);
    SetParent(child);
    // Only the node in the slot changes, so its distance and the lookup stay valid. The previous
    // level is detached before it is deleted.
    DetachChild(previous);
    previous->Delete(1);
    return true;
}

void CPlugTreeVisualMip::DeleteAllChilds()
{
    // Removing the level at Childs.Count moves the next one into that place, so the index stays
    // the same until none are left.
    while (LevelsTree.Count)
        if (CPlugTree* level = RemoveChildAt(Childs.Count))
            level->Delete(1);
    Super::DeleteAllChilds();
}

void CPlugTreeVisualMip::CopyFrom(const CPlugTree* source, bool withLocation)
{
    Super::CopyFrom(source, withLocation);
    if (!source || source == this || !source->IsA(PlugClassId_TreeVisualMip))
        return;
    const CPlugTreeVisualMip* mip = static_cast<const CPlugTreeVisualMip*>(source);
    while (LevelsTree.Count)
        if (CPlugTree* level = RemoveChildAt(Childs.Count))
            level->Delete(1);
    // The level nodes are filled by the clone that follows the copy; until
    // then the slots stay empty.
    LevelsFarZ.Copy(mip->LevelsFarZ);
    RebuildLookup();
}

CPlugTree* CPlugTreeVisualMip::CloneTree(CPlugTree* (*clone)(const CPlugTree*), bool rootsOnly, CPlugTree* destination)
{
    if (!destination)
        destination = clone(this);
    if (!destination)
        return nullptr;
    if (destination->IsA(PlugClassId_TreeVisualMip))
    {
        CPlugTreeVisualMip* copy = static_cast<CPlugTreeVisualMip*>(destination);
        copy->DeleteAllChilds();
        // AddLevel takes its position from LevelsFarZ, so distances left by CopyFrom must go
        // first. With [10, 50, 200] still there, adding 10 would aim at index 1 of an empty
        // LevelsTree.
        copy->LevelsFarZ.Clear();
        for (u32 i = 0; i < LevelsTree.Count; i++)
            if (CPlugTree* level = LevelsTree[i]->CloneTree(clone, rootsOnly, nullptr))
                copy->AddLevel(level, LevelsFarZ[i]);
    }
    return Super::CloneTree(clone, rootsOnly, destination);
}

CPlugTree* CPlugTreeVisualMip::GetActiveChild()
{
    return CurrentLevel >= 0 && u32(CurrentLevel) < LevelsTree.Count ? LevelsTree[CurrentLevel] : nullptr;
}

void CPlugTreeVisualMip::AddLevel(CPlugTree* level, f32 farZ)
{
    if (!level || level->Parent || IsSelfOrAncestor(level))
        return;
    u32 at = 0;
    // Keeps the distances ascending, with equal ones after those already there: adding 20 to [10,
    // 50] goes to index 1, adding 50 to index 2.
    while (at < LevelsFarZ.Count && LevelsFarZ[at] <= farZ)
        at++;
    // Reserving the distance first means that the second insert cannot fail for lack of room, and
    // both arrays keep the same length. On refusal the caller still owns the level.
    if (!LevelsFarZ.Reserve(LevelsFarZ.Count + 1) || !InsertAt(LevelsTree, at, level))
        return;
    InsertAt(LevelsFarZ, at, farZ);
    if (OwnerSolid)
        level->Generate(false);
    SetParent(level);
    if (CurrentLevel < 0)
        CurrentLevel = 0;
    RebuildLookup();
}

void CPlugTreeVisualMip::SetLevelFarZ(u32 index, f32 distance)
{
    if (index < LevelsFarZ.Count)
    {
        // A distance must stay strictly between its neighbours or it is ignored: in [10, 50, 200]
        // the middle one may become 30 but not 200.
        const bool afterPrevious = index == 0 || distance > LevelsFarZ[index - 1];
        const bool beforeNext = index + 1 >= LevelsFarZ.Count || distance < LevelsFarZ[index + 1];
        if (afterPrevious && beforeNext)
            LevelsFarZ[index] = distance;
    }
    RebuildLookup();
}

void CPlugTreeVisualMip::RebuildLookup()
{
    const u32 n = LevelsFarZ.Count;
    const f32* d = LevelsFarZ.Items;
    LevelLookup.Clear();
    if (n <= 2)
    {
        // With two levels the steep slope makes a switch at d[0]: just beyond it t passes 1 and
        // the last level is taken.
        LevelLookup.Add(0);
        LookupStart = n == 2 ? d[0] : NoLookupStart;
        LookupInvRange = 100000.f;
        return;
    }
    if (n == 3)
    {
        // Distances 10, 50 and 200 give level 0 up to 10, level 1 to 50 and level 2 beyond. The
        // last distance is not used, as the coarsest level has no far end.
        LevelLookup.Add(1);
        LookupStart = d[0];
        LookupInvRange = 1.f / (d[1] - d[0]);
        return;
    }
    const f32 a = d[0], b = d[n - 2];
    LookupStart = a;
    LookupInvRange = 1.f / (b - a);
    u32 level = 1;
    for (u32 j = 0; j < 5; j++)
    {
        // Samples the start of each fifth between a and b. Distances 10, 20, 60, 200 give samples
        // 10, 20, 30, 40, 50 and the table 1, 1, 2, 2, 2. Distance 25 falls in the second fifth
        // and still gets level 1, so a switch can come up to one fifth late.
        const f32 x = a + f32(j) * (b - a) / 5.f;
        while (level < n - 1 && x > d[level])
            level++;
        LevelLookup.Add(level);
    }
}

void CPlugTreeVisualMip::SelectLevel(f32 distance)
{
    LastDistance = distance;
    if (LevelsTree.Count == 0)
        return;
    const s32 last = s32(LevelsTree.Count - 1);
    const f32 t = (distance - LookupStart) * LookupInvRange;
    // Equal distances make the range empty and t infinite or undefined: the
    // finest level is the safe answer, and the lookup is never indexed by it.
    if (!std::isfinite(t) || t < 0.00001f)
        CurrentLevel = 0;
    else if (t > 0.99999f)
        CurrentLevel = last;
    else
    {
        const u32 entry = std::min(u32(f32(LevelLookup.Count) * t), LevelLookup.Count - 1);
        // Removing a level does not rebuild the lookup, so an entry may lie beyond last; the min
        // brings it back in range.
        CurrentLevel = std::min(s32(LevelLookup[entry]), last);
    }
}

void CPlugTreeVisualMip::UpdateForView(const f32* viewRecord, const f32* secondRecord, u32 viewFlags)
{
    if (viewFlags & (0x80 | 0x4 | 0x100))
    {
        // 0x80 wins when several of these flags are set. Without levels CurrentLevel is left
        // alone.
        if (LevelsTree.Count)
            CurrentLevel = (viewFlags & 0x80) ? s32(LevelsTree.Count - 1) : 0;
        LastDistance = 0.f;
        return;
    }
    u32 parallel = 0;
    // The first word of the record is an integer flag stored among floats, so its bits are copied,
    // not converted. When it is zero, half the span between entries 2 and 5 scales the distance: a
    // span of 1 turns 100 into 50 and so favours finer levels.
    std::memcpy(&parallel, viewRecord, 4);
    const f32 factor = parallel ? 1.f : (viewRecord[5] - viewRecord[2]) / 2.f;
    SelectLevel((secondRecord[2] - secondRecord[5]) * factor);
}

MW_BEGIN_MEMBERS(CPlugTreeVisualMip)
    MW_MEMBER_ARRAY(0, FastBuffer, Real, "LevelsFarZ", LevelsFarZ, MwMemberFlags_ReadOnly, "FarZ"),
    MW_MEMBER_NOD_ARRAY(1, FastBuffer, "LevelsTree", LevelsTree, MwMemberFlags_ReadOnly, "Tree", CPlugTree),
MW_END_MEMBERS(CPlugTreeVisualMip);
