/*
 * Holds the process-wide engine: its array of root folders, the lookups that turn a path into a
 * fid or folder, the links between nods and fids, the built-in resource table, memory fids and
 * error reports. A lookup without a starting folder goes through SplitRootPath to pick a root,
 * then the chosen folder does the search. The first engine constructed takes the file-level
 * globals and sits behind the hooks of the folder and XML layers; OwnsGlobals tells it from later
 * ones. Start makes the frame call, the memory monitor, the pack manager and the temporary root,
 * so pack manager hooks must be set before it, and the display field pointers before the
 * constructor.
 */
#include "SystemEngine.h"

#include "ClassicAssert.h"
#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "ClassicProfiler.h"
#include "FastMsgArgs.h"
#include "IClassicLog.h"
#include "MwCmdFastCall.h"
#include "PlugSeams.h"
#include "SystemArchiveNod.h"
#include "SystemCrashDump.h"
#include "SystemFid.h"
#include "SystemFidFactory.h"
#include "SystemFidLoaderMem.h"
#include "SystemFidMemory.h"
#include "SystemFids.h"
#include "SystemFidsDrive.h"
#include "SystemFile.h"
#include "SystemInfo.h"
#include "SystemMemoryMonitor.h"
#include "SystemNodWrapper.h"
#include "SystemPath.h"
#include "SystemUsers.h"
#include "SystemXml.h"

#include <cstring>

namespace
{

// Null until the first constructor has claimed it and again once that engine is destroyed, so
// users such as Hook_ReportXml test it first.
CSystemEngine* Engine = nullptr;
// Made and destroyed through PackManagerHooks by the engine that owns the globals; the code here
// just hands the pointer back to those hooks.
CSystemPackManager* PackManager = nullptr;
SSystemPackManagerHooks PackManagerHooks;
ISystemErrorReportListener* ErrorReportListener = nullptr;
// The last message composed by DoReportNodError, kept to drop an immediate repeat.
CFastString LastErrorReport;
// Shared buffer in which a message is composed; DoReportNodError clears it at the start, so one
// message must be finished before the next begins.
CFastString ErrorReportBuffer;
// This and the next pointer refer to fields owned elsewhere, which must stay alive while an engine
// is being constructed. Null means that no display record was registered.
u16* DisplayShaderModel = nullptr;
u8* DisplayShaderModelMinor1 = nullptr;

// The per-frame call and the memory monitor are a build switch of the engine,
// on in this program.
constexpr bool SystemEngine_WithFrameCalls = true;
// The level buffer of the engine's per-frame calls.
constexpr u32 SystemEngine_FrameBufferIndex = 1;

// The named entries of the built-in resource table; every other slot stays
// empty.
struct SResourceName
{
    // Slot in ResourceFids. It must be below SystemEngine_ResourceCount, because
    // BuildResourceTable writes to the slot directly.
    u32 Index;
    const char* Name;
};
constexpr SResourceName ResourceNames[] = {
    {2, "Media\\Texture\\HotGrid.Texture.hvk"},
    {3, "Media\\Texture\\MeshDefault.Texture.hvk"},
    {4, "Media\\Texture\\NoBitmap.Texture.hvk"},
    {5, "Media\\Font\\Arial.Font.hvk"},
    {6, "Media\\Texture\\Light.Texture.hvk"},
    {24, "Media\\Texture\\Arial.Texture.hvk"},
    {25, "Media\\Texture\\WhiteFlare1.Texture.hvk"},
};

// Returns by value, so a view taken from the result is valid only to the end of the full
// expression; callers therefore use it inside a single call.
CFastStringInt Wide(const char* text)
{
    CFastStringInt out;
    out.SetAscii(text, 0xFFFFFFFFu);
    return out;
}

// Removes the first equal entry and moves the later ones down, so [A, B, C] without B becomes [A,
// C]. The order has to survive because AskFidHooks gives priority to later entries.
void RemoveHook(CFastBuffer<SSystemFidHook>& hooks, const SSystemFidHook& hook)
{
    for (u32 i = 0; i < hooks.Count; i++)
    {
        if (hooks.Items[i] == hook)
        {
            for (u32 j = i + 1; j < hooks.Count; j++)
                hooks.Items[j - 1] = hooks.Items[j];
            hooks.Count--;
            return;
        }
    }
}

// The folder layer's view of the engine.

void Hook_GetRootName(void* owner, const CSystemFids* drive, CFastStringInt& out)
{
    out = Wide(static_cast<CSystemEngine*>(owner)->GetRootName(drive));
}

bool Hook_AskFidHooks(void* owner, CSystemFid* fid)
{
    return static_cast<CSystemEngine*>(owner)->AskFidHooks(fid);
}

void Hook_DeleteFidIfUnused(void* owner, CSystemFid* fid)
{
    static_cast<CSystemEngine*>(owner)->DeleteFidIfUnused(fid);
}

CSystemFids* Hook_GetRoot(void* owner, u32 index)
{
    return static_cast<CSystemEngine*>(owner)->GetRoot(index);
}

void Hook_DetachNodFromItsFid(void* owner, CMwNod* nod)
{
    static_cast<CSystemEngine*>(owner)->DetachNodFromItsFid(nod);
}

// The XML layer's messages name the nod being read; the engine reports them
// with the nod's file, like every other nod error.
void Hook_ReportXml(CMwNod* nod, const CFastString& text)
{
    if (CSystemEngine* engine = SystemEngine_Get())
        engine->ReportNodError(nod, text.GetText(), nullptr, true);
}

// Each callback gets the engine back as its owner pointer, which the static_casts in the Hook_
// functions rely on. The same pointer later tells RemoveFolderHooks whose hooks are installed.
void InstallFolderHooks(CSystemEngine* engine)
{
    SSystemFidsEngineHooks fids;
    fids.Owner = engine;
    fids.GetRootName = &Hook_GetRootName;
    fids.AskFidHooks = &Hook_AskFidHooks;
    fids.DeleteFidIfUnused = &Hook_DeleteFidIfUnused;
    SystemFids_SetEngineHooks(fids);
    SSystemFidFileEngineHooks files;
    files.Owner = engine;
    files.GetRoot = &Hook_GetRoot;
    SystemFidFile_SetEngineHooks(files);
    SystemFid_SetWrappedClassFunction(&SystemNodWrapper_GetWrappedClassId);
    SystemXml_SetReportFunction(&Hook_ReportXml);
}

void RemoveFolderHooks(CSystemEngine* engine)
{
    // An engine that did not take the globals never installed these hooks, and its destruction
    // must leave those of the first engine in place.
    if (SystemFids_GetEngineHooks().Owner != engine)
        return;
    SystemFids_SetEngineHooks(SSystemFidsEngineHooks());
    SystemFidFile_SetEngineHooks(SSystemFidFileEngineHooks());
    SystemFid_SetWrappedClassFunction(nullptr);
    SystemXml_SetReportFunction(nullptr);
}

// Hands the GPU summary to the materials' quality setting and writes the
// record back into the display record.
void ApplyGpuQuality()
{
    SPlugGpuQualityRecord record;
    record.Kind = PlugGpuQuality_KindShaderModel;
    // Both levels fall back to 0 when no display fields were registered.
    record.LevelByte = DisplayShaderModelMinor1 ? *DisplayShaderModelMinor1 : 0;
    record.LevelCode = DisplayShaderModel ? *DisplayShaderModel : 0;
    CPlugMaterial_SetQualityFromGpu(record);
    if (DisplayShaderModel)
        *DisplayShaderModel = record.LevelCode;
    if (DisplayShaderModelMinor1)
        *DisplayShaderModelMinor1 = record.LevelByte;
}

void AppendWide(CFastString& text, const CFastStringInt& wide)
{
    CFastString utf8;
    wide.GetUtf8(utf8, false);
    text.Append(utf8.GetText(), utf8.GetLength());
}

void AppendText(CFastString& text, const char* more)
{
    text.Append(more);
}

} // namespace

