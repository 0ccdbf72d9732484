/*
 * Ties the entries of a container's table to fids of the folder tree, so that a bound fid is read
 * through the container's loader. Reset and AddEntryForFid build the table from existing fids,
 * while InstallFids starts from the table and finds or creates the fids. Both go through BindFid,
 * which pushes Loader with the entry index plus one as its data; GetFidIndex turns that number
 * back into the entry. Lazy entries are bound when a matching disk file turns up: a hook passes
 * new fids to OnFidAdded, which looks them up by path in EntryIndex. That index points into the
 * entry names, so it has to be rebuilt whenever they change.
 */
#include "SystemFidContainer.h"

#include "ClassicMd5.h"
#include "ClassicProfiler.h"
#include "FastMsgArgs.h"
#include "FastStringFormat.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFidLoader.h"
#include "SystemFids.h"
#include "SystemFidsFolder.h"
#include "SystemPath.h"

namespace
{

// Index items: the name length in bits 0-14, the hashed flag in bit 15, the
// entry index in the upper half.
constexpr u32 IndexItem_LengthMask = 0x7FFFu;
constexpr u32 IndexItem_Hashed = 0x8000u;
constexpr u32 IndexItem_EntryShift = 16;
// The entry index has 16 bits in an item, so entries from 65536 on cannot be indexed; InstallFids
// stops at the same limit.
constexpr u32 IndexItem_MaxEntries = 0x10000u;

// The pending-change bits that a binding clears.
constexpr u32 PendingBoth = 0x3u;
constexpr u32 PendingWrite = 0x2u;

// Room for the fids offered to a lazy install.
constexpr u32 LazyScanRoom = 500;

constexpr char HexDigits[] = "0123456789ABCDEF";

// The low digit comes first: 0x1A is appended as "A1". HashName and the quick test in
// MatchesHashedName both rely on this order.
void AppendHexByteLowFirst(CFastStringInt& out, u8 byte)
{
    const u16 digits[2] = {u16(HexDigits[byte & 0xF]), u16(HexDigits[byte >> 4])};
    out.Append(digits, 2);
}

// A relative name from a container file that may be placed below a folder:
// every component (split at backslashes and slashes) a safe single name.
bool IsSafeEntryName(const CFastStringIntView& name)
{
    if (name.IsEmpty())
        return false;
    u32 start = 0;
    // i runs one past the last character so that the end of the name closes the last component
    // too. For "ab\c" the pieces checked are start 0, length 2 and start 3, length 1.
    for (u32 i = 0; i <= name.Length; i++)
    {
        if (i < name.Length && name.Text[i] != '\\' && name.Text[i] != '/')
            continue;
        if (!SystemPath_IsSafeName(CFastStringIntView(name.Text + start, i - start)))
            return false;
        start = i + 1;
    }
    return true;
}

bool OnFidAddedHook(void* userData, CSystemFid* fid)
{
    return static_cast<CSystemFidContainer*>(userData)->OnFidAdded(fid);
}

CSystemFidFile* AsFidFile(CSystemFid* fid)
{
    return fid && fid->IsA(SystemClassId_FidFile) ? static_cast<CSystemFidFile*>(fid) : nullptr;
}

} // namespace

CSystemFidContainer::CSystemFidContainer()
{
}

CSystemFidContainer::~CSystemFidContainer()
{
    if (Installed)
        UninstallFids(nullptr);
    // Parked fids still carry the loader layer. This catches those UninstallFids did not reach: it
    // does nothing when Installed is 0, and it only visits slots below Entries.Count.
    for (u32 i = 0; i < ParkedFids.Count; i++)
        if (ParkedFids.Items[i])
            ReleaseParkedFid(i);
    UnregisterHook();
    StopWatchingFolders();
}

MW_DEFINE_CLASS(CSystemFidContainer, SystemClassId_FidContainer, MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CSystemFidContainer);

void CSystemFidContainer::OnDependencyDestroyed(CMwNod* nod)
{
    // Only folders are watched. The nod is no folder any more (its folder part
    // is gone): it is only compared by address.
    OnFolderDestroyed(nod);
}

