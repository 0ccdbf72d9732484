#include "MwNod.h"

#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "ClassicLog.h"
#include "ClassicMem.h"
#include "ClassicPrintf.h"
#include "ClassicProfiler.h"
#include "FastString.h"
#include "MwId.h"
#include "MwMemberTable.h"
#include "MwNodDependants.h"

#include <atomic>
#include <bit>
#include <cinttypes>
#include <cstdlib>
#include <cstring>


namespace {

// The set of live nods: every constructor adds its nod, every destructor takes
// it out. It answers the validity test without ever reading the memory it is
// asked about (on this platform a probe of freed memory is undefined).
//
// A map of the address space, one bit per 8-byte unit that may begin a nod: a
// fixed top table by the address bits above 32, a table of 64 KiB pages below
// each, and a bitmap of 1 KiB per page that ever held a nod. Tables are made
// on first use and kept to the end of the process (nods may be destroyed
// during static destruction), so an entry never moves: inserts, erases and
// lookups take no lock (one atomic operation on the nod's bitmap word), nods
// made together on one thread touch neighbouring bits, and threads never wait
// for one another. The memory kept is a bitmap per page that held nods, about
// 1.6% of the memory they took at most.
class CMwNodLiveSet
{
public:
    void Insert(const CMwNod* nod)
    {
        std::atomic<u64>* word = WordOf(nod, true);
        if (word)
            word->fetch_or(BitOf(nod), std::memory_order_release);
    }

    void Erase(const CMwNod* nod)
    {
        std::atomic<u64>* word = WordOf(nod, false);
        if (word)
            word->fetch_and(~BitOf(nod), std::memory_order_release);
    }

    bool Contains(const void* p)
    {
        if (!p || (reinterpret_cast<uintptr_t>(p) & (UnitBytes - 1)))
            return false;
        std::atomic<u64>* word = WordOf(p, false);
        return word && (word->load(std::memory_order_acquire) & BitOf(p));
    }

    // Counts every bit: for leak reports and tests, never per nod.
    u32 GetCount()
    {
        u64 count = 0;
        for (const std::atomic<SPageTable*>& top : Top)
            if (const SPageTable* table = top.load(std::memory_order_acquire))
                for (const std::atomic<SPage*>& entry : table->Pages)
                    if (const SPage* page = entry.load(std::memory_order_acquire))
                        for (const std::atomic<u64>& word : page->Words)
                            count += u64(std::popcount(word.load(std::memory_order_relaxed)));
        return u32(count);
    }

private:
    static constexpr u32 UnitBytes = 8;
    static constexpr u32 PageBits = 16;                         // 64 KiB pages
    static constexpr u32 TableBits = 16;                        // pages per table
    static constexpr u32 TopBits = 47 - PageBits - TableBits;   // user addresses have 47 bits
    static constexpr u32 WordsPerPage = (1u << PageBits) / UnitBytes / 64;

    struct SPage
    {
        std::atomic<u64> Words[WordsPerPage];
    };
    struct SPageTable
    {
        std::atomic<SPage*> Pages[1u << TableBits];
    };

    static u64 BitOf(const void* p)
    {
        return u64(1) << ((reinterpret_cast<uintptr_t>(p) / UnitBytes) & 63);
    }

    // A table made on first use: zeroed, published once (a thread that loses
    // the race frees its own and takes the winner's).
    template <class T>
    static T* Publish(std::atomic<T*>& slot)
    {
        T* made = static_cast<T*>(std::calloc(1, sizeof(T)));
        if (!made)
            return nullptr;
        T* expected = nullptr;
        if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
            return made;
        std::free(made);
        return expected;
    }

    // The bitmap word of p's unit; null when p lies outside the map, or when
    // its tables do not exist and create is not set (or cannot be made: the
    // nod then only fails the validity test).
    std::atomic<u64>* WordOf(const void* p, bool create)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        const uintptr_t topIndex = address >> (PageBits + TableBits);
        if (topIndex >= (uintptr_t(1) << TopBits))
            return nullptr;
        std::atomic<SPageTable*>& top = Top[topIndex];
        SPageTable* table = top.load(std::memory_order_acquire);
        if (!table && (!create || !(table = Publish(top))))
            return nullptr;
        std::atomic<SPage*>& entry = table->Pages[(address >> PageBits) & ((1u << TableBits) - 1)];
        SPage* page = entry.load(std::memory_order_acquire);
        if (!page && (!create || !(page = Publish(entry))))
            return nullptr;
        return &page->Words[(address & ((1u << PageBits) - 1)) / UnitBytes / 64];
    }

