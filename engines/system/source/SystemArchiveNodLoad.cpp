// CSystemArchiveNod, the load half: the load road from a fid (object files and
// media files), the header, the reference table with the resolution of the
// externals, and the body.
//
// Every load of an object file runs under the read-failure hook of
// CorruptedLoadFromFidException.h: the first failed read anywhere below (the
// archive, the chunk loop, an array, a check of this file) throws back to
// RunGuardedLoad, which deletes what the load built. The checks of this file
// also set ReadFailed, so a load fails even where some other hook was called.
#include "SystemArchiveNod.h"

#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "ClassicProfiler.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "CorruptedLoadFromFidException.h"
#include "FastString.h"
#include "MwClassId.h"
#include "MwCmdBufferCore.h"
#include "MwNod.h"
#include "PlugFileClassTable.h"
#include "SystemArchiveNodShared.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidFactory.h"
#include "SystemFidFile.h"
#include "SystemFidLoader.h"
#include "SystemFidLoaderMem.h"
#include "SystemFids.h"
#include "SystemNodWrapper.h"
#include "SystemParametrizationLoad.h"
#include "SystemParametrizationRecorder.h"
#include "SystemParametrizationStack.h"
#include "SystemPath.h"
#include "SystemResolveFidName.h"

#include <cstring>
#include <mutex>

namespace
{

bool IsMainThreadNow()
{
    const CClassicThreadContext* context = ClassicThreadContext_Get();
    return context && context->Info && context->Info->IsMainThread;
}

// "[Sys] Danger: ..." for a load off the main thread (the folder tree it
// touches is not locked).
void LogOutsideMainThread(const char* what, const CSystemFid* fid)
{
    CFastString line("[Sys] Danger: CSystemArchiveNod::DoLoadFromFid(");
    line.Append(what);
    line.Append(") called outside MainThread for \"");
    SystemArchiveNod_AppendFileName(line, fid);
    line.Append("\"");
    ClassicLog_LogLine(line.GetText());
}

void LogWrongFormat(const CSystemFid* fid)
{
    CFastString line("[Sys] Wrong .Hvk format : ");
    if (fid && fid->IsA(SystemClassId_FidFile))
    {
        CFastStringInt name;
        fid->GetFullName(name, false, false);
        line.AppendStringInt(name);
    }
    else
        line.Append("<fid not fidfile>");
    ClassicLog_LogLine(line.GetText());
}

// Our read-failure hook for one load, installed by the outermost load that
// finds none; a hook the caller installed stays in place (it may log, count or
// throw its own exception). Under such a hook a failed read may return, so the
// failures the archive layer counted during the load fail it as well.
class CReadFailureHookScope
{
public:
    CReadFailureHookScope()
    {
        const ClassicArchiveReadFailureHook previous = ClassicArchive_GetReadFailureHook();
        Installed = previous == nullptr;
        Foreign = previous != nullptr && previous != &SystemArchiveNod_ReadFailureHook;
        FailuresBefore = ClassicArchive_GetReadFailureCount();
        if (Installed)
            ClassicArchive_SetReadFailureHook(&SystemArchiveNod_ReadFailureHook);
    }
    ~CReadFailureHookScope()
    {
        if (Installed)
            ClassicArchive_SetReadFailureHook(nullptr);
    }
    CReadFailureHookScope(const CReadFailureHookScope&) = delete;
    CReadFailureHookScope& operator=(const CReadFailureHookScope&) = delete;

    bool FailedUnderForeignHook() const { return Foreign && ClassicArchive_GetReadFailureCount() != FailuresBefore; }

private:
    u32 FailuresBefore = 0;
    bool Installed = false;
    bool Foreign = false;
};

// Runs a read under the hook; a thrown failure is a false answer.
template <class Read>
bool RunUnderHook(Read&& read)
{
    CReadFailureHookScope hook;
    try
    {
        return read() && !hook.FailedUnderForeignHook();
    }
    catch (const CCorruptedLoadFromFidException&)
    {
        return false;
    }
}

// The decompression buffers of compressed bodies, process-wide. Loads may run
// on other threads too, so the pool takes a lock.
struct SDecompressPool
{
    ~SDecompressPool()
    {
        for (CClassicBufferMemory* buffer : Buffers)
            delete buffer;
    }
    std::mutex Lock;
    CFastBuffer<CClassicBufferMemory*> Buffers;
};
SDecompressPool DecompressPool;

class CDecompressBuffer
{
public:
    CDecompressBuffer()
    {
        {
            std::lock_guard<std::mutex> guard(DecompressPool.Lock);
            if (DecompressPool.Buffers.Count)
                Buffer = DecompressPool.Buffers.Items[--DecompressPool.Buffers.Count];
        }
        if (!Buffer)
        {
            Buffer = new CClassicBufferMemory();
            Buffer->Reserve(SystemObjectFile_DecompressReserveBytes);
        }
        Buffer->Reset();
    }
    ~CDecompressBuffer()
    {
        if (Buffer->Capacity >= SystemObjectFile_DecompressKeepLimit)
        {
            delete Buffer;
            return;
        }
        Buffer->Reset();
        std::lock_guard<std::mutex> guard(DecompressPool.Lock);
        if (!DecompressPool.Buffers.Add(Buffer))
            delete Buffer;
    }
    CDecompressBuffer(const CDecompressBuffer&) = delete;
    CDecompressBuffer& operator=(const CDecompressBuffer&) = delete;

