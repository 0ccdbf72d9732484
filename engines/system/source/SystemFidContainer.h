#pragma once
// CSystemFidContainer: the engine-side part of every container file (a zip or a
// pack). A container holds many files; installed under a folder, its entries
// look like ordinary fids of the folder tree, each with the container's loader
// pushed over its own, so that opening it reads the entry out of the container.
//
// The container classes own one CSystemFidContainer each: they fill Folders and
// Entries from their file's table (Reset, then records; or AddFolderChain and
// AddEntryForFid when a container is built from existing fids), provide the
// loader (whose data on a fid is the entry index + 1), install and uninstall
// through it, and forward their fid binding operations to BindFid and
// UnbindEntry.
//
// Entries are installed eagerly (flag bit 1 or 7: a fid is made for each at
// install) or lazily (neither bit: the container waits, as one of the System
// engine's fid hooks, for fids of their paths to appear in the tree, and offers
// the disk fids already below their folders at install).
//
// Ownership: the container owns its arrays; the fids and folders belong to the
// tree. While installed it watches (as a dependant) the folders it obtained, so
// that a destroyed folder is marked removed instead of being used again. Bound
// and parked fids are not watched: a container is fully uninstalled
// (UninstallFids(null)) before the folders it installed into go.
//
// Entry names come from container files, that is from outside input: a name
// with an empty, "." or ".." component or a drive is never installed, so that
// no entry can place a fid outside its install folder.
//
// Main thread only; the scratch strings of the lookups are process-wide.

#include "FastBuffer.h"
#include "FastMultiList.h"
#include "FastStringInt.h"
#include "MwNod.h"
#include "SystemEngine.h"

class CSystemFid;
class CSystemFidLoader;
class CSystemFids;

constexpr u32 SystemClassId_FidContainer = 0x0B01A000u;

// SPlugFidContainerEntry::Flags.
constexpr u32 PlugFidEntry_HashedName = 0x00000001u; // Name holds the hashed form
constexpr u32 PlugFidEntry_Eager = 0x00000002u;      // a fid is made at install
constexpr u32 PlugFidEntry_EagerNoHook = 0x00000080u;
constexpr u32 PlugFidEntry_FolderShift = 16;          // bits 16-31: index in Folders
constexpr u32 PlugFidEntry_RootFolder = 0xFFFFu;      // the install root
// SPlugFidContainerEntry::Flags2.
constexpr u32 PlugFidEntry_Selected = 0x00020000u;    // handled by selective installs

// The number of words of an entry that belong to the container formats.
constexpr u32 PlugFidEntry_FormatWordCount = 11;

// One entry of a container's table. The System engine uses the fields up to
// Fid; FormatWords belong to the container formats (offsets, times, checksums).
struct SPlugFidContainerEntry
{
    u32 Flags = PlugFidEntry_Eager | (PlugFidEntry_RootFolder << PlugFidEntry_FolderShift);
    u32 Flags2 = 0;
    u32 Size = 0;   // bytes
    s32 ClassId = -1; // the class of the entry's root nod, -1 when unknown
    CFastStringInt Name; // relative to the entry's folder, or its hashed form
    CSystemFid* Fid = nullptr; // the fid bound to the entry; not owned
    u32 FormatWords[PlugFidEntry_FormatWordCount] = {0xFFFFFFFFu, 0xFFFFFFFFu};

    u32 GetFolderIndex() const { return Flags >> PlugFidEntry_FolderShift; }
    void SetFolderIndex(u32 index) { Flags = (Flags & 0xFFFFu) | (index << PlugFidEntry_FolderShift); }
    bool IsLazy() const { return (Flags & (PlugFidEntry_Eager | PlugFidEntry_EagerNoHook)) == 0; }
};

// ContainerFolder::Flags.
constexpr u16 SystemContainerFolder_Removed = 0x1; // the folder was destroyed
constexpr u16 SystemContainerFolder_Skipped = 0x2;

// One folder of a container, parents before children.
struct SSystemContainerFolder
{
    CSystemFids* Folder = nullptr; // null until installed, or after it was destroyed
    CFastStringInt Path;           // the folder's name and a backslash
    s32 ParentIndex = -1;          // -1: the install root (s32: 65,535 folders are allowed)
    u16 Flags = 0;
};

class CSystemFidContainer : public CMwNod
{
    MW_DECLARE_CLASS(CSystemFidContainer, CMwNod)
public:
    CSystemFidContainer();
    // A container still installed is uninstalled fully first.
    ~CSystemFidContainer() override;

    // CMwNod: a watched folder is being destroyed (OnFolderDestroyed).
    void OnDependencyDestroyed(CMwNod* nod) override;

