// CSystemArchiveNod: construction, the reference operations of the archive
// (nods, fids, folders by path), and what the load and save halves share. The
// load road is in SystemArchiveNodLoad.cpp, the save road in
// SystemArchiveNodSave.cpp.
#include "SystemArchiveNod.h"

#include <atomic>

#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "CorruptedLoadFromFidException.h"
#include "FastString.h"
#include "MwClassInfo.h"
#include "MwNod.h"
#include "SystemArchiveNodShared.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFids.h"
#include "SystemParametrization.h"
#include "SystemParametrizationRecorder.h"
#include "SystemPath.h"

namespace
{

SSystemArchiveNodXmlHooks XmlHooks;
SystemArchiveNodDependencyCollector DependencyCollector = nullptr;

// The fid's header as the fids' header cache needs it (ReadHeader).
bool ReadObjectHeader(CSystemFid* fid, CClassicBuffer* buffer)
{
    CSystemArchiveNod archive;
    archive.Fid = fid;
    archive.LoadMode = SystemLoadMode_HeaderOnly;
    archive.AttachBuffer(buffer);
    const bool ok = archive.ReadHeaderOnly();
    archive.DetachBuffer(false);
    return ok;
}

} // namespace

u32 SystemArchiveNod_ReadFailureHook()
{
    throw CCorruptedLoadFromFidException();
}

void SystemArchiveNod_InstallHooks()
{
    SystemFid_SetObjectHeaderReader(&ReadObjectHeader);
}

void SystemArchiveNod_SetXmlHooks(const SSystemArchiveNodXmlHooks& hooks)
{
    XmlHooks = hooks;
}

void SystemArchiveNod_SetDependencyCollector(SystemArchiveNodDependencyCollector collector)
{
    DependencyCollector = collector;
}

SystemArchiveNodDependencyCollector SystemArchiveNod_GetDependencyCollector()
{
    return DependencyCollector;
}

const SSystemArchiveNodXmlHooks& SystemArchiveNod_GetXmlHooks()
{
    return XmlHooks;
}

// Construction.

CSystemArchiveNod::CSystemArchiveNod()
{
    FilterR = 1;
    // A damaged number of a text file fails its load rather than becoming a
    // value (a wrapped count, an index of another nod).
    StrictNumbers = 1;
    SystemArchiveNod_InstallHooks();
}

CSystemArchiveNod::~CSystemArchiveNod()
{
    DropHolds();
    Held.Free();
    HeldMadeHere.Free();
    KeepNodeTable();
    DropBodyBuffer();
    delete Recorder;
    Recorder = nullptr;
}

// The node table of the last load or save, kept per thread for the next one:
// a large file's table is a large block, which would otherwise be allocated
// and faulted in again by every load and save.
namespace
{
thread_local CFastBuffer<SSystemArchiveNode> KeptNodeTable;
} // namespace

void CSystemArchiveNod::TakeKeptNodeTable()
{
    if (Nodes.Capacity == 0 && KeptNodeTable.Capacity)
        Nodes.MoveFrom(KeptNodeTable);
    Nodes.Clear();
}

void CSystemArchiveNod::KeepNodeTable()
{
    if (Nodes.Capacity <= KeptNodeTable.Capacity || Nodes.Capacity > 2 * SystemObjectFile_MaxNodeCount)
        return;
    Nodes.Clear();
    KeptNodeTable.MoveFrom(Nodes);
}

void CSystemArchiveNod::DropBodyBuffer()
{
    if (BodyBufferPooled)
        SystemArchiveNod_GiveBackSaveBuffer(BodyBuffer);
    else
        delete BodyBuffer;
    BodyBuffer = nullptr;
    BodyBufferPooled = 0;
}

// Nods.

void CSystemArchiveNod::DoNodPtr(CMwNod** nod)
{
    if (IsWriting)
    {
        WriteNodReference(*nod);
        return;
    }
    *nod = ReadNodReference();
}

namespace
{

// The one save at a time that keeps its node indexes on the nods themselves
// (a nested save, or one on another thread, uses its own map instead, so that
// no note of a save under way is overwritten).
std::atomic<const CSystemArchiveNod*> IndexNoteOwner{nullptr};

} // namespace