    CClassicBufferMemory* Buffer = nullptr;
};

// The command-buffer core's high-frequency section around a long step.
class CHighFreqSection
{
public:
    CHighFreqSection() { MwCmdBufferCore_Get()->EnterHighFreqSection(1); }
    ~CHighFreqSection() { MwCmdBufferCore_Get()->LeaveHighFreqSection(); }
    CHighFreqSection(const CHighFreqSection&) = delete;
    CHighFreqSection& operator=(const CHighFreqSection&) = delete;
};

// A folder that holds the folder records of a reference table while they are
// read, deleted with whatever the merge left in it.
class CReadFolderHolder
{
public:
    CReadFolderHolder() : Folder(SystemFidFactory_CreateFolder(SystemFidFactory_GetCurrent())) {}
    ~CReadFolderHolder()
    {
        if (!Folder)
            return;
        Folder->DeleteContents();
        Folder->Delete(1);
    }
    CReadFolderHolder(const CReadFolderHolder&) = delete;
    CReadFolderHolder& operator=(const CReadFolderHolder&) = delete;

    CSystemFids* Folder;
};

// A fid that reads one external record's name; deleted unless kept.
class CReadFidHolder
{
public:
    explicit CReadFidHolder(CSystemFid* fid) : Fid(fid) {}
    ~CReadFidHolder()
    {
        if (Fid)
            Fid->Delete(1);
    }
    CReadFidHolder(const CReadFidHolder&) = delete;
    CReadFidHolder& operator=(const CReadFidHolder&) = delete;

    CSystemFid* Fid;
};

// A header chunk archive of the fid, handed back at the end of the scope.
class CHeaderChunkScope
{
public:
    CHeaderChunkScope(CSystemFid* fid, u32 chunkId) : Archive(fid->GetHeaderChunk(chunkId, false)) {}
    ~CHeaderChunkScope()
    {
        if (Archive)
            CSystemFid::ReleaseHeaderChunk(Archive);
    }
    CHeaderChunkScope(const CHeaderChunkScope&) = delete;
    CHeaderChunkScope& operator=(const CHeaderChunkScope&) = delete;

    CClassicArchive* Archive;
};

void CollectDepthFirst(const CFastBuffer<CSystemFids*>& folders, CFastBuffer<CSystemFids*>& out)
{
    for (CSystemFids* folder : folders)
    {
        out.Add(folder);
        CollectDepthFirst(folder->Trees, out);
    }
}

// The fid of folder that is the same file as probe (probe's Parent is set
// for the comparison only).
CSystemFid* FindCanonicalInFolder(CSystemFids* folder, CSystemFid* probe)
{
    probe->Parent = folder;
    CSystemFid* found = folder->FindSameLeaf(probe);
    probe->Parent = nullptr;
    return found;
}

CSystemFid* FindResourceFid(const CSystemFid* probe)
{
    const CSystemEngine* engine = SystemEngine_Get();
    if (!engine || !probe->IsA(SystemClassId_FidFile))
        return nullptr;
    const u32 index = static_cast<const CSystemFidFile*>(probe)->ResourceIndex;
    return index < SystemEngine_ResourceCount ? engine->GetResourceFid(SystemEngine_ResourceCodeBit | index) : nullptr;
}

const char* BodyScopeName(u32 classId)
{
    switch (classId)
    {
        case 0x03043000: return "ArchiveNod::LoadHvk_Body(Challenge)";
        case 0x03093000: return "ArchiveNod::LoadHvk_Body(ReplayRecord)";
        case 0x0309A000: return "ArchiveNod::LoadHvk_Body(ControlCard)";
        case 0x09005000: return "ArchiveNod::LoadHvk_Body(Solid1)";
        case 0x09011000: return "ArchiveNod::LoadHvk_Body(Bitmap)";
        case 0x09026000: return "ArchiveNod::LoadHvk_Body(ShaderApply)";
        case 0x09053000: return "ArchiveNod::LoadHvk_Body(GpuCompileCache)";
        case 0x090BB000: return "ArchiveNod::LoadHvk_Body(Solid2)";
        default: return "ArchiveNod::LoadHvk_Body(Other)";
    }
}

// The calling thread's pending log line (flushed with its next line).
void AppendPendingLine(const char* text, const CFastStringInt& name)
{
    CClassicThreadContext* context = ClassicThreadContext_Get();
    if (!context || !context->Info)
        return;
    CFastString& line = context->Info->Line;
    line.Append(text);
    line.AppendStringInt(name);
    line.Append("\r\n");
}

void AppendPendingLine(const char* text, const CSystemFid* fid)
{
    CFastStringInt name;
    if (fid && fid->IsA(SystemClassId_FidFile))
        fid->GetFullName(name, false, false);
    AppendPendingLine(text, name);
}

} // namespace

// The load road.

bool CSystemArchiveNod::LoadFromFidIfNeeded(CMwNod** out)
{
    *out = nullptr;
    if (!Fid || !(Fid->Kind & SystemFidKind_File))
        return false;
    // The file's content sees only the entries that apply to its class.
    if (!CSystemParametrization_GetCurrent()->HasActiveEntries())
        return DoLoadFromFid(out);
    CSystemParametrization_PushForClass(Fid->ResolveAlias()->GetClassIdCached());
    const bool loaded = DoLoadFromFid(out);
    CSystemParametrization_PopForClass();
    return loaded;
}