CSystemEngine::CSystemEngine()
{
    EngineId = SystemClassId_Engine;
    FidFactory = new CSystemFidFactory();
    SideRecord = new SSideRecord();
    // The first holder of the destroy hook keeps it; the destructor clears it only if this engine
    // is the owner.
    if (!CMwNod_GetDestroyHookFunction())
        CMwNod_SetDestroyHook(this, &Hook_DetachNodFromItsFid);
    // Runs before the check for an existing engine, so a second engine hands the quality over as
    // well.
    ApplyGpuQuality();
    // Written only when the log already has its file, which at this point of
    // the program's start-up it has not.
    CSystemEngine_LogSystemReport();
    // There is one engine per process: a second one (made by class id) keeps
    // its hands off the first one's globals.
    if (Engine)
        return;
    // Every later release of a shared object (users, crash dump, pack manager) tests this flag, so
    // it is set together with the Engine pointer.
    OwnsGlobals = true;
    Engine = this;
    // The fids read object-file headers through the object-file reader; the
    // hook is a plain function, valid for the whole process.
    SystemArchiveNod_InstallHooks();
    InstallFolderHooks(this);
    SystemUsers_Create();
}

CSystemEngine::~CSystemEngine()
{
    // The frame call, the monitor and the pack manager go first, while the roots they might still
    // use exist.
    OnEngineRemoved();
    if (OwnsGlobals)
        SystemUsers_Destroy();
    delete SideRecord;
    SideRecord = nullptr;
    if (FidFactory)
        FidFactory->Delete(1);
    FidFactory = nullptr;

    // The contents of every root first (a fid of one tree may be the alias of
    // one in another), then the table that pointed into them, then the roots.
    for (CSystemFids* root : Roots)
        if (root)
            root->DeleteContents();
    ClearResourceTable();
    for (u32 i = 0; i < SystemFidRoot_Count; i++)
        DeleteRoot(i);
    // A folder deleted along with its root has already been set to null by OnDependencyDestroyed,
    // so this touches only folders that are still alive, such as a game data folder outside the
    // roots.
    Unwatch(GameDataFolder);
    Unwatch(MemoryFolder);
    GameDataFolder = nullptr;
    MemoryFolder = nullptr;

    // The hook stays in place until the roots are gone, so that nods destroyed with them are still
    // detached from their fids.
    if (CMwNod_GetDestroyHookOwner() == this)
        CMwNod_SetDestroyHook(nullptr, nullptr);
    RemoveFolderHooks(this);
    if (Engine == this)
        Engine = nullptr;
}