CSystemArchiveNod::CNodeIndexScope::CNodeIndexScope(CSystemArchiveNod* archive) : Archive(archive)
{
    const CSystemArchiveNod* none = nullptr;
    archive->NotesIndexes = IndexNoteOwner.compare_exchange_strong(none, archive) ? 1 : 0;
    archive->NodeIndexByPointer.Clear();
}

CSystemArchiveNod::CNodeIndexScope::~CNodeIndexScope()
{
    if (Archive->NotesIndexes)
        IndexNoteOwner.store(nullptr);
    Archive->NotesIndexes = 0;
}

namespace
{

// A nod's entry in the table of a save, filled where it lies: an entry made
// aside and copied in would be read back before its own stores had landed,
// once per nod of the save.
void FillNodeEntry(SSystemArchiveNode& entry, CMwNod* nod)
{
    entry.Nod = nod;
    entry.BodyPosition = 0;
    entry.Release = 0;
    entry.Filled = 0;
    entry.IsFid = 0;
}

// The index and the class id that open an embedded nod; the nod's data starts
// after the index. Every nod of a save passes here, so the binary form over
// memory takes both in one step.
void WriteEmbeddedHead(CClassicArchive* archive, SSystemArchiveNode& entry, u32 index, u32 classId)
{
    const u32 head[2] = {index, classId};
    if (archive->PutNat32sInPlace(head, 2))
    {
        entry.BodyPosition = archive->GetWritePosition() - 4;
        return;
    }
    archive->WriteNat32(index);
    entry.BodyPosition = archive->GetWritePosition();
    archive->WriteNatHex(classId);
}

// The nod's class id as CMwNod::GetClassId answers it for every class (the
// class pattern gives none an answer of its own): from its class info, one
// virtual call instead of two, once per nod of a save.
u32 ClassIdOf(const CMwNod* nod)
{
    const CMwClassInfo* info = nod->GetClassInfo();
    return info ? info->ClassId : MwClassId_None;
}

} // namespace

u32 CSystemArchiveNod::FindOrAddNodeEntry(CMwNod* nod, bool* added)
{
    if (NotesIndexes)
    {
        // The note is the nod's place in this table when the table says so;
        // anything else is a note of another save.
        const u32 noted = nod->ArchiveIndex;
        if (noted < Nodes.Count && Nodes.Items[noted].Nod == nod)
        {
            *added = false;
            return noted;
        }
        *added = true;
        const u32 index = Nodes.Count;
        nod->ArchiveIndex = index;
        // Every nod of a save is new here once: the common case, room in the
        // table, is filled without a call.
        if (index < Nodes.Capacity)
            FillNodeEntry(Nodes.Items[Nodes.Count++], nod);
        else
            AddNodeEntry(nod);
        return index;
    }
    // One lookup both finds a nod met before and places a new one.
    const u32 index = NodeIndexByPointer.FindOrAdd(nod, Nodes.Count, added);
    if (*added)
        AddNodeEntry(nod);
    return index;
}

void CSystemArchiveNod::AddNodeEntry(CMwNod* nod)
{
    SSystemArchiveNode* entry = Nodes.Count < Nodes.Capacity ? &Nodes.Items[Nodes.Count++] : Nodes.AddSlot();
    if (!entry)
    {
        WriteFailed = 1;
        return;
    }
    FillNodeEntry(*entry, nod);
}

void CSystemArchiveNod::WriteNodReference(CMwNod* nod)
{
    if (!nod)
    {
        WriteNat32(SystemObjectFile_NullIndex);
        return;
    }
    bool added = false;
    const u32 index = FindOrAddNodeEntry(nod, &added);
    // Met before, or no room for the entry (the save has failed already).
    if (!added || index >= Nodes.Count)
    {
        WriteNat32(index);
        return;
    }
    // A nod with a file of its own stays in that file, unless the save asks to
    // embed it; file nods and built-in resources never are.
    CSystemFid* own = nod->Fid;
    if (own && (nod->IsA(SystemObjectFile_PlugFileClassId) || (own->Kind & SystemFidKind_Resource) || !Embed))
    {
        WriteExternalNodReference(nod, index);
        return;
    }
    WriteEmbeddedHead(this, Nodes.Items[index], index, ClassIdOf(nod));
    // A chain deeper than a reader follows would make a file that cannot be
    // loaded: the save fails instead.
    CNestingScope nesting(this);
    if (!nesting.IsAllowed())
    {
        WriteFailed = 1;
        return;
    }
    nod->Archive(this);
}

