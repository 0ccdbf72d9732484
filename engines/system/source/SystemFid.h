#pragma once
// CSystemFid: the file identifier ("fid"). It names one file of the engine's
// virtual file system: a file on disk (CSystemFidFile), a block of memory
// (CSystemFidMemory), an entry of a pack or zip container, or another fid
// under a second name (an alias). Every load and save goes through one.
//
// Ownership:
// - A fid is listed in, and owned by, one folder (Parent, SystemFids.h). Its
//   destructor takes it out of that folder, out of its alias target's Aliases,
//   away from its nod, and out of the folder replacement table.
// - Nod is not counted: the nod's Fid field points back here and the two sides
//   are kept in step by LinkNod / UnlinkNod (and by the System engine's nod
//   destruction hook, which unlinks a nod that goes away).
// - Aliases and AliasTarget are plain pointers; an alias leaves its target's
//   list when it is deleted.
// - HeaderCache, when it is a block, is owned (ClassicMem_Alloc).
// - Loader and the loaders on LoaderStack are not owned; LoaderData belongs to
//   the loader it was given with.
//
// The header cache holds the light header chunks of the fid's object file:
//   0 not read; 1 read, nothing cached; otherwise a block
//   {u32 N; N x {u32 chunk id; u32 size, bit 31 = heavy}; light payloads...}.
// A block built by a save holds every payload (heavy ones too) and is dropped
// once the save refreshes the fid; a block read from a file holds only the
// light ones. Heavy chunks are read from the file on demand.
//
// Threads: the loading stack, the header archive and its memory stream are
// process-wide and main-thread only, as is the whole folder tree.

#include "FastBuffer.h"
#include "FastStringInt.h"
#include "MwNod.h"

#include <cstdint>

class CClassicArchive;
class CClassicBuffer;
class CClassicBufferMemory;
class CSystemFids;
class CSystemFidFile;
class CSystemFidLoader;
class CSystemParametrization;

constexpr u32 SystemClassId_Fid = 0x0B008000u;
// The memory fids (CSystemFidMemory); the disk fids' id is in SystemFidFile.h.
constexpr u32 SystemClassId_FidMemory = 0x0B00E000u;

// Kind bits (CSystemFid::Kind); they travel in object files.
constexpr u16 SystemFidKind_File = 0x0001;     // a disk file (CSystemFidFile)
constexpr u16 SystemFidKind_Resource = 0x0004; // named by a number (with File: kind 5)
constexpr u16 SystemFidKind_Memory = 0x0008;   // a memory file (CSystemFidMemory)

// Flags (CSystemFid::Flags).
constexpr u32 SystemFidFlag_PendingMask = 0x000000FFu; // cached name, size, read-only state are stale
constexpr u32 SystemFidFlag_OpenedForWrite = 0x00000002u;
constexpr u32 SystemFidFlag_Text = 0x00000200u;       // saved in text form
constexpr u32 SystemFidFlag_Compressed = 0x00000400u; // body saved compressed (default)
constexpr u32 SystemFidFlag_ReadOnly = 0x00000800u;

// HeaderCache values that are not blocks.
constexpr uintptr_t SystemFidHeader_NotRead = 0;
constexpr uintptr_t SystemFidHeader_Empty = 1;

// Limits of the header chunk list of an object file.
constexpr u32 SystemFidHeader_MaxListBytes = 0x200000u; // H at or above fails
constexpr u32 SystemFidHeader_MaxChunks = 50;            // N at or above fails
constexpr u32 SystemFidHeader_HeavyBit = 0x80000000u;
// The offset of the header chunk count inside an object file.
constexpr u32 SystemFidHeader_ListFileOffset = 17;

// The chunk id of the dependency list, the first header chunk when present.
constexpr u32 SystemFidHeader_DependencyChunkId = 0x01001000u;

// The process-wide pending mask ORed into Flags by the setters (0 at program
// start; 3 once the System engine's fid factory exists, SystemFidFactory.h).
u32 SystemFid_GetPendingMask();
void SystemFid_SetPendingMask(u32 mask);

// One saved {loader, data} pair of LoaderStack.
struct SSystemFidLoaderSlot
{
    CSystemFidLoader* Loader;
    uintptr_t Data;
};