MW_DEFINE_CLASS(CSystemEngine, SystemClassId_Engine, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CSystemEngine);

// Clears whatever the engine watches: resource slots, game data folder and memory folder. The
// table keeps its size, so the other resource indices stay valid and the emptied slot simply
// yields null.
void CSystemEngine::OnDependencyDestroyed(CMwNod* nod)
{
    // The nod is being destroyed, its fid or folder part already gone: it is
    // only compared by address.
    const void* gone = nod;
    for (CSystemFid*& fid : ResourceFids)
        if (static_cast<const void*>(fid) == gone)
            fid = nullptr;
    if (static_cast<const void*>(GameDataFolder) == gone)
        GameDataFolder = nullptr;
    if (static_cast<const void*>(MemoryFolder) == gone)
        MemoryFolder = nullptr;
}

void CSystemEngine::Shutdown()
{
    OnEngineRemoved();
}

void CSystemEngine::Start()
{
    OnEngineAdded();
}

void CSystemEngine::CreateByClassId(u32 classId, CMwNod** out)
{
    CreateNodByClassId(classId, out);
}

// Reached from Shutdown and again from the destructor, so each step must bear being repeated:
// PackManager is nulled after its destruction and StopFrameCalls accepts members that are already
// empty.
void CSystemEngine::OnEngineRemoved()
{
    if (OwnsGlobals)
        SystemCrashDump_Uninstall();
    if (OwnsGlobals && PackManager)
    {
        if (PackManagerHooks.Destroy)
            PackManagerHooks.Destroy(PackManager);
        PackManager = nullptr;
    }
    StopFrameCalls();
}

// Leaves both members empty, which is what lets a later OnEngineAdded create the call and the
// monitor anew.
void CSystemEngine::StopFrameCalls()
{
    if (CMwCmdFastCall* call = static_cast<CMwCmdFastCall*>(SynchUpdateCall.Get()))
    {
        // The call must never reach the engine again, even from a buffer that
        // still lists it.
        call->Target = nullptr;
        call->Uninstall();
    }
    SynchUpdateCall.Set(nullptr);
    if (MemoryMonitor)
        MemoryMonitor->Delete(1);
    MemoryMonitor = nullptr;
}

// Each part is guarded by its own test, so a second Start adds no second frame call, monitor or
// pack manager.
void CSystemEngine::OnEngineAdded()
{
    if (SystemEngine_WithFrameCalls && !SynchUpdateCall)
    {
        CMwCmdFastCall* call = CMwCmdFastCall_Create(
            this, &MwCmdFastCall_Thunk<CSystemEngine, &CSystemEngine::SynchUpdate>, SystemEngine_FrameBufferIndex);
        SynchUpdateCall.Set(call);
        call->Install();
    }
    if (SystemEngine_WithFrameCalls && !MemoryMonitor)
    {
        MemoryMonitor = new CSystemMemoryMonitor();
        MemoryMonitor->Start();
    }
    // The Create hook is consulted here and nowhere else; without it the pack manager stays null
    // and its users skip their step.
    if (OwnsGlobals && !PackManager && PackManagerHooks.Create)
        PackManager = PackManagerHooks.Create();
    if (OwnsGlobals)
        SystemCrashDump_Install();

    // OnEngineRemoved does not touch the roots, so after a shutdown and a new start the temporary
    // root is found here and MemoryFolder is left as it was.
    if (Roots[SystemFidRoot_Temp])
        return;
    CSystemFidsDrive* temp = new CSystemFidsDrive();
    temp->SetDirName(Wide(SystemEngine_TempDriveName).GetView());
    SetRoot(SystemFidRoot_Temp, temp);
    CSystemFids* memory = temp->CreateFolderByPath(Wide(SystemEngine_MemoryFolderName).GetView(), nullptr, false);
    // Watch and Unwatch are paired around each change of the pointer, so that the engine is not
    // left registered on a folder it no longer refers to.
    Unwatch(MemoryFolder);
    MemoryFolder = memory;
    Watch(MemoryFolder);
}

void CSystemEngine::CreateNodByClassId(u32 classId, CMwNod** out)
{
    // Nods are created through the class registry; nothing should come here.
    (void)classId;
    (void)out;
    ClassicAssert_Fail("source\\SystemEngine", __LINE__, "dead code (2015-09-25) still in use...");
}

// Called through the fast call installed by OnEngineAdded, and also offered as an action in the
// member table below.
void CSystemEngine::SynchUpdate()
{
    CClassicProfilerScope scope("CSystemEngine::SynchUpdate");
    CSystemFile::UpdateAsyncIO();
    SystemUsers_Update();
}

// Roots.

