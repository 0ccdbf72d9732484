#include "MwClassInfo.h"

#include "ClassicLog.h"
#include "ClassicMem.h"
#include "ClassicThreadContext.h"
#include "MwLegacyClassId.h"

#include <algorithm>
#include <cstring>

namespace {

CMwClassInfo* RegistryHead = nullptr;

constinit CMwEngineManager EngineManager;

// The engine-name table: looked up by exact engine identifier, first match wins.
// Bytes 0x20 to 0x2A, 0x2C and 0x2D belong to engines of other programs of the
// same family; no class of this program has them, so their names never show.
struct SEngineName
{
    const char* Name;
    u32 EngineId;
};

constexpr SEngineName EngineNames[] = {
    {"", 0x00000000u},         {"MwFoundations", 0x01000000u}, {"Data", 0x02000000u},
    {"Game", 0x03000000u},     {"Graphic", 0x04000000u},       {"Function", 0x05000000u},
    {"Hms", 0x06000000u},      {"Control", 0x07000000u},       {"Motion", 0x08000000u},
    {"Plug", 0x09000000u},     {"Scene", 0x0A000000u},         {"System", 0x0B000000u},
    {"Vision", 0x0C000000u},   {"Psy", 0x0D000000u},           {"Edit", 0x0E000000u},
    {"NodEdit", 0x0F000000u},  {"Audio", 0x10000000u},         {"Script", 0x11000000u},
    {"Net", 0x12000000u},      {"Input", 0x13000000u},         {"Xml", 0x14000000u},
    {"Movie", 0x15000000u},    {"Ext20", 0x20000000u},         {"Ext21", 0x21000000u},
    {"Ext22", 0x22000000u},    {"Ext23", 0x23000000u},         {"Ext24", 0x24000000u},
    {"Ext25", 0x25000000u},    {"Ext26", 0x26000000u},         {"Ext27", 0x27000000u},
    {"Ext28", 0x28000000u},    {"Ext29", 0x29000000u},         {"Ext2A", 0x2A000000u},
    {"Fbx", 0x2B000000u},      {"Ext2C", 0x2C000000u},         {"Ext2D", 0x2D000000u},
    {"GameData", 0x2E000000u},
};
static_assert(sizeof(EngineNames) / sizeof(EngineNames[0]) == 37, "the engine-name table has 37 rows");

// The per-thread lookup cache: entry 0 is the most recent lookup. It starts
// zeroed, as the thread context's other module data does.
struct SMwClassLookupCache
{
    u32 Ids[2] = {0, 0};
    CMwClassInfo* Infos[2] = {nullptr, nullptr};
};

void FreeLookupCache(void* data)
{
    delete static_cast<SMwClassLookupCache*>(data);
}

// Null on a thread that has no context: lookups there go uncached.
SMwClassLookupCache* GetLookupCache()
{
    CClassicThreadContext* context = ClassicThreadContext_Get();
    if (!context)
        return nullptr;
    if (!context->ClassLookupCache)
    {
        context->ClassLookupCache = new SMwClassLookupCache;
        context->ClassLookupCacheFree = FreeLookupCache;
    }
    return static_cast<SMwClassLookupCache*>(context->ClassLookupCache);
}

void PushLookup(SMwClassLookupCache* cache, u32 id, CMwClassInfo* info)
{
    if (!cache)
        return;
    cache->Ids[1] = cache->Ids[0];
    cache->Infos[1] = cache->Infos[0];
    cache->Ids[0] = id;
    cache->Infos[0] = info;
}

const char* NameOf(const CMwClassInfo* info)
{
    return info->Name[0] ? info->Name : "(unnamed)";
}

} // namespace

// CMwClassInfo

CMwClassInfo::~CMwClassInfo()
{
    ClassicMem_Free(ChainChunks);
    ClassicMem_Free(Children);
}

