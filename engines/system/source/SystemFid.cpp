/*
 * Implements the entry that stands for one file: a fid ties its parent folder to a loader that
 * supplies the content, to the nod loaded from it, and to alias fids for other parameter sets.
 * Changing the loader drops the cached class id and header, and GetClassIdCached and
 * GetHeaderChunk read them again on demand. HeaderCache is either a marker (not read, empty) or a
 * heap block of count, entries and payloads, where light payloads stay in memory and heavy ones
 * come from the file. For a write, BuildHeaderCacheForWrite must run before WriteHeaderChunkList.
 * Lookups share one process-wide archive, so a chunk is released before the next is requested.
 */
#include "SystemFid.h"

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "ClassicMem.h"
#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "MwId.h"
#include "MwLegacyClassId.h"
#include "MwMemberTable.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugFileClassTable.h"
#include "SystemCorruptedFiles.h"
#include "SystemFidFile.h"
#include "SystemFidLoaderAlias.h"
#include "SystemFidLoaderFile.h"
#include "SystemFidLoaderMem.h"
#include "SystemFids.h"
#include "SystemPath.h"

#include <cstring>
#include <memory>

namespace
{

// Flag bits that SetLoader adds to a fid whose content changed; RefreshIfPending later acts on
// them and clears them.
u32 PendingMask = 0;

// These hooks stay null until they are installed, so each use below tests its hook first and has a
// fallback.
SystemFidHeaderReaderFunction ObjectHeaderReader = nullptr;
SystemFidXmlClassFunction XmlClassReader = nullptr;
SystemFidWrappedClassFunction WrappedClassFunction = nullptr;
SSystemFidParamHooks ParamHooks;

// The text-file class: an ".hvk.xml" name that the file-class table gives to it
// holds a nod description whose class the document names.
constexpr u32 PlugClassId_FileText = 0x09041000u;

// Block layout of HeaderCache.
struct SHeaderEntry
{
    u32 ChunkId;
    u32 Size; // bit 31: heavy
};
static_assert(sizeof(SHeaderEntry) == 8, "header entries are archived as 8 raw bytes");

// Strips the heavy bit: a stored 0x80000032 is a heavy chunk of 50 bytes.
u32 Entry_Size(const SHeaderEntry& entry)
{
    return entry.Size & ~SystemFidHeader_HeavyBit;
}
bool Entry_IsHeavy(const SHeaderEntry& entry)
{
    return (entry.Size & SystemFidHeader_HeavyBit) != 0;
}

// The block must be a real one (HeaderCache above SystemFidHeader_Empty); the marker values are
// not addresses.
u32 Block_GetCount(uintptr_t block)
{
    u32 count;
    std::memcpy(&count, reinterpret_cast<const void*>(block), 4);
    return count;
}
// Entries follow the 4-byte count, so entry 2 starts at byte 20. The index is not checked against
// the count, and the copy avoids relying on the block's alignment.
SHeaderEntry Block_GetEntry(uintptr_t block, u32 index)
{
    SHeaderEntry entry;
    std::memcpy(&entry, reinterpret_cast<const u8*>(block) + 4 + 8 * index, 8);
    return entry;
}
// The sum of the sizes of entries [0, end), all of them or the light ones only.
u64 Block_SumSizes(uintptr_t block, u32 end, bool lightOnly)
{
    // 64 bits wide, because each size can use 31 bits and the sum of a few would wrap a u32.
    u64 sum = 0;
    for (u32 i = 0; i < end; i++)
    {
        const SHeaderEntry entry = Block_GetEntry(block, i);
        if (!lightOnly || !Entry_IsHeavy(entry))
            sum += Entry_Size(entry);
    }
    return sum;
}

// Blocks come from ClassicMem_Alloc, so the holder has to release them with the matching free.
struct SClassicMemFree
{
    void operator()(void* block) const { ClassicMem_Free(block); }
};
using CBlockHolder = std::unique_ptr<u8, SClassicMemFree>;

// The process-wide header archive over its memory stream, and what the last
// lookup opened (a heavy chunk's stream belongs to that fid's loader).
struct SHeaderArchiveState
{
    CClassicArchive Archive;
    CClassicBufferMemory Memory;
    CSystemFid* StreamFid = nullptr;
    CSystemFidLoader* StreamLoader = nullptr;
    // Position in the archive's buffer where the chunk ends: its size for a light chunk, an
    // absolute file position for a heavy one.
    u32 ChunkEnd = 0;
};
// Built on first use and shared by every fid. A lookup overwrites the stream's owner kept here, so
// ReleaseHeaderChunk has to run before the next lookup.
SHeaderArchiveState& HeaderArchive()
{
    static SHeaderArchiveState state;
    return state;
}

// True for the loaders that PushLoader and PopLoader neither bind nor unbind; null counts as one
// of them.
bool IsStaticLoader(const CSystemFidLoader* loader)
{
    return loader == nullptr || loader == &LoaderFile || loader == &LoaderAlias;
}

// A thread without a context or thread info counts as not being the main thread.
bool IsMainThread()
{
    const CClassicThreadContext* context = ClassicThreadContext_Get();
    return context && context->Info && context->Info->IsMainThread;
}

// Has no lock; CSystemFidLoadingScope keeps it consistent by pushing from the main thread only.
CFastBuffer<CSystemFid*>& LoadingStack()
{
    static CFastBuffer<CSystemFid*> stack;
    return stack;
}

// The file name of a disk-file fid; empty for other fids.
CFastStringIntView FileNameOf(const CSystemFid* fid)
{
    const CFastStringInt* name = CSystemFid_GetFileName(fid);
    return name ? name->GetView() : CFastStringIntView();
}

bool Params_Match(const CSystemParametrization* set, const CSystemParametrization* fidSet, u32 classId,
                  bool allowExtra)
{
    if (ParamHooks.Matches)
        return ParamHooks.Matches(set, fidSet, classId, allowExtra);
    // Without the hook, sets match by identity, so two null sets match and two equal copies do
    // not.
    return set == fidSet;
}

bool Params_HasActiveEntries(const CSystemParametrization* set)
{
    return set && ParamHooks.HasActiveEntries && ParamHooks.HasActiveEntries(set);
}

// Clears the caller's pointer even when no hook is installed, so no fid keeps a set it has given
// up.
void Params_Destroy(CSystemParametrization*& set)
{
    if (set && ParamHooks.Destroy)
        ParamHooks.Destroy(set);
    set = nullptr;
}

} // namespace

