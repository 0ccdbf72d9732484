/*
 * Keeps the default folders of the root kinds and the item folders beneath them, and uses them
 * both to classify a folder or file and to search for a relative name. Init has to come before
 * SetRoots, because it clears the default roots and sizes the arrays that SetRoots fills. The
 * table initialised last is reached through a file-wide pointer, which the reference functions at
 * the end consult.
 */
#include "SystemDataRoots.h"

#include "RelFileName.h"
#include "SystemFid.h"
#include "SystemFids.h"
#include "SystemFidsFolder.h"
#include "SystemPath.h"

#include <cstring>

namespace
{

CSystemDataRoots* ActiveTable = nullptr;

// Folders and files are classified in this order; searches go 3, 2, 1, 0.
constexpr u32 ClassifyOrder[SystemDataRoot_KindCount] = {2, 1, 3, 0};
constexpr u32 SearchOrder[SystemDataRoot_KindCount] = {3, 2, 1, 0};

const SystemDataRootSearchList EmptySearchList;

bool StartsWithNoCase(const CFastStringInt& text, const char* prefix)
{
    const u32 length = u32(std::strlen(prefix));
    return text.GetLength() >= length && text.CompareNoCaseAscii(prefix, length, length) == 0;
}

} // namespace

CSystemDataRoots::CSystemDataRoots()
{
}

CSystemDataRoots::~CSystemDataRoots()
{
    // Destroying a table that has since been replaced must leave the newer table's activation
    // alone.
    if (ActiveTable == this)
        ActiveTable = nullptr;
}

void CSystemDataRoots::Init(const SystemDataRootItem* givenItems, u32 count, s32 givenCurrent)
{
    for (CSystemFids*& root : defaultRoot)
        root = nullptr;
    items.Free();
    if (count && givenItems && items.SetCount(count))
        for (u32 i = 0; i < count; i++)
            items[i] = givenItems[i];
    // The sizes follow what was really copied, not count: a null givenItems with count 5 gives no
    // items, empty item folder arrays and a single state record.
    const u32 itemCount = items.Count;
    for (CFastArray<CSystemFids*>& roots : itemRoots)
    {
        roots.Free();
        if (roots.SetCount(itemCount))
            roots.Fill(nullptr);
    }
    itemState.Free();
    if (itemState.SetCount(itemCount + 1))
        itemState.Fill(SystemDataRootItemState());
    current = givenCurrent;
    ActiveTable = this;
}

void CSystemDataRoots::SetRoots(CSystemFids* root0, CSystemFids* root3)
{
    defaultRoot[0] = root0;
    defaultRoot[3] = root3;
    for (u32 i = 0; i < items.Count; i++)
    {
        const SystemDataRootItem& item = items[i];
        if (!item.literal)
            continue;
        // kindMask is tested bit by bit, so a mask of 9 (1 + 8) gets a folder under both roots.
        // The index test covers an array that Init could not size.
        if (root0 && (item.kindMask & 1) && i < itemRoots[0].Count)
        {
            CSystemFids* folder = root0->CreateFolderByPath(item.path16.GetView(), nullptr, false);
            itemRoots[0][i] = folder;
            if (folder)
                folder->MarkPinned(1);
        }
        if (root3 && (item.kindMask & 8) && i < itemRoots[3].Count)
        {
            CSystemFids* folder = root3->CreateFolderByPath(item.path16.GetView(), nullptr, false);
            itemRoots[3][i] = folder;
            if (folder)
            {
                // The user's item folders are made on disk too; one that cannot
                // be made stays attached (a later save reports its own failure).
                if (folder->IsFolder())
                    static_cast<CSystemFidsFolder*>(folder)->CreateOnDisk(false);
                folder->MarkPinned(1);
            }
        }
        if (i < itemState.Count)
        {
            itemState[i].words[0] = 0;
            itemState[i].words[3] = 0;
        }
    }
    // The extra record after those of the items belongs to no item, so the loop above does not
    // reach it unless it is reset here.
    if (itemState.Count)
    {
        itemState[itemState.Count - 1].words[0] = 0;
        itemState[itemState.Count - 1].words[3] = 0;
    }
}

CSystemFids* CSystemDataRoots::GetRoot(u32 kind, s32 index) const
{
    if (kind >= SystemDataRoot_KindCount || index == SystemDataRoot_NoRoot)
        return nullptr;
    if (index == SystemDataRoot_DefaultRoot)
        return defaultRoot[kind];
    if (index < 0 || u32(index) >= itemRoots[kind].Count)
        return nullptr;
    return itemRoots[kind][u32(index)];
}

