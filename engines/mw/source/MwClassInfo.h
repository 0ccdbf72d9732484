#pragma once
// The class registry.
//
// Every engine class has one static CMwClassInfo, made by MW_DEFINE_CLASS (the
// class pattern, MwNod.h) with constant initialisation, so that it is complete
// before any code runs and whatever the order of the object files. A class is
// registered by being listed in its engine's registration list (for example
// MwFoundationsEngine_RegisterClasses): static libraries drop object files that
// nothing references, so a class that registered itself from a static
// constructor could silently vanish; a list cannot.
//
// Start-up (single-threaded, CMwNod::MwNod_StaticInit) then indexes the
// registered classes by engine byte and class index (CMwEngineManager), checks
// that no two share an id and that every engine byte fits the table, and builds
// each class's list of direct subclasses. From then on the registry is
// read-only, and FindClassInfo answers from any thread without a lock: its only
// mutable state is a two-entry cache in the calling thread's context.
//
// Ownership: class infos are static. A class info owns its Children array; the
// engine manager owns its CMwEngineInfo records.

#include "FastArray.h"
#include "FastBuffer.h"
#include "MwChunk.h"
#include "MwClassId.h"

class CMwNod;
class CMwMemberInfo;
struct SMwMemberTable;

using MwClassCreateFunction = CMwNod* (*)();

// A script note on a member: {member id, note text, deprecated flag}.
struct SMwScriptRecord
{
    u32 MemberId;
    const char* Note;
    u32 IsDeprecated;
};
struct SMwScriptRecordTable
{
    u32 Version;
    const SMwScriptRecord* Records;
    u32 RecordCount;
};

// An enumeration a class declares, such as "EBulletType".
struct SMwClassEnum
{
    const char* Name;
    u32 ValueCount;
    const char* const* Labels;
};

// A named range of members.
struct SMwMemberGroup
{
    const char* Name;
    u32 FirstMemberId;
    u32 LastMemberId;
    u32 Flags;
};
struct SMwMemberGroupTable
{
    const SMwMemberGroup* Groups;
    u32 Count;
};

class CMwClassInfo
{
public:
    // Stores the description; registration is a separate step
    // (CMwClassInfo_Register) so that a static record needs no code at start.
    // memberTable is the class's member table (MwMemberTable.h), bound to
    // Members and MemberCount at start-up; null for a class without one.
    // chunksFromTables: the class answers GetChunkCount, GetChunkId and
    // GetChunkFlags as the class pattern does (no class of its chain overrides
    // them), so the chunk loop may take them from ChainChunks directly.
    // appliesParametrization: false when no class of the chain overrides
    // CMwNod::ApplyParametrization (which does nothing), so that a load under
    // a set need not call it for each nod of the class.
    constexpr CMwClassInfo(u32 classId, CMwClassInfo* parent, const char* name, MwClassCreateFunction create,
                           const SMwChunkTable* chunks, const char* fileSuffix = nullptr,
                           SMwMemberTable* memberTable = nullptr, bool chunksFromTables = false,
                           bool appliesParametrization = true)
        : ClassId(classId), Parent(parent), Name(name), Create(create), FileSuffix(fileSuffix), Chunks(chunks),
          MemberTable(memberTable), ChunksFromTables(chunksFromTables ? 1 : 0),
          AppliesParametrization(appliesParametrization ? 1 : 0)
    {
    }
    // Frees Children.
    virtual ~CMwClassInfo();

    CMwClassInfo(const CMwClassInfo&) = delete;
    CMwClassInfo& operator=(const CMwClassInfo&) = delete;

    bool IsAbstract() const { return Create == nullptr; }

    // Walking from this class up to CMwNod, the first class whose ClassId is in
    // ids decides: its position in ids; -1 when none.
    s32 FindFirstOfIds(u32 count, const u32* ids) const;
    // True when this class is classId or derives from it (MwClassId_None: false).
    bool IsA(u32 classId) const;
    // The first non-null ScriptExtra from this class upward, or null.
    const void* GetInheritedExtra() const;
    // Walking up, the first class that owns memberId (memberId & 0xFFFFF000) and
    // has ScriptRecords decides: its record for memberId, or null.
    const SMwScriptRecord* FindExtraRecord(u32 memberId) const;

    // MemberCount summed over this class and its ancestors.
    u32 GetTotalMemberCount() const;
    // Numbering the members from the root class down, the id of the n-th;
    // MwClassId_None when n is not below the total.
    u32 GetMemberIdByFlatIndex(u32 n) const;