u32 SystemFid_GetPendingMask()
{
    return PendingMask;
}

void SystemFid_SetPendingMask(u32 mask)
{
    // Masked so that no unrelated bit can reach Flags through SetLoader.
    PendingMask = mask & SystemFidFlag_PendingMask;
}

// A new fid reads from disk until another loader is set. It owns its copy of the default parameter
// set, which the destructor gives back; without the hook ParamSet is not filled here.
CSystemFid::CSystemFid() : Loader(&LoaderFile)
{
    if (ParamHooks.CopyDefault)
        ParamSet = ParamHooks.CopyDefault();
}

// Detaches the fid from everything that may still point at it: its loader, its alias target, its
// own aliases, its nod and its parent. The nod itself is not destroyed here, only unlinked.
CSystemFid::~CSystemFid()
{
    if (!IsStaticLoader(Loader))
        SetLoader(nullptr, 0);
    if (AliasTarget)
    {
        CFastBuffer<CSystemFid*>& list = AliasTarget->Aliases;
        const u32 index = list.IndexOf(this);
        if (index != 0xFFFFFFFFu)
        {
            // Closes the gap and keeps the order, which matters because FindVariant returns the
            // first alias that matches. With 4 aliases and index 1, two pointers move down.
            std::memmove(list.Items + index, list.Items + index + 1, (list.Count - index - 1) * sizeof(CSystemFid*));
            list.Count--;
        }
        AliasTarget = nullptr;
    }
    // Aliases left behind must not point at a fid that is gone.
    for (CSystemFid* alias : Aliases)
        if (alias->AliasTarget == this)
            alias->AliasTarget = nullptr;
    UnlinkNod(Nod);
    if (Parent)
        Parent->RemoveFid(this);
    FreeHeaderCache();
    CSystemFids_SetReplacement(this, nullptr);
    Params_Destroy(ParamSet);
}

MW_DEFINE_CLASS(CSystemFid, SystemClassId_Fid, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CSystemFid);

bool CSystemFid::IsSameAs(const CSystemFid* other) const
{
    return other && Parent == other->Parent;
}

void CSystemFid::CopyFrom(CSystemFid* other)
{
    if (!other || other == this)
        return;
    // The nod changes hands: only one fid may point at it.
    CMwNod* nod = other->Nod;
    other->Nod = nullptr;
    Nod = nod;
    if (nod)
    {
        // Both directions are changed together, as LinkNod does, so the nod no longer names the
        // other fid.
        nod->Fid = this;
        ClassIdCache = nod->GetClassId();
    }
    // The old set goes first; the new one is a separate copy, so each fid can destroy its own.
    // ParamSet stays null if the other fid has none or no copy hook is installed.
    Params_Destroy(ParamSet);
    if (other->ParamSet && ParamHooks.Copy)
        ParamSet = ParamHooks.Copy(other->ParamSet);
    Aliases.Copy(other->Aliases);
    Parent = other->Parent;
}

void CSystemFid::ArchiveName(CClassicArchive*)
{
}

void CSystemFid::NotifyParent()
{
    if (Parent)
        Parent->NotifyChanged();
}

bool CSystemFid::PrepareForWrite()
{
    return false;
}

void CSystemFid::AddAlias(CSystemFid* alias)
{
    // The alias is recorded on the resolved fid, not on an alias in between, because FindVariant
    // and FindVariantNod search the resolved fid's list. A fid cannot become an alias of itself.
    CSystemFid* target = ResolveAlias();
    if (!alias || alias == target)
        return;
    target->Aliases.Add(alias);
    alias->AliasTarget = target;
}

// Searches this fid's own alias list and, recursively, those of its aliases. Only a fid listing
// itself is skipped, so the lists must not form a longer loop.
bool CSystemFid::IsNodLoadedAnywhere() const
{
    if (Nod)
        return true;
    for (const CSystemFid* alias : Aliases)
        if (alias != this && alias->IsNodLoadedAnywhere())
            return true;
    return false;
}

// A null loader means the file loader. Setting the same loader with the same data changes nothing
// and keeps the caches.
void CSystemFid::SetLoader(CSystemFidLoader* loader, uintptr_t data)
{
    if (!loader)
        loader = &LoaderFile;
    // The data counts too: a new memory buffer or a second container of the
    // same kind is new content for the same loader.
    if (loader == Loader && data == LoaderData)
        return;
    Loader = loader;
    LoaderData = data;
    // The cached header and class id describe the old content, so both are dropped, and the
    // pending bits make RefreshIfPending update the name later.
    Flags |= PendingMask;
    DropHeader();
    if (loader != &LoaderFile && Parent)
        Parent->MarkForeignFids(1);
}