    // Empties Folders, Entries and EntryIndex; InstallRoot = root, OwnFid =
    // ownFid, Installed = 1. Parked fids stay parked.
    void Reset(CSystemFids* root, CSystemFid* ownFid);
    // The folders from folder up to InstallRoot join Folders (top first) unless
    // listed; nothing for InstallRoot itself or a folder outside it.
    void AddFolderChain(CSystemFids* folder);
    // The entry of an existing fid (a container built from fids): found, or
    // new in folder (null: the install root) and bound. Null for OwnFid.
    SPlugFidContainerEntry* AddEntryForFid(CSystemFid* fid, CSystemFids* folder);
    // For each bound entry: class id, folder index and name taken from its fid
    // (the index follows the new names).
    void RefreshEntryNames();
    // The entry index of a fid, -1 when none. direct: by the binding (the
    // loader's data, or a search of the entries without a loader); otherwise by
    // the fid's path below InstallRoot.
    s32 GetFidIndex(CSystemFid* fid, bool direct);
    // The index in Folders, -1 when none (or null).
    s32 GetFolderIndex(const CSystemFids* folder) const;

    // Installs the entries below root (null: the engine's game data folder),
    // or below root's sub-folder subPath when given.
    void InstallFids(CSystemFids* root, const CFastStringIntView* subPath, bool onlySelected, CSystemFid* ownFid);
    // Nothing when not installed. Without a list: every entry released, the
    // hook and the folders let go, InstallRoot null, Installed 0. With a list:
    // the entries that are not selected are unbound and their fids appended.
    void UninstallFids(CFastBuffer<CSystemFid*>* list);
    // The entry takes the fid (pushing the container's loader, unless the fid
    // comes back from the park), and the fid the entry's size, class and the
    // read-only flag.
    void BindFid(SPlugFidContainerEntry& entry, u32 index, CSystemFid* fid, bool fromPark);
    // The entry loses its fid: parked (the loader stays on it) or given back
    // its previous loader.
    void UnbindEntry(SPlugFidContainerEntry& entry, u32 index, CSystemFid* fid, bool park);
    // Empties park slot index; the parked fid loses the container's loader.
    void ReleaseParkedFid(u32 index);
    // Each listed fid that is no entry's leaves the list: its nod is detached,
    // and when it is a disk file that does not exist it is deleted.
    void DropFids(CFastBuffer<CSystemFid*>& list);
    // The fid hook: binds a disk fid whose path names an entry. True when the
    // fid is (now) the container's.
    bool OnFidAdded(CSystemFid* fid);
    // The records of the folder (known by its address: it is being destroyed)
    // are marked removed and lose it.
    void OnFolderDestroyed(const void* folder);

    // The hashed form of a name: 34 capital hexadecimal digits, the low byte of
    // the name's length then the 16 bytes of the MD5 digest of its lower-case
    // UTF-8 text, each byte low digit first.
    static void HashName(const CFastStringIntView& name, CFastStringInt& out);
    // name against a hashed entry name; cache holds name's hashed form once
    // computed (empty: not yet).
    static bool MatchesHashedName(const CFastStringIntView& name, const CFastStringIntView& hashed,
                                  CFastStringInt& cache);

    // Fields after those of CMwNod, in order.
    CFastBuffer<SSystemContainerFolder> Folders;
    CFastBuffer<SPlugFidContainerEntry> Entries;
    CFastMultiList<SFastMultiListItem> EntryIndex; // list 0: the install root; list k + 1: Folders[k]
    CSystemFids* InstallRoot = nullptr;
    SSystemFidHook FidHook; // registered with the engine while UserData is set
    CSystemFidLoader* Loader = nullptr; // the container's loader; not owned
    u32 Installed = 0;
    CFastBuffer<CSystemFid*> ParkedFids; // one slot per entry once used
    CSystemFid* OwnFid = nullptr; // the container's own file; never an entry

private:
    // EntryIndex anew from Entries (the items point at the entries' names).
    void BuildEntryIndex();
    CSystemFids* GetEntryFolder(const SPlugFidContainerEntry& entry) const;
    bool IsEntryFolderUsable(const SPlugFidContainerEntry& entry) const;
    void SetRecordFolder(SSystemContainerFolder& record, CSystemFids* folder);
    // Lets go of every record's folder (the records keep their paths).
    void StopWatchingFolders();
    void RegisterHook();
    void UnregisterHook();
    // Takes the container's loader off the fid, wherever it is in its stack.
    void RemoveLoaderFrom(CSystemFid* fid);
    s32 FindParked(const CSystemFid* fid) const;
};

// Appends folder to list unless it or one of its ancestors is listed; listed
// folders below it are removed first.
void CSystemFidContainer_AddFolderUnique(CSystemFids* folder, CFastBuffer<CSystemFids*>& list);
