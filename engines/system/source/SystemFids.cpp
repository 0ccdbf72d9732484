/*
 * Keeps the in-memory tree of folders and file fids, from lookup and creation by path to merging
 * archived trees and matching a folder to the disk. Path walks resolve their components through
 * GetChildByName, directly or by way of GetOrCreateChild, and leave the final file name to
 * FindDiskLeaf. AddFid, AddFolder, RemoveFid and RemoveFolder keep Parent, Owner and LeafTable in
 * step with the lists, so code that empties or reorders Leaves directly must also call
 * LeafTable->Forget. Deleting a listed item edits its parent's list, which is why deleting loops
 * either hold their index still or empty the list first. EngineHooks and ArchivedDepth are shared
 * by all folders.
 */
#include "SystemFids.h"

#include "ClassicArchive.h"
#include "SystemFid.h"
#include "SystemFidFactory.h"
#include "SystemFidFile.h"
#include "SystemFidLoaderAlias.h"
#include "SystemFidLoaderFile.h"
#include "SystemFidsFolder.h"
#include "SystemFile.h"
#include "SystemPath.h"

#include "MwClassId.h"
#include "MwMemberTable.h"
#include "PlugFileClassTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// Null function pointers until SystemFids_SetEngineHooks is called, so each call through it tests
// the pointer first.
SSystemFidsEngineHooks EngineHooks;

// Depth of the folder records being read (main thread only, like the tree).
u32 ArchivedDepth = 0;

template <class T>
bool RemoveKeepingOrder(CFastBuffer<T*>& list, T* item)
{
    const u32 index = list.IndexOf(item);
    if (index == 0xFFFFFFFFu)
        return false;
    std::memmove(list.Items + index, list.Items + index + 1, (list.Count - index - 1) * sizeof(T*));
    list.Count--;
    return true;
}

// Both tests must pass before the cast: a fid may call itself a disk file and still be of another
// class. Null goes in and comes out as null, so callers test only the result.
CSystemFidFile* AsDiskFile(CSystemFid* fid)
{
    return fid && fid->IsDiskFile() && fid->IsA(SystemClassId_FidFile) ? static_cast<CSystemFidFile*>(fid) : nullptr;
}

const CSystemFidsFolder* AsFolder(const CSystemFids* folder)
{
    return folder && folder->IsFolder() ? static_cast<const CSystemFidsFolder*>(folder) : nullptr;
}
CSystemFidsFolder* AsFolder(CSystemFids* folder)
{
    return folder && folder->IsFolder() ? static_cast<CSystemFidsFolder*>(folder) : nullptr;
}