s32 CMwClassInfo::FindFirstOfIds(u32 count, const u32* ids) const
{
    for (const CMwClassInfo* info = this; info; info = info->Parent)
        for (u32 i = 0; i < count; i++)
            if (ids[i] == info->ClassId)
                return s32(i);
    return -1;
}

bool CMwClassInfo::IsA(u32 classId) const
{
    if (classId == MwClassId_None)
        return false;
    for (const CMwClassInfo* info = this; info; info = info->Parent)
        if (info->ClassId == classId)
            return true;
    return false;
}

const void* CMwClassInfo::GetInheritedExtra() const
{
    for (const CMwClassInfo* info = this; info; info = info->Parent)
        if (info->ScriptExtra)
            return info->ScriptExtra;
    return nullptr;
}

const SMwScriptRecord* CMwClassInfo::FindExtraRecord(u32 memberId) const
{
    const u32 owner = MwClassId_GetClass(memberId);
    for (const CMwClassInfo* info = this; info; info = info->Parent)
    {
        if (info->ClassId != owner || !info->ScriptRecords)
            continue;
        const SMwScriptRecordTable* table = info->ScriptRecords;
        for (u32 i = 0; i < table->RecordCount; i++)
            if (table->Records[i].MemberId == memberId)
                return &table->Records[i];
        return nullptr;
    }
    return nullptr;
}

u32 CMwClassInfo::GetTotalMemberCount() const
{
    u32 total = 0;
    for (const CMwClassInfo* info = this; info; info = info->Parent)
        total += info->MemberCount;
    return total;
}

u32 CMwClassInfo::GetMemberIdByFlatIndex(u32 n) const
{
    // The chain from the root down: at most one class per engine class index,
    // but walked twice rather than stored, since chains are short.
    u32 depth = 0;
    for (const CMwClassInfo* info = this; info; info = info->Parent)
        depth++;
    for (u32 level = depth; level > 0; level--)
    {
        const CMwClassInfo* info = this;
        for (u32 up = 1; up < level; up++)
            info = info->Parent;
        if (n < info->MemberCount)
            return info->ClassId | n;
        n -= info->MemberCount;
    }
    return MwClassId_None;
}

// Registration

void CMwClassInfo_Register(CMwClassInfo* info)
{
    if (!info || info->IsRegistered)
        return;
    info->IsRegistered = 1;
    info->NextInRegistry = RegistryHead;
    RegistryHead = info;
}

void CMwClassInfo_RegisterList(CMwClassInfo* const* infos, u32 count)
{
    for (u32 i = 0; i < count; i++)
        CMwClassInfo_Register(infos[i]);
}

CMwClassInfo* CMwClassInfo_GetRegistryHead()
{
    return RegistryHead;
}

