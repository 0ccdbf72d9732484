#pragma once
// CSystemEngine: the System engine (engine byte 0x0B) as an object. There is
// one per process, created by the program entry and registered with
// CMwEngineMain::AddEngine under 0x0B000000 (which starts it: OnEngineAdded);
// every part of the program reaches the file system through it
// (SystemEngine_Get).
//
// It owns:
// - the five root folders under which every fid lives, by index
//   (SystemFidRoot_*): ":resource:\", ":shared:\", ":user:\", ":data:\" and
//   ":temp:\" (an in-memory drive, "<fake>", made when the engine is added);
// - the translation of root paths (":user:\Work\a.fbx", or a disk path inside
//   a root's folder) into folders and fids;
// - the two-way link between a nod and its fid (the nod's Fid field and the
//   fid's Nod field point at each other or are both empty); the engine is the
//   nod-destruction hook that unlinks a nod that goes away;
// - the table of built-in resource fids (38 slots, named by resource codes
//   0x40000000 | index);
// - the fid hooks asked when a fid is added to a folder (the containers wait
//   for the fids of their lazy entries through them);
// - the error report that names the file of a nod.
//
// Ownership: the roots, the fid factory, the memory monitor and the pack
// manager are the engine's; everything in the roots' trees belongs to the
// trees (SystemFids.h). The resource table, MemoryFolder and GameDataFolder
// point into the trees: the engine watches what they point at (as a dependant)
// and forgets it when it is destroyed, so that a rescan that deletes a folder
// or fid never leaves them dangling.
//
// Start and stop: construct, AddEngine (OnEngineAdded), then the roots are set
// (SetRootFolder, the game folders' start-up); at the end CMwEngineMain's
// Shutdown calls OnEngineRemoved and deletes the engine. The destructor deletes
// the trees, so it must run while the object model still stands (before
// CMwNod_StaticShutdown).
//
// Main thread only, as the folder tree.

#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "MwEngine.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "SystemFidFile.h"

class CClassicBufferMemory;
class CFastMsgArgs;
class CSystemFid;
class CSystemFidFactory;
class CSystemFids;
class CSystemMemoryMonitor;
class CSystemPackManager;
class IClassicLog;

constexpr u32 SystemClassId_Engine = 0x0B000000u;
// The pack descriptions of the pack manager.
constexpr u32 SystemClassId_PackDesc = 0x0B015000u;

// The root names, by root index; ":???:\" for a folder that is none of them,
// ":null:\" for no folder.
inline constexpr const char* SystemEngine_RootNames[SystemFidRoot_Count] = {
    ":resource:\\", ":shared:\\", ":user:\\", ":data:\\", ":temp:\\"};
inline constexpr char SystemEngine_UnknownRootName[] = ":???:\\";
inline constexpr char SystemEngine_NullRootName[] = ":null:\\";
// The name of the ":temp:\" drive and of its folder of memory fids.
inline constexpr char SystemEngine_TempDriveName[] = "<fake>";
inline constexpr char SystemEngine_MemoryFolderName[] = "MemoryTemp";

// The built-in resource table.
constexpr u32 SystemEngine_ResourceCount = 38;
constexpr u32 SystemEngine_ResourceCodeBit = 0x40000000u;

// GetConfigFid kinds.
constexpr u32 SystemConfigFid_Find = 0;
constexpr u32 SystemConfigFid_Newer = 1;  // the newer of the user's and the game data's
constexpr u32 SystemConfigFid_Create = 2;

// A fid hook: asked (userData, fid) when a fid is added to a folder; true when
// it took the fid.
using SystemFidHookCallback = bool (*)(void* userData, CSystemFid* fid);
struct SSystemFidHook
{
    SystemFidHookCallback Callback = nullptr;
    void* UserData = nullptr;

    bool operator==(const SSystemFidHook& other) const
    {
        return Callback == other.Callback && UserData == other.UserData;
    }
};

