// CSystemArchiveNod, the save half: the body, the header and the reference
// table of an object file, and the save road to a fid, to memory and to a path.
//
// Every save builds the whole file in memory first (the body before all, so
// that the node count and the reference table, which precede it, are known),
// then writes it in one piece through the fid's loader. Nothing is written for
// a save that fails on the way, and the disk loader's temporary file keeps a
// failed write away from the target.
#include "SystemArchiveNod.h"

#include "ClassicBufferMemory.h"
#include "ClassicProfiler.h"
#include "FastString.h"
#include "MwCmdBufferCore.h"
#include "MwNod.h"
#include "SystemArchiveNodShared.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFidLoader.h"
#include "SystemFidLoaderFile.h"
#include "SystemFids.h"
#include "SystemFidsFolder.h"
#include "SystemParametrization.h"
#include "SystemPath.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace
{

// The folders of the reference table: the part of the folder tree that lies on
// the way from the common root to the file's folder and to each external's.
struct SFolderTreeNode
{
    CSystemFids* Folder = nullptr;
    bool IsTarget = false; // the file's folder or an external's lies here
    std::vector<u32> Children;
};

class CFolderTree
{
public:
    explicit CFolderTree(CSystemFids* root)
    {
        Nodes.push_back(SFolderTreeNode());
        Nodes[0].Folder = root;
    }

    // Adds the way from the root down to folder (which lies below the root).
    void AddTarget(CSystemFids* folder)
    {
        CFastBuffer<CSystemFids*> chain;
        if (folder != Nodes[0].Folder && !folder->GetChainTo(Nodes[0].Folder, chain))
            return;
        u32 node = 0;
        for (u32 i = chain.Count; i-- > 0;)
            node = FindOrAddChild(node, chain.Items[i]);
        Nodes[node].IsTarget = true;
    }

    // Going down from the root while a single child leads to every target.
    u32 FindAnchor() const
    {
        u32 node = 0;
        while (!Nodes[node].IsTarget && Nodes[node].Children.size() == 1)
            node = Nodes[node].Children[0];
        return node;
    }

    // The sub-folders of each disk folder by name, without regard to case (a
    // stable order, so equal names keep the order they were met in).
    void SortChildren()
    {
        for (SFolderTreeNode& node : Nodes)
            std::stable_sort(node.Children.begin(), node.Children.end(),
                             [this](u32 a, u32 b) { return CompareNames(Nodes[a].Folder, Nodes[b].Folder) < 0; });
    }

    // Numbers below the anchor, depth first from 1 (the anchor is 0).
    void Number(u32 anchor)
    {
        NumberByFolder.clear();
        NumberByFolder.emplace(Nodes[anchor].Folder, 0);
        u32 next = 1;
        NumberBelow(anchor, next);
    }

    // The number of folder, or SystemObjectFile_ProcessFolder when it is not in
    // the tree below the anchor.
    u32 GetNumber(const CSystemFids* folder) const
    {
        const auto found = NumberByFolder.find(folder);
        return found != NumberByFolder.end() ? found->second : SystemObjectFile_ProcessFolder;
    }

    void WriteRecords(CClassicArchive* archive, u32 node) const
    {
        archive->WriteNat32(u32(Nodes[node].Children.size()));
        for (u32 child : Nodes[node].Children)
        {
            archive->WriteStringInt(GetName(Nodes[child].Folder));
            WriteRecords(archive, child);
        }
    }

    const SFolderTreeNode& GetNode(u32 node) const { return Nodes[node]; }

private:
    u32 FindOrAddChild(u32 node, CSystemFids* folder)
    {
        for (u32 child : Nodes[node].Children)
            if (Nodes[child].Folder == folder)
                return child;
        Nodes.push_back(SFolderTreeNode());
        const u32 added = u32(Nodes.size() - 1);
        Nodes[added].Folder = folder;
        Nodes[node].Children.push_back(added);
        return added;
    }

    void NumberBelow(u32 node, u32& next)
    {
        for (u32 child : Nodes[node].Children)
        {
            NumberByFolder.emplace(Nodes[child].Folder, next++);
            NumberBelow(child, next);
        }
    }

    static const CFastStringInt& GetName(const CSystemFids* folder)
    {
        static const CFastStringInt empty;
        return folder->IsFolder() ? static_cast<const CSystemFidsFolder*>(folder)->DirName : empty;
    }

    static s32 CompareNames(const CSystemFids* a, const CSystemFids* b)
    {
        if (!a->IsFolder() || !b->IsFolder())
            return 0;
        return GetName(a).CompareNoCase(GetName(b));
    }

    std::vector<SFolderTreeNode> Nodes;
    std::unordered_map<const CSystemFids*, u32> NumberByFolder;
};

const u8 WrittenVersion[2] = {u8(SystemObjectFile_VersionWritten & 0xFF), u8(SystemObjectFile_VersionWritten >> 8)};

} // namespace