bool CSystemArchiveNod::DoLoadFromFid(CMwNod** out)
{
    *out = nullptr;
    if (!Fid)
        return false;
    {
        CClassicProfilerScope scope("ArchiveNod::LookupNod");
        const CSystemEngine* engine = SystemEngine_Get();
        CSystemFid* existing = engine ? engine->FindCanonicalFid(Fid) : nullptr;
        CMwNod* loaded = (existing ? existing : Fid)->GetNodForSet(CSystemParametrization_GetCurrent());
        if (loaded)
        {
            *out = loaded;
            return true;
        }
    }
    CSystemFidLoadingScope loading(Fid);
    CSystemFid* target = Fid->ResolveAlias();
    if (!SystemPath_IsHvkFile(SystemArchiveNod_GetFileName(target)))
        return ImportMedia(out);

    if (!IsMainThreadNow())
        LogOutsideMainThread("Hvk", target);
    CClassicProfilerScope scope("ArchiveNod::LoadHvk");
    CSystemFidLoader* loader = target->Loader;
    CClassicBuffer* stream = loader ? loader->Open(target, SystemFidOpen_Read, 0) : nullptr;
    if (!stream)
        return false;
    Source = target;
    AttachBuffer(stream);
    const bool loaded = RunGuardedLoad(out);
    DetachBuffer(false);
    loader->Close(target, stream);
    if (!loaded)
        return false;
    MwCmdBufferCore_Get()->PulseHighFreq(10);
    return true;
}

bool CSystemArchiveNod::LoadFromMemory(CMwNod** out)
{
    *out = nullptr;
    if (!Fid || !Fid->IsMemoryFile())
        return false;
    if (Fid->Nod)
    {
        *out = Fid->Nod;
        return true;
    }
    CClassicProfilerScope scope("ArchiveNod::LoadMemory");
    CClassicBufferMemory* memory = SystemFidLoaderMem_GetBuffer(Fid);
    if (!memory)
        return false;
    if (RewindMemory)
        memory->Rewind();
    Source = Fid;
    AttachBuffer(memory);
    const bool loaded = RunGuardedLoad(out);
    DetachBuffer(false);
    return loaded;
}

bool CSystemArchiveNod::RunGuardedLoad(CMwNod** out)
{
    ReadFailed = 0;
    const bool loaded = RunUnderHook([&] { return DoLoad(out) && !ReadFailed; });
    if (loaded)
    {
        DropHolds();
        // An external whose file the table named but that no reference of the
        // body took has no owner left.
        DeleteLoadedExternals();
        return true;
    }
    DeleteBuiltNods(Root);
    DeleteLoadedExternals();
    Root = nullptr;
    *out = nullptr;
    return false;
}

// The nods that nested loads read for this file go, once nothing holds them
// (after a failure the built nods that counted them are gone by now; after a
// success those the body took are counted); a nod that something else took
// meanwhile stays.
void CSystemArchiveNod::DeleteLoadedExternals()
{
    for (CMwNod* nod : LoadedExternals)
        if (CMwNod_IsValidNod(nod) && nod->RefCount == 0 && nod->DependantsIndex == 0)
        {
            SystemArchiveNod_DetachNod(nod);
            nod->Delete(1);
        }
    LoadedExternals.Clear();
}

// What the load built goes: the root and the nods the load created. First
// those that nothing holds, in creation order (the root first), so that a nod
// goes before those it owns and takes them along. The nods left then hold one
// another (a file can make nods refer to each other in cycles, which counting
// alone never frees, and a failed load hands none of them on): each is made
// to let go of what it refers to, while a hold of the load keeps all of them
// alive, and then they go the same way. What still stays is held from
// outside the load.
void CSystemArchiveNod::DeleteBuiltNods(CMwNod* root)
{
    if (root != ReadInto)
        SystemArchiveNod_DetachNod(root);
    DropHolds();
    CFastBuffer<CMwNod*> built;
    if (root && root != ReadInto)
        built.Add(root);
    for (u32 i = 1; i < Nodes.Count; i++)
    {
        SSystemArchiveNode& entry = Nodes.Items[i];
        CMwNod* nod = entry.Release ? entry.Nod : nullptr;
        entry.Nod = nullptr;
        if (nod && nod != root && nod != ReadInto)
            built.Add(nod);
    }
    DeleteFreeNods(built);
    CFastBuffer<CMwNod*> left;
    for (CMwNod* nod : built)
        if (CMwNod_IsValidNod(nod) && nod->RefCount < MwNod_RefCountLimit - 1 && left.Add(nod))
            nod->RefCount++;
    if (left.Count == 0)
        return;
    for (CMwNod* nod : left)
        DropArchivedReferences(nod);
    for (CMwNod* nod : left)
        nod->RefCount--;
    DeleteFreeNods(left);
}

void CSystemArchiveNod::DeleteFreeNods(const CFastBuffer<CMwNod*>& nods)
{
    for (CMwNod* nod : nods)
        if (CMwNod_IsValidNod(nod) && nod->RefCount == 0 && nod->DependantsIndex == 0)
        {
            SystemArchiveNod_DetachNod(nod);
            nod->Delete(1);
        }
}

namespace
{

// An archive whose references are all null: written as 0xFFFFFFFF, read as
// none, whatever the stream holds.
class CNoReferencesArchive : public CClassicArchive
{
public:
    void DoNodPtr(CMwNod** nod) override { DoNone(reinterpret_cast<void**>(nod)); }
    void DoFid(CSystemFid** fid) override { DoNone(reinterpret_cast<void**>(fid)); }
    void DoFolderByPath(CSystemFids** folder, u32, u32, u32) override { DoNone(reinterpret_cast<void**>(folder)); }

private:
    void DoNone(void** reference)
    {
        u32 none = 0xFFFFFFFFu;
        DoNat32(&none);
        if (!IsWriting)
            *reference = nullptr;
    }
};

// The chunk stream of a fresh nod of nod's class read into nod, with both
// chunk filters: what the streams carry goes back to its defaults, and every
// reference they carry reads as none, so that nod lets go of the nods it
// held through them. A read that fails stays inside: it only lets go of less.
void ReadDefaultStreamInto(CMwNod* nod, CMwNod* fresh, u32 filterR)
{
    CClassicBufferMemory memory;
    {
        CNoReferencesArchive writer;
        writer.AttachBuffer(&memory);
        writer.IsWriting = 1;
        writer.FilterR = filterR;
        fresh->Archive(&writer);
    }
    memory.Rewind();
    CNoReferencesArchive reader;
    reader.AttachBuffer(&memory);
    reader.FilterR = filterR;
    const CClassicArchiveContainedReads contained;
    try
    {
        nod->Archive(&reader);
    }
    catch (...)
    {
        // A reader that refuses the default content still dropped what it
        // replaced before it.
    }
}

} // namespace