// Apart from the embedded nods, which nearly every reference of a save is:
// their path keeps no external record on its stack.
[[gnu::noinline]] void CSystemArchiveNod::WriteExternalNodReference(CMwNod* nod, u32 index)
{
    WriteNat32(index);
    SSystemArchiveExternal external;
    external.Fid = UsesAliasesAsTheyAre() ? nod->Fid : nod->Fid->ResolveAlias();
    external.Nod = nod;
    external.NodeIndex = index;
    external.UseFile = 0;
    Externals.Add(external);
}

namespace
{

// False when the nod's class takes nothing from a set (see CMwClassInfo).
bool AppliesParametrization(const CMwNod* nod)
{
    const CMwClassInfo* info = nod->GetClassInfo();
    return !info || info->AppliesParametrization;
}

} // namespace

// Out of line, so that the writer's references, which pass through DoNodPtr
// as well, do not pay for the reader's set-up.
[[gnu::noinline]] CMwNod* CSystemArchiveNod::ReadNodReference()
{
    u32 index = 0;
    if (!ReadNat32(&index))
    {
        ReadFailed = 1;
        return nullptr;
    }
    if (index == SystemObjectFile_NullIndex)
        return nullptr;
    if (index >= Nodes.Count)
    {
        FailRead();
        return nullptr;
    }
    if (Nodes.Items[index].Filled)
    {
        // A fid read as a nod would be counted, and deleted with its last
        // reference while the folder tree still lists it.
        if (Nodes.Items[index].IsFid)
        {
            FailRead();
            return nullptr;
        }
        return Nodes.Items[index].Nod;
    }
    u32 classId = 0;
    if (!ReadNatHex(&classId))
    {
        ReadFailed = 1;
        return nullptr;
    }
    // A nod of a class that no class answers has a stream that cannot be
    // stepped over: nothing after it can be read.
    CMwNod* created = CreateNodOfClass(classId);
    if (!created)
    {
        FailRead();
        return nullptr;
    }
    SSystemArchiveNode& entry = Nodes.Items[index];
    entry.Nod = created;
    entry.Release = 1;
    entry.Filled = 1;
    created->RefCount++;
    HoldsBodyNods = 1;
    CNestingScope nesting(this);
    if (!nesting.IsAllowed())
    {
        FailRead();
        return created;
    }
    if (created->Archive(this) != 0)
    {
        FailRead();
        return created;
    }
    // A load under a set gives each new nod the set at once (a class that
    // takes nothing from it is not asked).
    if (Recorder && AppliesParametrization(created))
        Recorder->ApplyToNod(created, *Parametrization);
    return created;
}

CMwNod* CSystemArchiveNod::CreateNodOfClass(u32 classId)
{
    if (classId != CreatedClassId || !CreateCreatedClass)
    {
        const CMwClassInfo* info = CMwEngineManager_FindClassInfo(classId);
        if (!info || !info->Create)
            return nullptr;
        CreatedClassId = classId;
        CreateCreatedClass = info->Create;
    }
    return CreateCreatedClass();
}

// Fids.

void CSystemArchiveNod::DoFid(CSystemFid** fid)
{
    if (IsWriting)
    {
        if (!*fid)
        {
            WriteNat32(SystemObjectFile_NullIndex);
            return;
        }
        CSystemFid* used = UsesAliasesAsTheyAre() ? *fid : (*fid)->ResolveAlias();
        bool added = false;
        const u32 index = FindOrAddNodeEntry(used, &added);
        if (!added)
        {
            WriteNat32(index);
            return;
        }
        SSystemArchiveExternal external;
        external.Fid = used;
        external.NodeIndex = index;
        external.UseFile = 1;
        Externals.Add(external);
        WriteNat32(index);
        return;
    }
    *fid = nullptr;
    u32 index = 0;
    if (!ReadNat32(&index))
    {
        ReadFailed = 1;
        return;
    }
    if (index == SystemObjectFile_NullIndex)
        return;
    // Only an entry that a use-file record filled holds a fid; anything else
    // would hand a nod of another class to code that takes it for a fid.
    if (index >= Nodes.Count || !Nodes.Items[index].Filled || !Nodes.Items[index].IsFid)
    {
        FailRead();
        return;
    }
    CSystemFid* found = static_cast<CSystemFid*>(Nodes.Items[index].Nod);
    *fid = found ? found->ResolveAlias() : nullptr;
}