class CSystemFid : public CMwNod
{
    MW_DECLARE_CLASS(CSystemFid, CMwNod)
public:
    // Kind 0, Flags = Compressed, LoaderFile, ClassIdCache -1, ParamSet a copy
    // of the process-wide default set.
    CSystemFid();
    // See the top: the loader, the alias target, the nod, the folder, the
    // header cache and the replacement table let go of the fid.
    ~CSystemFid() override;

    // Members: "Text" and "Compressed" are the flag bits (set: non-zero sets).
    u32 GetParam(CMwParamPath* path, CMwParamValue* out) override;
    u32 SetParam(CMwParamPath* path, const void* value) override;

    // Virtual operations after those of CMwNod, in slot order.
    // Base: the same Parent.
    virtual bool IsSameAs(const CSystemFid* other) const;
    // Takes other's nod (its Fid then points here), ParamSet, Aliases and Parent.
    virtual void CopyFrom(CSystemFid* other);
    // The name inside a reference table. Base: nothing.
    virtual void ArchiveName(CClassicArchive* archive);
    // A change notification for the parent folder (CSystemFids::NotifyChanged).
    virtual void NotifyParent();
    // Base: false. A disk file creates its folder on disk.
    virtual bool PrepareForWrite();

    // Aliases.
    // AliasTarget when set, else this fid (one step).
    CSystemFid* ResolveAlias() { return AliasTarget ? AliasTarget : this; }
    const CSystemFid* ResolveAlias() const { return AliasTarget ? AliasTarget : this; }
    bool IsAlias() const { return AliasTarget != nullptr; }
    // alias joins the resolved fid's Aliases and takes it as its AliasTarget.
    void AddAlias(CSystemFid* alias);
    // The fid or one of its aliases (recursively) holds a nod.
    bool IsNodLoadedAnywhere() const;

    // Loaders.
    // Null means LoaderFile. Nothing when loader is already current. Otherwise
    // the pair is taken, the pending mask ORed into Flags, the header and class
    // caches dropped, and for a loader other than LoaderFile the folders above
    // are marked HasForeignFids.
    void SetLoader(CSystemFidLoader* loader, uintptr_t data);
    // A container's loader over the current one (which is told UnbindFid when it
    // is not one of the static disk and alias loaders, and saved on LoaderStack
    // unless the stack is empty and it is one of those two).
    void PushLoader(CSystemFidLoader* loader, uintptr_t data);
    // Back to the pair below (told BindFid (this, previous) when it is not one of
    // the static disk and alias loaders); with an empty stack, LoaderFile.
    void PopLoader(CSystemFidLoader* previous);
    // The loader's Exists; false without a loader.
    bool Exists();
    // The loader's RefreshName when any pending bit is set; then the bits clear.
    void RefreshIfPending();
    // Follows AsFidFile through container loaders to the disk file that holds
    // the content; the resolved fid when it is a disk file; otherwise null.
    CSystemFidFile* GetContainerFidFile();

    // Header and class caches.
    // The root nod's class id: cached, or from the alias target, the nod, or
    // the file's header (ReadHeader). -1 when unknown.
    u32 GetClassIdCached();
    // Reads the class id and header chunks through the header reader (see
    // SystemFid_SetObjectHeaderReader) or the file-class table; buffer null
    // opens the file through the loader when needed.
    void ReadHeader(CClassicBuffer* buffer);
    // Frees HeaderCache (0) and forgets the class id (-1).
    void DropHeader();
    // Frees HeaderCache and sets it to 1 (a file without header chunks).
    void ClearHeader();
    // The archive that reads the cached or stored payload of one header chunk,
    // or null. It must be handed back to ReleaseHeaderChunk before the next
    // lookup. mapLegacy maps the class part of each cached id through the
    // legacy class-id table before comparing.
    CClassicArchive* GetHeaderChunk(u32 chunkId, bool mapLegacy);
    static void ReleaseHeaderChunk(CClassicArchive* archive);
    // The stream position at which the chunk that the last GetHeaderChunk
    // returned ends (its size for a cached chunk).
    static u32 GetHeaderChunkEnd();
    // The cached block and its size counting the light payloads only
    // (4 + 8N + light sizes); null and 0 when nothing is cached.
    void GetHeaderCacheSize(const void** block, u32* size);
    // Only when HeaderCache is 0: 1 (SystemFidHeader_Empty as a pointer) is
    // stored as it is, any other block is copied (size bytes) when it is a
    // light-form block whose entries fit the limits and add up to size.
    void SetHeaderCache(const void* block, u32 size);