void CSystemArchiveNod::DropArchivedReferences(CMwNod* nod)
{
    CMwNod* fresh = CMwNod_CreateByClassId(nod->GetClassId());
    if (!fresh)
        return;
    fresh->AddRef();
    for (u32 filterR : {0u, 1u})
        ReadDefaultStreamInto(nod, fresh, filterR);
    fresh->Release();
}

bool CSystemArchiveNod::DoLoad(CMwNod** out)
{
    IsWriting = 0;
    {
        CClassicProfilerScope scope(LoadMode == SystemLoadMode_Full ? "ArchiveNod::LoadHvk_Header"
                                                                    : "ArchiveNod::LoadHeader");
        if (!ReadHeader())
            return false;
    }
    if (LoadMode != SystemLoadMode_NoNods)
    {
        CMwNod* root = ReadInto;
        if (root && root->GetClassId() != ClassId)
            return false;
        const bool made = !root;
        if (!root)
            root = CMwNod_CreateByClassId(ClassId);
        if (!root)
            return false;
        Root = root;
        *out = root;
        Hold(root, made);
        AttachRootUnderCurrentSet(root);
    }
    {
        CClassicProfilerScope scope(LoadMode == SystemLoadMode_Full ? "ArchiveNod::LoadHvk_Ref"
                                                                    : "ArchiveNod::LoadRef");
        if (!ReadRefTable() || !ResolveExternals())
            return false;
    }
    FillExternalEntries();
    if ((LoadMode & SystemLoadMode_Full) && !ReadBody(Root))
        return false;
    if (LoadMode != SystemLoadMode_NoNods && !ReadFailed)
        FinishParametrization();
    return true;
}

void CSystemArchiveNod::AttachRootUnderCurrentSet(CMwNod* root)
{
    bool record = false;
    CSystemFid* holder = SystemParametrization_GetFidForLoad(Fid, root->GetClassId(), &record);
    SystemArchiveNod_AttachNod(root, holder ? holder : Fid);
    delete Recorder;
    Recorder = record ? new CSystemParamRecorder() : nullptr;
    Parametrization = record ? CSystemParametrization_GetCurrent() : nullptr;
}

void CSystemArchiveNod::FinishParametrization()
{
    // ReadInto (a clone into the same nod) keeps the nod's own fid: the load
    // speaks for Fid then.
    CSystemFid* loading = Root && Root->Fid ? Root->Fid : Fid;
    if (!Recorder)
    {
        if (loading && (loading->Kind & SystemFidKind_File))
            SystemParametrization_SetFidSet(loading, nullptr);
        return;
    }
    Recorder->ApplyToNod(Root, *Parametrization);
    Recorder->Finish(loading, ClassId, *Parametrization);
}

bool CSystemArchiveNod::ReadHeaderOnly()
{
    if (!Fid || !Buffer)
        return false;
    Source = Fid;
    ReadFailed = 0;
    return RunUnderHook([&] {
        IsWriting = 0;
        if (!ReadHeader())
            return false;
        if (LoadMode != SystemLoadMode_NoNods)
            return !ReadFailed;
        if (!ReadRefTable())
            return false;
        ReadDependencies();
        return !ReadFailed;
    });
}

// Media files: imported by their class.

bool CSystemArchiveNod::ImportMedia(CMwNod** out)
{
    CClassicProfilerScope scope("ArchiveNod::ImportMedia");
    CSystemFid* target = Fid->ResolveAlias();
    const u32 cachedClass = Fid->GetClassIdCached();
    if (SystemPath_EndsWith(SystemArchiveNod_GetFileName(target), ".hvk.xml") &&
        !(cachedClass != MwClassId_None && CMwClassId_IsA(cachedClass, SystemObjectFile_PlugFileClassId)))
    {
        const SSystemArchiveNodXmlHooks& xml = SystemArchiveNod_GetXmlHooks();
        CMwNod* nod = nullptr;
        if (!xml.Load || !xml.Load(Fid, &nod) || !nod)
            return false;
        // A wrapper document stands for the nod it wraps: that nod is the
        // file's content, the wrapper goes.
        nod = UnwrapLoadedNod(nod);
        if (!nod)
            return false;
        nod->OnArchiveLoaded();
        Root = nod;
        ClassId = nod->GetClassId();
        AttachRootUnderCurrentSet(nod);
        FinishParametrization();
        *out = nod;
        return true;
    }
    if (cachedClass == MwClassId_None)
        return false;
    CMwNod* nod = CMwNod_CreateByClassId(cachedClass);
    if (!nod)
        return false;
    // Classes that take no parametrization only point at their fid while they
    // import, and are attached to the plain fid afterwards.
    const bool plain = SystemParametrization_IsNonParametrizedClass(nod->GetClassId());
    Root = nod;
    ClassId = nod->GetClassId();
    if (plain)
        nod->Fid = Fid;
    else
    {
        if (!IsMainThreadNow())
            LogOutsideMainThread("Media", target);
        AttachRootUnderCurrentSet(nod);
    }
    const bool imported = nod->ImportFromFid(Fid);
    if (plain)
    {
        nod->Fid = nullptr;
        if (!Fid->Nod)
            SystemArchiveNod_AttachNod(nod, Fid);
    }
    if (!imported)
    {
        CSystemEngine* engine = SystemEngine_Get();
        const CSystemFids* user = engine ? engine->GetUserFids() : nullptr;
        if (user && user->IsSameOrParentOf(target->Parent))
            engine->ReportNodError(nod, "Failed to load.", "<file>", true);
        // A file nod may stand for its file with content of its own.
        if (nod->IsA(SystemObjectFile_PlugFileClassId) && CPlugFile_MakeFallbackContent(nod))
            return FinishMediaImport(nod, plain, out);
        SystemArchiveNod_DetachNod(nod);
        nod->Delete(1);
        Root = nullptr;
        return false;
    }
    return FinishMediaImport(nod, plain, out);
}