void CSystemEngine::DeleteRoot(u32 index)
{
    // The index is not tested here: SetRoot checks it and the destructor's loop stays below
    // SystemFidRoot_Count.
    CSystemFids* root = Roots[index];
    if (!root)
        return;
    // The slot is emptied before the deletion starts, so a lookup made while the contents are
    // being destroyed no longer finds this root.
    Roots[index] = nullptr;
    root->DeleteContents();
    // The table refers to fids below this root, so it goes before the root object itself.
    if (index == SystemFidRoot_Resource)
        ClearResourceTable();
    root->Delete(1);
}

// The engine takes ownership of the drive and deletes the one it replaces; a null drive just
// empties the slot. Passing the drive already installed must do nothing, since DeleteRoot would
// otherwise destroy the very object being set.
void CSystemEngine::SetRoot(u32 index, CSystemFids* drive)
{
    if (index >= SystemFidRoot_Count || drive == Roots[index])
        return;
    DeleteRoot(index);
    Roots[index] = drive;
    if (index == SystemFidRoot_Resource && drive)
        BuildResourceTable();
}

CSystemFids* CSystemEngine::SetRootFolder(u32 index, const CFastStringIntView& diskPath)
{
    // Checked before the drive is allocated: SetRoot ignores a bad index and would not take
    // ownership of the new drive.
    if (index >= SystemFidRoot_Count || diskPath.IsEmpty())
        return nullptr;
    CSystemFidsDrive* drive = new CSystemFidsDrive();
    drive->SetDirName(diskPath);
    SetRoot(index, drive);
    return drive;
}

// Finds the first root, in index order, whose name begins the path, and returns the remainder in
// rest. A path starting with ':' is compared with the root names, any other with the roots' full
// folder names. For a root whose full name is "C:\Game\", the path "c:\game\Config\a.txt" gives
// "Config\a.txt" before normalising. If one root lies inside another, the lower index wins.
bool CSystemEngine::SplitRootPath(const CFastStringIntView& path, CSystemFids** root, CFastStringInt& rest) const
{
    *root = nullptr;
    rest.Clear();
    const bool byRootName = path.StartsWithChar(':');
    CFastStringIntView text = path;
    // One leading backslash is dropped here and from each prefix below, so the two sides match
    // whether or not either has it.
    if (text.StartsWithChar('\\'))
        text = CFastStringIntView(text.Text + 1, text.Length - 1);
    CFastStringInt name;
    for (u32 i = 0; i < SystemFidRoot_Count; i++)
    {
        if (!Roots[i])
            continue;
        if (byRootName)
            name = Wide(SystemEngine_RootNames[i]);
        else
            Roots[i]->GetFullName(name, false);
        CFastStringIntView prefix = name.GetView();
        if (prefix.StartsWithChar('\\'))
            prefix = CFastStringIntView(prefix.Text + 1, prefix.Length - 1);
        // The length test comes first because the view built after it covers prefix.Length
        // characters of text.
        if (prefix.Length > text.Length ||
            !CFastStringIntView(text.Text, prefix.Length).IsEqualNoCase(prefix.Text, prefix.Length))
            continue;
        rest.Set(text.Text + prefix.Length, text.Length - prefix.Length);
        // A rest that cannot be normalised (too long) names no file; taking the
        // root alone for it would turn it into the root folder.
        if (!SystemPath_NormalizeFolder(rest, false))
        {
            rest.Clear();
            return false;
        }
        *root = Roots[i];
        return true;
    }
    return false;
}

namespace
{

// The folder a lookup runs in and the path relative to it.
struct SRootedPath
{
    // Path may be a view into Rest, so the struct must stay where it was filled for as long as
    // Path is used; a copy's Path would still view the first object's text.
    CSystemFids* Folder = nullptr;
    CFastStringInt Rest;
    CFastStringIntView Path;
};

// With a folder given, the path is taken as relative to it and is not compared with the roots.
// Otherwise out is filled in place, which keeps Path valid as a view of out.Rest.
bool ResolveFolder(const CSystemEngine& engine, CSystemFids* folder, const CFastStringIntView& path, SRootedPath& out)
{
    if (folder)
    {
        out.Folder = folder;
        out.Path = path;
        return true;
    }
    if (!engine.SplitRootPath(path, &out.Folder, out.Rest))
        return false;
    out.Path = out.Rest.GetView();
    return true;
}

} // namespace

// The result is null when no folder is given and the path lies below none of the roots, even with
// create set: a lookup never makes a root.
CSystemFid* CSystemEngine::GetFidByPath(CSystemFids* folder, const CFastStringIntView& path, bool create)
{
    SRootedPath at;
    return ResolveFolder(*this, folder, path, at) ? at.Folder->GetFidByPath(at.Path, create) : nullptr;
}

CSystemFid* CSystemEngine::FindFidByStem(CSystemFids* folder, const CFastStringIntView& path, u32 classId,
                                         bool* ambiguous)
{
    bool localAmbiguous = false;
    // From here on the pointer is valid, so the flag can be reset even if the path fails to
    // resolve, and a caller never reads an old value.
    if (!ambiguous)
        ambiguous = &localAmbiguous;
    *ambiguous = false;
    SRootedPath at;
    return ResolveFolder(*this, folder, path, at) ? at.Folder->FindFidByStem(at.Path, classId, ambiguous) : nullptr;
}

