#pragma once
// CSystemFids: a folder of file identifiers. Every file the engine can address
// is a fid listed in one tree of folders:
//
//   CSystemFids        (abstract) fids (Leaves) and sub-folders (Trees)
//   CSystemFidsFolder  a disk folder: DirName, ByteSize (SystemFidsFolder.h)
//   CSystemFidsDrive   the top of a tree, its own Owner; DirName is an
//                      absolute disk path without the trailing separator
//                      (SystemFidsDrive.h)
//
// Paths given to the lookups are wide, relative to the folder called, and
// split at backslashes only ("a\b\c.txt"); names compare without regard to
// letter case. Only GetFolderByPath and CreateFolderByPath normalise their
// path first (slashes, "." and ".." components).
//
// Ownership: a folder owns the fids of Leaves and the folders of Trees. Deleting
// a folder clears the Parent of everything it lists (DeleteContents deletes
// them), takes it out of its parent's Trees and out of the replacement table.
// A fid or folder that is deleted takes itself out of its parent's list.
//
// Names that come from outside input (a folder record of an object file) must
// pass SystemPath_IsSafeName (not ".", "..", empty, no separator or drive
// colon): such a record could otherwise name a folder outside its root.
//
// Main thread only: the tree, the folder flags, the replacement table and the
// shared scratch strings take no lock.

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "MwNod.h"
#include "SystemFidsLeafTable.h"

#include <cstdint>
#include <memory>

class CClassicArchive;
class CSystemFid;
class CSystemFidFactory;
class CSystemFidFile;

constexpr u32 SystemClassId_Fids = 0x0B009000u;
constexpr u32 SystemClassId_FidsFolder = 0x0B00B000u;
constexpr u32 SystemClassId_FidsDrive = 0x0B00C000u;

// FolderFlags. Set through SetFlagsUp; nothing clears them.
constexpr u32 SystemFidsFlag_HasForeignFids = 0x1; // a fid at or below has a container or memory loader
constexpr u32 SystemFidsFlag_Pinned = 0x2;         // survives a rescan without its disk folder

// Folder records nested deeper than this in an archived tree are refused: no
// real path (at most 259 units) can hold that many components.
constexpr u32 SystemFids_MaxArchivedDepth = 130;

class CSystemFids : public CMwNod
{
    MW_DECLARE_CLASS(CSystemFids, CMwNod)
public:
    CSystemFids();
    // Clears the Parent of every listed fid and sub-folder (they are not
    // deleted: DeleteContents does that), leaves the parent's Trees and the
    // replacement table.
    ~CSystemFids() override;

    // Virtual operations after those of CMwNod, in slot order.
    // Base false; folders and drives true.
    virtual bool IsFolder() const;
    // A new, empty folder of this object's own class.
    virtual CSystemFids* CreateSameClass() const = 0;
    // Base true; a folder also needs the same DirName ignoring case.
    virtual bool Matches(const CSystemFids* other) const;
    // Base nothing; a folder takes other's DirName.
    virtual void CopyFrom(const CSystemFids* other);
    // The folder tree inside a reference table (see the top for refused names).
    // Reading creates the sub-folders through factory (null: the current one).
    // False when a read failed or a name was refused (the read-failure path of
    // the archive was taken); what was read so far stays in the tree.
    virtual bool ArchiveTree(CClassicArchive* archive, CSystemFidFactory* factory);
    // Places a fid whose file name is a relative path (see InsertIntoTree).
    virtual bool PlaceFid(CSystemFid* fid, bool addAsFid);
    // Takes the fid when its name starts with this folder's name (stripping it).
    virtual bool AcceptFid(CSystemFid* fid);
    // Follows Parent to the top.
    virtual CSystemFids* GetRootFolder();
    // Folder: the parent's full name, DirName and "\". Drive: the engine's root
    // name (":user:\"...) with useVirtual, else DirName and "\". Base: nothing.
    virtual void GetFullName(CFastStringInt& out, bool useVirtual) const;
    // The path below ancestor (ending in "\"); false when ancestor is not this
    // folder or above it.
    virtual bool GetRelativeName(CFastStringInt& out, const CSystemFids* ancestor) const;
    virtual void OnFolderAdded(CSystemFids* folder);
    // Asks the System engine's fid hooks.
    virtual void OnFidAdded(CSystemFid* fid);
    // RescanFolder of the real full name, then Refresh (1, recursive).
    virtual void Rescan(bool recursive);
    // Rescan, then Refresh (0, recursive).
    virtual void RescanAndRefresh(bool recursive);
    // Up to the parent's; a folder then calls OnFolderChanged.
    virtual void NotifyChanged();
    // Nothing unless recursive. fidsDone false: every fid refreshes through its
    // loader first. Then the sub-folders; a folder then recomputes ByteSize.
    virtual void Refresh(bool fidsDone, bool recursive);
    // Tree-view picture indices (folders and drives).
    virtual void GetImageIndices(u32* out1, u32* out2) const;
    virtual void OnFolderChanged();