// The save mode word.

void CSystemArchiveNod::ResolveSaveMode()
{
    if (SaveMode == SystemSaveMode_FromFid && Fid)
        SaveMode = (Fid->IsText() ? SystemSaveMode_Text : 0) | (Fid->IsCompressed() ? SystemSaveMode_Compressed : 0);
    IsWriting = 1;
    IsText = (SaveMode & SystemSaveMode_Text) ? 1 : 0;
    BodyCompressed = (SaveMode & SystemSaveMode_Compressed) ? 1 : 0;
    Embed = (SaveMode & SystemSaveMode_Embed) ? 1 : 0;
    FilterR = (SaveMode & SystemSaveMode_FilterR) ? 1 : 0;
    RefTableCompressed = 0;
    Version = SystemObjectFile_VersionWritten;
}

// A disk file written through the disk loader needs its folder on disk.
bool CSystemArchiveNod::PrepareFolderOnDisk()
{
    CSystemFid* target = Fid->ResolveAlias();
    if (!target->IsDiskFile() || !target->HasFileLoader())
        return true;
    CSystemFids* parent = target->Parent;
    if (!parent || !parent->IsFolder())
        return false;
    return static_cast<CSystemFidsFolder*>(parent)->CreateOnDisk(true);
}

// The body, the header and the reference table.

bool CSystemArchiveNod::BuildBody(CMwNod* root)
{
    CClassicProfilerScope scope("ArchiveNod::SaveBody");
    DropBodyBuffer();
    BodyBuffer = SystemArchiveNod_TakeSaveBuffer();
    BodyBufferPooled = 1;
    TakeKeptNodeTable();
    Externals.Clear();
    Dependencies.Clear();
    WriteFailed = 0;
    CNodeIndexScope indexes(this);
    bool added = false;
    FindOrAddNodeEntry(root, &added);
    {
        // The body buffer is the save's own: nothing but the archive looks at
        // it until it is detached, which brings its size up to date.
        CArchiveBufferScope swap(this, BodyBuffer);
        CClassicArchiveWriteCursorScope cursor(this);
        root->Archive(this);
    }
    BodySize = BodyBuffer->Size;
    AddCollectedDependencies(root);
    // A file the reader would refuse is not made.
    return !WriteFailed && Nodes.Count <= SystemObjectFile_MaxNodeCount;
}

// The header lists folders: each file the root depends on gives its own.
void CSystemArchiveNod::AddCollectedDependencies(CMwNod* root)
{
    const SystemArchiveNodDependencyCollector collect = SystemArchiveNod_GetDependencyCollector();
    if (!collect)
        return;
    CFastBuffer<CSystemFid*> fids;
    collect(root, fids);
    for (CSystemFid* fid : fids)
    {
        CSystemFids* folder = fid ? fid->Parent : nullptr;
        if (folder && Dependencies.IndexOf(folder) == 0xFFFFFFFFu)
            Dependencies.Add(folder);
    }
}

bool CSystemArchiveNod::BuildImage(CMwNod* root, CClassicBufferMemory& image)
{
    IsWriting = 1;
    ClassId = root->GetClassId();
    if (!BuildBody(root))
        return false;
    CArchiveBufferScope swap(this, &image);
    WriteHeader(root);
    if (!WriteRefTable())
        return false;
    if (BodyCompressed)
        return image.WriteCompressedBlock(*BodyBuffer);
    return BodySize == 0 || image.Write(BodyBuffer->Data, BodySize) == BodySize;
}