    // The object file's header chunk list, read from the archive: the size H as
    // a number of the archive's form (a text token in text files), the list
    // after it as raw bytes in both forms. False when the list breaks a limit:
    // the cache is then 0 and the caller fails the load.
    bool ReadHeaderChunkList(CClassicArchive* archive);
    // Writer side, step 1 and 2: drops the cache and, unless copyMode is not 0,
    // rebuilds it from root's header chunks when the fid or an alias holds a nod.
    // writeDependencies (may be null) writes the payload of chunk 0x01001000
    // into the archive it is given and answers whether it wrote it (it is
    // called only when the writer has dependencies).
    using WriteDependenciesFunction = bool (*)(CClassicArchive* archive, void* context);
    void BuildHeaderCacheForWrite(CMwNod* root, u32 copyMode, WriteDependenciesFunction writeDependencies,
                                  void* dependenciesContext);
    // Step 3: u32 H, then the block's bytes (H = 0 without a block built for
    // this write). The cache then keeps only the light payloads, the form that
    // lookups expect.
    void WriteHeaderChunkList(CClassicArchive* archive);

    // Variants (parametrization sets). A null set is the empty set.
    CSystemFid* FindVariant(const CSystemParametrization* set);
    CMwNod* FindVariantNod(const CSystemParametrization* set);
    CMwNod* GetNodForSet(const CSystemParametrization* set);

    // Nods.
    // Nod = nod, ClassIdCache = its class id, nod->Fid = this.
    void LinkNod(CMwNod* nod);
    // With a nod: Nod null and the nod's Fid cleared.
    void UnlinkNod(CMwNod* nod);

    // The file name is a relative path below Parent: the parent's sub-folders
    // are offered the fid in turn, else the parent places it; then NotifyParent.
    void InsertIntoTree(bool addAsFid);
    // Opens the content (read), compares it with buffer, closes it; false when
    // it cannot be opened.
    bool CompareContent(CClassicBufferMemory& buffer);

    // The flags behind the members, and the read-only flag.
    bool IsText() const { return (Flags & SystemFidFlag_Text) != 0; }
    bool IsCompressed() const { return (Flags & SystemFidFlag_Compressed) != 0; }
    void SetText(u32 value) { SetFlag(SystemFidFlag_Text, value); }
    void SetCompressed(u32 value) { SetFlag(SystemFidFlag_Compressed, value); }
    bool IsReadOnly() const { return (Flags & SystemFidFlag_ReadOnly) != 0; }
    void SetReadOnly(bool readOnly) { SetFlag(SystemFidFlag_ReadOnly, readOnly ? 1 : 0); }
    bool IsDiskFile() const { return (Kind & SystemFidKind_File) != 0; }
    bool IsMemoryFile() const { return (Kind & SystemFidKind_Memory) != 0; }
    // The loader is LoaderFile (the fid's bytes are a file of its own on disk).
    bool HasFileLoader() const;

    // Operations of the disk files, defined with them in SystemFidFile.cpp.
    // The parent folder's full name, then the file name; "<virtual>" in front
    // when the resolved fid does not use LoaderFile, unless both useVirtual and
    // keepVirtual are given.
    void GetFullName(CFastStringInt& out, bool useVirtual, bool keepVirtual) const;
    // The path below ancestor; false without a parent or when the parent is
    // not at or below ancestor.
    bool GetRelativeName(CFastStringInt& out, const CSystemFids* ancestor) const;
    // After a write: drops the header, sets the pending bits and refreshes.
    void UpdateAfterWrite();

    // Fields after those of CMwNod, in order.
    CSystemFids* Parent = nullptr;     // set by the folder
    u16 Kind = 0;
    s16 UseCount = 0;                  // CSystemFidUseRef holders
    u32 Flags = SystemFidFlag_Compressed;
    CMwNod* Nod = nullptr;             // not counted, see the top
    CFastBuffer<CSystemFid*> Aliases;
    CSystemFid* AliasTarget = nullptr;
    // Owned; null stands for the empty set (the parametrization sets fill it).
    CSystemParametrization* ParamSet = nullptr;
    u32 ClassIdCache = MwClassId_None;
    uintptr_t HeaderCache = SystemFidHeader_NotRead;
    CSystemFidLoader* Loader;
    uintptr_t LoaderData = 0;
    CFastBuffer<SSystemFidLoaderSlot> LoaderStack;

private:
    void SetFlag(u32 flag, u32 value) { Flags = value ? (Flags | flag) : (Flags & ~flag); }
    void FreeHeaderCache();
    // A block built by a save holds the heavy payloads too; lookups use the
    // light form, to which this reduces it.
    void KeepLightPayloadsOnly();
    bool FailHeaderList();