// Replaces the loader so that PopLoader can bring the current one back. Pushing A and then B on a
// plain disk file stacks only A: the first pop restores A, and the second finds the stack empty
// and returns to the file loader.
void CSystemFid::PushLoader(CSystemFidLoader* loader, uintptr_t data)
{
    const bool currentIsStatic = IsStaticLoader(Loader);
    // Runs while Loader and LoaderData still describe the loader being left.
    if (!currentIsStatic)
        Loader->UnbindFid(this, loader);
    if (LoaderStack.Count != 0 || !currentIsStatic)
        LoaderStack.Add(SSystemFidLoaderSlot{Loader, LoaderData});
    SetLoader(loader, data);
}

void CSystemFid::PopLoader(CSystemFidLoader* previous)
{
    if (LoaderStack.Count == 0)
    {
        SetLoader(nullptr, 0);
        return;
    }
    const SSystemFidLoaderSlot slot = LoaderStack.Items[--LoaderStack.Count];
    // Set before BindFid, so the restored loader finds its own LoaderData in place when it is
    // called.
    SetLoader(slot.Loader, slot.Data);
    if (!IsStaticLoader(slot.Loader))
        slot.Loader->BindFid(this, previous);
}

bool CSystemFid::Exists()
{
    return Loader && Loader->Exists(this);
}

// Lets the loader refresh the name once after a change. The bits are cleared after the call, so
// pending bits that RefreshName itself causes are cleared too.
void CSystemFid::RefreshIfPending()
{
    if (!(Flags & SystemFidFlag_PendingMask))
        return;
    if (Loader)
        Loader->RefreshName(this);
    Flags &= ~SystemFidFlag_PendingMask;
}

bool CSystemFid::HasFileLoader() const
{
    return Loader == &LoaderFile;
}

// Follows the loaders outwards to the disk file that physically holds this fid's content: a file
// in a pack that lies in another pack takes two steps. Returns null when the end of the chain is
// not a disk file.
CSystemFidFile* CSystemFid::GetContainerFidFile()
{
    // A container inside a container is a short chain; a cycle would be a
    // fault of the containers, so the walk is bounded.
    constexpr u32 MaxChain = 64;
    CSystemFid* fid = this;
    for (u32 step = 0; step < MaxChain && fid->Loader && fid->Loader != &LoaderFile; step++)
    {
        CSystemFid* next = fid->Loader->AsFidFile(fid);
        // A loader that names no container, or the same fid again, ends the walk; the check below
        // then decides on the fid reached so far.
        if (!next || next == fid)
            break;
        fid = next;
    }
    CSystemFid* resolved = fid->ResolveAlias();
    return resolved->IsDiskFile() && resolved->IsA(SystemClassId_FidFile) ? static_cast<CSystemFidFile*>(resolved)
                                                                         : nullptr;
}

// Header and class caches.

u32 CSystemFid::GetClassIdCached()
{
    // An empty header means the question is already settled, so a missing class id is returned as
    // it is instead of reading the file on every call.
    if (ClassIdCache != MwClassId_None || HeaderCache == SystemFidHeader_Empty)
        return ClassIdCache;
    // The cheap sources come first: the alias target, then the loaded nod, and the file only when
    // neither is there.
    if (AliasTarget && AliasTarget != this)
        ClassIdCache = AliasTarget->GetClassIdCached();
    else if (Nod)
        ClassIdCache = Nod->GetClassId();
    else
        ReadHeader(nullptr);
    return ClassIdCache;
}

// Picks the source in order: the buffer passed in, the memory buffer, an object file, an XML file,
// and otherwise the file-class table. In the first three cases the object header hook has to
// supply the class id and the chunk list, since nothing here does.
void CSystemFid::ReadHeader(CClassicBuffer* buffer)
{
    DropHeader();
    const CFastStringIntView name = FileNameOf(this);
    if (buffer)
    {
        if (ObjectHeaderReader)
            ObjectHeaderReader(this, buffer);
    }
    else if (IsMemoryFile())
    {
        CClassicBufferMemory* memory = SystemFidLoaderMem_GetBuffer(this);
        if (memory && ObjectHeaderReader)
        {
            // The buffer belongs to the memory loader and is not closed here, so it is rewound
            // before and after to leave it ready for the next reader.
            memory->Rewind();
            ObjectHeaderReader(this, memory);
            memory->Rewind();
        }
    }
    else if (SystemPath_IsHvkFile(name))
    {
        CClassicBuffer* stream = (ObjectHeaderReader && Loader) ? Loader->Open(this, SystemFidOpen_Read, 0) : nullptr;
        if (stream)
        {
            ObjectHeaderReader(this, stream);
            Loader->Close(this, stream);
        }
    }
    else if (SystemPath_EndsWith(name, ".hvk.xml"))
    {
        // A specific class from the file-class table is used without opening the file. Only the
        // text-file class or an unknown one makes the document itself decide.
        u32 classId = PlugFile_ClassIdFromFid(this);
        if (classId == PlugClassId_FileText || classId == PlugFile_UnknownClassId)
        {
            // Stays none if the reader hook is not installed or the file cannot be opened.
            classId = MwClassId_None;
            CClassicBuffer* stream = (XmlClassReader && Loader) ? Loader->Open(this, SystemFidOpen_Read, 0) : nullptr;
            if (stream)
            {
                classId = XmlClassReader(this, stream);
                Loader->Close(this, stream);
            }
        }
        if (classId != MwClassId_None && WrappedClassFunction)
            classId = WrappedClassFunction(classId);
        ClassIdCache = classId;
    }
    else
        ClassIdCache = PlugFile_ClassIdFromFid(this);
    // A failed header chunk list leaves the cache at 0, so that it is read again.
    if (HeaderCache == SystemFidHeader_NotRead && !HeaderListFailed)
        HeaderCache = SystemFidHeader_Empty;
    // The flag covers a single read; left set, it would keep a later good read without chunks from
    // settling on empty.
    HeaderListFailed = false;
}