void CSystemArchiveNod::WriteHeader(CMwNod* root)
{
    const u8 letters[4] = {
        IsText ? SystemObjectFile_LetterText : SystemObjectFile_LetterBinary,
        SystemObjectFile_LetterUncompressed,
        BodyCompressed ? SystemObjectFile_LetterCompressed : SystemObjectFile_LetterUncompressed,
        FilterR ? SystemObjectFile_LetterFilterR : SystemObjectFile_LetterFilterE,
    };
    WriteData(SystemObjectFile_Magic, sizeof(SystemObjectFile_Magic), false);
    WriteData(WrittenVersion, sizeof(WrittenVersion), false);
    WriteData(letters, sizeof(letters), false);
    WriteNatHex(ClassId);
    CSystemFid* file = Source ? Source : Fid;
    file->BuildHeaderCacheForWrite(root, CopyMode, &CSystemArchiveNod::WriteDependencies, this);
    file->ClassIdCache = ClassId;
    file->WriteHeaderChunkList(this);
    WriteNat32(Nodes.Count);
}

bool CSystemArchiveNod::WriteDependencies(CClassicArchive* archive, void* context)
{
    const CSystemArchiveNod* self = static_cast<const CSystemArchiveNod*>(context);
    if (self->Dependencies.Count == 0)
        return false;
    const CSystemFids* gameData = SystemArchiveNod_GetGameDataFolder();
    archive->WriteNat32(self->Dependencies.Count);
    for (const CSystemFids* folder : self->Dependencies)
    {
        // The game data folder itself, or a folder outside it: the empty path.
        CFastStringInt path;
        if (!gameData || !folder->GetRelativeName(path, gameData))
            path.Clear();
        archive->WriteStringInt(path);
    }
    return true;
}

// Written after the body, so that every external is known. A file may refer to
// files of its own root only, and to the built-in resources; a file under the
// resource root only to other resources.
bool CSystemArchiveNod::WriteRefTable()
{
    const u32 count = Externals.Count;
    if (count >= SystemObjectFile_ExternalCountLimit)
        return false;
    WriteNat32(count);
    if (count == 0)
        return true;
    CSystemFids* fileFolder = GetFileFolder();
    CSystemFids* commonRoot = fileFolder ? fileFolder->GetRootFolder() : nullptr;
    const CSystemFids* resourceRoot = SystemFidFile_GetRoot(SystemFidRoot_Resource);
    const bool underResource = commonRoot && commonRoot == resourceRoot;
    for (SSystemArchiveExternal& external : Externals)
    {
        CSystemFid* fid = external.Fid;
        external.Folder = nullptr;
        // Only files of the folder tree can be named in a file.
        if (!fid->IsDiskFile())
            return false;
        if (fid->Kind & SystemFidKind_Resource)
            continue;
        CSystemFids* root = fid->Parent ? fid->Parent->GetRootFolder() : nullptr;
        if (underResource ? root != resourceRoot : (root && root == resourceRoot))
            return false;
        if (!root || root != commonRoot)
        {
            if (CopyMode != SystemCopyMode_InProcess || !fid->Parent)
                return false;
            external.Folder = fid->Parent;
        }
    }

    CFolderTree tree(commonRoot);
    tree.AddTarget(fileFolder);
    for (const SSystemArchiveExternal& external : Externals)
        if (!(external.Fid->Kind & SystemFidKind_Resource) && !external.Folder)
            tree.AddTarget(external.Fid->Parent);
    const u32 anchor = tree.FindAnchor();
    u32 ancestorLevel = 0;
    for (const CSystemFids* folder = fileFolder; folder && folder != tree.GetNode(anchor).Folder;
         folder = folder->Parent)
        ancestorLevel++;
    tree.SortChildren();
    tree.Number(anchor);
    if (ancestorLevel >= SystemObjectFile_AncestorLevelLimit ||
        tree.GetNode(anchor).Children.size() >= SystemObjectFile_FolderCountLimit)
        return false;

    WriteNat32(ancestorLevel);
    tree.WriteRecords(this, anchor);
    for (SSystemArchiveExternal& external : Externals)
    {
        CSystemFid* fid = external.Fid;
        WriteNat32(fid->Kind);
        fid->ArchiveName(this);
        WriteNat32(external.NodeIndex);
        WriteBool(external.UseFile);
        if (fid->Kind & SystemFidKind_Resource)
            continue;
        if (external.Folder)
        {
            // In-process copies only: the folder of the running process.
            WriteNat32(SystemObjectFile_ProcessFolder);
            WriteNat64(u64(reinterpret_cast<uintptr_t>(external.Folder)));
            continue;
        }
        external.FolderIndex = tree.GetNumber(fid->Parent);
        WriteNat32(external.FolderIndex);
    }
    return true;
}