// The object that hears the error reports. Nothing in this program sets one.
class ISystemErrorReportListener
{
public:
    virtual ~ISystemErrorReportListener() = default;
    virtual void OnErrorReport(const char* text, u32 length) = 0;
};

// What the engine needs of the pack manager, installed by it. Without hooks
// there is no pack manager: nothing is created, forgotten or named.
struct SSystemPackManagerHooks
{
    CSystemPackManager* (*Create)() = nullptr;
    void (*Destroy)(CSystemPackManager* manager) = nullptr;
    // The manager forgets a fid that is about to be deleted.
    void (*ForgetFid)(CSystemPackManager* manager, CSystemFid* fid) = nullptr;
    // The name the manager knows for a disk file (a pack's), false when none.
    bool (*GetKnownName)(CSystemPackManager* manager, const CSystemFid* fid, CFastStringInt& out) = nullptr;
    // A pack description's pack fid (may be null) and its name.
    CSystemFid* (*GetPackDescFid)(CMwNod* packDesc) = nullptr;
    void (*GetPackDescName)(CMwNod* packDesc, CFastStringInt& out) = nullptr;
};

class CSystemEngine : public CMwEngine
{
    MW_DECLARE_CLASS(CSystemEngine, CMwEngine)
public:
    // Construction: empty fields and a fid factory; the nod-destruction hook
    // (unless another engine's is installed); the materials' quality from the
    // GPU summary; the engine global; the user managers. The folder layer's
    // engine hooks point at the new engine. A second engine while one exists
    // takes none of the globals (engine, hooks, users, pack manager).
    CSystemEngine();
    // The user managers, the factory, the trees (contents first, then the
    // resource table, then the roots), the hooks and the global.
    ~CSystemEngine() override;

    // CMwNod: a watched resource fid, game data folder or memory folder is
    // being destroyed; the engine forgets it.
    void OnDependencyDestroyed(CMwNod* nod) override;

    // The slots of CMwEngine.
    // OnEngineRemoved.
    void Shutdown() override;
    // OnEngineAdded (which also registers the engine's part of the crash
    // report, SystemCrashDump.h).
    void Start() override;
    // CreateNodByClassId.
    void CreateByClassId(u32 classId, CMwNod** out) override;

    // The pack manager deleted, the per-frame call uninstalled, the memory
    // monitor deleted.
    void OnEngineRemoved();
    // The per-frame call and the memory monitor, the pack manager, the
    // ":temp:\" drive "<fake>" with its folder "MemoryTemp".
    void OnEngineAdded();
    // Retired: nods are made through the class registry. A call is a fault
    // of its caller: the dead-code assertion ends the process.
    void CreateNodByClassId(u32 classId, CMwNod** out);
    // The per-frame turn: the OS file layer, then the user managers.
    void SynchUpdate();

    // Roots.
    // The drive becomes root index (taken over; null clears it). An existing
    // root there is deleted with its contents first. Root 0 gets the built-in
    // resource table.
    void SetRoot(u32 index, CSystemFids* drive);
    // A new drive at the disk folder path (without its trailing separator)
    // becomes root index; null for a bad index or an empty path.
    CSystemFids* SetRootFolder(u32 index, const CFastStringIntView& diskPath);
    CSystemFids* GetRoot(u32 index) const { return index < SystemFidRoot_Count ? Roots[index] : nullptr; }
    // The root a path begins with and the rest of the path (normalised). With
    // ':' first, roots match by their root names (":user:\"); otherwise by their
    // disk folders. The lowest index wins; case does not matter. False (root
    // null, rest empty) when no root matches or the rest cannot be normalised.
    bool SplitRootPath(const CFastStringIntView& path, CSystemFids** root, CFastStringInt& rest) const;