// The two markers are not addresses, so only values above SystemFidHeader_Empty are freed.
// ClassIdCache is kept; DropHeader clears that as well.
void CSystemFid::FreeHeaderCache()
{
    if (HeaderCache > SystemFidHeader_Empty)
        ClassicMem_Free(reinterpret_cast<void*>(HeaderCache));
    HeaderCache = SystemFidHeader_NotRead;
    HeaderCacheHoldsAll = false;
}

void CSystemFid::DropHeader()
{
    FreeHeaderCache();
    ClassIdCache = MwClassId_None;
}

// Unlike DropHeader, this records that the fid is known to have no header chunks, so lookups stop
// without opening the file.
void CSystemFid::ClearHeader()
{
    FreeHeaderCache();
    HeaderCache = SystemFidHeader_Empty;
}

// Turns a block built for writing into the form lookups expect. Three entries of heavy 100, light
// 10 and heavy 50 bytes take 4 + 24 + 160 = 188 bytes and shrink to 38.
void CSystemFid::KeepLightPayloadsOnly()
{
    if (HeaderCache <= SystemFidHeader_Empty || !HeaderCacheHoldsAll)
        return;
    HeaderCacheHoldsAll = false;
    const uintptr_t block = HeaderCache;
    const u32 count = Block_GetCount(block);
    const u32 lightBytes = u32(Block_SumSizes(block, count, true));
    u8* light = static_cast<u8*>(ClassicMem_Alloc(4 + 8 * count + lightBytes));
    if (!light)
    {
        // HeaderCache still holds the full block here, so this frees it; the next lookup reads the
        // header from the file again.
        DropHeader();
        return;
    }
    // The entry table is copied whole: heavy entries keep their id and size, which GetHeaderChunk
    // needs to find them in the file.
    std::memcpy(light, reinterpret_cast<const void*>(block), 4 + 8 * count);
    const u8* from = reinterpret_cast<const u8*>(block) + 4 + 8 * count;
    u8* to = light + 4 + 8 * count;
    for (u32 i = 0; i < count; i++)
    {
        const SHeaderEntry entry = Block_GetEntry(block, i);
        if (!Entry_IsHeavy(entry))
        {
            std::memcpy(to, from, Entry_Size(entry));
            to += Entry_Size(entry);
        }
        // The source moves past heavy payloads as well, while the target moves only past copied
        // ones.
        from += Entry_Size(entry);
    }
    ClassicMem_Free(reinterpret_cast<void*>(block));
    HeaderCache = reinterpret_cast<uintptr_t>(light);
}

// Returns the shared archive placed at the start of the chunk, or null if the chunk is missing or
// cannot be read. Light chunks are served from the cache and heavy ones from a freshly opened
// stream, so the caller must hand the archive to ReleaseHeaderChunk when done.
CClassicArchive* CSystemFid::GetHeaderChunk(u32 chunkId, bool mapLegacy)
{
    SHeaderArchiveState& state = HeaderArchive();
    // A second pass only after the file was found rewritten under our feet.
    for (u32 pass = 0; pass < 2; pass++)
    {
        if (HeaderCache == SystemFidHeader_NotRead)
            ReadHeader(nullptr);
        if (HeaderCache <= SystemFidHeader_Empty)
            return nullptr;
        KeepLightPayloadsOnly();
        if (HeaderCache <= SystemFidHeader_Empty)
            return nullptr;
        const uintptr_t block = HeaderCache;
        const u32 count = Block_GetCount(block);
        u32 index = 0;
        for (; index < count; index++)
        {
            u32 id = Block_GetEntry(block, index).ChunkId;
            // Only the class part of the id is remapped; the chunk index within the class is kept.
            if (mapLegacy)
                id = CMwClassId_RemapLegacy(MwClassId_GetClass(id)) | MwClassId_GetIndex(id);
            if (id == chunkId)
                break;
        }
        if (index == count)
            return nullptr;
        const SHeaderEntry entry = Block_GetEntry(block, index);
        const u32 size = Entry_Size(entry);
        // BuildHeaderCacheForWrite starts a fresh identifier table for each of the root's chunks,
        // so reading must start one too.
        CMwId::ReleaseArchiveTable(&state.Archive);
        state.Archive.IsWriting = 0;
        state.Archive.IsText = 0;
        if (!Entry_IsHeavy(entry))
        {
            // Only light payloads are in the block, so only light sizes count. With heavy 100,
            // light 10 and heavy 50, the light chunk starts at 28, directly after the table.
            const u32 offset = 4 + 8 * count + u32(Block_SumSizes(block, index, true));
            // The archive reads straight from the cache block, so the header must not be dropped
            // before the chunk is released.
            state.Memory.AttachData(reinterpret_cast<u8*>(block) + offset, size);
            state.Archive.AttachBuffer(&state.Memory);
            state.StreamFid = nullptr;
            state.StreamLoader = nullptr;
            state.ChunkEnd = size;
            return &state.Archive;
        }
        CSystemFidLoader* loader = Loader;
        CClassicBuffer* stream = loader ? loader->Open(this, SystemFidOpen_Read, 0) : nullptr;
        if (!stream)
            return nullptr;
        const u32 fileSize = stream->GetSize();
        // A size that differs from the recorded one means the file has changed since, so the
        // cached entry table may no longer fit it. A fid that is still pending is not compared.
        if (loader == &LoaderFile && IsA(SystemClassId_FidFile) && !(Flags & SystemFidFlag_PendingMask) &&
            static_cast<CSystemFidFile*>(this)->ByteSize != fileSize)
        {
            loader->Close(this, stream);
            UpdateAfterWrite();
            // The lookup starts over only if the updated record agrees with the opened file; the
            // pass limit stops it from repeating without end.
            if (static_cast<CSystemFidFile*>(this)->ByteSize == fileSize)
                continue;
            return nullptr;
        }
        // The file holds all payloads, so heavy sizes count here too: in the example the third
        // chunk lies 28 + 110 = 138 bytes past the start of the list. The 64-bit sum cannot wrap
        // before it is compared with the file size.
        const u64 skip = u64(SystemFidHeader_ListFileOffset) + 4 + 8 * count + Block_SumSizes(block, index, false);
        if (skip + size > fileSize || stream->Skip(u32(skip)) != skip)
        {
            loader->Close(this, stream);
            return nullptr;
        }
        state.Archive.AttachBuffer(stream);
        // Kept so that the stream is closed by the loader that opened it, even if the fid's loader
        // changes meanwhile.
        state.StreamFid = this;
        state.StreamLoader = loader;
        state.ChunkEnd = u32(skip + size);
        return &state.Archive;
    }
    return nullptr;
}