// Writing a complete image through the fid's loader.
bool CSystemArchiveNod::WriteImageToFid(CMwNod* nod, CClassicBufferMemory& image)
{
    CSystemFid* target = Fid->ResolveAlias();
    CSystemFidLoader* loader = target->Loader;
    CClassicBuffer* stream = loader ? loader->Open(target, SystemFidOpen_Write, 0) : nullptr;
    if (!stream)
        return false;
    const bool written = image.Size == 0 || stream->WriteExact(image.Data, image.Size);
    loader->Close(target, stream);
    // The disk loader moves its temporary file over the target on close; a
    // failed write or move leaves the target as it was.
    const bool closed = loader != &LoaderFile || SystemFidLoaderFile_GetLastCloseResult();
    if (!written || !closed)
        return false;
    target->UpdateAfterWrite();
    target->ClassIdCache = nod->GetClassId();
    Fid->ClassIdCache = nod->GetClassId();
    WroteFile = 1;
    return true;
}

// Writing a complete image through the caller's writer, which compares it
// with the file itself.
bool CSystemArchiveNod::WriteImageThroughWriter(CMwNod* nod, CClassicBufferMemory& image)
{
    bool written = false;
    if (!ImageWriter(ImageWriterContext, image.Data, image.Size, &written))
        return false;
    CSystemFid* target = Fid->ResolveAlias();
    if (written)
    {
        target->UpdateAfterWrite();
        target->ClassIdCache = nod->GetClassId();
        WroteFile = 1;
    }
    Fid->ClassIdCache = nod->GetClassId();
    return true;
}

// Save buffers: the body and the image of a save are as large as the last
// save's, so each thread keeps a few from one save to the next instead of
// growing new ones (and faulting their pages in) every time.

namespace
{

constexpr u32 SaveBufferKeepCount = 4;
constexpr u32 SaveBufferKeepLimit = 64u << 20;

struct SSaveBufferPool
{
    ~SSaveBufferPool()
    {
        for (CClassicBufferMemory* buffer : Buffers)
            delete buffer;
    }
    CFastBuffer<CClassicBufferMemory*> Buffers;
};
thread_local SSaveBufferPool SaveBuffers;

} // namespace

CClassicBufferMemory* SystemArchiveNod_TakeSaveBuffer()
{
    CFastBuffer<CClassicBufferMemory*>& free = SaveBuffers.Buffers;
    if (free.Count)
    {
        CClassicBufferMemory* buffer = free.Items[--free.Count];
        buffer->Reset();
        return buffer;
    }
    CClassicBufferMemory* buffer = new CClassicBufferMemory();
    buffer->Reserve(SystemObjectFile_BodyReserveBytes);
    return buffer;
}

void SystemArchiveNod_GiveBackSaveBuffer(CClassicBufferMemory* buffer)
{
    if (!buffer)
        return;
    buffer->Reset();
    CFastBuffer<CClassicBufferMemory*>& free = SaveBuffers.Buffers;
    if (buffer->Capacity > SaveBufferKeepLimit || free.Count >= SaveBufferKeepCount || !free.Add(buffer))
        delete buffer;
}

// The save road.

bool CSystemArchiveNod_SaveNodToFid(CSystemFid* fid, CMwNod* nod, u32 saveMode, bool onlyIfChanged, bool* outWritten)
{
    if (outWritten)
        *outWritten = false;
    if (!fid || !nod)
        return false;
    SystemArchiveNod_AttachNod(nod, fid);
    CSystemArchiveNod archive;
    const bool saved = archive.DoSave(nod, saveMode, SystemLoadMode_Full, onlyIfChanged);
    if (outWritten)
        *outWritten = saved && archive.WroteFile;
    return saved;
}

bool CSystemArchiveNod_SaveNodToFidThrough(CSystemFid* fid, CMwNod* nod, u32 saveMode,
                                           SystemArchiveNodImageWriter write, void* context, bool* outWritten)
{
    if (outWritten)
        *outWritten = false;
    if (!fid || !nod || !write)
        return false;
    SystemArchiveNod_AttachNod(nod, fid);
    CSystemArchiveNod archive;
    archive.ImageWriter = write;
    archive.ImageWriterContext = context;
    const bool saved = archive.DoSave(nod, saveMode, SystemLoadMode_Full, true);
    if (outWritten)
        *outWritten = saved && archive.WroteFile;
    return saved;
}