bool CSystemArchiveNod::FinishMediaImport(CMwNod* nod, bool plain, CMwNod** out)
{
    if (!plain)
        FinishParametrization();
    MwCmdBufferCore_Get()->PulseHighFreq(1);
    *out = nod;
    return true;
}

CMwNod* CSystemArchiveNod::UnwrapLoadedNod(CMwNod* nod)
{
    if (!nod->IsA(SystemClassId_NodWrapper))
        return nod;
    // The wrapper hands its nod over with one reference, which is ours to
    // drop: like every loaded nod, it is held by its fid alone.
    CMwNod* wrapped = static_cast<CSystemNodWrapper*>(nod)->TakeWrappedNod();
    SystemArchiveNod_DetachNod(nod);
    nod->Delete(1);
    if (wrapped && wrapped->RefCount > 0 && wrapped->RefCount < MwNod_RefCountLimit)
        wrapped->RefCount--;
    return wrapped;
}

// The header.

bool CSystemArchiveNod::ReadHeader()
{
    SSystemObjectFileHeaderStart start = {};
    if (!ReadData(&start, sizeof(start), false))
        return false;
    if (std::memcmp(start.Magic, SystemObjectFile_Magic, sizeof(start.Magic)) != 0)
    {
        LogWrongFormat(Fid);
        return false;
    }
    Version = u16(start.VersionLow | (start.VersionHigh << 8));
    if (Version < SystemObjectFile_VersionOldest || Version > SystemObjectFile_VersionNewest)
        return false;
    u8 letters[4] = {0, 0, 0, SystemObjectFile_LetterFilterE};
    const u32 letterCount = Version >= SystemObjectFile_VersionWithFilterLetter ? 4 : 3;
    if (!ReadData(letters, letterCount, false))
        return false;
    auto isOneOf = [](u8 letter, u8 a, u8 b) { return letter == a || letter == b; };
    const bool letterOk =
        isOneOf(letters[0], SystemObjectFile_LetterBinary, SystemObjectFile_LetterText) &&
        isOneOf(letters[1], SystemObjectFile_LetterCompressed, SystemObjectFile_LetterUncompressed) &&
        isOneOf(letters[2], SystemObjectFile_LetterCompressed, SystemObjectFile_LetterUncompressed) &&
        isOneOf(letters[3], SystemObjectFile_LetterFilterR, SystemObjectFile_LetterFilterE);
    if (!letterOk)
        return false;
    IsText = letters[0] == SystemObjectFile_LetterText ? 1 : 0;
    RefTableCompressed = letters[1] == SystemObjectFile_LetterCompressed ? 1 : 0;
    BodyCompressed = letters[2] == SystemObjectFile_LetterCompressed ? 1 : 0;
    FilterR = letters[3] == SystemObjectFile_LetterFilterR ? 1 : 0;
    if (!ReadNatHex(&ClassId))
        return false;
    if (Version >= SystemObjectFile_VersionWithHeaderChunks)
    {
        if (!ReadHeaderChunks())
            return false;
    }
    else
        Source->ClearHeader();
    u32 nodeCount = 0;
    if (!ReadNat32(&nodeCount))
        return false;
    // Entry 0 is the root: a table without it describes no file.
    if (nodeCount == 0 || nodeCount > SystemObjectFile_MaxNodeCount)
        return false;
    TakeKeptNodeTable();
    if (!Nodes.SetCount(nodeCount))
        return false;
    for (u32 i = 0; i < nodeCount; i++)
        Nodes.Items[i] = SSystemArchiveNode();
    Source->ClassIdCache = ClassId;
    Source->SetText(IsText);
    Source->SetCompressed(BodyCompressed);
    return true;
}

// H is a number of the archive's form, the list after it raw bytes in both
// forms: the fid reads it from this archive into its header cache.
bool CSystemArchiveNod::ReadHeaderChunks()
{
    return Source->ReadHeaderChunkList(this);
}

void CSystemArchiveNod::ReadDependencies()
{
    CSystemFids* gameData = SystemArchiveNod_GetGameDataFolder();
    CHeaderChunkScope chunk(Source, SystemFidHeader_DependencyChunkId);
    if (!chunk.Archive || !gameData)
        return;
    u32 count = 0;
    if (!chunk.Archive->ReadNat32(&count) || !chunk.Archive->CheckSizeRead(u64(count) * 4))
        return;
    for (u32 i = 0; i < count; i++)
    {
        CFastStringInt path;
        if (!chunk.Archive->ReadStringInt(&path))
            return;
        if (path.GetLength() == 0 || !SystemArchiveNod_IsSafeRelativePath(path.GetView()))
            continue;
        CSystemFids* folder = gameData->CreateFolderByPath(path.GetView(), nullptr, false);
        if (folder && Dependencies.IndexOf(folder) == 0xFFFFFFFFu)
            Dependencies.Add(folder);
    }
}

// The reference table.