const SystemDataRootSearchList& CSystemDataRoots::GetSearchList(u32 mask)
{
    if (mask >= 16)
        mask = SystemDataRoot_AllKinds;
    // The list lives in the table and is rebuilt in place, so a reference from an earlier call
    // with the same mask sees the new content. Mask 9 with both roots set gives the folders of
    // kind 3, then kind 0.
    SystemDataRootSearchList& list = searchLists[mask];
    list = SystemDataRootSearchList();
    for (u32 kind : SearchOrder)
        if ((mask & (1u << kind)) && defaultRoot[kind])
            list.folders[list.count++] = defaultRoot[kind];
    return list;
}

u32 CSystemDataRoots::GetKindOfFolder(const CSystemFids* folder, u32 mask) const
{
    if (!folder)
        return SystemDataRoot_NoKind;
    // The first kind that holds the folder settles the answer, even when mask excludes it. A
    // folder under both the kind 1 and kind 0 roots gives NoKind for mask 1, not kind 0.
    for (u32 kind : ClassifyOrder)
        if (defaultRoot[kind] && defaultRoot[kind]->IsSameOrParentOf(folder))
            return (mask & (1u << kind)) ? kind : SystemDataRoot_NoKind;
    return SystemDataRoot_NoKind;
}

u32 CSystemDataRoots::GetKindOfFid(const CSystemFid* fid, CFastStringInt& outRelPath, s32 index) const
{
    outRelPath.Clear();
    if (!fid)
        return SystemDataRoot_NoKind;
    const CSystemFid* target = fid->ResolveAlias();
    const CSystemFids* folder = target->Parent;
    for (u32 kind : ClassifyOrder)
    {
        const CSystemFids* root = GetRoot(kind, index);
        if (!root || !folder || root->Owner != folder->Owner)
            continue;
        if (target->GetRelativeName(outRelPath, root))
            return kind;
    }
    // Leaves the path empty whatever the failed attempts above have put there.
    outRelPath.Clear();
    return SystemDataRoot_NoKind;
}

CSystemFid* CSystemDataRoots::FindScriptFid(const CFastStringIntView& name, s32 index, u32 mask) const
{
    if (!SystemPath_EndsWith(name, ".Script.txt") || !RelFileName_IsContained(name))
        return nullptr;
    CFastStringInt path(name);
    if (!SystemPath_Normalize(path, SystemPathFlag_SubFolders))
        return nullptr;
    // The prefix has backslashes, so it is compared after normalising. This puts kind 0 ahead of
    // the usual order, where it comes last; a miss here still goes on to the full search.
    if ((mask & 1) && StartsWithNoCase(path, "Libs\\Torvu\\"))
        if (CSystemFid* fid = RelFileName_FindFidInFolder(GetRoot(0, index), path.GetView()))
            return fid;
    for (u32 kind : SearchOrder)
        if (mask & (1u << kind))
            if (CSystemFid* fid = RelFileName_FindFidInFolder(GetRoot(kind, index), path.GetView()))
                return fid;
    return nullptr;
}

CSystemDataRoots* CSystemDataRoots_GetActive()
{
    return ActiveTable;
}

const SystemDataRootSearchList& RelFileNameRef::GetSearchList() const
{
    return ActiveTable ? ActiveTable->GetSearchList(rootMask) : EmptySearchList;
}

void CSystemDataRoots_MaskFromFid(const RelFileNameRef& ref, RelFileNameRef& outRef, const CSystemFid* fid)
{
    u32 mask = SystemDataRoot_AllKinds;
    if (ActiveTable && fid)
    {
        const u32 kind = ActiveTable->GetKindOfFolder(fid->Parent, ref.rootMask);
        // Sets the bits 0 to kind: kind 1 gives 3, kind 3 gives 15. NoKind, which also covers a
        // folder whose kind ref's mask excludes, keeps all four bits and leaves the narrowing to
        // ref's mask below.
        if (kind != SystemDataRoot_NoKind)
            mask = (2u << kind) - 1;
    }
    outRef.folder = fid ? fid->Parent : ref.folder;
    outRef.rootMask = mask & ref.rootMask;
    outRef.flags = ref.flags;
}