    std::atomic<SPageTable*> Top[1u << TopBits] = {};
};

constinit CMwNodLiveSet LiveNods;
// Nods destroyed during static destruction still use the set.
static_assert(std::is_trivially_destructible_v<CMwNodLiveSet>, "the live set must outlive every nod");

void* DestroyHookOwner = nullptr;
MwNodDestroyHookFunction DestroyHookFunction = nullptr;

const char* ClassNameOf(const CMwNod* nod)
{
    const CMwClassInfo* info = nod->GetClassInfo();
    return info && info->Name[0] ? info->Name : "(unnamed class)";
}

// The chain's chunk entries, root class first: the n-th entry of the wanted
// kind (header or body) through index, which counts down as entries pass.
const SMwChunkInfo* FindChunkEntry(const CMwClassInfo* info, u32& index, bool header)
{
    if (!info)
        return nullptr;
    if (const SMwChunkInfo* entry = FindChunkEntry(info->Parent, index, header))
        return entry;
    const SMwChunkTable* table = info->Chunks;
    if (!table)
        return nullptr;
    for (u32 i = 0; i < table->Count; i++)
    {
        if (MwChunk_IsHeaderEntry(table->Items[i]) != header)
            continue;
        if (index == 0)
            return &table->Items[i];
        index--;
    }
    return nullptr;
}

u32 CountChunkEntries(const CMwClassInfo* info, bool header)
{
    u32 total = 0;
    for (; info; info = info->Parent)
    {
        if (!info->Chunks)
            continue;
        for (u32 i = 0; i < info->Chunks->Count; i++)
            if (MwChunk_IsHeaderEntry(info->Chunks->Items[i]) == header)
                total++;
    }
    return total;
}

} // namespace

// Construction and destruction

CMwNod::CMwNod()
{
    LiveNods.Insert(this);
}

CMwNod::~CMwNod()
{
    if (Fid && DestroyHookFunction)
        DestroyHookFunction(DestroyHookOwner, this);
    if (DependantsIndex != 0)
        NotifyDependantsDestroyed();
    LiveNods.Erase(this);
}

// The root class's registry record and chunks (MW_DEFINE_CLASS and
// MW_DEFINE_CHUNKS written out: CMwNod has no parent).

extern SMwMemberTable CMwNod_MemberTable;
constinit CMwClassInfo CMwNod::ClassInfo(MwClassId_Nod, nullptr, "CMwNod", MwClass_GetCreateFunction<CMwNod, MwClass_Creatable>(),
                                         &CMwNod::ChunkTable, nullptr, &CMwNod_MemberTable);

namespace {
constexpr SMwChunkInfo CMwNod_ChunkItems[] = {
    {MwClassId_Nod, MwChunk_ReadOnly},   // the developer name: read and dropped, never written
    {MwClassId_Nod, MwChunk_HeaderOnly}, // the object file's first header chunk
};
} // namespace
constinit const SMwChunkTable CMwNod::ChunkTable = {CMwNod_ChunkItems, 2};

namespace {

// The chunks of a retired class, read and dropped: four bytes, a number and
// five nod references into a local that is not kept.
void ArchiveRetiredLayout(CClassicArchive* archive, bool textBytes)
{
    u8 bytes[4] = {};
    if (textBytes)
        archive->DoDataText(bytes, 4);
    else
        archive->DoData(bytes, 4);
    u32 number = 0;
    archive->DoNat32(&number);
    for (u32 i = 0; i < 5; i++)
    {
        CMwNod* dropped = nullptr;
        archive->DoNodPtr(&dropped);
    }
}

} // namespace

void CMwNod::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case MwClassId_Nod: // the developer name
            if (archive->IsWriting)
            {
                archive->WriteString("No DevName");
            }
            else
            {
                CFastString dropped;
                archive->ReadString(&dropped);
            }
            break;
        case 0x09063000:
            ArchiveRetiredLayout(archive, true);
            break;
        case 0x09063001:
            ArchiveRetiredLayout(archive, true);
            ArchiveRetiredLayout(archive, false);
            break;
        case 0x09063002:
            ArchiveRetiredLayout(archive, false);
            break;
        default: // MwChunk_NoChunk and every id no class handled
            break;
    }
}