// Equal length and text, ignoring ASCII letter case, against an ASCII literal.
bool EqualsAsciiNoCase(const CFastStringIntView& text, const char* ascii)
{
    const u32 length = u32(std::strlen(ascii));
    if (text.Length != length)
        return false;
    for (u32 i = 0; i < length; i++)
    {
        u16 a = text.Text[i];
        u16 b = u8(ascii[i]);
        // Only A to Z are folded (65 becomes 97); other units, accented letters included, must
        // match exactly. This is enough because one side is an ASCII literal.
        if (a >= 'A' && a <= 'Z')
            a = u16(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = u16(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

bool SameNameNoCase(const CFastStringIntView& a, const CFastStringIntView& b)
{
    return a.Length == b.Length && a.IsEqualNoCase(b.Text, b.Length);
}

// A component as the splitter returns it ("name\" or "name\\"), without its
// separators.
CFastStringIntView WithoutSeparators(const CFastStringIntView& component)
{
    u32 length = component.Length;
    while (length && (component.Text[length - 1] == '\\' || component.Text[length - 1] == '/'))
        length--;
    return CFastStringIntView(component.Text, length);
}

// Follows the folder components of path with GetChildByName; the folder
// reached, with the last component in last (empty when the path ends in a
// separator); null when a folder is missing.
CSystemFids* FollowFolders(CSystemFids* folder, const CFastStringIntView& path, CFastStringInt& last)
{
    CFastStringInt component;
    u32 position = 0;
    // The call that returns false leaves the rest without a separator in component. For
    // "a\b\c.txt" the loop enters a and b, and "c.txt" goes to last.
    while (SystemPath_NextComponent(path, component, position))
    {
        folder = folder->GetChildByName(component.GetView());
        if (!folder)
            return nullptr;
        // A separator ended the path, so there is no file name. Returning here keeps the folder
        // name still held in component from being handed out as the last component.
        if (position >= path.Length)
        {
            last.Clear();
            return folder;
        }
    }
    last = component;
    return folder;
}

bool EntryNamed(const CFastBuffer<SystemFileEntry>& entries, const CFastStringIntView& name)
{
    for (const SystemFileEntry& entry : entries)
        if (SameNameNoCase(entry.name.GetView(), name))
            return true;
    return false;
}

// Ignoring case, then exactly, so that the order is total.
bool NameLess(const CFastStringIntView& a, const CFastStringIntView& b)
{
    const s32 noCase = a.CompareNoCase(b.Text, b.Length);
    if (noCase != 0)
        return noCase < 0;
    return a.Compare(b.Text, b.Length) < 0;
}

// A fid without a file name gives an empty view, so name comparisons need no null test of their
// own.
CFastStringIntView FileNameView(const CSystemFid* fid)
{
    const CFastStringInt* name = CSystemFid_GetFileName(fid);
    return name ? name->GetView() : CFastStringIntView();
}

CFastStringIntView DirNameView(const CSystemFids* folder)
{
    const CSystemFidsFolder* asFolder = AsFolder(folder);
    return asFolder ? asFolder->DirName.GetView() : CFastStringIntView();
}

// The owner of every folder of an adopted tree becomes the new tree's drive.
void SetOwnerBelow(CSystemFids* folder, CSystemFids* owner)
{
    folder->Owner = owner;
    for (CSystemFids* sub : folder->Trees)
        SetOwnerBelow(sub, owner);
}

} // namespace

CSystemFids::CSystemFids()
{
}

// Only back pointers that still name this folder are cleared, because a listed item may already
// have been given another Parent. Leaving the parent's Trees and the replacement table matters
// because both hold this address, which would dangle once the folder is gone.
CSystemFids::~CSystemFids()
{
    for (CSystemFid* fid : Leaves)
        if (fid->Parent == this)
            fid->Parent = nullptr;
    for (CSystemFids* folder : Trees)
        if (folder->Parent == this)
            folder->Parent = nullptr;
    if (Parent)
        Parent->RemoveFolder(this);
    CSystemFids_SetReplacement(this, nullptr);
}

MW_DEFINE_CLASS(CSystemFids, SystemClassId_Fids, MwClass_Abstract);
MW_DEFINE_NO_CHUNKS(CSystemFids);

bool CSystemFids::IsFolder() const
{
    return false;
}

bool CSystemFids::Matches(const CSystemFids*) const
{
    return true;
}

void CSystemFids::CopyFrom(const CSystemFids*)
{
}

// Writes or reads the number of sub-folders and then each one's own record, recursing through the
// virtual call so that a derived folder can add its data. A failed read stops the loop, and the
// folders read so far stay listed.
bool CSystemFids::ArchiveTree(CClassicArchive* archive, CSystemFidFactory* factory)
{
    if (archive->IsWriting)
    {
        archive->WriteNat32(Trees.Count);
        for (CSystemFids* folder : Trees)
            folder->ArchiveTree(archive, factory);
        return true;
    }
    u32 count = 0;
    if (!archive->ReadNat32(&count))
        return false;
    // Every record takes at least a name length and a count: a count the stream
    // cannot hold is refused before anything is made for it.
    if (count && !archive->CheckSizeRead(u64(count) * (archive->IsText ? 4 : 8)))
        return false;
    // Only a record that has sub-folders is refused at the limit; one with a count of 0 needs no
    // further level and still passes.
    if (count && ArchivedDepth >= SystemFids_MaxArchivedDepth)
    {
        ClassicArchive_OnReadFailure();
        return false;
    }
    Trees.Reserve(Trees.Count + count);
    ArchivedDepth++;
    bool ok = true;
    for (u32 i = 0; i < count && ok; i++)
    {
        CSystemFids* folder = SystemFidFactory_CreateFolder(factory);
        if (!folder)
        {
            ok = false;
            break;
        }
        // Listed before it reads, so that a read that unwinds leaves it owned.
        AddFolder(folder);
        ok = folder->ArchiveTree(archive, factory);
    }
    ArchivedDepth--;
    return ok;
}

// The base places nothing itself. AcceptFid may have left fid->Parent at another folder, so the
// call is handed to that one; a fid whose Parent is this folder gets false, which also keeps the
// function from calling itself without end.
bool CSystemFids::PlaceFid(CSystemFid* fid, bool addAsFid)
{
    if (!fid || !fid->Parent || fid->Parent == this)
        return false;
    return fid->Parent->PlaceFid(fid, addAsFid);
}

// Sets Parent without listing the fid in Leaves, so during InsertFid a fid can have a Parent that
// does not list it yet.
bool CSystemFids::AcceptFid(CSystemFid* fid)
{
    fid->Parent = this;
    return true;
}

CSystemFids* CSystemFids::GetRootFolder()
{
    CSystemFids* folder = this;
    while (folder->Parent)
        folder = folder->Parent;
    return folder;
}

void CSystemFids::GetFullName(CFastStringInt&, bool) const
{
}

bool CSystemFids::GetRelativeName(CFastStringInt&, const CSystemFids*) const
{
    return true;
}

void CSystemFids::OnFolderAdded(CSystemFids*)
{
}

void CSystemFids::OnFidAdded(CSystemFid* fid)
{
    if (EngineHooks.AskFidHooks)
        EngineHooks.AskFidHooks(EngineHooks.Owner, fid);
}

void CSystemFids::Rescan(bool recursive)
{
    CFastStringInt name;
    GetFullName(name, false);
    RescanFolder(name, recursive);
    Refresh(true, recursive);
}

// The second Refresh comes after the scan so that it also reaches the fids the scan has just
// added. Without recursive it does nothing in the base.
void CSystemFids::RescanAndRefresh(bool recursive)
{
    Rescan(recursive);
    Refresh(false, recursive);
}

void CSystemFids::NotifyChanged()
{
    if (Parent)
        Parent->NotifyChanged();
}

void CSystemFids::Refresh(bool fidsDone, bool recursive)
{
    if (!recursive)
        return;
    // The folder's own fids come before its sub-folders, and fidsDone is passed down unchanged, so
    // one call treats the whole subtree alike.
    if (!fidsDone)
        for (CSystemFid* fid : Leaves)
            fid->RefreshIfPending();
    for (CSystemFids* folder : Trees)
        folder->Refresh(fidsDone, recursive);
}

void CSystemFids::GetImageIndices(u32*, u32*) const
{
}

void CSystemFids::OnFolderChanged()
{
}

// Lookups by path.

CSystemFids* CSystemFids::GetChildByName(const CFastStringIntView& component) const
{
    if (EqualsAsciiNoCase(component, "..\\"))
        return Parent;
    if (EqualsAsciiNoCase(component, ".\\"))
        return const_cast<CSystemFids*>(this);
    for (CSystemFids* folder : Trees)
    {
        const CFastStringIntView name = DirNameView(folder);
        // The component carries its separator, so "data\" (5 units) can match the folder "Data" (4
        // units). The length test keeps "data\" from matching a folder "dat", which the prefix
        // test alone would accept.
        if (folder->IsFolder() && name.Length + 1 == component.Length && SystemFids_StartsWithNoCase(component, name))
            return folder;
    }
    return nullptr;
}

CSystemFids* CSystemFids::GetOrCreateChild(const CFastStringIntView& component, u32* createdCount, bool setCase)
{
    CSystemFids* child = GetChildByName(component);
    const CFastStringIntView name = WithoutSeparators(component);
    if (child)
    {
        CSystemFidsFolder* folder = AsFolder(child);
        // For "..\" and ".\" the child found is the parent or this folder; without these two tests
        // it would be renamed to "..", or ".".
        if (setCase && folder && child != this && child != Parent)
            folder->SetDirName(name);
        return child;
    }
    // "..\" above a drive, "." or a name with a drive: no folder of the tree
    // may be named so, or its full name would lead outside the tree.
    if (!SystemPath_IsSafeName(name))
        return nullptr;
    // The folder is named before AddFolder, so that OnFolderAdded already sees the final name. It
    // exists only in the tree; nothing is made on disk.
    CSystemFids* created = SystemFidFactory_CreateFolder(nullptr);
    if (!created)
        return nullptr;
    if (CSystemFidsFolder* folder = AsFolder(created))
        folder->SetDirName(name);
    AddFolder(created);
    if (createdCount)
        (*createdCount)++;
    return created;
}

CSystemFid* CSystemFids::GetFidByPath(const CFastStringIntView& path, bool create)
{
    if (path.Length == 0)
        return nullptr;
    if (create)
    {
        u32 created = 0;
        CSystemFid* fid = CreateFidByPath(path, &created, false);
        if (!fid)
            return nullptr;
        // A fid with another loader does not take its content from a disk file, so a missing file
        // is no reason to reject it.
        if (!fid->HasFileLoader() || fid->Exists())
            return fid;
        // A nonzero count means the fid itself is new: a folder made on the way starts empty, so
        // the fid in it had to be made too. A fid that was listed before the call is left alone.
        // Folders created for the path stay in the tree.
        if (created)
        {
            if (EngineHooks.DeleteFidIfUnused)
                EngineHooks.DeleteFidIfUnused(EngineHooks.Owner, fid);
            else
                SystemFids_DeleteFidIfUnused(fid);
        }
        return nullptr;
    }
    CFastStringInt last;
    CSystemFids* folder = FollowFolders(this, path, last);
    if (!folder || last.IsEmpty())
        return nullptr;
    return folder->FindDiskLeaf(last.GetView());
}

// The disk-file fid named name among the folder's leaves (length and text
// ignoring case), or null; a large folder answers through its table.
CSystemFid* CSystemFids::FindDiskLeaf(const CFastStringIntView& name)
{
    // When several leaves share a name, the scan below returns the first in list order. The table
    // has to give the same answer, which is why removing or reordering leaves makes it forget what
    // it holds.
    if (CSystemFidsLeafTable* table = GetLeafTable())
        return table->FindDiskLeaf(Leaves, name);
    for (CSystemFid* fid : Leaves)
    {
        const CSystemFidFile* file = AsDiskFile(fid);
        if (file && SameNameNoCase(file->FileName.GetView(), name))
            return fid;
    }
    return nullptr;
}

CSystemFid* CSystemFids::FindSameLeaf(const CSystemFid* probe)
{
    // Every load asks this of its file's folder: a large one answers by name.
    const CFastStringInt* name = CSystemFid_GetFileName(probe);
    CSystemFidsLeafTable* table = name ? GetLeafTable() : nullptr;
    CSystemFid* found = nullptr;
    // True means the table settled the question, and found may then be null. False means it could
    // not decide by name, and the scan below asks each leaf.
    if (table && table->FindSameLeaf(Leaves, probe, name->GetView(), found))
        return found;
    for (CSystemFid* fid : Leaves)
        if (fid && fid->IsSameAs(probe))
            return fid;
    return nullptr;
}

// The table is made on the first lookup after Leaves reaches the minimum, not when a fid is added.
// Once made it stays, even if the folder shrinks below that size.
CSystemFidsLeafTable* CSystemFids::GetLeafTable()
{
    if (!LeafTable && Leaves.Count >= CSystemFidsLeafTable_MinLeaves)
        LeafTable = std::make_unique<CSystemFidsLeafTable>();
    return LeafTable.get();
}

// Walks the folders, creating the missing ones, then finds or creates the fid. For "a\b\c.txt" in
// an empty folder, a, b and c.txt are created and *createdCount ends at 3; a second call finds all
// of them and gives 0.
CSystemFid* CSystemFids::CreateFidByPath(const CFastStringIntView& path, u32* createdCount, bool setCase)
{
    u32 localCount = 0;
    if (!createdCount)
        createdCount = &localCount;
    *createdCount = 0;
    CSystemFids* folder = this;
    CFastStringInt component;
    u32 position = 0;
    bool endsInSeparator = false;
    while (SystemPath_NextComponent(path, component, position))
    {
        folder = folder->GetOrCreateChild(component.GetView(), createdCount, setCase);
        if (!folder)
            return nullptr;
        if (position >= path.Length)
        {
            endsInSeparator = true;
            break;
        }
    }
    // A path such as "a\b\" names a folder and gives null, but the folders a and b created on the
    // way remain.
    if (endsInSeparator || component.IsEmpty())
        return nullptr;
    CSystemFid* fid = folder->FindDiskLeaf(component.GetView());
    if (fid)
    {
        // The letter case of the name asked for; a name that cannot take it
        // keeps its own.
        if (setCase)
            static_cast<CSystemFidFile*>(fid)->SetFileName(component.GetView());
        return fid;
    }
    // Tested only for a new fid: a leaf that is already listed is found under whatever name it
    // has. Testing before creation leaves nothing to undo on refusal.
    if (!SystemPath_IsSafeName(component.GetView()))
        return nullptr;
    fid = SystemFidFactory_NewFileFid(nullptr);
    CSystemFidFile* file = AsDiskFile(fid);
    // The factory may return null or a fid of another class. The latter is not listed anywhere
    // yet, so it has to be deleted here.
    if (!file)
    {
        if (fid)
            fid->Delete(1);
        return nullptr;
    }
    if (!file->SetFileName(component.GetView()))
    {
        file->Delete(1);
        return nullptr;
    }
    file->SetReadOnly(false);
    folder->AddFid(file);
    (*createdCount)++;
    return file;
}

CSystemFids* CSystemFids::GetFolderByPath(const CFastStringIntView& path, bool create)
{
    if (create)
        return CreateFolderByPath(path, nullptr, false);
    if (path.Length == 0)
        return this;
    // Works on a copy, since normalising edits the string. Every component of the result is
    // followed as a folder, so unlike in FollowFolders no last part is set aside as a file name.
    CFastStringInt normalized(path);
    if (!SystemPath_Normalize(normalized, SystemPathFlag_FolderForm | SystemPathFlag_SubFolders))
        return nullptr;
    CSystemFids* folder = this;
    CFastStringInt component;
    u32 position = 0;
    const CFastStringIntView view = normalized.GetView();
    while (position < view.Length && SystemPath_NextComponent(view, component, position))
    {
        folder = folder->GetChildByName(component.GetView());
        if (!folder)
            return nullptr;
    }
    return folder;
}

// On failure part way, the folders already created stay in the tree, and *createdCount tells how
// many there are.
CSystemFids* CSystemFids::CreateFolderByPath(const CFastStringIntView& path, u32* createdCount, bool setCase)
{
    if (path.Length == 0)
        return this;
    CFastStringInt normalized(path);
    if (!SystemPath_Normalize(normalized, SystemPathFlag_FolderForm | SystemPathFlag_SubFolders))
        return nullptr;
    if (createdCount)
        *createdCount = 0;
    CSystemFids* folder = this;
    CFastStringInt component;
    u32 position = 0;
    const CFastStringIntView view = normalized.GetView();
    while (position < view.Length && SystemPath_NextComponent(view, component, position))
    {
        folder = folder->GetOrCreateChild(component.GetView(), createdCount, setCase);
        if (!folder)
            return nullptr;
    }
    return folder;
}

CSystemFid* CSystemFids::FindFidByStem(const CFastStringIntView& path, u32 classId, bool* ambiguous)
{
    if (ambiguous)
        *ambiguous = false;
    CFastStringInt stem;
    CSystemFids* folder = FollowFolders(this, path, stem);
    if (!folder)
        return nullptr;
    CSystemFid* kept = nullptr;
    for (CSystemFid* fid : folder->Leaves)
    {
        const CSystemFidFile* file = AsDiskFile(fid);
        if (!file)
            continue;
        const CFastStringIntView name = file->FileName.GetView();
        if (!SystemFids_StartsWithNoCase(name, stem.GetView()))
            continue;
        // Without a class the first disk file whose name begins with the stem is the answer: "Car"
        // also finds "Carpet.txt". The whole-stem test below applies only when a class is given.
        if (classId == MwClassId_None)
            return fid;
        // The stem ends at the first dot, so "Car.Texture.Gbx" has the stem "Car". The prefix has
        // already matched, so equal length is enough to prove the stems equal.
        const u32 dot = name.Find('.');
        const u32 stemLength = dot == FastString_NotFound ? name.Length : dot;
        if (stemLength != stem.GetLength())
            continue;
        const u32 fidClass = fid->GetClassIdCached();
        if (fidClass == MwClassId_None || !CMwClassId_IsA(fidClass, classId))
            continue;
        if (!kept)
        {
            kept = fid;
            continue;
        }
        if (ambiguous)
            *ambiguous = true;
        // Reached from the second match on, so a later ".dds" replaces the one kept, and among
        // several the last listed wins. If no later match is a ".dds", the first match stays.
        if (SystemPath_EndsWith(name, ".dds"))
            kept = fid;
    }
    return kept;
}

// Searches over the tree.

void CSystemFids::GetFidsOfClass(CFastBuffer<CSystemFid*>& out, u32 classId, const CFastBuffer<u32>* extraClassIds,
                                 bool rereadHeaders, bool useLocFiles, bool anyLoader)
{
    for (CSystemFid* fid : Leaves)
    {
        if (!fid->IsDiskFile() || fid->IsAlias() || IsSkippedFileName(fid))
            continue;
        if (!anyLoader && !fid->HasFileLoader())
            continue;
        // Unless a reread is asked for, a header is read only when the class is unknown and no
        // read has been tried. A file whose header gave no class is therefore not opened again on
        // every search.
        if (rereadHeaders || (fid->ClassIdCache == MwClassId_None && fid->HeaderCache == SystemFidHeader_NotRead))
            fid->ReadHeader(nullptr);
        if (classId == MwClassId_None)
        {
            out.Add(fid);
            continue;
        }
        u32 fidClass = fid->ClassIdCache;
        if (fidClass == MwClassId_None && useLocFiles && SystemPath_EndsWith(FileNameView(fid), ".loc"))
        {
            // A placeholder for the file of the same name without ".loc": it
            // stands for that file's class only while that file is absent.
            CFastStringInt fullName;
            fid->GetFullName(fullName, false, false);
            CFastStringInt target;
            // "wall.dds.loc" gives the target "wall.dds". If that file exists the placeholder is
            // skipped; otherwise its class is worked out from the target's name.
            SystemPath_RemoveLastExtension(fullName.GetView(), target);
            if (CSystemFile::FileExists(target.GetView()))
                continue;
            fidClass = PlugFile_ClassIdFromFileName(target.GetView());
        }
        if (fidClass == MwClassId_None)
            continue;
        bool wanted = CMwClassId_IsA(fidClass, classId);
        // The extra classes are tried only while the fid is not yet wanted, so a fid that fits
        // several classes is appended once. Entries equal to MwClassId_None are passed over.
        for (u32 i = 0; !wanted && extraClassIds && i < extraClassIds->Count; i++)
            wanted = extraClassIds->Items[i] != MwClassId_None && CMwClassId_IsA(fidClass, extraClassIds->Items[i]);
        if (wanted)
            out.Add(fid);
    }
    for (CSystemFids* folder : Trees)
        folder->GetFidsOfClass(out, classId, extraClassIds, rereadHeaders, false, true);
}

void CSystemFids::CollectFids(CFastBuffer<CSystemFid*>& out, bool onlyDiskFiles)
{
    // A walk of its own stack, not the call stack: a tree made from a
    // container's names may be deeper than the thread's stack holds frames.
    std::vector<CSystemFids*> pending{this};
    while (!pending.empty())
    {
        CSystemFids* folder = pending.back();
        pending.pop_back();
        for (CSystemFid* fid : folder->Leaves)
        {
            if (fid->IsDiskFile() && IsSkippedFileName(fid))
                continue;
            if (onlyDiskFiles && (!fid->IsDiskFile() || fid->IsAlias()))
                continue;
            out.Add(fid);
        }
        // Reversed, so that the first sub-folder comes next.
        for (u32 i = folder->Trees.Count; i-- > 0;)
            pending.push_back(folder->Trees.Items[i]);
    }
}

bool CSystemFids::IsSkippedFileName(const CSystemFid* fid)
{
    const CFastStringIntView name = FileNameView(fid);
    return EqualsAsciiNoCase(name, "Thumbs.db") || EqualsAsciiNoCase(name, ".dummy");
}

// Editing the lists.

void CSystemFids::AddFid(CSystemFid* fid)
{
    if (!fid)
        return;
    // A fid is listed in one folder only.
    if (fid->Parent && fid->Parent != this)
        fid->Parent->RemoveFid(fid);
    fid->Parent = this;
    Leaves.Add(fid);
    if (LeafTable)
        LeafTable->OnAdded(fid);
    // Comes last so that a hook finds the fid already listed, with its Parent set and the table
    // informed.
    OnFidAdded(fid);
}

// AddFid appends without looking for the fid in this folder, so a fid that may already be listed
// comes through here. Leaves is searched instead of comparing Parent, because AcceptFid sets
// Parent before the fid is listed.
void CSystemFids::AddFidIfAbsent(CSystemFid* fid)
{
    if (fid && Leaves.IndexOf(fid) == 0xFFFFFFFFu)
        AddFid(fid);
}

void CSystemFids::AddFolder(CSystemFids* folder)
{
    if (!folder || folder == this)
        return;
    // A folder is listed in one folder only; the tree it brings joins this
    // folder's tree whole.
    if (folder->Parent && folder->Parent != this)
        folder->Parent->RemoveFolder(folder);
    folder->Parent = this;
    // Owner is set through the whole incoming subtree, because the ancestry functions compare
    // Owner first and would call folders of one tree unrelated if some kept the old value.
    SetOwnerBelow(folder, Owner);
    Trees.Add(folder);
    OnFolderAdded(folder);
}

void CSystemFids::RemoveFid(CSystemFid* fid)
{
    if (!fid || !RemoveKeepingOrder(Leaves, fid))
        return;
    // A removal shifts the places of the leaves behind it and may change which of several equal
    // names comes first, so the table is cleared, not corrected.
    if (LeafTable)
        LeafTable->Forget();
    if (fid->Parent == this)
        fid->Parent = nullptr;
}

void CSystemFids::RemoveFolder(CSystemFids* folder)
{
    if (folder && RemoveKeepingOrder(Trees, folder) && folder->Parent == this)
        folder->Parent = nullptr;
}

void CSystemFids::DeleteContents()
{
    // The lists are emptied first: every deletion below would edit them.
    CFastBuffer<CSystemFid*> fids;
    fids.MoveFrom(Leaves);
    if (LeafTable)
        LeafTable->Forget();
    for (CSystemFid* fid : fids)
        fid->Parent = nullptr;
    // Aliases go while their targets still exist. Each deleted entry is set to null so that the
    // second loop skips it.
    for (CSystemFid*& fid : fids)
        if (fid->IsAlias())
        {
            fid->Delete(1);
            fid = nullptr;
        }
    for (CSystemFid* fid : fids)
        if (fid)
            fid->Delete(1);
    // Each level keeps its own copy: the recursion would overwrite a shared one.
    CFastBuffer<CSystemFids*> folders;
    folders.MoveFrom(Trees);
    for (CSystemFids* folder : folders)
    {
        // Cleared before deletion so that the destructor does not search this folder's list. The
        // contents go first, since the destructor only detaches what it still lists.
        folder->Parent = nullptr;
        folder->DeleteContents();
        folder->Delete(1);
    }
}

// With A in this tree, and A holding X and B in the read list: A matches, X is merged into the
// existing A and the read A is recorded as replaced, while B has no match and is adopted with all
// it holds.
void CSystemFids::MergeTrees(const CFastBuffer<CSystemFids*>& folders)
{
    // A copy: adopting a folder takes it out of the list it came in.
    const CFastBuffer<CSystemFids*> list(folders);
    for (CSystemFids* read : list)
    {
        CSystemFids* match = nullptr;
        for (CSystemFids* folder : Trees)
            if (folder->Matches(read))
            {
                match = folder;
                break;
            }
        if (match)
        {
            match->MergeTrees(read->Trees);
            CSystemFids_SetReplacement(read, match);
        }
        else
        {
            // An adopted folder stands for itself from now on, so an entry that still sends it or
            // something below it elsewhere would be wrong.
            CSystemFids_ForgetReplacementsBelow(read);
            AddFolder(read);
        }
    }
}

// Ancestry.

bool CSystemFids::GetChainTo(const CSystemFids* ancestor, CFastBuffer<CSystemFids*>& out) const
{
    out.Clear();
    if (!ancestor || ancestor->Owner != Owner)
        return false;
    for (CSystemFids* folder = const_cast<CSystemFids*>(this); folder; folder = folder->Parent)
    {
        if (folder == ancestor)
            return true;
        out.Add(folder);
    }
    out.Clear();
    return false;
}

u32 CSystemFids::GetLevelsUpTo(const CFastBuffer<CSystemFids*>* ancestorTrees) const
{
    u32 levels = 0;
    // The ancestor is recognised by the address of its Trees list: this folder's own list gives 0,
    // the parent's gives 1. A list that is not above gives the number of folders up to the top.
    for (const CSystemFids* folder = this; folder && &folder->Trees != ancestorTrees; folder = folder->Parent)
        levels++;
    return levels;
}

CSystemFids* CSystemFids::GetAncestor(u32 levels)
{
    CSystemFids* folder = this;
    for (u32 i = 0; i < levels && folder; i++)
        folder = folder->Parent;
    return folder;
}

bool CSystemFids::IsSameOrParentOf(const CSystemFids* folder) const
{
    if (!folder || folder->Owner != Owner)
        return false;
    for (; folder; folder = folder->Parent)
        if (folder == this)
            return true;
    return false;
}

void CSystemFids::SetFlagsUp(u32 flags)
{
    for (CSystemFids* folder = this; folder; folder = folder->Parent)
    {
        // Stopping here relies on the rule that a folder with the flags has them set in every
        // folder above it. It keeps marking many fids in one subtree cheap.
        if ((folder->FolderFlags & flags) == flags)
            break;
        folder->FolderFlags |= flags;
    }
}

void CSystemFids::MarkPinned(u32 flag)
{
    if (flag)
        SetFlagsUp(SystemFidsFlag_Pinned);
}

void CSystemFids::MarkForeignFids(u32 flag)
{
    if (flag)
        SetFlagsUp(SystemFidsFlag_HasForeignFids);
}

// Parent is set on the way down by AcceptFid, so after the sub-folders have declined it may name
// one of them; PlaceFid can then start from that folder. The first sub-folder to return true ends
// the search.
bool CSystemFids::InsertFid(CSystemFid* fid, bool addAsFid)
{
    if (!AcceptFid(fid))
        return false;
    for (u32 i = 0; i < Trees.Count; i++)
        if (Trees.Items[i]->InsertFid(fid, addAsFid))
            return true;
    return PlaceFid(fid, addAsFid);
}

// Synchronising with the disk.

void CSystemFids::RescanFolder(const CFastStringInt& path, bool recursive)
{
    CFastBuffer<SystemFileEntry> folderEntries;
    CFastBuffer<SystemFileEntry> fileEntries;
    folderEntries.Reserve(50);
    fileEntries.Reserve(250);
    // If the disk folder does not exist both lists stay empty, so everything below counts as
    // vanished and only the entries protected by the tests further down remain.
    if (CSystemFile::FolderExists(path.GetView()))
        CSystemFile::ListFolderEntries(path.GetView(), folderEntries, fileEntries);

    // Vanished files: a fid in use, or whose content comes from elsewhere, stays.
    for (u32 i = 0; i < Leaves.Count;)
    {
        CSystemFid* fid = Leaves.Items[i];
        const CSystemFidFile* file = AsDiskFile(fid);
        if (file && fid->HasFileLoader() && !EntryNamed(fileEntries, file->FileName.GetView()) && fid->UseCount == 0)
        {
            fid->Delete(1); // leaves Leaves itself
            continue;
        }
        i++;
    }

    // New and changed files.
    for (const SystemFileEntry& entry : fileEntries)
    {
        CSystemFid* fid = nullptr;
        // All leaves are compared, not only disk files, so a fid of another kind with this name
        // keeps a second one from being added. That is why the size is set only after another
        // AsDiskFile test.
        for (CSystemFid* leaf : Leaves)
            if (SameNameNoCase(FileNameView(leaf), entry.name.GetView()))
            {
                fid = leaf;
                break;
            }
        if (!fid)
        {
            fid = SystemFidFactory_NewFileFid(nullptr);
            CSystemFidFile* file = AsDiskFile(fid);
            if (!file)
            {
                if (fid)
                    fid->Delete(1);
                continue;
            }
            // The disk's own spelling, not normalised: the next rescan must find it.
            file->FileName = entry.name;
            file->OnFileNameChanged();
            AddFid(fid);
        }
        if (CSystemFidFile* file = AsDiskFile(fid))
            file->ByteSize = entry.size;
        fid->SetReadOnly(entry.readOnly != 0);
    }
    std::stable_sort(Leaves.begin(), Leaves.end(), [](const CSystemFid* a, const CSystemFid* b) {
        return NameLess(FileNameView(a), FileNameView(b));
    });
    if (LeafTable)
        LeafTable->Forget(); // the first of several of one name may have changed

    // Vanished folders: pinned ones and those holding container or memory fids stay.
    for (u32 i = 0; i < Trees.Count;)
    {
        CSystemFids* folder = Trees.Items[i];
        if (!folder->HasForeignFids() && !folder->IsPinned() && !EntryNamed(folderEntries, DirNameView(folder)))
        {
            folder->DeleteContents();
            folder->Delete(1); // leaves Trees itself
            continue;
        }
        i++;
    }

    // New folders.
    for (const SystemFileEntry& entry : folderEntries)
    {
        bool known = false;
        for (CSystemFids* folder : Trees)
            if (SameNameNoCase(DirNameView(folder), entry.name.GetView()))
            {
                known = true;
                break;
            }
        if (known)
            continue;
        CSystemFids* created = SystemFidFactory_CreateFolder(nullptr);
        if (!created)
            continue;
        if (CSystemFidsFolder* folder = AsFolder(created))
            folder->SetDirName(entry.name.GetView());
        AddFolder(created);
    }
    std::stable_sort(Trees.begin(), Trees.end(), [](const CSystemFids* a, const CSystemFids* b) {
        return NameLess(DirNameView(a), DirNameView(b));
    });

    if (!recursive || folderEntries.Count == 0)
        return;
    CFastStringInt subPath;
    for (u32 i = 0; i < Trees.Count; i++)
    {
        // The path is started afresh for each sub-folder; appending to the previous one would nest
        // siblings inside each other.
        subPath = path;
        SystemPath_AppendFolder(subPath, DirNameView(Trees.Items[i]));
        Trees.Items[i]->RescanFolder(subPath, true);
    }
}

// Members. The lists are read through members; they change only through the
// folder's own operations, which keep Parent and Owner right.

MW_BEGIN_MEMBERS(CSystemFids)
    MW_MEMBER_NOD_ARRAY(0, FastBuffer, "Trees", Trees, MwMemberFlags_ReadOnly, "Folder", CSystemFids),
    MW_MEMBER_NOD_ARRAY(1, FastBuffer, "Leaves", Leaves, MwMemberFlags_ReadOnly, "File", CSystemFidFile),
MW_END_MEMBERS(CSystemFids);

// The length is tested first, so the shortened view never reaches past the end of text. An equal
// text counts as a match.
bool SystemFids_StartsWithNoCase(const CFastStringIntView& text, const CFastStringIntView& prefix)
{
    return text.Length >= prefix.Length &&
           CFastStringIntView(text.Text, prefix.Length).IsEqualNoCase(prefix.Text, prefix.Length);
}

// The engine's part.

void SystemFids_SetEngineHooks(const SSystemFidsEngineHooks& hooks)
{
    EngineHooks = hooks;
}

const SSystemFidsEngineHooks& SystemFids_GetEngineHooks()
{
    return EngineHooks;
}

namespace
{

bool IsUnusedWithStaticLoader(const CSystemFid* fid)
{
    // A fid without a loader, or with one of the two shared loader objects, may be deleted. Any
    // other loader means its content comes from elsewhere, and the fid is kept.
    const bool staticLoader = !fid->Loader || fid->Loader == &LoaderFile || fid->Loader == &LoaderAlias;
    return staticLoader && fid->UseCount == 0;
}

// Out of its folder and away from its nod, then deleted.
void UnlinkAndDelete(CSystemFid* fid)
{
    if (fid->Parent)
        fid->Parent->RemoveFid(fid);
    fid->UnlinkNod(fid->Nod);
    fid->Delete(1);
}

} // namespace

void SystemFids_DeleteFidIfUnused(CSystemFid* fid)
{
    if (!fid || !IsUnusedWithStaticLoader(fid))
        return;
    // Works from the end of the list, and each turn shortens it by one, either through the alias's
    // deletion or by lowering Count, so the loop ends. With one unused and one used alias, the
    // first is deleted and the second survives with a null AliasTarget.
    while (fid->Aliases.Count)
    {
        CSystemFid* alias = fid->Aliases.Items[fid->Aliases.Count - 1];
        if (IsUnusedWithStaticLoader(alias))
        {
            UnlinkAndDelete(alias); // leaves fid->Aliases itself
            continue;
        }
        // An alias in use stays, no longer tied to a fid that is going.
        fid->Aliases.Count--;
        alias->AliasTarget = nullptr;
    }
    UnlinkAndDelete(fid);
}