    // Lookups. With a folder the path is relative to it; with null it must
    // begin with a root (SplitRootPath). Null when nothing matches.
    CSystemFid* GetFidByPath(CSystemFids* folder, const CFastStringIntView& path, bool create);
    CSystemFid* FindFidByStem(CSystemFids* folder, const CFastStringIntView& path, u32 classId, bool* ambiguous);
    CSystemFids* GetFolderByPath(CSystemFids* folder, const CFastStringIntView& path, bool create);
    CSystemFid* CreateFidByPath(CSystemFids* folder, const CFastStringIntView& path, u32* createdCount = nullptr,
                                bool setCase = false);
    CSystemFids* CreateFolderByPath(CSystemFids* folder, const CFastStringIntView& path,
                                    u32* createdCount = nullptr, bool setCase = false);

    // Folder accessors.
    // ":null:\" for null, the root name of a root, ":???:\" otherwise.
    const char* GetRootName(const CSystemFids* folder) const;
    CSystemFids* GetMemoryFolder() const { return MemoryFolder; }
    CSystemFids* GetGameDataFolder() const { return GameDataFolder; }
    // The folder (below ":data:\") whose files the game ships.
    void SetGameDataFolder(CSystemFids* folder);
    // The ":user:\" root, else the game data folder.
    CSystemFids* GetUserFids() const;
    // The ":shared:\" root, else ":user:\", else the game data folder.
    CSystemFids* GetSharedOrUserFids() const;
    // A configuration file: in GetSharedOrUserFids with useShared, else in
    // "Config\" of GetUserFids (created with SystemConfigFid_Create). _Create
    // creates the fid, the other kinds look it up; _Newer then takes the newer
    // of it and the game data folder's file of the same name.
    CSystemFid* GetConfigFid(const CFastStringIntView& name, u32 kind, bool useShared);

    // Nods and fids.
    // Nothing when either is null. The nod leaves its old fid, then the fid
    // takes the nod (a nod the fid held before loses it).
    void AttachNodToFid(CMwNod* nod, CSystemFid* fid);
    // False when the fid holds a nod (or an argument is null). Otherwise
    // AttachNodToFid, and the fid joins its folder's list when it is missing
    // there.
    bool AttachNodToFreeFid(CMwNod* nod, CSystemFid* fid);
    // When both are given: the fid forgets the nod and the nod its fid. The nod.
    CMwNod* DetachNodFromFid(CMwNod* nod, CSystemFid* fid);
    CMwNod* DetachNodFromItsFid(CMwNod* nod);
    // A fid ":temp:\Fake\<name>" for a nod that has no file of its own, with the
    // nod's class cached and the nod attached. Null without a nod or ":temp:\".
    CSystemFid* CreateFakeFid(CMwNod* nod, const CFastStringIntView& name);
    // The nod's fid when it is a disk file (kind bit 0); else null.
    CSystemFid* GetNodFid(const CMwNod* nod) const;
    // The folder's full name (UTF-8) to the sink.
    void WriteFolderName(IClassicLog* sink, const CSystemFids* folder) const;

    // Memory fids (":temp:\MemoryTemp\").
    // A new memory fid over the buffer (not owned), listed in MemoryFolder;
    // null without a buffer or memory folder.
    CSystemFid* CreateMemoryFid(CClassicBufferMemory* buffer);
    // The memory fid whose buffer is this one, or null.
    CSystemFid* FindMemoryFid(const CClassicBufferMemory* buffer) const;
    // Deletes the memory fid of the buffer (its nod detached). False when none.
    bool ReleaseMemoryFid(const CClassicBufferMemory* buffer);

    // The entry of the resource table for a resource fid (kind 5); otherwise
    // the first fid of the fid's folder that IsSameAs it. Null when none.
    CSystemFid* FindCanonicalFid(CSystemFid* fid) const;
    // Deletes the fid with its aliases unless it has a container or memory
    // loader or is in use (SystemFids_DeleteFidIfUnused).
    void DeleteFidIfUnused(CSystemFid* fid);