bool CSystemArchiveNod::ReadRefTable()
{
    Externals.Clear();
    Folders.Clear();
    u32 count = 0;
    if (!ReadNat32(&count) || count >= SystemObjectFile_ExternalCountLimit)
        return false;
    if (count == 0)
        return true;
    u32 ancestorLevel = 0;
    if (!ReadNat32(&ancestorLevel) || ancestorLevel >= SystemObjectFile_AncestorLevelLimit)
        return false;
    CSystemFids* anchor = FindAnchorFolder(ancestorLevel);
    if (!anchor)
        return false;
    u32 folderCount = 0;
    if (!ReadNat32(&folderCount) || folderCount >= SystemObjectFile_FolderCountLimit)
        return false;
    if (!ReadFolderRecords(anchor, folderCount))
        return false;
    for (u32 i = 0; i < count; i++)
        if (!ReadExternal())
            return false;
    return true;
}

CSystemFids* CSystemArchiveNod::GetFileFolder() const
{
    const CSystemFid* file = Source ? Source : Fid;
    if (!file)
        return nullptr;
    if (file->IsMemoryFile())
        return TargetFolder ? TargetFolder : SystemArchiveNod_GetGameDataFolder();
    return file->Parent;
}

// The anchor is the folder the ancestor level climbs to from the file's own.
// It may not leave the tree the file was found in: the game data folder for
// a file below it, otherwise the file's root (so that the importer's outputs
// under ":user:\" find their references beside them). A level that climbs
// further, or past the top, falls back to that folder.
CSystemFids* CSystemArchiveNod::FindAnchorFolder(u32 ancestorLevel)
{
    CSystemFids* own = GetFileFolder();
    if (!own)
        return nullptr;
    CSystemFids* gameData = SystemArchiveNod_GetGameDataFolder();
    CSystemFids* limit = gameData && gameData->IsSameOrParentOf(own) ? gameData : own->GetRootFolder();
    if (!limit)
        return nullptr;
    CSystemFids* anchor = own->GetAncestor(ancestorLevel);
    if (!anchor || !limit->IsSameOrParentOf(anchor))
        anchor = limit;
    return anchor;
}

bool CSystemArchiveNod::ReadFolderRecords(CSystemFids* anchor, u32 count)
{
    Folders.Add(anchor);
    if (count == 0)
        return true;
    // Each record holds at least a name length and a sub-record count.
    if (!CheckSizeRead(u64(count) * (IsText ? 4 : 8)))
        return false;
    CReadFolderHolder holder;
    if (!holder.Folder)
        return false;
    for (u32 i = 0; i < count; i++)
    {
        CSystemFids* folder = SystemFidFactory_CreateFolder(SystemFidFactory_GetCurrent());
        if (!folder)
            return false;
        holder.Folder->AddFolder(folder);
        if (!folder->ArchiveTree(this, nullptr))
            return false;
    }
    // Numbered as read (depth first, a folder before its sub-folders), then
    // merged into the real tree: a read folder that matches an existing one
    // gives way to it.
    CFastBuffer<CSystemFids*> read;
    CollectDepthFirst(holder.Folder->Trees, read);
    anchor->MergeTrees(holder.Folder->Trees);
    for (CSystemFids* folder : read)
    {
        CMwNod* replacement = CSystemFids_GetReplacement(folder);
        Folders.Add(replacement ? static_cast<CSystemFids*>(replacement) : folder);
    }
    return true;
}

bool CSystemArchiveNod::ReadExternal()
{
    u32 flags = 0;
    if (!ReadNat32(&flags))
        return false;
    const u16 kind = u16((flags & SystemObjectFile_ExternalKindMask) & ~SystemObjectFile_ExternalIgnoredBit);
    // Only files of the folder tree can be named by a file: memory files and
    // the like have no name to read.
    if (!(kind & SystemFidKind_File))
    {
        FailRead();
        return false;
    }
    CReadFidHolder probe(SystemFidFactory_NewFileFid(SystemFidFactory_GetCurrent()));
    if (!probe.Fid)
        return false;
    probe.Fid->Kind = kind;
    // The name is refused by the fid when it could reach outside its folder.
    probe.Fid->ArchiveName(this);
    SSystemArchiveExternal external;
    if (!ReadNat32(&external.NodeIndex))
        return false;
    if (external.NodeIndex == 0 || external.NodeIndex >= Nodes.Count)
    {
        FailRead();
        return false;
    }
    if (Version >= SystemObjectFile_VersionWithUseFile)
    {
        if (!ReadBool(&external.UseFile))
            return false;
        external.UseFile = external.UseFile ? 1 : 0;
    }
    if (kind & SystemFidKind_Resource)
    {
        // A resource the engine does not have leaves the record without a fid.
        external.Fid = FindResourceFid(probe.Fid);
        Externals.Add(external);
        return true;
    }
    if (!ReadNat32(&external.FolderIndex))
        return false;
    // Also refuses a folder of the running process (0xFFFFFFFF and a handle):
    // an address read from a file is never used.
    const CFastStringInt* name = CSystemFid_GetFileName(probe.Fid);
    if (external.FolderIndex >= Folders.Count || !name || !SystemPath_IsSafeName(name->GetView()))
    {
        FailRead();
        return false;
    }
    CSystemFids* folder = Folders.Items[external.FolderIndex];
    external.Folder = folder;
    external.Fid = FindCanonicalInFolder(folder, probe.Fid);
    if (!external.Fid)
        external.Fid = folder->CreateFidByPath(name->GetView(), nullptr, false);
    if (!external.Fid)
    {
        FailRead();
        return false;
    }
    Externals.Add(external);
    return true;
}