void CSystemFidContainer::Reset(CSystemFids* root, CSystemFid* ownFid)
{
    // Has to come before Folders.Free: the watches are found through the folder records.
    StopWatchingFolders();
    Folders.Free();
    Entries.Free();
    EntryIndex.Clear();
    InstallRoot = root;
    OwnFid = ownFid;
    Installed = 1;
}

// Lists folder and its ancestors below InstallRoot, each parent before its children. GetFidIndex,
// InstallFids and RefreshEntryNames depend on that order.
void CSystemFidContainer::AddFolderChain(CSystemFids* folder)
{
    if (!folder || folder == InstallRoot)
        return;
    CFastBuffer<CSystemFids*> chain;
    if (!folder->GetChainTo(InstallRoot, chain))
        return;
    s32 parent = -1;
    // The end of the chain is the link nearest InstallRoot. With an empty table, root\A\B gives
    // record 0 for A with parent -1, then record 1 for B with parent 0. A link that is already
    // listed gets no second record and only serves as the parent of the next one.
    for (u32 i = chain.Count; i-- > 0;)
    {
        CSystemFids* link = chain.Items[i];
        const s32 listed = GetFolderIndex(link);
        if (listed >= 0)
        {
            parent = listed;
            continue;
        }
        SSystemContainerFolder* record = Folders.AddSlot();
        if (!record)
            return;
        *record = SSystemContainerFolder();
        if (link->IsA(SystemClassId_FidsFolder))
            FastStringInt_Format1(record->Path,
                                  CFastMsgArgs("%1\\", static_cast<CSystemFidsFolder*>(link)->DirName));
        record->ParentIndex = parent;
        SetRecordFolder(*record, link);
        parent = s32(Folders.Count - 1);
    }
}

// Returns the entry the fid already has, or adds and binds a new one. The container's own fid is
// refused, so a container never lists itself.
SPlugFidContainerEntry* CSystemFidContainer::AddEntryForFid(CSystemFid* fid, CSystemFids* folder)
{
    Installed = 1;
    if (!fid || fid == OwnFid)
        return nullptr;
    const s32 existing = GetFidIndex(fid, true);
    if (existing >= 0)
        return &Entries.Items[existing];
    AddFolderChain(folder ? folder : InstallRoot);
    SPlugFidContainerEntry* entry = Entries.AddSlot();
    if (!entry)
        return nullptr;
    *entry = SPlugFidContainerEntry();
    // A null folder, InstallRoot itself and a folder that AddFolderChain could not list all give
    // -1 here and become the root index.
    const s32 folderIndex = GetFolderIndex(folder);
    entry->SetFolderIndex(folderIndex < 0 ? PlugFidEntry_RootFolder : u32(folderIndex));
    entry->ClassId = s32(fid->ClassIdCache);
    BindFid(*entry, Entries.Count - 1, fid, false);
    return entry;
}

void CSystemFidContainer::RefreshEntryNames()
{
    for (SPlugFidContainerEntry& entry : Entries)
    {
        CSystemFid* fid = entry.Fid;
        if (!fid)
            continue;
        entry.Name.Clear();
        if (u32(entry.ClassId) != fid->ClassIdCache)
            entry.ClassId = s32(fid->ClassIdCache);
        s32 folderIndex = -1;
        // Does not stop at the first match: parents are listed before children, so the last match
        // is the deepest folder. For a fid in A\B both A and A\B match, and A\B wins.
        for (u32 k = 0; k < Folders.Count; k++)
            if (Folders.Items[k].Folder && Folders.Items[k].Folder->IsSameOrParentOf(fid->Parent))
                folderIndex = s32(k);
        entry.SetFolderIndex(folderIndex < 0 ? PlugFidEntry_RootFolder : u32(folderIndex));
        CSystemFids* folder = folderIndex < 0 ? InstallRoot : Folders.Items[folderIndex].Folder;
        CFastStringInt name;
        // The name was cleared above, so an entry whose fid has no path below the folder ends up
        // with an empty name.
        if (!fid->GetRelativeName(name, folder))
            continue;
        if (entry.Flags & PlugFidEntry_HashedName)
            HashName(name.GetView(), entry.Name);
        else
            entry.Name.MoveFrom(name);
    }
    // The index points at the names it was built from.
    if (EntryIndex.GetListCount() != 0)
        BuildEntryIndex();
}