    // Resources. Codes are SystemEngine_ResourceCodeBit | index; a code whose
    // index lies outside the table gives null.
    CSystemFid* GetResourceFid(u32 code) const;
    CSystemFid* GetResourceFidOf(const CSystemFid* fid) const;
    CMwNod* GetResourceNod(u32 code) const;

    // Fid hooks.
    // An equal hook is removed first, then the hook is appended.
    void AddFidHook(const SSystemFidHook& hook);
    void RemoveFidHook(const SSystemFidHook& hook);
    // From the last hook to the first: true at the first with user data whose
    // callback takes the fid.
    bool AskFidHooks(CSystemFid* fid);

    // Error reports: nothing unless ReportErrors is set.
    void ReportNodError(CMwNod* nod, const char* text, const char* prefix, bool addNewline);
    void ReportNodErrorF(CMwNod* nod, const CFastMsgArgs& message, const char* prefix, bool addNewline);
    // Builds "[prefix ]["file"[, file "name"]: ][context: ]text[\r\n]" and
    // hands it to the listener unless it equals the previous report. Nothing
    // unless ReportErrors is set and GetUserFids gives a folder.
    void DoReportNodError(const char* context, CMwNod* nod, const char* text, const char* prefix, bool addNewline);

    // Fields after those of CMwEngine, in order.
    CSystemFidFactory* FidFactory = nullptr; // owned
    CFastStringInt UserFolderName;
    CSystemFids* Roots[SystemFidRoot_Count] = {}; // owned drives
    CFastBuffer<SSystemFidHook> FidHooks;
    CFastBuffer<CSystemFid*> ResourceFids; // watched, see the top
    CSystemFids* MemoryFolder = nullptr;   // watched
    CSystemFids* GameDataFolder = nullptr; // watched
    u32 InitKind = 0;
    CMwNodRef SynchUpdateCall; // the per-frame fast call, or empty
    CSystemMemoryMonitor* MemoryMonitor = nullptr; // owned
    u32 ReportErrors = 0;

private:
    struct SSideRecord
    {
        CFastBuffer<u32> Items;
        CFastStringInt Text;
    };
    SSideRecord* SideRecord = nullptr; // owned; no use in this program
    bool OwnsGlobals = false; // the process's engine (the first one made)

    void BuildResourceTable();
    void ClearResourceTable();
    void DeleteRoot(u32 index);
    // Watching what the engine points at inside the trees.
    void Watch(CMwNod* nod);
    void Unwatch(CMwNod* nod);
    void StopFrameCalls();
    void AppendNodFileName(CFastString& text, CMwNod* nod);
};

MW_DECLARE_MEMBER_TABLE(CSystemEngine);

// The engine, or null before its construction and after its destruction.
CSystemEngine* SystemEngine_Get();

// out := the fid of the nod that holder holds, or null (no nod, or no fid).
void CSystemFid_OfNod(CSystemFid*& out, const CMwNodRef& holder);

// The pack manager, or null.
CSystemPackManager* SystemEngine_GetPackManager();
void SystemEngine_SetPackManagerHooks(const SSystemPackManagerHooks& hooks);
// The pack manager forgets the fid (nothing without one).
void SystemEngine_ForgetFidInPackManager(CSystemFid* fid);

// The error-report listener (null: none) and the last report made.
void SystemEngine_SetErrorReportListener(ISystemErrorReportListener* listener);
ISystemErrorReportListener* SystemEngine_GetErrorReportListener();
const CFastString& SystemEngine_GetLastErrorReport();

// Where the display probe keeps the GPU summary that the engine's constructor
// hands to the materials' quality setting (and gets back): the display
// record's ShaderModel and ShaderModelMinor1. Both null (the default): a zero
// summary, nothing written back.
void SystemEngine_SetDisplayGpuFields(u16* shaderModel, u8* shaderModelMinor1);