CSystemFids* CSystemEngine::GetFolderByPath(CSystemFids* folder, const CFastStringIntView& path, bool create)
{
    SRootedPath at;
    return ResolveFolder(*this, folder, path, at) ? at.Folder->GetFolderByPath(at.Path, create) : nullptr;
}

CSystemFid* CSystemEngine::CreateFidByPath(CSystemFids* folder, const CFastStringIntView& path, u32* createdCount,
                                           bool setCase)
{
    // Zeroed before the path is resolved, so a path below no root reports 0 created instead of the
    // caller's old value.
    if (createdCount)
        *createdCount = 0;
    SRootedPath at;
    return ResolveFolder(*this, folder, path, at) ? at.Folder->CreateFidByPath(at.Path, createdCount, setCase)
                                                   : nullptr;
}

CSystemFids* CSystemEngine::CreateFolderByPath(CSystemFids* folder, const CFastStringIntView& path,
                                               u32* createdCount, bool setCase)
{
    if (createdCount)
        *createdCount = 0;
    SRootedPath at;
    return ResolveFolder(*this, folder, path, at) ? at.Folder->CreateFolderByPath(at.Path, createdCount, setCase)
                                                   : nullptr;
}

// Folder accessors.

const char* CSystemEngine::GetRootName(const CSystemFids* folder) const
{
    // Only a root itself has a name here; a folder somewhere below a root gets the unknown name.
    if (!folder)
        return SystemEngine_NullRootName;
    for (u32 i = 0; i < SystemFidRoot_Count; i++)
        if (Roots[i] == folder)
            return SystemEngine_RootNames[i];
    return SystemEngine_UnknownRootName;
}

void CSystemEngine::SetGameDataFolder(CSystemFids* folder)
{
    if (folder == GameDataFolder)
        return;
    // The folder is watched, not owned: its destruction resets the pointer, and replacing it
    // deletes nothing.
    Unwatch(GameDataFolder);
    GameDataFolder = folder;
    Watch(GameDataFolder);
}

CSystemFids* CSystemEngine::GetUserFids() const
{
    return Roots[SystemFidRoot_User] ? Roots[SystemFidRoot_User] : GameDataFolder;
}

// Falls back in steps: shared root, user root, game data folder, and null if none is set.
CSystemFids* CSystemEngine::GetSharedOrUserFids() const
{
    return Roots[SystemFidRoot_Shared] ? Roots[SystemFidRoot_Shared] : GetUserFids();
}

// With useShared the name is looked up directly in the shared folder (or its fallback), otherwise
// in the "Config\" folder below the user folder. Folder and fid are created only for
// SystemConfigFid_Create; the other kinds may return null.
CSystemFid* CSystemEngine::GetConfigFid(const CFastStringIntView& name, u32 kind, bool useShared)
{
    const bool create = kind == SystemConfigFid_Create;
    CSystemFids* folder = nullptr;
    if (useShared)
        folder = GetSharedOrUserFids();
    else if (CSystemFids* user = GetUserFids())
        folder = user->GetFolderByPath(Wide("Config\\").GetView(), create);
    CSystemFid* fid = nullptr;
    if (folder)
        fid = create ? folder->CreateFidByPath(name, nullptr, false) : folder->GetFidByPath(name, false);
    // The second candidate is looked up by the same name directly in the game data folder, without
    // "Config\".
    if (kind == SystemConfigFid_Newer && GameDataFolder)
        fid = CSystemFid_GetNewer(fid, GameDataFolder->GetFidByPath(name, false));
    return fid;
}

// Nods and fids.

void CSystemEngine::AttachNodToFid(CMwNod* nod, CSystemFid* fid)
{
    // Keeps the relation one to one. If N is on fid A and fid B holds M, attaching N to B first
    // takes N off A, then M off B, and then links N and B.
    if (!nod || !fid)
        return;
    // Both directions must agree before the work is skipped; a link present on one side alone is
    // taken apart and made again.
    if (nod->Fid == fid && fid->Nod == nod)
        return;
    if (nod->Fid)
        DetachNodFromFid(nod, nod->Fid);
    // Only one nod per fid: the one it held before loses its fid.
    if (fid->Nod && fid->Nod != nod)
        DetachNodFromFid(fid->Nod, fid);
    fid->LinkNod(nod);
}

// Unlike AttachNodToFid this never displaces a nod: a fid already in use is refused with false.
bool CSystemEngine::AttachNodToFreeFid(CMwNod* nod, CSystemFid* fid)
{
    if (!nod || !fid || fid->Nod)
        return false;
    AttachNodToFid(nod, fid);
    // A fid can have a parent without being listed in it, as BuildResourceTable shows by setting
    // Parent before the insertion.
    if (fid->Parent)
        fid->Parent->AddFidIfAbsent(fid);
    return true;
}