// (The chunk loop, CMwNod::Archive: MwChunkStream.cpp.)

// Virtual operations

void CMwNod::NodSignature()
{
}

CMwClassInfo* CMwNod::GetClassInfo() const
{
    return &ClassInfo;
}

u32 CMwNod::GetClassId() const
{
    const CMwClassInfo* info = GetClassInfo();
    return info ? info->ClassId : MwClassId_None;
}

bool CMwNod::IsA(u32 classId) const
{
    const CMwClassInfo* info = GetClassInfo();
    return info && info->IsA(classId);
}

CMwId* CMwNod::GetIdPtr()
{
    return nullptr;
}

bool CMwNod::SetIdName(const char* text)
{
    CMwId* id = GetIdPtr();
    if (!id)
        return false;
    id->SetFromChars(text ? text : "", text ? u32(std::strlen(text)) : 0);
    return true;
}

void CMwNod::OnDependencyDestroyed(CMwNod*)
{
}

void CMwNod::OnDependencyReleased(CMwNod* nod)
{
    nod->RemoveDependant(this);
}

bool CMwNod::ImportFromFid(CSystemFid*)
{
    return false;
}

bool CMwNod::ExportToFid(CSystemFid*)
{
    return false;
}

u32 CMwNod::GetChunkFlags(u32 chunkId) const
{
    if (chunkId == MwChunk_NoChunk)
        return MwChunk_NoChunkFlags;
    const CMwClassInfo* own = GetClassInfo();
    if (own && own->ChainChunksBuilt)
    {
        // The most derived class's entry wins: it stands last in the list.
        for (u32 i = own->ChainChunkCount; i-- > 0;)
            if (own->ChainChunks[i].Id == chunkId)
                return own->ChainChunks[i].Flags;
        return MwChunk_UnknownFlags;
    }
    for (const CMwClassInfo* info = GetClassInfo(); info; info = info->Parent)
    {
        const SMwChunkTable* table = info->Chunks;
        if (!table)
            continue;
        for (u32 i = 0; i < table->Count; i++)
            if (table->Items[i].Id == chunkId && !MwChunk_IsHeaderEntry(table->Items[i]))
                return table->Items[i].Flags;
    }
    return MwChunk_UnknownFlags;
}

u32 CMwNod::GetChunkId(u32 index) const
{
    const CMwClassInfo* own = GetClassInfo();
    if (own && own->ChainChunksBuilt)
        return index < own->ChainChunkCount ? own->ChainChunks[index].Id : MwChunk_NoChunk;
    const SMwChunkInfo* entry = FindChunkEntry(GetClassInfo(), index, false);
    return entry ? entry->Id : MwChunk_NoChunk;
}

u32 CMwNod::GetChunkCount() const
{
    const CMwClassInfo* own = GetClassInfo();
    if (own && own->ChainChunksBuilt)
        return own->ChainChunkCount;
    return CountChunkEntries(GetClassInfo(), false);
}

void CMwNod::OnArchiveLoaded()
{
}

void CMwNod::SetDefaultContent()
{
}

void CMwNod::OnReferencedFidChanged(CSystemFid*, u32)
{
}

void CMwNod::ApplyParametrization(const CSystemParametrization*, CSystemParametrization*, CFastBuffer<SFileDependency>*)
{
}

bool CMwNod::DescribeForDebug(CFastString& text)
{
    if (!CMwNod_IsValidNod(this) || !GetClassInfo())
        return false;
    text.Append(GetClassInfo()->Name);
    FastString_AppendFormat(text, "(0x%016" PRIXPTR ")", reinterpret_cast<uintptr_t>(this));
    return true;
}

void CMwNod::ArchiveHeaderChunk(CClassicArchive*, u32*, u32*)
{
}

u32 CMwNod::GetHeaderChunkId(u32 index) const
{
    const SMwChunkInfo* entry = FindChunkEntry(GetClassInfo(), index, true);
    return entry ? entry->Id : MwChunk_NoChunk;
}