// Each external that stands for a nod needs that nod: one already loaded is
// taken, otherwise (with LoadMode bit 2) the file is loaded by a nested
// archive. A needed nod that cannot be had fails the whole load.
bool CSystemArchiveNod::ResolveExternals()
{
    for (SSystemArchiveExternal& external : Externals)
        if (external.Fid && !ResolveExternal(external))
            return false;
    return true;
}

namespace
{

// The set a variant of an external was made for, current while that record is
// resolved (pushed without merge: the current set's own entries still win).
class CRecordSetScope
{
public:
    explicit CRecordSetScope(const CSystemFid* variant) { Push(variant); }
    ~CRecordSetScope() { Pop(); }
    CRecordSetScope(const CRecordSetScope&) = delete;
    CRecordSetScope& operator=(const CRecordSetScope&) = delete;

    void Replace(const CSystemFid* variant)
    {
        Pop();
        Push(variant);
    }

private:
    void Push(const CSystemFid* variant)
    {
        if (!variant)
            return;
        CSystemParametrization_PushCurrent(variant->ParamSet, false);
        Pushed = true;
    }
    void Pop()
    {
        if (Pushed)
            CSystemParametrization_PopCurrent();
        Pushed = false;
    }
    bool Pushed = false;
};

// The external's nod read by a nested load (LoadMode 7); the record then
// takes the fid the nod was attached to.
// A nod that the fid did not hold before joins loadedHere, so that a failure
// of the outer load can release it again.
bool LoadExternalNod(SSystemArchiveExternal& external, CSystemFid* fid, CFastBuffer<CMwNod*>& loadedHere)
{
    CSystemArchiveNod nested;
    nested.Fid = fid;
    nested.LoadMode = SystemLoadMode_Full;
    CMwNod* before = fid->GetNodForSet(CSystemParametrization_GetCurrent());
    CMwNod* loaded = nullptr;
    if (!nested.LoadFromFidIfNeeded(&loaded) || !loaded)
        return false;
    if (loaded != before && loadedHere.IndexOf(loaded) == 0xFFFFFFFFu)
        loadedHere.Add(loaded);
    external.Fid = loaded->Fid ? loaded->Fid : fid;
    return true;
}

} // namespace

bool CSystemArchiveNod::TakeResolvedExternal(SSystemArchiveExternal& external, CSystemFid* fid)
{
    if (external.UseFile)
    {
        external.Fid = fid;
        return true;
    }
    CMwNod* held = fid->GetNodForSet(CSystemParametrization_GetCurrent());
    if (!held)
        return false;
    external.Fid = held->Fid ? held->Fid : fid;
    return true;
}

bool CSystemArchiveNod::ResolveExternal(SSystemArchiveExternal& external)
{
    CSystemFid* original = external.Fid;
    CSystemFid* variant = original->FindVariant(CSystemParametrization_GetCurrent());
    CSystemFid* fid = variant ? variant : original;
    CRecordSetScope recordSet(variant);
    // A load under a set passes the file through the set's file redirects.
    CSystemFid* redirected = fid;
    if (Recorder)
    {
        CSystemParametrization_GetCurrent()->ResolveFileRedirect(fid, &redirected, &Recorder->Set, 0);
        if (!redirected)
            redirected = fid;
    }
    bool resolved = TakeResolvedExternal(external, redirected);
    if (!resolved && !(LoadMode & SystemLoadMode_LoadExternals))
    {
        // Left as it is: no nested load in this mode.
        external.Fid = redirected;
        resolved = true;
    }
    if (!resolved)
        resolved = LoadExternalNod(external, redirected, LoadedExternals);
    if (!resolved && redirected != fid)
    {
        // The redirected file gave nothing: the file the record names, under
        // the set of its own variant, with no second redirect.
        recordSet.Replace(fid);
        resolved = TakeResolvedExternal(external, fid) || LoadExternalNod(external, fid, LoadedExternals);
    }
    if (!resolved)
        return false;
    if (Recorder)
        Recorder->AddExternal(external.Fid, external.UseFile != 0, ClassId);
    return true;
}

void CSystemArchiveNod::FillExternalEntries()
{
    for (SSystemArchiveExternal& external : Externals)
    {
        SSystemArchiveNode& entry = Nodes.Items[external.NodeIndex];
        entry.Filled = 1;
        entry.Release = 0;
        if (external.UseFile)
        {
            entry.Nod = external.Fid;
            entry.IsFid = 1;
            continue;
        }
        entry.Nod = external.Fid ? external.Fid->Nod : nullptr;
        entry.IsFid = 0;
        external.Nod = entry.Nod;
        // External nods (bitmaps among them) stay alive while the body is
        // read, whatever the nods reading do with their references.
        Hold(entry.Nod);
    }
}

// The body.

bool CSystemArchiveNod::ReadBody(CMwNod* root)
{
    CClassicProfilerScope scope(BodyScopeName(ClassId));
    BodyPosition = Buffer->GetPosition();
    const u32 size = Buffer->GetSize();
    BodySize = size > BodyPosition ? size - BodyPosition : 0;
    if (LoadMode == SystemLoadMode_NoNods)
    {
        DropBodyBuffer();
        BodyBuffer = new CClassicBufferMemory();
        if (BodySize && !BodyBuffer->Reserve(BodySize))
            return false;
        const u32 got = BodySize ? Buffer->Read(BodyBuffer->Data, BodySize) : 0;
        BodyBuffer->Size = got;
        return got == BodySize;
    }
    if (!root)
        return false;
    SSystemArchiveNode& entry = Nodes.Items[0];
    entry.Nod = root;
    entry.Filled = 1;
    entry.IsFid = 0;
    entry.Release = 0;
    bool complete = false;
    if (BodyCompressed)
    {
        CDecompressBuffer plain;
        {
            CHighFreqSection section;
            // The block reader logs its own line.
            if (!Buffer->ReadCompressedBlock(*plain.Buffer))
                return false;
        }
        CArchiveBufferScope swap(this, plain.Buffer);
        complete = ReadBodyNods(root);
    }
    else
        complete = ReadBodyNods(root);
    return complete && !ReadFailed;
}