    // Fields, in order.
    u32 ClassId;
    CMwClassInfo* Parent;                     // null only for CMwNod
    u32 ChildCount = 0;                       // direct subclasses, filled at start-up
    CMwClassInfo** Children = nullptr;        // owned; null without subclasses
    const char* Name;                         // may be empty, never null
    CMwClassInfo* NextInRegistry = nullptr;   // the registration list, last registered first
    MwClassCreateFunction Create;             // null for abstract classes
    const SMwScriptRecordTable* ScriptRecords = nullptr;
    const SMwMemberGroupTable* MemberGroups = nullptr;
    const void* ScriptExtra = nullptr;
    const SMwClassEnum* Enums = nullptr;
    u32 EnumCount = 0;
    const char* FileSuffix = nullptr;         // for example "RefBuffer.Hvk"
    CMwMemberInfo* const* Members = nullptr;  // entry i has member id ClassId | i; bound at start-up
    u32 MemberCount = 0;
    // The class's own chunk table (never null: an empty table for no chunks).
    const SMwChunkTable* Chunks;
    // The class's own member table, which start-up binds into Members and
    // MemberCount (MwMembers_StaticInit); null for a class without one.
    SMwMemberTable* MemberTable;
    // Set by CMwClassInfo_Register, so that listing a class twice registers it once.
    u32 IsRegistered = 0;
    // See the constructor.
    u32 ChunksFromTables = 0;
    u32 AppliesParametrization = 1;
    // The body chunks of the whole chain, root class first (the list
    // GetChunkCount and GetChunkId answer), each with the flags GetChunkFlags
    // gives its id (the most derived class's entry wins), made at start-up
    // with the child lists so that no save walks the chain per nod; owned.
    // Until then (ChainChunksBuilt 0) the chain's tables are walked.
    SMwChunkInfo* ChainChunks = nullptr;
    u32 ChainChunkCount = 0;
    u32 ChainChunksBuilt = 0;
    // The entries of ChainChunks that a save writes, in list order, by the
    // archive's FilterR (0 or 1): the write loop of every nod walks these
    // alone. Built and freed with ChainChunks (they share its block).
    const SMwChunkInfo* WrittenChunks[2] = {nullptr, nullptr};
    u32 WrittenChunkCount[2] = {0, 0};
};

// Registration (before CMwNod::MwNod_StaticInit). Pushes the record at the head
// of the registration list; a record already registered is left where it is.
void CMwClassInfo_Register(CMwClassInfo* info);
void CMwClassInfo_RegisterList(CMwClassInfo* const* infos, u32 count);

// Gives a class record its member groups; it answers true, so that a static
// initialiser can call it. A class states its groups through
// MW_DEFINE_MEMBER_GROUPS (MwMemberTable.h), which calls this.
bool MwClassInfo_SetMemberGroups(CMwClassInfo& info, const SMwMemberGroupTable& groups);
// The head of the registration list (the last registered class), or null.
CMwClassInfo* CMwClassInfo_GetRegistryHead();

// The registration list of the Foundations engine (MwFoundationsEngine.cpp),
// called by CMwNod::MwNod_StaticInit; every other engine's list is called by
// the program entry before it.
void MwFoundationsEngine_RegisterClasses();

// Builds the Children of every registered class, in registration-list order
// (the last registered first), and the chain chunk lists of every registered
// class and its ancestors. Lists of an earlier build are freed first.
void CMwClassInfo_BuildChildLists();

// The class whose Name equals name exactly (case-sensitive, whole string);
// length 0xFFFFFFFF means NUL-terminated. Names shorter than 4 characters, and
// names beginning neither with 'C' nor with "Gx", give null at once. A linear
// walk of the registry: for tools, scripts and XML, never per object.
CMwClassInfo* CMwClassInfo_FindByName(const char* name, u32 length);

// The member descriptor memberId names (its class's Members entry), or null.
CMwMemberInfo* CMwClassInfo_GetMemberById(u32 memberId);

// One per engine that has registered classes.
class CMwEngineInfo
{
public:
    CMwEngineInfo() = default;
    virtual ~CMwEngineInfo() = default;

    u32 EngineId = 0;             // engine byte in the top byte
    const char* EngineName = nullptr;
    u32 ClassCount = 0;           // highest class index registered + 1
    CFastBuffer<CMwClassInfo*> Classes; // by class index; null where none
};

// Engine bytes 0x00 to 0x2E.
constexpr u32 MwEngineManager_EngineCount = 47;

class CMwEngineManager
{
public:
    constexpr CMwEngineManager() = default;
    // Deletes every engine info.
    virtual ~CMwEngineManager();

    CMwEngineManager(const CMwEngineManager&) = delete;
    CMwEngineManager& operator=(const CMwEngineManager&) = delete;

    // Indexes the classes of the registration list that starts at head (the
    // global one by default). A class whose engine byte lies beyond the table,
    // whose id has chunk bits, whose id another class already has, or whose
    // parent is not registered is logged and answered with false; the table
    // still holds every other class (of two classes with one id, the one
    // registered first). An earlier table is freed first.
    bool BuildEngineTable(const CMwClassInfo* head);
    void FreeEngineTable();

    // The class info of classId, after the legacy remapping; null, with the
    // "not available" log line, when no registered class has it. Repeated
    // lookups are answered by the calling thread's two-entry cache, a missing
    // class included (so its line is logged once while it stays cached).
    CMwClassInfo* FindClassInfo(u32 classId) const;

    // Without the cache and without a log line.
    CMwClassInfo* FindRegisteredClass(u32 classId) const;

    CFastArray<CMwEngineInfo*> Engines; // by engine byte; null for engines without classes
};

// The one engine manager of the process.
CMwEngineManager& MwEngineManager_Get();
// MwEngineManager_Get().FindClassInfo.
CMwClassInfo* CMwEngineManager_FindClassInfo(u32 classId);

// Empties the calling thread's class-lookup cache (the table was rebuilt).
void MwClassLookupCache_Clear();

// The name of an engine from the engine-name table, or null.
const char* MwEngine_GetEngineName(u32 engineId);