u32 CMwNod::GetHeaderChunkCount() const
{
    return CountChunkEntries(GetClassInfo(), true);
}

void* CMwNod::GetCloudAttributes()
{
    return nullptr;
}

void* CMwNod::QueryOptional(void*, CMwParamPath*)
{
    return nullptr;
}

// Reference counting

void CMwNod::Delete(u32 flags)
{
    if (flags & 1)
        delete this;
    else
        this->~CMwNod();
}

void CMwNod::SaturateRefCount()
{
    if (RefCount == MwNod_RefCountLimit - 1)
        ClassicLog_LogLinef("[Mw] %s (0x%016" PRIXPTR ") reached 65535 references: it will never be freed.",
                            ClassNameOf(this), reinterpret_cast<uintptr_t>(this));
    RefCount = MwNod_RefCountLimit;
}

u16 CMwNod::Release()
{
    if (RefCount == MwNod_RefCountLimit)
        return RefCount; // saturated: the true count is unknown, so the nod stays
    if (RefCount == 0)
    {
        ClassicLog_LogLinef("[Mw] Release of %s (0x%016" PRIXPTR "), which holds no reference.", ClassNameOf(this),
                            reinterpret_cast<uintptr_t>(this));
        return 0;
    }
    if (--RefCount != 0)
        return RefCount;
    if (DependantsIndex == 0)
    {
        Delete(1);
        return 0;
    }

    // Tell the watchers. Each may stop watching (the last watcher then takes its
    // place), and the last one to leave deletes this nod.
    u32 position = 0;
    for (;;)
    {
        CMwNodDependantTable* table = MwNodDependants_Get();
        if (!table || DependantsIndex == 0)
            break;
        const u32 count = table->GetList(DependantsIndex).Count;
        if (position >= count)
            break;
        CMwNod* watcher = table->GetList(DependantsIndex).Items[position];
        if (!watcher)
        {
            position++;
            continue;
        }
        watcher->OnDependencyReleased(this);
        // With a single watcher the nod may be gone; with more, a watcher may
        // still have deleted it (by removing others): ask the live set before
        // touching it again.
        if (count == 1 || !LiveNods.Contains(this) || DependantsIndex == 0)
            break;
        // A list that shrank moved its last watcher into this position.
        if (MwNodDependants_Get()->GetList(DependantsIndex).Count >= count)
            position++;
    }
    return 0;
}

// Dependants

bool CMwNod::AddDependant(CMwNod* watcher)
{
    CMwNodDependantTable* table = MwNodDependants_Get();
    if (!table)
    {
        ClassicLog_LogLine("[Mw] A watcher was added outside the dependants table's lifetime.");
        return false;
    }
    if (DependantsIndex == 0)
    {
        const u32 index = table->Take();
        if (index == 0)
            return false;
        DependantsIndex = u16(index);
    }
    if (!table->GetList(DependantsIndex).Add(watcher))
    {
        ClassicLog_LogLine("[Mw] No memory to add a watcher.");
        if (table->GetList(DependantsIndex).Count == 0)
        {
            table->GiveBack(DependantsIndex);
            DependantsIndex = 0;
        }
        return false;
    }
    return true;
}

bool CMwNod::RemoveFromDependants(CMwNod* watcher)
{
    CMwNodDependantTable* table = MwNodDependants_Get();
    if (!table || DependantsIndex == 0)
        return false;
    CFastBuffer<CMwNod*>& list = table->GetList(DependantsIndex);
    const u32 k = list.IndexOf(watcher);
    if (k == 0xFFFFFFFFu)
        return false;
    list.Items[k] = list.Items[list.Count - 1];
    list.Items[list.Count - 1] = nullptr;
    list.Count--;
    if (list.Count == 0)
    {
        table->GiveBack(DependantsIndex);
        DependantsIndex = 0;
    }
    return true;
}

void CMwNod::DeleteWhenUnused()
{
    if (RefCount == 0 && DependantsIndex == 0)
        Delete(1);
}

void CMwNod::RemoveDependant(CMwNod* watcher)
{
    RemoveFromDependants(watcher);
    DeleteWhenUnused();
}

void CMwNod::RemoveDependantNoDelete(CMwNod* watcher)
{
    RemoveFromDependants(watcher);
}