namespace
{

void FreeChainChunks(CMwClassInfo* info)
{
    ClassicMem_Free(info->ChainChunks);
    info->ChainChunks = nullptr;
    info->ChainChunkCount = 0;
    info->ChainChunksBuilt = 0;
    for (u32 filter = 0; filter < 2; filter++)
    {
        info->WrittenChunks[filter] = nullptr;
        info->WrittenChunkCount[filter] = 0;
    }
}

u32 CountBodyChunks(const SMwChunkTable* table)
{
    u32 count = 0;
    for (u32 i = 0; table && i < table->Count; i++)
        count += MwChunk_IsHeaderEntry(table->Items[i]) ? 0 : 1;
    return count;
}

// ChainChunks holds the chain's list and, after it, the written lists.
constexpr u32 ChunkListsPerClass = 3;

// The written lists, from the finished chain list of count entries.
void BuildWrittenChunks(CMwClassInfo* info, u32 count)
{
    for (u32 filter = 0; filter < 2; filter++)
    {
        SMwChunkInfo* written = info->ChainChunks + count * (1 + filter);
        u32 writtenCount = 0;
        for (u32 i = 0; i < count; i++)
            if (MwChunk_IsWritten(info->ChainChunks[i].Flags, filter))
                written[writtenCount++] = info->ChainChunks[i];
        info->WrittenChunks[filter] = written;
        info->WrittenChunkCount[filter] = writtenCount;
    }
}

// The class's list is its parent's list followed by its own body entries.
void BuildChainChunks(CMwClassInfo* info)
{
    if (!info || info->ChainChunksBuilt)
        return;
    BuildChainChunks(info->Parent);
    const CMwClassInfo* parent = info->Parent;
    const u32 inherited = parent ? parent->ChainChunkCount : 0;
    const u32 count = inherited + CountBodyChunks(info->Chunks);
    if (count)
    {
        // The chain's list, then the written part of it for each filter.
        info->ChainChunks = static_cast<SMwChunkInfo*>(
            ClassicMem_Alloc(ClassicMem_ArrayBytes(count, ChunkListsPerClass * sizeof(SMwChunkInfo))));
        // Without the list the chain's tables are walked, as before start-up.
        if (!info->ChainChunks || (parent && !parent->ChainChunksBuilt))
        {
            FreeChainChunks(info);
            return;
        }
        for (u32 i = 0; i < inherited; i++)
            info->ChainChunks[i] = parent->ChainChunks[i];
        u32 at = inherited;
        for (u32 i = 0; info->Chunks && i < info->Chunks->Count; i++)
            if (!MwChunk_IsHeaderEntry(info->Chunks->Items[i]))
                info->ChainChunks[at++] = info->Chunks->Items[i];
        // An id listed again further down the chain takes that entry's flags
        // everywhere in the list. The parent's part already holds the flags of
        // its own last listing, so only this class's entries can change them:
        // each entry looks for its id among them alone.
        for (u32 i = 0; i < count; i++)
            for (u32 j = count; j-- > std::max(i + 1, inherited);)
                if (info->ChainChunks[j].Id == info->ChainChunks[i].Id)
                {
                    info->ChainChunks[i].Flags = info->ChainChunks[j].Flags;
                    break;
                }
        BuildWrittenChunks(info, count);
    }
    info->ChainChunkCount = count;
    info->ChainChunksBuilt = 1;
}

void BuildAllChainChunks()
{
    for (CMwClassInfo* info = RegistryHead; info; info = info->NextInRegistry)
        for (CMwClassInfo* up = info; up; up = up->Parent)
            FreeChainChunks(up);
    for (CMwClassInfo* info = RegistryHead; info; info = info->NextInRegistry)
        BuildChainChunks(info);
}

} // namespace

void CMwClassInfo_BuildChildLists()
{
    BuildAllChainChunks();

    // 1. Count, from scratch (a rebuild frees the lists of the previous build).
    for (CMwClassInfo* info = RegistryHead; info; info = info->NextInRegistry)
    {
        ClassicMem_Free(info->Children);
        info->Children = nullptr;
        info->ChildCount = 0;
    }
    for (CMwClassInfo* info = RegistryHead; info; info = info->NextInRegistry)
        if (info->Parent)
        {
            ClassicMem_Free(info->Parent->Children); // an unregistered parent's earlier list
            info->Parent->Children = nullptr;
        }
    for (CMwClassInfo* info = RegistryHead; info; info = info->NextInRegistry)
        if (info->Parent)
            info->Parent->ChildCount++;

    // 2. Allocate each parent's list once, exactly its size, and count again
    //    from 0 while filling (3.).
    for (CMwClassInfo* info = RegistryHead; info; info = info->NextInRegistry)
    {
        CMwClassInfo* parent = info->Parent;
        if (parent && !parent->Children)
        {
            parent->Children = static_cast<CMwClassInfo**>(
                ClassicMem_Alloc(ClassicMem_ArrayBytes(parent->ChildCount, sizeof(CMwClassInfo*))));
            if (!parent->Children)
                ClassicLog_LogLinef("[Mw] No memory for the subclass list of %s.", NameOf(parent));
            parent->ChildCount = 0;
        }
    }
    for (CMwClassInfo* info = RegistryHead; info; info = info->NextInRegistry)
    {
        CMwClassInfo* parent = info->Parent;
        if (parent && parent->Children)
            parent->Children[parent->ChildCount++] = info;
    }
}

