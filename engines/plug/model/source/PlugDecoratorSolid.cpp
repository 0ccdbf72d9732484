/*
 * Keeps a counted list of tree decorators and moves it through the archive and the parameter
 * paths. ArchiveChunk rebuilds the list on read, while AddParamItem and RemoveParamItem edit it by
 * path, and all three keep nods of another class out. The list holds a reference on its nods, so
 * entries go in and out through the MwNodBuffer helpers or DoNodRef.
 */
#include "PlugDecoratorSolid.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamByPath.h"
#include "MwParamPath.h"
#include "PlugDecoratorTree.h"
#include "PlugModelArchive.h"

CPlugDecoratorSolid::CPlugDecoratorSolid()
{
}

CPlugDecoratorSolid::~CPlugDecoratorSolid()
{
    // References are given up while the array still exists, since freeing the storage first would
    // lose the pointers.
    MwNodBuffer_ReleaseAll(TreeDecorators);
    TreeDecorators.Free();
}

MW_DEFINE_CLASS(CPlugDecoratorSolid, PlugClassId_DecoratorSolid, MwClass_Creatable, "DecoSolid.Hvk");

MW_DEFINE_CHUNKS(CPlugDecoratorSolid, {0x090A3000, MwChunk_ReadWrite});

void CPlugDecoratorSolid::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x090A3000)
        return Super::ArchiveChunk(archive, chunkId);
    u32 count = TreeDecorators.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        MwNodBuffer_ReleaseAll(TreeDecorators);
        TreeDecorators.Clear();
        // The count comes from the file, so it is checked before it sizes the array, at 4 bytes
        // per entry. A refused count leaves the list empty, as the old entries are already gone.
        if (!FastArray_CheckArchivedCount(count) || !FastArray_CheckArchivedBytes(archive, count, 4))
            return;
        TreeDecorators.SetCount(count);
        // Nulling the slots up front means that a read stopped at entry 2 of 5 leaves entries 3
        // and 4 null.
        for (u32 i = 0; i < count; i++)
            TreeDecorators[i] = nullptr;
    }
    for (u32 i = 0; i < count; i++)
    {
        archive->DoNodRef(TreeDecorators[i]);
        CMwNod*& nod = TreeDecorators[i];
        // A null entry passes this test, so a loaded list can contain nulls even though
        // AddParamItem refuses them.
        if (!archive->IsWriting && nod && !nod->IsA(PlugClassId_DecoratorTree))
        {
            // Only decorators may be listed: anything else is a broken file.
            MwNod_SetRef(nod, nullptr);
            ClassicLog_LogLine("[Plug] CPlugDecoratorSolid: a tree decorator is not a CPlugDecoratorTree");
            ClassicArchive_OnReadFailure();
            return;
        }
    }
}

u32 CPlugDecoratorSolid::AddParamItem(CMwParamPath* path, const void* value)
{
    if (PlugModel_MemberIndex(path->PeekMember(), ClassInfo) != 0)
        return Super::AddParamItem(path, value);
    // Popping moves the path forward, so the start is kept and put back on failure. On success the
    // path stays consumed.
    const u8 position = path->Position;
    path->PopMember();
    if (path->HasMore())
    {
        // A longer path addresses something inside one entry, so the add goes on to that item and
        // the list itself is unchanged.
        const u32 result = MwParamNodArray_ForwardToItem(
            CMwParamPath_GetNodArrayItemPtr(TreeDecorators.Items, TreeDecorators.Count, path), path, value, true);
        if (result != MwParam_Ok)
            path->Position = position;
        return result;
    }
    CMwNod* nod = static_cast<CMwNod*>(const_cast<void*>(value));
    if (!nod || !nod->IsA(PlugClassId_DecoratorTree))
    {
        path->Position = position;
        return MwParam_BadPath;
    }
    // Adding a decorator already listed changes nothing and still answers MwParam_Ok.
    if (TreeDecorators.IndexOf(nod) == 0xFFFFFFFFu)
        MwNodBuffer_AddNod(TreeDecorators, nod);
    return MwParam_Ok;
}

u32 CPlugDecoratorSolid::RemoveParamItem(CMwParamPath* path, const void* value)
{
    if (PlugModel_MemberIndex(path->PeekMember(), ClassInfo) != 0)
        return Super::RemoveParamItem(path, value);
    const u8 position = path->Position;
    path->PopMember();
    if (path->HasMore())
    {
        const u32 result = MwParamNodArray_ForwardToItem(
            CMwParamPath_GetNodArrayItemPtr(TreeDecorators.Items, TreeDecorators.Count, path), path, value, false);
        if (result != MwParam_Ok)
            path->Position = position;
        return result;
    }
    // Here value points to an index, not to a nod. With 3 entries 0 to 2 are accepted, and an
    // empty list refuses every index.
    if (!value || *static_cast<const u32*>(value) >= TreeDecorators.Count)
    {
        path->Position = position;
        return MwParam_BadPath;
    }
    MwNodBuffer_RemoveNodRange(TreeDecorators, *static_cast<const u32*>(value), 1);
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CPlugDecoratorSolid)
    MW_MEMBER_NODREF_ARRAY(0, FastBuffer, "TreeDecorators", TreeDecorators,
                           MwMemberFlags_Array | MwMemberFlag_ClassAdd | MwMemberFlag_ClassRemove, "TreeDecorator",
                           CPlugDecoratorTree),
MW_END_MEMBERS(CPlugDecoratorSolid);