CMwNod* CSystemEngine::DetachNodFromFid(CMwNod* nod, CSystemFid* fid)
{
    if (!nod || !fid)
        return nod;
    // When the fid holds this nod, the fid undoes the link. When only the nod points to the fid,
    // just that pointer is cleared, and the nod the fid really holds is left alone.
    if (fid->Nod == nod)
        fid->UnlinkNod(nod);
    else if (nod->Fid == fid)
        nod->Fid = nullptr;
    return nod;
}

// Also the target of the destroy hook, which is how a nod being destroyed leaves its fid.
CMwNod* CSystemEngine::DetachNodFromItsFid(CMwNod* nod)
{
    return nod ? DetachNodFromFid(nod, nod->Fid) : nullptr;
}

CSystemFid* CSystemEngine::CreateFakeFid(CMwNod* nod, const CFastStringIntView& name)
{
    CSystemFids* temp = Roots[SystemFidRoot_Temp];
    if (!nod || !temp)
        return nullptr;
    CFastStringInt path = Wide("Fake\\");
    path.Append(name.Text, name.Length);
    CSystemFid* fid = temp->CreateFidByPath(path.GetView(), nullptr, false);
    if (!fid)
        return nullptr;
    // The class is recorded from the nod itself, since the fid was made from a name alone. Should
    // the fid already hold another nod, AttachNodToFid takes that one off.
    fid->ClassIdCache = nod->GetClassId();
    AttachNodToFid(nod, fid);
    return fid;
}

CSystemFid* CSystemEngine::GetNodFid(const CMwNod* nod) const
{
    if (!nod || !nod->Fid || !nod->Fid->IsDiskFile())
        return nullptr;
    return nod->Fid;
}

void CSystemEngine::WriteFolderName(IClassicLog* sink, const CSystemFids* folder) const
{
    if (!sink || !folder)
        return;
    CFastStringInt name;
    folder->GetFullName(name, false);
    CFastString text;
    name.GetUtf8(text, false);
    sink->Write(text.GetText(), text.GetLength());
}

// Memory fids.

CSystemFid* CSystemEngine::CreateMemoryFid(CClassicBufferMemory* buffer)
{
    if (!buffer || !MemoryFolder || !FidFactory)
        return nullptr;
    CSystemFid* fid = FidFactory->NewMemoryFid();
    if (!fid)
        return nullptr;
    // The factory returns the base type, so the class is checked before the cast.
    if (fid->IsA(SystemClassId_FidMemory))
        static_cast<CSystemFidMemory*>(fid)->AttachBuffer(buffer);
    MemoryFolder->AddFid(fid);
    return fid;
}

CSystemFid* CSystemEngine::FindMemoryFid(const CClassicBufferMemory* buffer) const
{
    if (!buffer || !MemoryFolder)
        return nullptr;
    // A buffer is recognised by its address, not its contents, and the search is linear in the
    // number of fids in the folder.
    for (CSystemFid* fid : MemoryFolder->Leaves)
        if (SystemFidLoaderMem_GetBuffer(fid) == buffer)
            return fid;
    return nullptr;
}

bool CSystemEngine::ReleaseMemoryFid(const CClassicBufferMemory* buffer)
{
    CSystemFid* fid = FindMemoryFid(buffer);
    if (!fid)
        return false;
    // The fid leaves the folder and its nod before it is deleted, so neither is left pointing to
    // it. DetachNodFromFid accepts a fid without a nod.
    MemoryFolder->RemoveFid(fid);
    DetachNodFromFid(fid->Nod, fid);
    fid->Delete(1);
    return true;
}

CSystemFid* CSystemEngine::FindCanonicalFid(CSystemFid* fid) const
{
    if (!fid)
        return nullptr;
    constexpr u16 resource = SystemFidKind_File | SystemFidKind_Resource;
    // Both bits must be set to take the resource table; a fid with just one of them is searched
    // for in its parent.
    if ((fid->Kind & resource) == resource)
        return GetResourceFidOf(fid);
    return fid->Parent ? fid->Parent->FindSameLeaf(fid) : nullptr;
}

void CSystemEngine::DeleteFidIfUnused(CSystemFid* fid)
{
    SystemFids_DeleteFidIfUnused(fid);
}

// Resources.

void CSystemEngine::BuildResourceTable()
{
    ClearResourceTable();
    CSystemFids* root = Roots[SystemFidRoot_Resource];
    // Without a root or a factory the table stays empty, and the lookups then answer null because
    // every index is beyond its count.
    if (!root || !FidFactory || !ResourceFids.SetCount(SystemEngine_ResourceCount))
        return;
    // Slots without an entry in ResourceNames must read as null, both for the lookups and for
    // ClearResourceTable.
    ResourceFids.Fill(nullptr);
    for (const SResourceName& entry : ResourceNames)
    {
        CSystemFid* created = FidFactory->NewFileFidKind5();
        if (!created || !created->IsA(SystemClassId_FidFile))
        {
            if (created)
                created->Delete(1);
            continue;
        }
        CSystemFidFile* fid = static_cast<CSystemFidFile*>(created);
        // This index is the way back from the fid to its slot, used by GetResourceFidOf.
        fid->ResourceIndex = entry.Index;
        fid->Parent = root;
        // The name is a path below the root: placing the fid makes its folders.
        fid->FileName = Wide(entry.Name);
        fid->OnFileNameChanged();
        fid->InsertIntoTree(true);
        ResourceFids.Items[entry.Index] = fid;
        // If the fid is destroyed with its tree, OnDependencyDestroyed then empties the slot
        // instead of leaving a dangling pointer.
        Watch(fid);
    }
}