// With direct set, the entry is found through the binding; otherwise through the fid's path, which
// also works for a fid that was never bound. Both answer -1 when there is no entry.
s32 CSystemFidContainer::GetFidIndex(CSystemFid* fid, bool direct)
{
    if (!fid)
        return -1;
    if (direct)
    {
        if (!Loader)
        {
            for (u32 i = 0; i < Entries.Count; i++)
                if (Entries.Items[i].Fid == fid)
                    return s32(i);
            return -1;
        }
        // LoaderData is the entry index plus one, so 0 means no entry and 1 means entry 0. Only
        // the current loader is looked at: a fid with another loader pushed on top is not found. A
        // parked fid is still found, because it keeps its loader and data although its entry no
        // longer names it.
        if (fid->Loader != Loader || fid->LoaderData == 0 || fid->LoaderData > Entries.Count)
            return -1;
        return s32(fid->LoaderData - 1);
    }

    // By path: the deepest folder record on the fid's chain, then the fid's
    // name below it in that folder's index list.
    if (!fid->Parent || !InstallRoot)
        return -1;
    CFastBuffer<CSystemFids*> chain;
    if (!fid->Parent->GetChainTo(InstallRoot, chain))
        return -1;
    s32 deepest = -1;
    u32 remaining = chain.Count;
    // One pass is enough because a parent's record comes before its children's. If only part of
    // the chain is listed, the search below uses the deepest record found, and the relative name
    // then includes the remaining folders.
    for (u32 k = 0; k < Folders.Count && remaining > 0; k++)
    {
        const SSystemContainerFolder& record = Folders.Items[k];
        if (record.Folder == chain.Items[remaining - 1] && record.ParentIndex == deepest)
        {
            deepest = s32(k);
            remaining--;
        }
    }
    CSystemFids* folder = deepest < 0 ? InstallRoot : Folders.Items[deepest].Folder;
    CFastStringInt name;
    if (!fid->GetRelativeName(name, folder))
        return -1;
    // List 0 holds the entries of the root folder, list k + 1 those of folder record k, as
    // BuildEntryIndex fills them.
    const u32 list = u32(deepest + 1);
    if (list >= EntryIndex.GetListCount())
        return -1;
    // Filled by the first hashed entry whose length byte fits, then reused, so the name is hashed
    // at most once per lookup.
    CFastStringInt hashed;
    for (u32 p = 0; p < EntryIndex.GetCount(list); p++)
    {
        const SFastMultiListItem& item = EntryIndex.Get(list, p);
        const CFastStringIntView entryName(static_cast<const u16*>(item.Pointer), item.Value & IndexItem_LengthMask);
        const bool matches = (item.Value & IndexItem_Hashed)
                                 ? MatchesHashedName(name.GetView(), entryName, hashed)
                                 : entryName.IsEqualNoCase(name.GetText(), name.GetLength());
        if (matches)
            return s32(item.Value >> IndexItem_EntryShift);
    }
    return -1;
}

s32 CSystemFidContainer::GetFolderIndex(const CSystemFids* folder) const
{
    if (!folder)
        return -1;
    for (u32 k = 0; k < Folders.Count; k++)
        if (Folders.Items[k].Folder == folder)
            return s32(k);
    return -1;
}

CSystemFids* CSystemFidContainer::GetEntryFolder(const SPlugFidContainerEntry& entry) const
{
    const u32 index = entry.GetFolderIndex();
    if (index == PlugFidEntry_RootFolder)
        return InstallRoot;
    return index < Folders.Count ? Folders.Items[index].Folder : nullptr;
}

bool CSystemFidContainer::IsEntryFolderUsable(const SPlugFidContainerEntry& entry) const
{
    const u32 index = entry.GetFolderIndex();
    if (index == PlugFidEntry_RootFolder)
        return true;
    return index < Folders.Count &&
           !(Folders.Items[index].Flags & (SystemContainerFolder_Removed | SystemContainerFolder_Skipped));
}