bool CSystemArchiveNod::DoSave(CMwNod* nod, u32 saveMode, u32 loadMode, bool onlyIfChanged)
{
    SaveMode = saveMode;
    LoadMode = loadMode;
    if (!nod || !nod->Fid)
        return false;
    // A variant made for a parametrization shares its base's file, which its
    // content does not stand for.
    if (nod->Fid->ParamSet && nod->Fid->ParamSet->HasActiveEntries())
        return false;
    Fid = nod->Fid;
    return onlyIfChanged ? SaveToFidIfChanged(nod) : SaveToFid(nod);
}

bool CSystemArchiveNod::SaveToFid(CMwNod* nod)
{
    CClassicProfilerScope scope("ArchiveNod::SaveToFid");
    return SaveObjectFile(nod, false);
}

bool CSystemArchiveNod::SaveToFidIfChanged(CMwNod* nod)
{
    CClassicProfilerScope scope("ArchiveNod::SaveToFidIfChanged");
    return SaveObjectFile(nod, true);
}

// SaveToFidIfChanged builds the image a memory copy made for this fid's folder
// would hold (the reference table is counted from the fid's own folder), and
// writes it only when the file does not hold it already. SaveToFid writes it
// in any case.
bool CSystemArchiveNod::SaveObjectFile(CMwNod* nod, bool onlyIfChanged)
{
    WroteFile = 0;
    if (!Fid || !nod)
        return false;
    ResolveSaveMode();
    // A writer of the caller's makes what it writes in.
    if (!ImageWriter && !PrepareFolderOnDisk())
        return false;
    if (!SystemPath_IsHvkFile(SystemArchiveNod_GetFileName(Fid)))
        return !ImageWriter && SaveMediaToFid(nod);
    Source = Fid->ResolveAlias();
    if (!Fid->Nod)
        SystemArchiveNod_AttachNod(nod, Fid);
    CSaveBufferScope imageScope;
    CClassicBufferMemory& image = *imageScope.Buffer;
    bool saved = BuildImage(nod, image);
    if (ImageWriter)
        saved = saved && WriteImageThroughWriter(nod, image);
    else if (saved && onlyIfChanged && Source->Exists())
    {
        // The same bytes: nothing is written and the file keeps its time.
        if (Source->CompareContent(image))
        {
            Fid->ClassIdCache = nod->GetClassId();
            return true;
        }
        saved = Fid->PrepareForWrite();
    }
    if (saved && (ImageWriter || WriteImageToFid(nod, image)))
        return true;
    // The fid keeps no claim on a nod whose file was never written.
    if (Fid->Nod == nod && !Source->Exists())
        SystemArchiveNod_DetachNod(nod);
    return false;
}

// Names that are not object files: the XML form of nods, or the class's export.
bool CSystemArchiveNod::SaveMediaToFid(CMwNod* nod)
{
    const SSystemArchiveNodXmlHooks& xml = SystemArchiveNod_GetXmlHooks();
    const bool isXml = SystemPath_EndsWith(SystemArchiveNod_GetFileName(Fid), ".hvk.xml");
    // A document that describes a wrapper is not overwritten by the nod.
    if (isXml && xml.NamesWrapperClass && Fid->ResolveAlias()->Exists() && xml.NamesWrapperClass(Fid))
        return false;
    if (!Fid->PrepareForWrite())
        return false;
    const bool saved = isXml ? (xml.Save && xml.Save(Fid, nod)) : nod->ExportToFid(Fid);
    if (!saved)
        return false;
    if (!Fid->Nod)
        SystemArchiveNod_AttachNod(nod, Fid);
    Fid->ClassIdCache = nod->GetClassId();
    WroteFile = 1;
    return true;
}