// Deletes no fid: they belong to the folder tree. Empty slots are fine because Unwatch skips null.
void CSystemEngine::ClearResourceTable()
{
    for (CSystemFid* fid : ResourceFids)
        Unwatch(fid);
    ResourceFids.Free();
}

CSystemFid* CSystemEngine::GetResourceFid(u32 code) const
{
    // Codes come from object files: an index beyond the table names nothing.
    const u32 index = code ^ SystemEngine_ResourceCodeBit;
    return index < ResourceFids.Count ? ResourceFids.Items[index] : nullptr;
}

CSystemFid* CSystemEngine::GetResourceFidOf(const CSystemFid* fid) const
{
    if (!fid || !fid->IsA(SystemClassId_FidFile))
        return nullptr;
    // The result can be another object than the argument, since any file fid carrying the same
    // index leads to the one in the table.
    const u32 index = static_cast<const CSystemFidFile*>(fid)->ResourceIndex;
    return index < ResourceFids.Count ? ResourceFids.Items[index] : nullptr;
}

CMwNod* CSystemEngine::GetResourceNod(u32 code) const
{
    CSystemFid* fid = GetResourceFid(code);
    return fid ? fid->Nod : nullptr;
}

void CSystemEngine::Watch(CMwNod* nod)
{
    if (nod)
        nod->AddDependant(this);
}

void CSystemEngine::Unwatch(CMwNod* nod)
{
    if (nod)
        nod->RemoveDependantIfPresent(this);
}

// Fid hooks.

void CSystemEngine::AddFidHook(const SSystemFidHook& hook)
{
    // Adding an equal hook again keeps it single but moves it to the end, where AskFidHooks asks
    // it first.
    RemoveHook(FidHooks, hook);
    FidHooks.Add(hook);
}

void CSystemEngine::RemoveFidHook(const SSystemFidHook& hook)
{
    RemoveHook(FidHooks, hook);
}

// Asks from the newest hook to the oldest and stops at the first that answers true. Entries
// lacking user data or a callback are passed over.
bool CSystemEngine::AskFidHooks(CSystemFid* fid)
{
    // A callback may register or remove hooks: each step reads the list anew.
    for (u32 i = FidHooks.Count; i-- > 0;)
    {
        if (i >= FidHooks.Count)
            continue;
        // Copied, because the callback may change the list and with it the memory this entry lives
        // in.
        const SSystemFidHook hook = FidHooks.Items[i];
        if (hook.UserData && hook.Callback && hook.Callback(hook.UserData, fid))
            return true;
    }
    return false;
}

// Error reports.

void CSystemEngine::ReportNodError(CMwNod* nod, const char* text, const char* prefix, bool addNewline)
{
    if (!ReportErrors)
        return;
    DoReportNodError(nullptr, nod, text, prefix, addNewline);
}

void CSystemEngine::ReportNodErrorF(CMwNod* nod, const CFastMsgArgs& message, const char* prefix, bool addNewline)
{
    // Tested here as well as in DoReportNodError, so that a disabled report does not pay for the
    // formatting.
    if (!ReportErrors)
        return;
    CFastStringInt formatted;
    FastStringInt_Format1(formatted, message);
    CFastString text;
    formatted.GetUtf8(text, false);
    DoReportNodError(nullptr, nod, text.GetText(), prefix, addNewline);
}

// Appends the quoted file of a nod and then ": ". A fid held inside another file gives both names,
// as in "a.pack", file "b.gbx": before the message. The nod must not be null; the caller checks
// it.
void CSystemEngine::AppendNodFileName(CFastString& text, CMwNod* nod)
{
    const bool isPackDesc = nod->IsA(SystemClassId_PackDesc);
    CSystemFid* fid = nullptr;
    if (nod->IsA(SystemClassId_FidFile))
        fid = static_cast<CSystemFid*>(nod);
    else if (isPackDesc)
    {
        CSystemFid* packFid = PackManagerHooks.GetPackDescFid ? PackManagerHooks.GetPackDescFid(nod) : nullptr;
        // A pack of the user's own folders is named by its description.
        CSystemFids* shared = GetSharedOrUserFids();
        // For a pack below the shared or user folder fid stays null, which leads to the
        // GetPackDescName branch further down.
        if (packFid && !(shared && shared->IsSameOrParentOf(packFid->Parent)))
            fid = packFid;
    }
    else
        fid = GetNodFid(nod);

    CSystemFidFile* container = fid ? fid->GetContainerFidFile() : nullptr;
    CFastStringInt name;
    if (container)
    {
        // Tries the names in order: relative to the user folder, then the one known to the pack
        // manager, and last the full name. Each is asked for only if the one before failed.
        if (!container->GetRelativeName(name, GetUserFids()) &&
            !(PackManager && PackManagerHooks.GetKnownName &&
              PackManagerHooks.GetKnownName(PackManager, container, name)))
            container->GetFullName(name, true, false);
        AppendText(text, "\"");
        AppendWide(text, name);
        AppendText(text, "\"");
        if (container != fid)
        {
            AppendText(text, ", file \"");
            if (const CFastStringInt* fileName = CSystemFid_GetFileName(fid))
                AppendWide(text, *fileName);
            AppendText(text, "\"");
        }
    }
    else if (isPackDesc && PackManagerHooks.GetPackDescName)
    {
        PackManagerHooks.GetPackDescName(nod, name);
        AppendText(text, "\"");
        AppendWide(text, name);
        AppendText(text, "\"");
    }
    AppendText(text, ": ");
}