void CSystemFidContainer::InstallFids(CSystemFids* root, const CFastStringIntView* subPath, bool onlySelected,
                                      CSystemFid* ownFid)
{
    CClassicProfilerScope scope("CSystemFidContainer::InstallFids");

    // 1. The install folder.
    CSystemFids* folder = root;
    // A null root stands for the game data folder. Without any folder the call ends below and
    // leaves Installed as it was.
    if (!folder)
        if (CSystemEngine* engine = SystemEngine_Get())
            folder = engine->GetGameDataFolder();
    if (folder && subPath && !subPath->IsEmpty())
        folder = folder->CreateFolderByPath(*subPath, nullptr, false);
    InstallRoot = folder;
    OwnFid = ownFid;
    if (!folder)
        return;

    // 2. The folders, parents first.
    for (u32 k = 0; k < Folders.Count; k++)
    {
        SSystemContainerFolder& record = Folders.Items[k];
        if (record.Flags & SystemContainerFolder_Removed)
        {
            // A removed folder is not created again, and the records below it get none either,
            // because their parent is then null.
            record.Folder = nullptr;
            continue;
        }
        // A folder kept from an earlier install is already watched; going through SetRecordFolder
        // again would add a second watch for the same record.
        if (record.Folder)
            continue;
        // A parent index that does not come before its record names no folder.
        CSystemFids* parent = nullptr;
        if (record.ParentIndex < 0)
            parent = InstallRoot;
        else if (u32(record.ParentIndex) < k)
            parent = Folders.Items[record.ParentIndex].Folder;
        if (!parent)
            continue;
        SetRecordFolder(record, parent->CreateFolderByPath(record.Path.GetView(), nullptr, false));
    }

    // 3. and 4. A fresh index of every entry.
    UnregisterHook();
    // The hook is off until step 6, so fids created in step 5 do not come back through OnFidAdded
    // while the entries are still being bound.
    BuildEntryIndex();

    // 5. The entries.
    bool needHook = false;
    CFastBuffer<CSystemFids*> scanFolders;
    for (u32 i = 0; i < Entries.Count && i < IndexItem_MaxEntries; i++)
    {
        SPlugFidContainerEntry& entry = Entries.Items[i];
        const u32 folderIndex = entry.GetFolderIndex();
        if (folderIndex != PlugFidEntry_RootFolder && folderIndex >= Folders.Count)
            continue; // a folder the table does not have
        const bool hashed = (entry.Flags & PlugFidEntry_HashedName) != 0;
        if (onlySelected && !(entry.Flags2 & PlugFidEntry_Selected))
            continue;
        // Set even for a lazy entry that is already bound, since the hook was removed above and
        // must be registered again.
        if (entry.IsLazy())
            needHook = true;
        if (entry.Fid)
            continue;
        CSystemFids* entryFolder = GetEntryFolder(entry);
        if (!entryFolder || !IsEntryFolderUsable(entry))
            continue;
        if (entry.IsLazy())
        {
            CSystemFidContainer_AddFolderUnique(entryFolder, scanFolders);
            continue;
        }
        // A hash cannot be turned back into a file name, so an entry with a hashed name is only
        // ever bound to a fid that exists already, through OnFidAdded.
        if (hashed || !IsSafeEntryName(entry.Name.GetView()))
            continue;
        CSystemFid* fid = entryFolder->CreateFidByPath(entry.Name.GetView(), nullptr, false);
        if (!fid || fid == OwnFid)
            continue;
        // A fid has one entry: an older binding or park of it ends first.
        const s32 bound = GetFidIndex(fid, true);
        // The later entry wins. If entries 2 and 5 lead to the same fid, entry 2 is unbound when i
        // is 5 and the fid is bound again with loader data 6.
        if (bound >= 0 && u32(bound) != i)
            UnbindEntry(Entries.Items[bound], u32(bound), fid, false);
        const s32 parked = FindParked(fid);
        // A parked fid still has the old loader layer; it goes before BindFid pushes a new one, or
        // the fid would carry the layer twice.
        if (parked >= 0)
            ReleaseParkedFid(u32(parked));
        BindFid(entry, i, fid, false);
    }

    // 6. The hook for the lazy entries.
    if (needHook)
        RegisterHook();

    // 7. The disk files already below the lazy entries' folders.
    CFastBuffer<CSystemFid*> fids;
    // The hook reports only fids added from now on, so those already present are offered here. No
    // folder in the list lies below another, which keeps a fid from being offered twice.
    for (CSystemFids* scan : scanFolders)
    {
        fids.Clear();
        fids.Reserve(LazyScanRoom);
        scan->CollectFids(fids, true);
        for (CSystemFid* fid : fids)
            OnFidAdded(fid);
    }

    // 8.
    Installed = 1;
}