    // Lookups by path (see the top).
    // "..\" the parent (may be null), ".\" the folder itself, else the first
    // sub-folder named component (with its trailing separator); null if none.
    CSystemFids* GetChildByName(const CFastStringIntView& component) const;
    // The same, renamed to the component's spelling with setCase; a missing one
    // is created in memory (not on disk) and counted in *createdCount.
    CSystemFids* GetOrCreateChild(const CFastStringIntView& component, u32* createdCount, bool setCase);
    // The disk-file fid at path, or null. With create: CreateFidByPath, and the
    // result is kept only when it has a foreign loader or exists on disk; a fid
    // this call created for a missing file is deleted again.
    CSystemFid* GetFidByPath(const CFastStringIntView& path, bool create);
    // The fid at path with its folders, created in memory when missing.
    // *createdCount (may be null) counts what was created.
    CSystemFid* CreateFidByPath(const CFastStringIntView& path, u32* createdCount, bool setCase);
    // The first listed fid that IsSameAs probe (the same file as probe, whose
    // Parent is this folder), or null.
    CSystemFid* FindSameLeaf(const CSystemFid* probe);
    CSystemFids* GetFolderByPath(const CFastStringIntView& path, bool create);
    CSystemFids* CreateFolderByPath(const CFastStringIntView& path, u32* createdCount, bool setCase);
    // The disk-file fid of the folder at path's folder part whose name begins
    // with the last component; with a classId, one whose stem equals it and
    // whose class is or derives from classId (several: *ambiguous, and a ".dds"
    // one is preferred).
    CSystemFid* FindFidByStem(const CFastStringIntView& path, u32 classId, bool* ambiguous);

    // Searches over the tree.
    // Appends the disk-file fids (not aliases, not skipped names) of the class
    // classId (-1: all) or of one of extraClassIds (may be null), then those of
    // the sub-folders (there with useLocFiles false and anyLoader true).
    void GetFidsOfClass(CFastBuffer<CSystemFid*>& out, u32 classId, const CFastBuffer<u32>* extraClassIds,
                        bool rereadHeaders, bool useLocFiles, bool anyLoader);
    // Every fid, in list order then folder by folder, except disk files with a
    // skipped name; with onlyDiskFiles only disk files that are not aliases.
    void CollectFids(CFastBuffer<CSystemFid*>& out, bool onlyDiskFiles);
    // "Thumbs.db" or ".dummy", ignoring case.
    static bool IsSkippedFileName(const CSystemFid* fid);

    // Editing the lists.
    void AddFid(CSystemFid* fid);
    void AddFidIfAbsent(CSystemFid* fid);
    void AddFolder(CSystemFids* folder);
    // Nothing when the item is not listed; the order of the others is kept.
    void RemoveFid(CSystemFid* fid);
    void RemoveFolder(CSystemFids* folder);
    // Deletes every listed fid (aliases first) and, recursively, every sub-folder.
    void DeleteContents();
    // Merges folders (read from an object file, not yet in a tree) into this
    // folder's sub-folders: a match is merged recursively and recorded as the
    // replacement of the read folder; the others are adopted whole. The read
    // folders that were replaced are left to the caller.
    void MergeTrees(const CFastBuffer<CSystemFids*>& folders);