void CSystemFid::ReleaseHeaderChunk(CClassicArchive* archive)
{
    SHeaderArchiveState& state = HeaderArchive();
    // Any other archive is ignored, null included, so the result of a failed lookup can be passed
    // in.
    if (archive != &state.Archive)
        return;
    CClassicBuffer* stream = state.Archive.DetachBuffer(false);
    // The memory stream is emptied so that it keeps no pointer into a cache block that may be
    // freed later. A file stream goes back to its loader.
    if (stream == &state.Memory)
        state.Memory.AttachData(nullptr, 0);
    else if (stream && state.StreamLoader)
        state.StreamLoader->Close(state.StreamFid, stream);
    state.StreamFid = nullptr;
    state.StreamLoader = nullptr;
}

// Valid for the chunk of the last successful GetHeaderChunk, and only until the next one.
u32 CSystemFid::GetHeaderChunkEnd()
{
    return HeaderArchive().ChunkEnd;
}

// Gives out the light block for storing elsewhere; the fid still owns it. With no block, the
// marker value itself is returned with size 0, and SetHeaderCache recognises the empty marker.
void CSystemFid::GetHeaderCacheSize(const void** block, u32* size)
{
    KeepLightPayloadsOnly();
    *block = reinterpret_cast<const void*>(HeaderCache);
    *size = 0;
    if (HeaderCache <= SystemFidHeader_Empty)
        return;
    const u32 count = Block_GetCount(HeaderCache);
    *size = 4 + 8 * count + u32(Block_SumSizes(HeaderCache, count, true));
}

// Takes a header saved through GetHeaderCacheSize, so the file need not be opened. It applies only
// while nothing has been read, and the block is copied, so the caller keeps its own.
void CSystemFid::SetHeaderCache(const void* block, u32 size)
{
    if (HeaderCache != SystemFidHeader_NotRead || !block)
        return;
    if (reinterpret_cast<uintptr_t>(block) == SystemFidHeader_Empty)
    {
        HeaderCache = SystemFidHeader_Empty;
        return;
    }
    // Only a block in the light form, whose entries fit the limits and whose
    // light payloads it really holds, is taken.
    if (size < 4)
        return;
    const uintptr_t source = reinterpret_cast<uintptr_t>(block);
    const u32 count = Block_GetCount(source);
    // The order matters: the count limit comes first, then the table must fit in size, and only
    // then are the entries read and summed. Three entries with 10 light bytes need a size of
    // exactly 38.
    if (count >= SystemFidHeader_MaxChunks || 4 + 8 * count > size ||
        4 + 8 * count + Block_SumSizes(source, count, true) != size)
        return;
    void* copy = ClassicMem_Alloc(size);
    if (!copy)
        return;
    std::memcpy(copy, block, size);
    HeaderCache = reinterpret_cast<uintptr_t>(copy);
}