CMwClassInfo* CMwClassInfo_FindByName(const char* name, u32 length)
{
    if (!name)
        return nullptr;
    if (length == 0xFFFFFFFFu)
        length = u32(std::strlen(name));
    if (length < 4)
        return nullptr;
    if (name[0] != 'C' && !(name[0] == 'G' && name[1] == 'x'))
        return nullptr;
    for (CMwClassInfo* info = RegistryHead; info; info = info->NextInRegistry)
        if (std::strlen(info->Name) == length && std::memcmp(info->Name, name, length) == 0)
            return info;
    return nullptr;
}

CMwMemberInfo* CMwClassInfo_GetMemberById(u32 memberId)
{
    const CMwClassInfo* info = CMwEngineManager_FindClassInfo(MwClassId_GetClass(memberId));
    if (!info || MwClassId_GetIndex(memberId) >= info->MemberCount)
        return nullptr;
    return info->Members[MwClassId_GetIndex(memberId)];
}

bool CMwClassId_IsA(u32 classId, u32 baseId)
{
    if (classId == MwClassId_None || baseId == MwClassId_None)
        return false;
    if (classId == baseId)
        return true;
    const CMwClassInfo* info = CMwEngineManager_FindClassInfo(classId);
    return info && info->IsA(baseId);
}

const char* MwEngine_GetEngineName(u32 engineId)
{
    for (const SEngineName& row : EngineNames)
        if (row.EngineId == engineId)
            return row.Name;
    return nullptr;
}

// CMwEngineManager

CMwEngineManager::~CMwEngineManager()
{
    FreeEngineTable();
}

void CMwEngineManager::FreeEngineTable()
{
    Engines.DeleteAll();
}

bool CMwEngineManager::BuildEngineTable(const CMwClassInfo* head)
{
    FreeEngineTable();
    MwClassLookupCache_Clear();
    bool ok = true;

    // 1. One slot per engine byte.
    if (!Engines.SetCount(MwEngineManager_EngineCount))
    {
        ClassicLog_LogLine("[Mw] No memory for the engine table.");
        return false;
    }
    Engines.Fill(nullptr);

    // 2. An engine info per engine that has classes, and its class count. A
    //    class that does not fit the table is refused here, before anything
    //    could be stored for it.
    for (const CMwClassInfo* info = head; info; info = info->NextInRegistry)
    {
        const u32 e = MwClassId_GetEngineByte(info->ClassId);
        const u32 i = MwClassId_GetClassIndex(info->ClassId);
        if (e >= MwEngineManager_EngineCount || MwClassId_GetIndex(info->ClassId) != 0)
            continue;
        if (!Engines[e])
        {
            Engines[e] = new CMwEngineInfo;
            Engines[e]->EngineId = info->ClassId & MwClassId_EngineMask;
            Engines[e]->EngineName = MwEngine_GetEngineName(Engines[e]->EngineId);
        }
        if (Engines[e]->ClassCount < i + 1)
            Engines[e]->ClassCount = i + 1;
    }

    // 3. The class slots, all null.
    for (CMwEngineInfo* engine : Engines)
    {
        if (!engine)
            continue;
        if (!engine->Classes.SetCount(engine->ClassCount))
        {
            ClassicLog_LogLinef("[Mw] No memory for the classes of engine \"%s\".", engine->EngineName);
            engine->ClassCount = 0;
            ok = false;
            continue;
        }
        engine->Classes.Fill(nullptr);
    }

    // 4. Store each class. Walking from the last registered to the first, later
    //    stores win, so of two classes with one id the first registered stays;
    //    either way a shared id is a fault of the registration lists.
    for (const CMwClassInfo* info = head; info; info = info->NextInRegistry)
    {
        const u32 e = MwClassId_GetEngineByte(info->ClassId);
        if (e >= MwEngineManager_EngineCount)
        {
            ClassicLog_LogLinef("[Mw] Class %s (0x%08X) has engine byte 0x%02X, beyond the engine table (0x%02X engines).",
                                NameOf(info), info->ClassId, e, MwEngineManager_EngineCount);
            ok = false;
            continue;
        }
        if (MwClassId_GetIndex(info->ClassId) != 0)
        {
            ClassicLog_LogLinef("[Mw] Class %s has the identifier 0x%08X, which is not a class identifier.", NameOf(info),
                                info->ClassId);
            ok = false;
            continue;
        }
        CMwEngineInfo* engine = Engines[e];
        const u32 i = MwClassId_GetClassIndex(info->ClassId);
        if (i >= engine->ClassCount)
            continue;
        CMwClassInfo*& slot = engine->Classes[i];
        if (slot && slot != info)
        {
            // info was registered before slot's class: name them in that order.
            ClassicLog_LogLinef("[Mw] Classes %s and %s share the class identifier 0x%08X.", NameOf(info), NameOf(slot),
                                info->ClassId);
            ok = false;
        }
        slot = const_cast<CMwClassInfo*>(info);
    }

    // 5. A parent that is not registered cannot be found by its id: a class left
    //    out of its engine's registration list.
    for (const CMwClassInfo* info = head; info; info = info->NextInRegistry)
    {
        if (info->Parent && !info->Parent->IsRegistered)
        {
            ClassicLog_LogLinef("[Mw] Class %s derives from %s (0x%08X), which is not registered.", NameOf(info),
                                NameOf(info->Parent), info->Parent->ClassId);
            ok = false;
        }
    }
    return ok;
}