void CSystemEngine::DoReportNodError(const char* context, CMwNod* nod, const char* text, const char* prefix,
                                     bool addNewline)
{
    // AppendNodFileName makes names relative to the user folder, so nothing is reported until
    // there is one.
    if (!ReportErrors || !GetUserFids())
        return;
    CFastString& message = ErrorReportBuffer;
    message.Clear();
    // The parts follow in a fixed order: prefix, file, context, text, line end. Prefix "Error",
    // file "a.x" and text "bad" give Error "a.x": bad and a line end.
    if (prefix)
    {
        AppendText(message, prefix);
        AppendText(message, " ");
    }
    if (nod)
        AppendNodFileName(message, nod);
    if (context)
    {
        AppendText(message, context);
        AppendText(message, ": ");
    }
    if (text)
        AppendText(message, text);
    if (addNewline)
        AppendText(message, "\r\n");
    // Only the message directly before counts: of A, A, B, A the listener gets A, B, A. Equal
    // lengths are required first, which also keeps memcmp within both texts.
    if (message.GetLength() == LastErrorReport.GetLength() &&
        std::memcmp(message.GetText(), LastErrorReport.GetText(), message.GetLength()) == 0)
        return;
    // Stored before the listener is called and even without one, so
    // SystemEngine_GetLastErrorReport already returns this text during the callback.
    LastErrorReport.Set(message.GetText(), message.GetLength());
    if (ErrorReportListener)
        ErrorReportListener->OnErrorReport(LastErrorReport.GetText(), LastErrorReport.GetLength());
}

// The member table.

namespace
{

constexpr u32 SystemEngine_SynchUpdateFlags = 0x2;

// Takes the entry by value and replaces its flags, so an entry built by the member macro can be
// adjusted and still be a constant.
constexpr CMwMemberInfo WithFlags(CMwMemberInfo info, u32 flags)
{
    info.Flags = flags;
    return info;
}

} // namespace

MW_BEGIN_MEMBERS(CSystemEngine)
    WithFlags(MW_MEMBER_ACTION(0, "SynchUpdate", SynchUpdate), SystemEngine_SynchUpdateFlags),
MW_END_MEMBERS(CSystemEngine);

// Globals.

CSystemEngine* SystemEngine_Get()
{
    return Engine;
}

// Gives null both for an empty holder and for a nod without a fid.
void CSystemFid_OfNod(CSystemFid*& out, const CMwNodRef& holder)
{
    // The holder's nod stays referenced while it is read.
    CMwNodRef nod(holder.Get());
    out = nod.Get() ? nod.Get()->Fid : nullptr;
}

CSystemPackManager* SystemEngine_GetPackManager()
{
    return PackManager;
}

// The hooks are copied, and a pack manager already made is not recreated; its later destruction
// uses whichever hooks are set then.
void SystemEngine_SetPackManagerHooks(const SSystemPackManagerHooks& hooks)
{
    PackManagerHooks = hooks;
}

void SystemEngine_ForgetFidInPackManager(CSystemFid* fid)
{
    if (PackManager && PackManagerHooks.ForgetFid && fid)
        PackManagerHooks.ForgetFid(PackManager, fid);
}

// The listener is not owned: it must be replaced or set to null before it is destroyed. Null stops
// the delivery, while the last report is still recorded.
void SystemEngine_SetErrorReportListener(ISystemErrorReportListener* listener)
{
    ErrorReportListener = listener;
}

ISystemErrorReportListener* SystemEngine_GetErrorReportListener()
{
    return ErrorReportListener;
}

// Refers to the global text, which the next different report overwrites; copy it to keep it.
const CFastString& SystemEngine_GetLastErrorReport()
{
    return LastErrorReport;
}

// Takes effect when an engine is constructed, so it must be called earlier. Both fields are read
// and then written back there.
void SystemEngine_SetDisplayGpuFields(u16* shaderModel, u8* shaderModelMinor1)
{
    DisplayShaderModel = shaderModel;
    DisplayShaderModelMinor1 = shaderModelMinor1;
}