// Folders by path.

void CSystemArchiveNod::DoFolderByPath(CSystemFids** folder, u32 arg1, u32 arg2, u32)
{
    DoFolderByPathFrom(folder, nullptr, arg1 != 0, arg2 != 0);
}

void CSystemArchiveNod::DoFolderByPathFrom(CSystemFids** folder, CSystemFids* base, bool isDependency, bool redirect)
{
    if (!base)
        base = SystemArchiveNod_GetGameDataFolder();
    if (IsWriting)
    {
        CFastStringInt path;
        if (!*folder || !base || !(*folder)->GetRelativeName(path, base))
            path.Clear();
        WriteStringInt(path);
    }
    else
    {
        CFastStringInt path;
        *folder = nullptr;
        if (!ReadStringInt(&path))
        {
            ReadFailed = 1;
            return;
        }
        if (path.GetLength() == 0)
            return;
        // A path from a file is walked component by component: none may climb
        // out of the folder it is relative to.
        if (!SystemArchiveNod_IsSafeRelativePath(path.GetView()))
        {
            FailRead();
            return;
        }
        // A path that normalises to nothing names the base itself, which is
        // written as the empty path: it reads as no folder, as that does.
        if (base)
            *folder = base->CreateFolderByPath(path.GetView(), nullptr, false);
        if (*folder == base)
            *folder = nullptr;
    }
    if (isDependency && *folder && Dependencies.IndexOf(*folder) == 0xFFFFFFFFu)
        Dependencies.Add(*folder);
    // The file's dependency stays the folder it names; what its content reads
    // is the folder the current set puts in its place.
    if (!IsWriting && redirect && *folder && Recorder)
    {
        CSystemFids* replaced = *folder;
        Parametrization->ResolveFolderRedirect(*folder, &replaced, &Recorder->Set, 0);
        if (replaced)
            *folder = replaced;
    }
}

bool CSystemArchiveNod::GetSourceName(CFastStringInt& name)
{
    name.Clear();
    if (!Fid || !Fid->IsA(SystemClassId_FidFile))
        return false;
    Fid->GetFullName(name, false, false);
    return true;
}

void CSystemArchiveNod::FailRead()
{
    ReadFailed = 1;
    ClassicArchive_OnReadFailure();
}

// A hold is one count that no release can take away (the count is moved by
// hand, not by AddRef and Release): the nod cannot be deleted by a release
// while it is held, and giving the hold back never deletes it.
void CSystemArchiveNod::Hold(CMwNod* nod, bool madeHere)
{
    CFastBuffer<CMwNod*>& list = madeHere ? HeldMadeHere : Held;
    if (!nod || nod->RefCount >= MwNod_RefCountLimit - 1 || !list.Add(nod))
        return;
    nod->RefCount++;
}

void CSystemArchiveNod::DropHolds()
{
    // The nods this load made are alive: nothing but the load knows them yet,
    // and the hold kept every release from deleting them. Nods of others may
    // have been deleted by their owners meanwhile: the live set tells.
    auto dropMadeHere = [](CMwNod* nod) {
        if (nod->RefCount > 0 && nod->RefCount < MwNod_RefCountLimit)
            nod->RefCount--;
    };
    for (CMwNod* nod : HeldMadeHere)
        dropMadeHere(nod);
    HeldMadeHere.Clear();
    if (HoldsBodyNods)
        for (u32 i = 1; i < Nodes.Count; i++)
            if (Nodes.Items[i].Release && Nodes.Items[i].Nod)
                dropMadeHere(Nodes.Items[i].Nod);
    HoldsBodyNods = 0;
    for (CMwNod* nod : Held)
        if (CMwNod_IsValidNod(nod) && nod->RefCount > 0 && nod->RefCount < MwNod_RefCountLimit)
            nod->RefCount--;
    Held.Clear();
}