// Reads the list at the archive's position and keeps its light part as HeaderCache. A list that
// contradicts its own length or the limits is refused through FailHeaderList.
bool CSystemFid::ReadHeaderChunkList(CClassicArchive* archive)
{
    u32 listBytes = 0;
    if (!archive->ReadNat32(&listBytes) || listBytes >= SystemFidHeader_MaxListBytes)
        return FailHeaderList();
    if (HeaderCache > SystemFidHeader_Empty)
    {
        // Known already: the list is passed over, and must agree with the cache.
        archive->Skip(listBytes);
        // The cached table still has the heavy sizes, so the full length can be worked out even
        // from the light form.
        const u32 count = Block_GetCount(HeaderCache);
        if (listBytes != 4 + 8 * count + Block_SumSizes(HeaderCache, count, false))
            return FailHeaderList();
        return true;
    }
    if (listBytes == 0)
    {
        ClearHeader();
        return true;
    }
    // Only H is a number of the archive's form; the list after it (count,
    // entries, payloads) is raw little-endian bytes in text files too.
    u8 countBytes[4] = {};
    if (listBytes < 4 || !archive->ReadData(countBytes, 4, false))
        return FailHeaderList();
    // Assembled byte by byte, lowest first: 03 00 00 00 gives 3.
    const u32 count = u32(countBytes[0]) | (u32(countBytes[1]) << 8) | (u32(countBytes[2]) << 16) |
                      (u32(countBytes[3]) << 24);
    // The count limit also protects the fixed array below, and the 64-bit product keeps a huge
    // count from wrapping past the length test.
    if (count >= SystemFidHeader_MaxChunks || 4 + 8 * u64(count) > listBytes)
        return FailHeaderList();
    SHeaderEntry entries[SystemFidHeader_MaxChunks];
    if (count && !archive->ReadData(entries, 8 * count, false))
        return FailHeaderList();
    u64 lightBytes = 0;
    u64 allBytes = 0;
    for (u32 i = 0; i < count; i++)
    {
        allBytes += Entry_Size(entries[i]);
        if (!Entry_IsHeavy(entries[i]))
            lightBytes += Entry_Size(entries[i]);
    }
    // Cannot go below zero, since the table was checked to fit in the list.
    const u32 payloadBytes = listBytes - 4 - 8 * count;
    // The payload sizes must fill the list exactly: a length of 188 with three entries needs sizes
    // that add up to 160.
    if (lightBytes > payloadBytes || allBytes != payloadBytes)
        return FailHeaderList();
    // Held here until it is complete: a short read may unwind through the
    // read-failure hook.
    CBlockHolder block(static_cast<u8*>(ClassicMem_Alloc(u32(4 + 8 * count + lightBytes))));
    if (!block)
        return FailHeaderList();
    std::memcpy(block.get(), &count, 4);
    std::memcpy(block.get() + 4, entries, 8 * count);
    u8* payload = block.get() + 4 + 8 * count;
    for (u32 i = 0; i < count; i++)
    {
        const u32 size = Entry_Size(entries[i]);
        if (Entry_IsHeavy(entries[i]))
        {
            // Heavy payloads stay in the file, where GetHeaderChunk reads them when asked; passing
            // over them puts the archive at the next payload.
            archive->Skip(size);
            continue;
        }
        if (size && !archive->ReadData(payload, size, false))
            return FailHeaderList();
        payload += size;
    }
    // Ownership moves from the holder to the fid, whose FreeHeaderCache releases the block from
    // now on.
    HeaderCache = reinterpret_cast<uintptr_t>(block.release());
    HeaderCacheHoldsAll = false;
    return true;
}

// Returns false so that callers can return its result directly. The flag tells ReadHeader to leave
// the header unread instead of marking it empty.
bool CSystemFid::FailHeaderList()
{
    FreeHeaderCache();
    HeaderListFailed = true;
    return false;
}

// Archives the root's header chunks into memory and builds the complete block, heavy payloads
// included, for WriteHeaderChunkList. With a copy mode, no root or no loaded nod, the header stays
// unread and the list is written as empty.
void CSystemFid::BuildHeaderCacheForWrite(CMwNod* root, u32 copyMode, WriteDependenciesFunction writeDependencies,
                                          void* dependenciesContext)
{
    DropHeader();
    if (copyMode != 0 || !root || !IsNodLoadedAnywhere())
        return;
    SHeaderArchiveState& state = HeaderArchive();
    CClassicBufferMemory payloads;
    CClassicArchive& archive = state.Archive;
    // The shared archive is only borrowed: its buffer is set aside here and attached again once
    // the payloads are written.
    CClassicBuffer* previous = archive.DetachBuffer(false);
    archive.AttachBuffer(&payloads);
    archive.IsWriting = 1;
    archive.IsText = 0;
    CFastBuffer<SHeaderEntry> entries;
    if (writeDependencies)
    {
        // Dependencies come before the root's own chunks and get an entry only if bytes were
        // really written.
        const u32 before = payloads.Position;
        if (writeDependencies(&archive, dependenciesContext) && payloads.Position > before)
            entries.Add(SHeaderEntry{SystemFidHeader_DependencyChunkId, payloads.Position - before});
    }
    const u32 chunkCount = root->GetHeaderChunkCount();
    for (u32 i = 0; i < chunkCount; i++)
    {
        // The id and the keep flag are passed by address, so the nod can change both. If keep
        // becomes 0 the chunk is marked heavy: 50 bytes are stored as 0x80000032.
        u32 chunkId = root->GetHeaderChunkId(i);
        u32 keep = 1;
        // A header chunk is read on its own (a catalogue looks chunks up by
        // id), so the identifiers of each start a table of their own.
        CMwId::ReleaseArchiveTable(&archive);
        const u32 before = payloads.Position;
        root->ArchiveHeaderChunk(&archive, &chunkId, &keep);
        // A chunk that wrote nothing gets no entry.
        if (payloads.Position > before)
            entries.Add(SHeaderEntry{chunkId, (payloads.Position - before) | (keep ? 0 : SystemFidHeader_HeavyBit)});
    }
    archive.DetachBuffer(true);
    archive.AttachBuffer(previous);
    archive.IsWriting = 0;
    if (entries.Count == 0)
    {
        HeaderCache = SystemFidHeader_Empty;
        return;
    }
    const u32 headBytes = 4 + 8 * entries.Count;
    u8* block = static_cast<u8*>(ClassicMem_Alloc(headBytes + payloads.Size));
    // The header is then still unread, so WriteHeaderChunkList writes an empty list.
    if (!block)
        return;
    // Count, entries, then payloads in the order they were written; lookups add up entry sizes to
    // find a payload, so the two orders must agree.
    std::memcpy(block, &entries.Count, 4);
    std::memcpy(block + 4, entries.Items, 8 * entries.Count);
    if (payloads.Size)
        std::memcpy(block + headBytes, payloads.Data, payloads.Size);
    HeaderCache = reinterpret_cast<uintptr_t>(block);
    HeaderCacheHoldsAll = true;
}