void CSystemFidContainer::BuildEntryIndex()
{
    EntryIndex.Clear();
    EntryIndex.SetListCount(Folders.Count + 1);
    EntryIndex.ReserveItems(Entries.Count);
    for (u32 i = 0; i < Entries.Count && i < IndexItem_MaxEntries; i++)
    {
        const SPlugFidContainerEntry& entry = Entries.Items[i];
        const u32 folderIndex = entry.GetFolderIndex();
        if (folderIndex != PlugFidEntry_RootFolder && folderIndex >= Folders.Count)
            continue; // a folder the table does not have
        SFastMultiListItem* item = EntryIndex.AddItem(folderIndex == PlugFidEntry_RootFolder ? 0 : folderIndex + 1);
        if (!item)
            return;
        const bool hashed = (entry.Flags & PlugFidEntry_HashedName) != 0;
        // The text is not copied. Changing or freeing an entry's name leaves this pointer stale
        // until the index is rebuilt.
        item->Pointer = entry.Name.GetText();
        // A plain name of 9 characters in entry 3 gives 0x00030009; a hashed one, 34 characters
        // long, gives 0x00038022.
        item->Value = (entry.Name.GetLength() & IndexItem_LengthMask) | (hashed ? IndexItem_Hashed : 0) |
                      (i << IndexItem_EntryShift);
    }
}

// A null list ends the whole installation. With a list, only the entries not marked Selected let
// go of their fids, which are appended to it; the hook, the watches, the index and Installed stay
// for the rest.
void CSystemFidContainer::UninstallFids(CFastBuffer<CSystemFid*>* list)
{
    if (!Installed)
        return;
    if (!list)
    {
        UnregisterHook();
        StopWatchingFolders();
    }
    for (u32 i = 0; i < Entries.Count; i++)
    {
        SPlugFidContainerEntry& entry = Entries.Items[i];
        if (list && (entry.Flags2 & PlugFidEntry_Selected))
            continue;
        if (i < ParkedFids.Count && ParkedFids.Items[i])
            ReleaseParkedFid(i);
        if (CSystemFid* fid = entry.Fid)
        {
            UnbindEntry(entry, i, fid, false);
            if (list)
                list->Add(fid);
        }
    }
    if (!list)
    {
        EntryIndex.Clear();
        InstallRoot = nullptr;
        Installed = 0;
    }
}

void CSystemFidContainer::BindFid(SPlugFidContainerEntry& entry, u32 index, CSystemFid* fid, bool fromPark)
{
    entry.Fid = fid;
    if (!fid)
        return;
    // A parked fid never lost its loader layer, so it only leaves its slot; a push would stack the
    // same loader twice.
    if (fromPark)
    {
        if (index < ParkedFids.Count)
            ParkedFids.Items[index] = nullptr;
    }
    else if (Loader)
        fid->PushLoader(Loader, uintptr_t(index) + 1);
    if (Loader)
        fid->SetReadOnly(true);
    // Size, class id and flags are written after the push, so the entry's values are the ones that
    // stay. A size of 0 or a class id of -1 leaves the fid's own value alone.
    if (entry.Size != 0)
        if (CSystemFidFile* file = AsFidFile(fid))
            file->ByteSize = entry.Size;
    if (entry.ClassId != -1)
        fid->ClassIdCache = u32(entry.ClassId);
    // Flags of 0x403 become 0x400 with a loader but 0x401 without one: a plain disk file keeps its
    // other pending bit for the next refresh.
    fid->Flags &= ~(Loader ? PendingBoth : PendingWrite);
}