// The body's values come through the archive's read cursor: nearly all of
// them are small numbers read from memory.
bool CSystemArchiveNod::ReadBodyNods(CMwNod* root)
{
    CClassicArchiveReadCursorScope cursor(this);
    return root->Archive(this) == 0;
}

// Entry points built on the archive.

bool CSystemArchiveNod::LoadFromFileName(const CFastStringIntView& path, CMwNod** out, CSystemFids* folder,
                                         u32 loadMode)
{
    *out = nullptr;
    CSystemEngine* engine = SystemEngine_Get();
    bool created = false;
    CSystemFid* fid = SystemArchiveNod_FindOrCreateFid(path, folder, &created);
    if (!fid)
        return false;
    bool loaded = false;
    if ((fid->Kind & SystemFidKind_Resource) && engine)
    {
        CSystemFid* resource = FindResourceFid(fid);
        if (resource && resource->Nod)
        {
            *out = resource->Nod;
            return true;
        }
        CSystemArchiveNod archive;
        archive.Fid = resource ? resource : fid;
        archive.LoadMode = SystemLoadMode_Full;
        loaded = archive.DoLoadFromFid(out);
    }
    else
    {
        CSystemArchiveNod archive;
        archive.Fid = fid;
        archive.LoadMode = loadMode;
        loaded = archive.LoadFromFidIfNeeded(out);
    }
    if (!loaded && created)
        SystemArchiveNod_DeleteFidIfUnused(fid);
    return loaded;
}

bool SystemArchiveNod_LoadFromMemory(CClassicBufferMemory& memory, CMwNod** inOutNod, bool rewind)
{
    CSystemEngine* engine = SystemEngine_Get();
    if (!engine)
        return false;
    CMwNod* old = *inOutNod;
    CSystemFid* oldFid = old ? old->Fid : nullptr;
    SystemArchiveNod_DetachNod(old);
    CSystemFid* memoryFid = engine->FindMemoryFid(&memory);
    if (!memoryFid)
        memoryFid = engine->CreateMemoryFid(&memory);
    bool loaded = false;
    CMwNod* nod = nullptr;
    if (memoryFid)
    {
        CSystemArchiveNod archive;
        archive.Fid = memoryFid;
        archive.LoadMode = SystemLoadMode_Full;
        archive.RewindMemory = rewind ? 1 : 0;
        loaded = archive.LoadFromMemory(&nod);
        engine->ReleaseMemoryFid(&memory);
    }
    if (!loaded)
    {
        SystemArchiveNod_AttachNod(old, oldFid);
        return false;
    }
    SystemArchiveNod_AttachNod(nod, oldFid);
    *inOutNod = nod;
    return true;
}

bool CSystemArchiveNod_LoadNodFromFidParametrized(CMwNod** out, CSystemFid* fid, u32 loadMode)
{
    *out = nullptr;
    if (!fid)
        return false;
    // The nod the fid holds now steps aside, so that the load finds nothing
    // and reads the file again.
    CSystemFid* variant = fid->FindVariant(CSystemParametrization_GetCurrent());
    CMwNod* old = variant ? variant->Nod : nullptr;
    if (old)
        variant->UnlinkNod(old);
    CSystemArchiveNod archive;
    archive.Fid = fid;
    archive.LoadMode = loadMode;
    CMwNod* loaded = nullptr;
    const bool ok = archive.LoadFromFidIfNeeded(&loaded);
    SystemArchiveNod_DetachNod(loaded);
    if (old)
        SystemArchiveNod_AttachNod(old, variant);
    *out = ok ? loaded : nullptr;
    return ok;
}

bool SystemArchiveNod_LoadWithReport(const CFastStringIntView& path, CMwNod** out, u32 expectedClass)
{
    *out = nullptr;
    CSystemFids* gameData = SystemArchiveNod_GetGameDataFolder();
    CFastStringInt name;
    name.Set(path.Text, path.Length, false);
    if (!gameData || !SystemPath_Normalize(name, SystemPathFlags_Relative) || name.GetLength() == 0)
    {
        AppendPendingLine("file not found :", nullptr);
        return false;
    }
    CSystemFid* fid = gameData->CreateFidByPath(name.GetView(), nullptr, false);
    if (!fid || !fid->IsDiskFile() || !fid->IsA(SystemClassId_FidFile))
    {
        AppendPendingLine("fid is not a disk file", nullptr);
        return false;
    }
    if (!static_cast<CSystemFidFile*>(fid)->ExistsOnDisk())
    {
        AppendPendingLine("file not found :", fid);
        return false;
    }
    // A file whose references are not all there would load only in part.
    CFastBuffer<CFastStringInt> missing;
    if (!SystemFid_CollectMissingDependencies(fid, missing, nullptr))
    {
        for (const CFastStringInt& name : missing)
            AppendPendingLine("file not found : ", name);
        return false;
    }
    CSystemArchiveNod archive;
    archive.Fid = fid;
    archive.LoadMode = SystemLoadMode_Full;
    CMwNod* nod = nullptr;
    if (!archive.LoadFromFidIfNeeded(&nod) || !nod)
    {
        AppendPendingLine("error loading :", fid);
        return false;
    }
    if (expectedClass != MwClassId_None && !nod->IsA(expectedClass))
    {
        if (nod->RefCount == 0)
        {
            SystemArchiveNod_DetachNod(nod);
            nod->Delete(1);
        }
        return false;
    }
    *out = nod;
    return true;
}