bool CSystemArchiveNod::SaveToMemory(CClassicBufferMemory& memory, CMwNod* nod, u32 saveMode)
{
    CSystemEngine* engine = SystemEngine_Get();
    if (!engine || !nod || engine->FindMemoryFid(&memory))
        return false;
    CSystemFid* memoryFid = engine->CreateMemoryFid(&memory);
    if (!memoryFid)
        return false;
    CSystemFid* previous = nod->Fid;
    SystemArchiveNod_AttachNod(nod, memoryFid);
    Fid = memoryFid;
    Source = memoryFid;
    SaveMode = saveMode;
    ResolveSaveMode();
    // An empty buffer of its own takes the image directly; any other is
    // written only once the image is whole, from a kept save buffer.
    bool saved = false;
    if (memory.Size == 0 && memory.Position == 0 && memory.OwnsData() && !memory.DiscardWrites)
    {
        saved = BuildImage(nod, memory);
        if (!saved)
            memory.Reset();
    }
    else
    {
        CSaveBufferScope imageScope;
        CClassicBufferMemory& image = *imageScope.Buffer;
        saved = BuildImage(nod, image);
        if (saved)
        {
            if (RewindMemory)
                memory.Reset();
            saved = image.Size == 0 || memory.Write(image.Data, image.Size) == image.Size;
        }
    }
    if (!saved || CopyMode)
    {
        // A failed save, or an in-process copy: the nod goes back to its fid
        // and the memory fid is removed.
        engine->ReleaseMemoryFid(&memory);
        Fid = nullptr;
        Source = nullptr;
        if (previous)
            SystemArchiveNod_AttachNod(nod, previous);
    }
    return saved;
}

bool CSystemArchiveNod::SaveToFile(CMwNod* nod, const CFastStringIntView& path, CSystemFids* folder, u32 saveMode,
                                   u32 loadMode, bool onlyIfChanged)
{
    if (!nod)
        return false;
    bool created = false;
    CSystemFid* fid = SystemArchiveNod_FindOrCreateFid(path, folder, &created);
    if (!fid)
        return false;
    if (nod->Fid && nod->Fid != fid)
        SystemArchiveNod_DetachNod(nod);
    CSystemFid* variant = fid->FindVariant(nullptr);
    if (variant && variant->Nod && variant->Nod != nod)
        variant->UnlinkNod(variant->Nod);
    if (!fid->Nod)
        SystemArchiveNod_AttachNod(nod, fid);
    CSystemArchiveNod archive;
    const bool saved = archive.DoSave(nod, saveMode, loadMode, onlyIfChanged);
    if (!saved && created)
    {
        if (nod->Fid == fid)
            SystemArchiveNod_DetachNod(nod);
        SystemArchiveNod_DeleteFidIfUnused(fid);
    }
    return saved;
}

bool SystemArchiveNod_CloneThroughMemory(CMwNod** inOutNod, bool intoSame)
{
    CMwNod* nod = *inOutNod;
    CSystemEngine* engine = SystemEngine_Get();
    if (!nod || !engine)
        return false;
    CSystemFid* previous = nod->Fid;
    // The copy's references are counted from the folder of the nod's own file,
    // on writing and on reading, so that they stay files of the tree.
    CSystemFids* folder = previous && !previous->IsMemoryFile() ? previous->Parent : nullptr;
    CClassicBufferMemory memory;
    MwCmdBufferCore_Get()->PulseHighFreq(1);
    bool copied = false;
    {
        CSystemArchiveNod writer;
        writer.CopyMode = SystemCopyMode_InProcess;
        writer.KeepAliases = 1;
        writer.TargetFolder = folder;
        copied = writer.SaveToMemory(memory, nod, SystemSaveMode_FromFid);
    }
    MwCmdBufferCore_Get()->PulseHighFreq(1);
    if (!copied)
        return false;
    CSystemFid* memoryFid = engine->CreateMemoryFid(&memory);
    if (!memoryFid)
        return false;
    CMwNod* loaded = nullptr;
    {
        CSystemArchiveNod reader;
        reader.Fid = memoryFid;
        reader.LoadMode = SystemLoadMode_Full;
        reader.KeepAliases = 1;
        reader.TargetFolder = folder;
        reader.ReadInto = intoSame ? nod : nullptr;
        copied = reader.LoadFromMemory(&loaded);
    }
    engine->ReleaseMemoryFid(&memory);
    if (intoSame && previous)
        SystemArchiveNod_AttachNod(nod, previous);
    if (!copied)
        return false;
    if (!intoSame)
        *inOutNod = loaded;
    return true;
}