    // Ancestry (folders of different owners are never related).
    // The folders from this one up to (not including) ancestor; false (out
    // empty) when ancestor is null, of another owner or not above.
    bool GetChainTo(const CSystemFids* ancestor, CFastBuffer<CSystemFids*>& out) const;
    // The Parent steps up to the folder whose Trees is ancestorTrees (the caller
    // guarantees that it is an ancestor).
    u32 GetLevelsUpTo(const CFastBuffer<CSystemFids*>* ancestorTrees) const;
    // levels steps up; null when the chain ends first.
    CSystemFids* GetAncestor(u32 levels);
    // folder is this folder or lies below it.
    bool IsSameOrParentOf(const CSystemFids* folder) const;

    void SetFlagsUp(u32 flags);
    void MarkPinned(u32 flag);
    void MarkForeignFids(u32 flag);
    bool HasForeignFids() const { return (FolderFlags & SystemFidsFlag_HasForeignFids) != 0; }
    bool IsPinned() const { return (FolderFlags & SystemFidsFlag_Pinned) != 0; }

    // Offers a fid with a relative path as name: AcceptFid, then each
    // sub-folder's InsertFid, else PlaceFid.
    bool InsertFid(CSystemFid* fid, bool addAsFid);

    // Synchronises the folder with the disk folder path (ending in "\"):
    // vanished files (unused, disk loader) and folders (not pinned, no foreign
    // fids) are deleted, new ones added, sizes and read-only states taken, and
    // both lists sorted by name ignoring case.
    void RescanFolder(const CFastStringInt& path, bool recursive);

    // Fields after those of CMwNod, in order.
    CSystemFids* Parent = nullptr; // null for a drive
    CSystemFids* Owner = nullptr;  // the drive of the tree
    CFastBuffer<CSystemFid*> Leaves;
    CFastBuffer<CSystemFids*> Trees;
    u32 FolderFlags = 0;

private:
    // The disk-file leaf of that name (the lookups' one search of Leaves).
    CSystemFid* FindDiskLeaf(const CFastStringIntView& name);
    // The folder's table, made once it holds enough leaves; else null.
    CSystemFidsLeafTable* GetLeafTable();

    // Leaves by name, once the folder holds enough of them (see the table).
    std::unique_ptr<CSystemFidsLeafTable> LeafTable;
};

// The folder replacement table: which folder (or fid) took the place of a
// folder (or fid) when trees were merged. Keys are addresses; every folder and
// fid removes its own key when it is deleted.
// A null replacement removes the key.
void CSystemFids_SetReplacement(CMwNod* node, CMwNod* replacement);
CMwNod* CSystemFids_GetReplacement(const CMwNod* node);
// Removes the keys of folder and of every folder and fid at or below it.
void CSystemFids_ForgetReplacementsBelow(const CSystemFids* folder);
// The number of entries (for tests).
u32 CSystemFids_GetReplacementCount();

// What the folders need of the System engine, installed by it. Without hooks a
// drive has no root name (its real name is used), no fid hook is asked, and a
// fid is deleted when it is not in use (its aliases first).
struct SSystemFidsEngineHooks
{
    void* Owner = nullptr;
    // The root name of a drive (":user:\", ...; ":???:\" for none of the roots).
    void (*GetRootName)(void* owner, const CSystemFids* drive, CFastStringInt& out) = nullptr;
    // The fid hooks (from the last registered): true when one took the fid.
    bool (*AskFidHooks)(void* owner, CSystemFid* fid) = nullptr;
    // Deletes the fid with its aliases unless it is in use.
    void (*DeleteFidIfUnused)(void* owner, CSystemFid* fid) = nullptr;
};
void SystemFids_SetEngineHooks(const SSystemFidsEngineHooks& hooks);
const SSystemFidsEngineHooks& SystemFids_GetEngineHooks();
// text begins with prefix, ignoring letter case (the folders' name rule).
bool SystemFids_StartsWithNoCase(const CFastStringIntView& text, const CFastStringIntView& prefix);

// The default deletion: nothing for a null fid, or one with a foreign loader
// or a use count; otherwise its aliases are deleted, it leaves its folder and
// its nod, and it is deleted.
void SystemFids_DeleteFidIfUnused(CSystemFid* fid);