// Parking clears the entry's link but leaves the loader layer on the fid; otherwise the layer is
// taken off at once.
void CSystemFidContainer::UnbindEntry(SPlugFidContainerEntry& entry, u32 index, CSystemFid* fid, bool park)
{
    entry.Fid = nullptr;
    if (!fid)
        return;
    if (park)
    {
        if (ParkedFids.Count < Entries.Count)
        {
            const u32 old = ParkedFids.Count;
            if (!ParkedFids.SetCount(Entries.Count))
                return;
            // Free slots are recognised by null, so the new ones have to be cleared.
            for (u32 i = old; i < ParkedFids.Count; i++)
                ParkedFids.Items[i] = nullptr;
        }
        if (index < ParkedFids.Count)
            ParkedFids.Items[index] = fid;
        return;
    }
    RemoveLoaderFrom(fid);
}

void CSystemFidContainer::ReleaseParkedFid(u32 index)
{
    if (index >= ParkedFids.Count)
        return;
    CSystemFid* fid = ParkedFids.Items[index];
    ParkedFids.Items[index] = nullptr;
    if (fid)
        RemoveLoaderFrom(fid);
}

void CSystemFidContainer::RemoveLoaderFrom(CSystemFid* fid)
{
    if (!Loader || !fid)
        return;
    // Another container may have pushed its loader over ours since: only the
    // container's own layer goes.
    if (fid->Loader == Loader)
    {
        fid->PopLoader(Loader);
        return;
    }
    // The layer is buried under another loader. It is cut out and the slots above move down, so
    // with ours in the middle {F, ours, X} becomes {F, X}; the current loader and its data are not
    // touched.
    CFastBuffer<SSystemFidLoaderSlot>& stack = fid->LoaderStack;
    for (u32 i = stack.Count; i-- > 0;)
    {
        if (stack.Items[i].Loader != Loader)
            continue;
        for (u32 j = i + 1; j < stack.Count; j++)
            stack.Items[j - 1] = stack.Items[j];
        stack.Count--;
        return;
    }
}

s32 CSystemFidContainer::FindParked(const CSystemFid* fid) const
{
    for (u32 i = 0; i < ParkedFids.Count; i++)
        if (ParkedFids.Items[i] == fid)
            return s32(i);
    return -1;
}

// Takes the fids that no longer belong to an entry out of the list and detaches their nods.
// Removal moves the last item into the gap, so the order changes and i stays put to look at the
// moved item.
void CSystemFidContainer::DropFids(CFastBuffer<CSystemFid*>& list)
{
    CSystemEngine* engine = SystemEngine_Get();
    for (u32 i = 0; i < list.Count;)
    {
        CSystemFid* fid = list.Items[i];
        if (GetFidIndex(fid, true) >= 0)
        {
            i++;
            continue;
        }
        list.Items[i] = list.Items[list.Count - 1];
        list.Count--;
        if (!fid)
            continue;
        if (fid->Nod)
        {
            if (engine)
                engine->DetachNodFromFid(fid->Nod, fid);
            else
                fid->UnlinkNod(fid->Nod);
        }
        CSystemFidFile* file = AsFidFile(fid);
        // Only a fid that is back on the file loader and has no file on disk goes, that is, one
        // with no content left once the container let go. The pack manager forgets it before it
        // may be deleted.
        if (fid->HasFileLoader() && file && !file->ExistsOnDisk())
        {
            SystemEngine_ForgetFidInPackManager(fid);
            if (engine)
                engine->DeleteFidIfUnused(fid);
            else
                SystemFids_DeleteFidIfUnused(fid);
        }
    }
}

bool CSystemFidContainer::OnFidAdded(CSystemFid* fid)
{
    if (!fid || !fid->IsDiskFile() || fid == OwnFid)
        return false;
    // Looked up by path, because a newly added fid carries no loader data of this container yet.
    const s32 index = GetFidIndex(fid, false);
    if (index < 0)
        return false;
    SPlugFidContainerEntry& entry = Entries.Items[index];
    if (!IsEntryFolderUsable(entry))
        return false;
    // Already bound or parked here: the fid counts as handled, and a second push is avoided.
    if ((Loader && fid->Loader == Loader) || entry.Fid == fid || FindParked(fid) >= 0)
        return true;
    BindFid(entry, u32(index), fid, false);
    return true;
}