CMwClassInfo* CMwEngineManager::FindRegisteredClass(u32 classId) const
{
    const u32 e = MwClassId_GetEngineByte(classId);
    if (e >= Engines.Count || !Engines[e])
        return nullptr;
    const CMwEngineInfo* engine = Engines[e];
    const u32 i = MwClassId_GetClassIndex(classId);
    return i < engine->ClassCount ? engine->Classes[i] : nullptr;
}

CMwClassInfo* CMwEngineManager::FindClassInfo(u32 classId) const
{
    // 1. The two most recent lookups of this thread; a hit does not reorder them.
    SMwClassLookupCache* cache = GetLookupCache();
    if (cache)
    {
        if (classId == cache->Ids[0])
            return cache->Infos[0];
        if (classId == cache->Ids[1])
            return cache->Infos[1];
    }

    // 2. Retired identifiers of old files name their current class. The cache is
    //    keyed by the id asked for.
    const u32 current = CMwClassId_RemapLegacy(classId);
    CMwClassInfo* info = FindRegisteredClass(current);
    if (!info)
    {
        const u32 e = MwClassId_GetEngineByte(current);
        const CMwEngineInfo* engine = e < Engines.Count ? Engines[e] : nullptr;
        const char* engineName = engine && engine->EngineName ? engine->EngineName : "?";
        ClassicLog_LogLinef("Trying to use a class (0x%08x) from engine \"%s\", which is not available in this exe.",
                            current, engineName);
    }
    PushLookup(cache, classId, info);
    return info;
}

CMwEngineManager& MwEngineManager_Get()
{
    return EngineManager;
}

CMwClassInfo* CMwEngineManager_FindClassInfo(u32 classId)
{
    return EngineManager.FindClassInfo(classId);
}

void MwClassLookupCache_Clear()
{
    CClassicThreadContext* context = ClassicThreadContext_Get();
    if (context && context->ClassLookupCache)
        *static_cast<SMwClassLookupCache*>(context->ClassLookupCache) = SMwClassLookupCache();
}

bool MwClassInfo_SetMemberGroups(CMwClassInfo& info, const SMwMemberGroupTable& groups)
{
    info.MemberGroups = &groups;
    return true;
}