void CSystemFid::WriteHeaderChunkList(CClassicArchive* archive)
{
    // Only a block built for this write holds the heavy payloads the list needs.
    if (HeaderCache <= SystemFidHeader_Empty || !HeaderCacheHoldsAll)
    {
        // ReadHeaderChunkList takes a length of 0 as a header without chunks.
        archive->WriteNat32(0);
        return;
    }
    const u32 count = Block_GetCount(HeaderCache);
    const u32 listBytes = u32(4 + 8 * count + Block_SumSizes(HeaderCache, count, false));
    archive->WriteNat32(listBytes);
    // The block in memory has the same layout as the list in the file, so it is written in one
    // piece.
    archive->WriteData(reinterpret_cast<const void*>(HeaderCache), listBytes, false);
    // From now on the cache serves lookups, which expect the light form.
    KeepLightPayloadsOnly();
}

// Variants.

CSystemFid* CSystemFid::FindVariant(const CSystemParametrization* set)
{
    CSystemFid* resolved = ResolveAlias();
    // The class id matters only for a set with active entries. The cached value is used as it
    // stands, so this search does not open the file.
    const u32 classId = Params_HasActiveEntries(set) ? resolved->ClassIdCache : MwClassId_None;
    if (Params_Match(set, resolved->ParamSet, classId, false))
        return resolved;
    for (CSystemFid* alias : resolved->Aliases)
        if (Params_Match(set, alias->ParamSet, classId, false))
            return alias;
    return nullptr;
}

// Looser than FindVariant: extra entries are allowed, but the nod must be loaded. This fid is
// tried first, then the resolved fid, then its aliases in order.
CMwNod* CSystemFid::FindVariantNod(const CSystemParametrization* set)
{
    CSystemFid* resolved = ResolveAlias();
    const u32 classId = Params_HasActiveEntries(set) ? resolved->ClassIdCache : MwClassId_None;
    if (Nod && Params_Match(set, ParamSet, classId, true))
        return Nod;
    if (resolved->Nod && Params_Match(set, resolved->ParamSet, classId, true))
        return resolved->Nod;
    for (CSystemFid* alias : resolved->Aliases)
        if (alias->Nod && Params_Match(set, alias->ParamSet, classId, true))
            return alias->Nod;
    return nullptr;
}

CMwNod* CSystemFid::GetNodForSet(const CSystemParametrization* set)
{
    CSystemFid* variant = FindVariant(set);
    // Null means either that no variant matches or that the matching one is not loaded.
    return variant ? variant->Nod : nullptr;
}

// Nods.

void CSystemFid::LinkNod(CMwNod* nod)
{
    // Passing null clears only this side; UnlinkNod is the call that also clears the nod's pointer
    // back.
    Nod = nod;
    if (!nod)
        return;
    ClassIdCache = nod->GetClassId();
    nod->Fid = this;
}

void CSystemFid::UnlinkNod(CMwNod* nod)
{
    if (!nod)
        return;
    Nod = nullptr;
    // The nod may already belong to another fid, as after CopyFrom, and that link must stay.
    if (nod->Fid == this)
        nod->Fid = nullptr;
}

void CSystemFid::InsertIntoTree(bool addAsFid)
{
    CSystemFids* parent = Parent;
    if (!parent)
        return;
    bool taken = false;
    // The parent's trees are asked in order, and the first that accepts the fid ends the search.
    for (u32 i = 0; i < parent->Trees.Count && !taken; i++)
        taken = parent->Trees.Items[i]->InsertFid(this, addAsFid);
    // InsertFid may have moved the fid to another parent, so the old parent places it only if it
    // is still the parent.
    if (!taken && Parent == parent)
        parent->PlaceFid(this, addAsFid);
    NotifyParent();
}

// A fid that cannot be opened counts as different.
bool CSystemFid::CompareContent(CClassicBufferMemory& buffer)
{
    CSystemFidLoader* loader = Loader;
    CClassicBuffer* stream = loader ? loader->Open(this, SystemFidOpen_Read, 0) : nullptr;
    if (!stream)
        return false;
    const bool same = stream->CompareContent(buffer, ClassicBuffer_All);
    loader->Close(this, stream);
    return same;
}

void CSystemFid::OnUseCountChanged()
{
    if (UseCount >= 0 && Parent)
        Parent->MarkPinned(1);
}

// Use holders.