void CSystemFidContainer::OnFolderDestroyed(const void* folder)
{
    for (SSystemContainerFolder& record : Folders)
    {
        if (static_cast<const void*>(record.Folder) != folder)
            continue;
        record.Folder = nullptr;
        // The mark keeps a later InstallFids from creating the folder again and makes
        // IsEntryFolderUsable refuse its entries. The loop goes on because several records may
        // name the same folder.
        record.Flags |= SystemContainerFolder_Removed;
    }
    if (static_cast<const void*>(InstallRoot) == folder)
        InstallRoot = nullptr;
}

void CSystemFidContainer::SetRecordFolder(SSystemContainerFolder& record, CSystemFids* folder)
{
    record.Folder = folder;
    if (!folder)
        return;
    // The container hears of the folder's destruction.
    folder->AddDependant(this);
    if (Loader)
        folder->FolderFlags |= SystemFidsFlag_HasForeignFids;
}

void CSystemFidContainer::StopWatchingFolders()
{
    for (SSystemContainerFolder& record : Folders)
    {
        if (!record.Folder)
            continue;
        // One watch per record that obtained the folder.
        record.Folder->RemoveDependantIfPresent(this);
        record.Folder = nullptr;
    }
}

void CSystemFidContainer::RegisterHook()
{
    CSystemEngine* engine = SystemEngine_Get();
    if (!engine)
        return;
    // A non-null UserData means the hook is registered; removing it first keeps the container from
    // being called twice for one fid.
    if (FidHook.UserData)
        engine->RemoveFidHook(FidHook);
    FidHook.Callback = &OnFidAddedHook;
    FidHook.UserData = this;
    engine->AddFidHook(FidHook);
}

void CSystemFidContainer::UnregisterHook()
{
    if (!FidHook.UserData)
        return;
    if (CSystemEngine* engine = SystemEngine_Get())
        engine->RemoveFidHook(FidHook);
    FidHook = SSystemFidHook();
}

// Builds 34 hex digits: the length byte, then the 16 bytes of the MD5 of the lower-cased UTF-8
// text. The length counts the characters of the original view, not UTF-8 bytes, and wraps at 256:
// a name of 300 gives 44, 0x2C, written "C2".
void CSystemFidContainer::HashName(const CFastStringIntView& name, CFastStringInt& out)
{
    CFastString text;
    name.GetUtf8(text, false);
    text.ToLower();
    u8 digest[ClassicMd5_DigestSize] = {};
    ClassicMd5_Compute(text.GetText(), text.GetLength(), digest);
    out.Clear();
    out.Reserve(2 + 2 * ClassicMd5_DigestSize);
    AppendHexByteLowFirst(out, u8(name.Length));
    for (u8 byte : digest)
        AppendHexByteLowFirst(out, byte);
}

bool CSystemFidContainer::MatchesHashedName(const CFastStringIntView& name, const CFastStringIntView& hashed,
                                            CFastStringInt& cache)
{
    // The first two digits are the name's length byte: most names fail there.
    if (hashed.Length < 2)
        return false;
    const u8 length = u8(name.Length);
    if (hashed.Text[0] != u16(HexDigits[length & 0xF]) || hashed.Text[1] != u16(HexDigits[length >> 4]))
        return false;
    // The cache belongs to one name; a caller must start with an empty one for each new name, or
    // the old hash would be compared.
    if (cache.IsEmpty())
        HashName(name, cache);
    return cache.GetView().IsEqual(hashed.Text, hashed.Length);
}

// Keeps the list free of folders that lie below one another. With {A\B, C}, adding A\B\D changes
// nothing, while adding A drops A\B and leaves {C, A}.
void CSystemFidContainer_AddFolderUnique(CSystemFids* folder, CFastBuffer<CSystemFids*>& list)
{
    if (!folder)
        return;
    for (CSystemFids* listed : list)
        if (listed->IsSameOrParentOf(folder))
            return;
    for (u32 i = 0; i < list.Count;)
    {
        if (folder->IsSameOrParentOf(list.Items[i]))
        {
            for (u32 j = i + 1; j < list.Count; j++)
                list.Items[j - 1] = list.Items[j];
            list.Count--;
        }
        else
            i++;
    }
    list.Add(folder);
}