bool CSystemArchiveNod::UsesAliasesAsTheyAre() const
{
    return KeepAliases != 0 || CopyMode == SystemCopyMode_InProcess;
}

CSystemArchiveNod::CNestingScope::CNestingScope(CSystemArchiveNod* archive) : Archive(archive)
{
    Archive->NestingDepth++;
}

CSystemArchiveNod::CNestingScope::~CNestingScope()
{
    Archive->NestingDepth--;
}

bool CSystemArchiveNod::CNestingScope::IsAllowed() const
{
    return Archive->NestingDepth <= SystemObjectFile_MaxNestingDepth;
}

// What the two halves share.

CSystemFids* SystemArchiveNod_GetGameDataFolder()
{
    const CSystemEngine* engine = SystemEngine_Get();
    return engine ? engine->GetGameDataFolder() : nullptr;
}

void SystemArchiveNod_AttachNod(CMwNod* nod, CSystemFid* fid)
{
    if (!nod || !fid)
        return;
    if (nod->Fid && nod->Fid != fid)
        nod->Fid->UnlinkNod(nod);
    if (fid->Nod && fid->Nod != nod)
        fid->UnlinkNod(fid->Nod);
    fid->LinkNod(nod);
}

void SystemArchiveNod_DetachNod(CMwNod* nod)
{
    if (nod && nod->Fid)
        nod->Fid->UnlinkNod(nod);
}

void SystemArchiveNod_DeleteFidIfUnused(CSystemFid* fid)
{
    CSystemEngine* engine = SystemEngine_Get();
    if (engine)
        engine->DeleteFidIfUnused(fid);
    else
        SystemFids_DeleteFidIfUnused(fid);
}

CFastStringIntView SystemArchiveNod_GetFileName(const CSystemFid* fid)
{
    const CFastStringInt* name = fid ? CSystemFid_GetFileName(fid->ResolveAlias()) : nullptr;
    return name ? name->GetView() : CFastStringIntView();
}

void SystemArchiveNod_AppendFileName(CFastString& line, const CSystemFid* fid)
{
    const CFastStringInt* name = fid ? CSystemFid_GetFileName(fid->ResolveAlias()) : nullptr;
    if (name)
        line.AppendStringInt(*name);
}

bool SystemArchiveNod_IsSafeRelativePath(CFastStringIntView path)
{
    u32 start = 0;
    for (u32 i = 0; i <= path.Length; i++)
    {
        const bool end = i == path.Length;
        if (!end && path.Text[i] != '\\' && path.Text[i] != '/')
            continue;
        const u32 length = i - start;
        // Only the last separator may close an empty component ("a\b\").
        if (length == 0 ? !(end && start > 0) : !SystemPath_IsSafeName(CFastStringIntView(path.Text + start, length)))
            return false;
        start = i + 1;
    }
    return true;
}

bool SystemArchiveNod_NormalizePath(const CFastStringIntView& path, const CSystemFids* folder, CFastStringInt& out)
{
    out.Set(path.Text, path.Length, false);
    if (folder && !SystemPath_Normalize(out, SystemPathFlag_SubFolders | SystemPathFlag_NoDotPrefix))
        return false;
    return out.GetLength() != 0;
}

CSystemFid* SystemArchiveNod_FindOrCreateFid(const CFastStringIntView& path, CSystemFids* folder, bool* created)
{
    *created = false;
    CFastStringInt name;
    if (!SystemArchiveNod_NormalizePath(path, folder, name))
        return nullptr;
    CSystemEngine* engine = SystemEngine_Get();
    CSystemFid* fid = engine ? engine->GetFidByPath(folder, name.GetView(), false)
                             : (folder ? folder->GetFidByPath(name.GetView(), false) : nullptr);
    if (fid)
        return fid;
    fid = engine ? engine->CreateFidByPath(folder, name.GetView())
                 : (folder ? folder->CreateFidByPath(name.GetView(), nullptr, false) : nullptr);
    *created = fid != nullptr;
    return fid;
}