void CSystemFidUseRef::Set(CSystemFid* fid)
{
    if (fid == Fid)
        return;
    // The new fid is counted and Fid switched before the old one is let go, so the holder already
    // names the new fid when the old one's OnUseCountChanged runs. Setting null only releases.
    if (fid)
    {
        fid->UseCount++;
        fid->OnUseCountChanged();
    }
    CSystemFid* old = Fid;
    Fid = fid;
    if (old)
    {
        old->UseCount--;
        old->OnUseCountChanged();
    }
}

// The loading stack.

CSystemFidLoadingScope::CSystemFidLoadingScope(CSystemFid* fid)
{
    CFastBuffer<CSystemFid*>& stack = LoadingStack();
    // Nothing is pushed for a null fid, on another thread, or when the same fid is already on top,
    // so nested scopes for one fid leave a single entry.
    if (!fid || !IsMainThread() || (stack.Count && stack.Items[stack.Count - 1] == fid))
        return;
    if (!stack.Add(fid))
        return;
    Depth = s32(stack.Count - 1);
    Fid = fid;
}

CSystemFidLoadingScope::~CSystemFidLoadingScope()
{
    CFastBuffer<CSystemFid*>& stack = LoadingStack();
    // Pops only its own entry, and only while that is on top: a scope with depth 2 needs a count
    // of 3 and leaves 2. Scopes must therefore end in reverse order of their start.
    if (Depth >= 0 && stack.Count == u32(Depth) + 1)
        stack.Count = u32(Depth);
}

const CFastBuffer<CSystemFid*>& SystemFidLoadingStack_Get()
{
    return LoadingStack();
}

void SystemFidLoadingStack_Report()
{
    const CFastBuffer<CSystemFid*>& stack = LoadingStack();
    if (stack.Count == 0)
        return;
    // A fid is only used when it is still a live nod of the fid classes.
    auto isLiveFid = [](CSystemFid* fid) { return CMwNod_IsValidNod(fid) && fid->IsA(SystemClassId_Fid); };
    // The innermost load is on top and is the one reported as corrupted, provided it resolves to a
    // disk file.
    CSystemFid* top = stack.Items[stack.Count - 1];
    if (isLiveFid(top))
    {
        CSystemFid* resolved = top->ResolveAlias();
        if (isLiveFid(resolved) && resolved->IsDiskFile())
            CSystemFid_ReportCorrupted(top, "Crash while loading");
    }
    ClassicLog_LogLine("Loading callstack:");
    CFastStringInt fullName;
    CFastString line;
    // Lists the outermost load first and the innermost last.
    for (CSystemFid* fid : stack)
    {
        if (!isLiveFid(fid) || !isLiveFid(fid->ResolveAlias()))
        {
            ClassicLog_LogLine("[Sys] Corrupted CSystemFid");
            continue;
        }
        fid->GetFullName(fullName, false, false);
        fullName.GetUtf8(line);
        ClassicLog_LogLinef("\t%s", line.GetText());
    }
}

// Members.

namespace
{

// These ids must stay in step with the indexes 1 and 2 of the member table below.
constexpr u32 MemberText = SystemClassId_Fid + 1;
constexpr u32 MemberCompressed = SystemClassId_Fid + 2;

} // namespace

u32 CSystemFid::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member || (member->MemberId != MemberText && member->MemberId != MemberCompressed))
        return Super::GetParam(path, out);
    // The value is computed on each read, so it goes into the scratch space of the result instead
    // of pointing at a field.
    out->SetScratch<u32>(member->MemberId == MemberText ? IsText() : IsCompressed());
    // The path moves on only for members handled here; for the others it is passed to the base
    // class unchanged.
    path->Position++;
    return MwParam_Ok;
}

u32 CSystemFid::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!member || (member->MemberId != MemberText && member->MemberId != MemberCompressed))
        return Super::SetParam(path, value);
    // The value is read as a u32, and a null pointer counts as 0, which switches the flag off.
    const u32 on = value ? *static_cast<const u32*>(value) : 0;
    if (member->MemberId == MemberText)
        SetText(on);
    else
        SetCompressed(on);
    path->Position++;
    return MwParam_Ok;
}

// The nod is linked through LinkNod only, so that its Fid stays in step: the
// member reads it.
MW_BEGIN_MEMBERS(CSystemFid)
    MW_MEMBER_NOD(0, "Nod", Nod, MwMemberFlags_ReadOnly, CMwNod),
    MW_MEMBER_VIRTUAL(1, Bool, "Text", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(2, Bool, "Compressed", MwMemberFlags_ClassReadWrite),
MW_END_MEMBERS(CSystemFid);

// Seams.

void SystemFid_SetObjectHeaderReader(SystemFidHeaderReaderFunction reader)
{
    // Must be installed before the first header is read: without it ReadHeader marks object files
    // as empty, and they stay so until the header is dropped.
    ObjectHeaderReader = reader;
}

void SystemFid_SetXmlClassReader(SystemFidXmlClassFunction reader)
{
    // Without this reader, an XML file whose class the table leaves open gets no class id.
    XmlClassReader = reader;
}

void SystemFid_SetWrappedClassFunction(SystemFidWrappedClassFunction function)
{
    // Without it, the class found for an XML file is kept as it is.
    WrappedClassFunction = function;
}

void SystemFid_SetParamHooks(const SSystemFidParamHooks& hooks)
{
    // Copied by value, so the caller's structure need not outlive the call. Fids built earlier did
    // not get the default set from these hooks.
    ParamHooks = hooks;
}