    bool HeaderCacheHoldsAll = false; // the block was built for a write
    bool HeaderListFailed = false;    // the last list read broke a limit
    // UseCount changed: the folders above are marked Pinned when it is >= 0.
    friend class CSystemFidUseRef;
    void OnUseCountChanged();
};

// A holder that counts as one use of a fid: a folder rescan never deletes a fid
// in use.
class CSystemFidUseRef
{
public:
    CSystemFidUseRef() = default;
    explicit CSystemFidUseRef(CSystemFid* fid) { Set(fid); }
    ~CSystemFidUseRef() { Set(nullptr); }
    CSystemFidUseRef(const CSystemFidUseRef&) = delete;
    CSystemFidUseRef& operator=(const CSystemFidUseRef&) = delete;

    void Set(CSystemFid* fid);
    CSystemFid* Get() const { return Fid; }

    CSystemFid* Fid = nullptr;
};

// The loading stack: the files being loaded on the main thread, outermost
// first. A scope pushes its fid unless it is null, the thread is not the main
// thread, or the fid is already on top; it pops it on destruction when the
// stack is still as it left it.
class CSystemFidLoadingScope
{
public:
    explicit CSystemFidLoadingScope(CSystemFid* fid);
    ~CSystemFidLoadingScope();
    CSystemFidLoadingScope(const CSystemFidLoadingScope&) = delete;
    CSystemFidLoadingScope& operator=(const CSystemFidLoadingScope&) = delete;

    s32 Depth = -1; // -1: nothing pushed
    CSystemFid* Fid = nullptr;
};

const CFastBuffer<CSystemFid*>& SystemFidLoadingStack_Get();
// The crash report's part: nothing when the stack is empty; otherwise the top
// fid, when it is a live disk file, is reported corrupted ("Crash while
// loading"), then "Loading callstack:" and one tab-led line per fid from the
// bottom. A pointer that is no live fid is skipped with "[Sys] Corrupted
// CSystemFid".
void SystemFidLoadingStack_Report();

// Seams filled by the parts that come later.

// The object-file header reader (header-only mode): reads the header of the
// fid's object file from buffer (opened by the caller), sets ClassIdCache and
// reads the header chunk list through ReadHeaderChunkList. False when the
// header is not readable. Installed by the object-file reader; without one an
// object file's class stays unknown.
using SystemFidHeaderReaderFunction = bool (*)(CSystemFid* fid, CClassicBuffer* buffer);
void SystemFid_SetObjectHeaderReader(SystemFidHeaderReaderFunction reader);
// The class named by the root element of an ".hvk.xml" document (opened by the
// caller), or -1. Installed by the XML form of nods.
using SystemFidXmlClassFunction = u32 (*)(CSystemFid* fid, CClassicBuffer* buffer);
void SystemFid_SetXmlClassReader(SystemFidXmlClassFunction reader);
// The class wrapped by a nod-wrapper class (the class info of a class derived
// from CSystemNodWrapper), or the class itself. Installed with the wrappers.
using SystemFidWrappedClassFunction = u32 (*)(u32 classId);
void SystemFid_SetWrappedClassFunction(SystemFidWrappedClassFunction function);

// Parametrization sets, as the fid needs them. With no hooks installed every
// set is the empty set (null): copies are null and null matches null.
struct SSystemFidParamHooks
{
    // A copy of the process-wide default set (null for an empty one).
    CSystemParametrization* (*CopyDefault)() = nullptr;
    void (*Destroy)(CSystemParametrization* set) = nullptr;
    // A copy of set (null for an empty one).
    CSystemParametrization* (*Copy)(const CSystemParametrization* set) = nullptr;
    bool (*HasActiveEntries)(const CSystemParametrization* set) = nullptr;
    // set matches fidSet for classId (-1: any); allowExtra accepts entries of
    // fidSet that set lacks.
    bool (*Matches)(const CSystemParametrization* set, const CSystemParametrization* fidSet, u32 classId,
                    bool allowExtra) = nullptr;
};
void SystemFid_SetParamHooks(const SSystemFidParamHooks& hooks);