s32 CMwNod::RemoveDependantIfPresent(CMwNod* watcher)
{
    if (DependantsIndex == 0 || !MwNodDependants_Get())
        return 0;
    return RemoveFromDependants(watcher) ? 1 : -1;
}

void CMwNod::NotifyDependantsDestroyed()
{
    // Passes over the list until one finds nobody left to tell, so that
    // watchers added during the calls are told as well. Each slot is emptied
    // before its watcher hears of it.
    for (bool told = true; told;)
    {
        told = false;
        for (u32 i = 0;; i++)
        {
            CMwNodDependantTable* table = MwNodDependants_Get();
            if (!table || DependantsIndex == 0)
                return;
            CFastBuffer<CMwNod*>& list = table->GetList(DependantsIndex);
            if (i >= list.Count)
                break;
            CMwNod* watcher = list.Items[i];
            if (!watcher)
                continue;
            list.Items[i] = nullptr;
            told = true;
            watcher->OnDependencyDestroyed(this);
        }
    }
    if (CMwNodDependantTable* table = MwNodDependants_Get())
        table->GiveBack(DependantsIndex);
    DependantsIndex = 0;
}

// Copying

bool CMwNod::CopyByArchive(CMwNod* source)
{
    CClassicBufferMemory memory;
    {
        CClassicArchive writer;
        writer.AttachBuffer(&memory);
        writer.IsWriting = 1;
        writer.FilterR = 0;
        source->Archive(&writer);
    }
    memory.Rewind();
    CClassicArchive reader;
    reader.AttachBuffer(&memory);
    reader.FilterR = 0;
    return Archive(&reader) == 0;
}

// Start-up and shut-down

bool CMwNod::MwNod_StaticInit()
{
    CClassicProfilerScope scope("CMwNod::MwNod_StaticInit");
    MwFoundationsEngine_RegisterClasses();
    const bool registryOk = MwEngineManager_Get().BuildEngineTable(CMwClassInfo_GetRegistryHead());
    CMwClassInfo_BuildChildLists();
    const bool tableOk = MwNodDependants_CreateTable();
    if (!registryOk)
        ClassicLog_LogLine("[Mw] The class registry is inconsistent: the program cannot go on.");
    // The member tables of every registered class, once the registry can find
    // the classes their members name.
    const bool membersOk = MwMembers_StaticInit();
    return registryOk && tableOk && membersOk;
}

void CMwNod_StaticShutdown()
{
    // The handler prototypes are nods: they go before the dependants table.
    MwMembers_StaticShutdown();
    MwNodDependants_DestroyTable();
}

CMwNod* CMwNod_CreateByClassId(u32 classId)
{
    const CMwClassInfo* info = CMwEngineManager_FindClassInfo(classId);
    if (!info || !info->Create)
        return nullptr;
    return info->Create();
}

// Validity

bool CMwNod_HasNodVtable(const void* p)
{
    return p && LiveNods.Contains(p);
}

bool CMwNod_IsValidNod(const void* p)
{
    if (!CMwNod_HasNodVtable(p))
        return false;
    const CMwNod* nod = static_cast<const CMwNod*>(p);
    return nod->GetClassId() != MwClassId_None && nod->IsA(MwClassId_Nod);
}

u32 CMwNod_GetLiveCount()
{
    return LiveNods.GetCount();
}

// The destroy hook

void CMwNod_SetDestroyHook(void* owner, MwNodDestroyHookFunction function)
{
    DestroyHookOwner = owner;
    DestroyHookFunction = function;
}

MwNodDestroyHookFunction CMwNod_GetDestroyHookFunction()
{
    return DestroyHookFunction;
}

void* CMwNod_GetDestroyHookOwner()
{
    return DestroyHookOwner;
}

// The root class's members, served by CMwNod::GetParam and CMwNod::SetParam
// (MwParamNodDefaults.cpp).
MW_BEGIN_MEMBERS(CMwNod)
    MW_MEMBER_VIRTUAL(0, String, "IdName", MwMemberFlags_ClassReadWrite, 0x380, "Id Name"),
    MW_MEMBER_VIRTUAL(1, MwId, "Id", MwMemberFlags_ClassReadOnly, 0xEF80, "Id"),
MW_END_MEMBERS(CMwNod);
