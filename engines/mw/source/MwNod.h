#pragma once
// CMwNod: the root class of every engine object, and the pattern every engine
// class follows.
//
// THE CLASS PATTERN
//
// Header: CMwNod (or a class derived from it) is the first and only base, with
// no virtual inheritance, so that member offsets taken from the C++ layout are
// offsets from the nod's address. One macro gives the class its registry record,
// its chunk table and its class accessors:
//
//     class CMwFoo : public CMwNod
//     {
//         MW_DECLARE_CLASS(CMwFoo, CMwNod)
//     public:
//         CMwFoo();
//         ~CMwFoo() override;
//         void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override; // only with chunks
//     };
//
// Source, top to bottom:
//
//     CMwFoo::CMwFoo() ... {}
//     CMwFoo::~CMwFoo() {}
//
//     MW_DEFINE_CLASS(CMwFoo, MwClassId_Foo, MwClass_Creatable); // or MwClass_Abstract;
//         // the class id is the header's constant where it has one, the name is
//         // the identifier's (MW_DEFINE_NAMELESS_CLASS for a class stored without
//         // one); a last argument "Foo.Hvk" gives the file suffix
//
//     MW_DEFINE_MEMBER_GROUPS(CMwFoo,            // only for a class an editor shows in groups
//         {"Main", 0x01042000, 0x01042001, 1});
//
//     MW_DEFINE_CHUNKS(CMwFoo,                   // or MW_DEFINE_NO_CHUNKS(CMwFoo);
//         {0x01042000, MwChunk_ReadOnly},        // retired: still read, no longer written
//         {0x01042001, MwChunk_ReadWrite});
//
//     void CMwFoo::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
//     {
//         switch (chunkId)
//         {
//             case 0x01042000: ... break;
//             case 0x01042001: ... break;
//             default: Super::ArchiveChunk(archive, chunkId); break;
//         }
//     }
//
//     (then the class's methods)
//
//     MW_BEGIN_MEMBERS(CMwFoo)                   // or MW_DEFINE_NO_MEMBERS(CMwFoo);
//         MW_MEMBER(0, Natural, "Count", Count, MwMemberFlags_ReadWrite),
//         MW_MEMBER(1, Vec3, "Pos", Pos, MwMemberFlags_ReadWrite),
//         MW_MEMBER_ACTION(2, "Reset", Reset),
//     MW_END_MEMBERS(CMwFoo);
//
// The member table comes last (MwMemberTable.h gives its entry macros): one
// entry per member, (index, name, type, field, flags); the member's id is the
// class id plus the index. MW_DEFINE_CLASS points the class info at the table,
// which must stand in the same source file; start-up (MwMembers_StaticInit,
// called by CMwNod::MwNod_StaticInit) walks the registry, checks every table and
// binds its handlers in one pass, so no order of static initialisation matters.
// A class that declares neither MW_BEGIN_MEMBERS nor MW_DEFINE_NO_MEMBERS has
// no members (the table reference is weak so that older files still build), but
// every class states one or the other, like its chunks.
//
// Each class also has one line, &CMwFoo::ClassInfo, in its engine's
// registration list (MwFoundationsEngine.cpp for this engine; the Plug engine
// has two, plug/register/source/PlugRegister.cpp and, for its gameplay data
// classes, plug/gameplay/source/PlugGameplayRegistry.cpp), which runs before
// the registry is built (CMwNod::MwNod_StaticInit). Nothing registers itself
// from a static constructor: the linker drops object files of a static library
// that nothing references. The member table needs no line of its own: it is
// reached through the class.
//
// Nothing else is written by hand: GetClassId, IsA and the chunk protocol
// (GetChunkCount, GetChunkId, GetChunkFlags, the header chunks) are answered
// once, here, from the class-info chain and its chunk tables. A table lists
// the class's own chunks in writing order; header chunks of the object file are
// entries flagged MwChunk_HeaderOnly. A class that replaces its whole stream
// (file classes) overrides Archive.
//
// NODS
//
// A nod is created with reference count 0 (CMwNod_CreateByClassId, or its
// class's create function) and lives until the release that takes its count to
// 0 while nothing watches it, or until the last watcher leaves an unreferenced
// nod, or until an owner that never counted it deletes it. The count is 16 bits
// and saturates: a nod that reached 65535 references is never freed by a
// release, it only leaks. Watchers (dependants) are told when the last reference
// goes (OnDependencyReleased) and when the nod is destroyed
// (OnDependencyDestroyed); they hold no reference.
//
// Threads: reference counts and dependants take no lock; nods are shared on the
// main thread only (a loading thread builds its own nods and hands them over
// whole). The set of live nods behind CMwNod_IsValidNod is safe on every
// thread without a lock, since nods are made on loading threads too.

#include "ClassicTypes.h"
#include "FastBuffer.h"
#include "MwChunk.h"
#include "MwClassInfo.h"
#include "MwNodPool.h"

#include <type_traits>

class CClassicArchive;
class CFastString;
class CMwId;
class CMwNod;
class CMwParamInfo;
class CMwParamPath;
class CMwParamValue;
class CSystemFid;
class CSystemParametrization;
struct SFileDependency;

// Slots of counted nods start null and stay null beyond the count.
template <>
inline constexpr bool FastItem_IsPlain<CMwNod*> = false;

// The count a reference count saturates at.
constexpr u16 MwNod_RefCountLimit = 0xFFFF;

class CMwNod
{
public:
    using ThisClass = CMwNod;

    // Count 0, no file, no watchers; the nod joins the set of live nods.
    CMwNod();
    // Tells the destroy hook (when the nod has a file) and every watcher, then
    // leaves the set of live nods.
    virtual ~CMwNod();

    CMwNod(const CMwNod&) = delete;
    CMwNod& operator=(const CMwNod&) = delete;

    // The registry record and chunk table (the pattern above, written out for
    // the root class).
    static CMwClassInfo ClassInfo;
    static const SMwChunkTable ChunkTable;

    // Virtual operations, in slot order. Every class keeps this order.
    // Empty, the same in every class: what makes a vtable a nod's.
    virtual void NodSignature();
    virtual CMwClassInfo* GetClassInfo() const;
    // The class info's id (MwClassId_Nod for CMwNod).
    virtual u32 GetClassId() const;
    // The class or one of its ancestors has classId; never MwClassId_None.
    virtual bool IsA(u32 classId) const;
    // The nod's name identifier, or null (the default).
    virtual CMwId* GetIdPtr();
    // Sets the GetIdPtr identifier from text (null: the empty text); false when
    // the nod has none.
    virtual bool SetIdName(const char* text);
    // A nod this one watches is being destroyed. Default: nothing.
    virtual void OnDependencyDestroyed(CMwNod* nod);
    // The last reference to a nod this one watches went. Default: stop watching
    // it (RemoveDependant), which deletes it once nothing watches it any more.
    virtual void OnDependencyReleased(CMwNod* nod);
    // Member access by path, for the members a class serves itself (the
    // bodies of the root's answers live with the member layer,
    // MwParamNodDefaults.cpp). Classes answer their own members and pass the
    // others to their parent; 0 is success, 1 a member not handled.
    virtual u32 GetParam(CMwParamPath* path, CMwParamValue* out);
    virtual u32 SetParam(CMwParamPath* path, const void* value);
    virtual u32 AddParamItem(CMwParamPath* path, const void* value);
    virtual u32 RemoveParamItem(CMwParamPath* path, const void* value);
    virtual void GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context);
    // Checks a path from its position before a by-path operation trusts it, and
    // changes no value (MwParamByPath.cpp): every member must belong to the nod
    // it is met on, every index after a member must lie inside the member's
    // value, a proc takes no argument index beyond its arguments. 0 when the path
    // may be used, 2 (or the answer of a read on the way) otherwise. The path's
    // position is kept.
    u32 CanEvalParamPath(CMwParamPath* path);
    // The chunk loop (MwChunkStream.cpp): writes the stream when the archive
    // writes, otherwise reads one. Answers 0, or 1 when a read failed: the stream
    // ended early, held an unknown chunk without a skip marker, or a skippable
    // chunk larger than what remains. Every such failure also goes through the
    // archive's read-failure path, as short reads do.
    virtual u32 Archive(CClassicArchive* archive);
    // Reads or writes one chunk's payload. CMwNod: the developer name, the
    // retired chunks 0x09063000 to 0x09063002; nothing for other ids.
    virtual void ArchiveChunk(CClassicArchive* archive, u32 chunkId);
    // Plain (not chunked) files: false, not supported.
    virtual bool ImportFromFid(CSystemFid* fid);
    virtual bool ExportToFid(CSystemFid* fid);
    // The flags of chunkId in the class chain's tables (the most derived class
    // first); MwChunk_NoChunkFlags for MwChunk_NoChunk, MwChunk_UnknownFlags for
    // an id that no class of the chain lists.
    virtual u32 GetChunkFlags(u32 chunkId) const;
    // The chunk at index in the chain's list, root class first; MwChunk_NoChunk
    // beyond the count.
    virtual u32 GetChunkId(u32 index) const;
    virtual u32 GetChunkCount() const;
    // Once after the nod's stream was read. Default: nothing.
    virtual void OnArchiveLoaded();
    // Fills the default content of a newly created nod. Default: nothing.
    virtual void SetDefaultContent();
    // A file the nod refers to was reloaded. Default: nothing.
    virtual void OnReferencedFidChanged(CSystemFid* fid, u32 change);
    // Adapts the nod to a parametrization set; lists the files it depends on.
    // Default: nothing.
    virtual void ApplyParametrization(const CSystemParametrization* current, CSystemParametrization* recorder,
                                      CFastBuffer<SFileDependency>* dependencies);
    // For crash and leak reports: appends the class name and the address; false
    // (nothing appended) when this is not a live nod.
    virtual bool DescribeForDebug(CFastString& text);
    // One of the object file's header chunks. CMwNod: nothing.
    virtual void ArchiveHeaderChunk(CClassicArchive* archive, u32* chunkId, u32* isHeavy);
    // The header chunks of the chain's tables, root class first.
    virtual u32 GetHeaderChunkId(u32 index) const;
    virtual u32 GetHeaderChunkCount() const;
    // Null in every class of this program.
    virtual void* GetCloudAttributes();
    virtual void* QueryOptional(void* object, CMwParamPath* path);

    // Destroys the nod; bit 0 of flags also frees its memory (a nod that does
    // not own its storage is destroyed with 0).
    void Delete(u32 flags);

    // Nods made with new live in the nod pool (MwNodPool.h); the virtual
    // destructor hands delete the size of the nod's own class.
    static void* operator new(std::size_t size) { return MwNodPool_AllocateNod(size); }
    static void operator delete(void* block, std::size_t size) { MwNodPool_FreeNod(block, size); }
    // A nod built in storage of its owner's (destroyed with Delete(0)).
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // Reference counting. AddRef saturates at MwNod_RefCountLimit (logged once);
    // a saturated nod stays.
    void AddRef()
    {
        if (RefCount < MwNod_RefCountLimit - 1)
            RefCount++;
        else
            SaturateRefCount();
    }
    // The new count. At 0 the nod is deleted when nothing watches it; otherwise
    // its watchers are told (OnDependencyReleased). A saturated count does not
    // move. Releasing a nod that holds no reference is a fault of the caller: it
    // is logged and changes nothing.
    u16 Release();

    // Dependants: watchers told of this nod's release and destruction. A watcher
    // may be added twice and is then told twice. False when the dependants table
    // is full (65535 watched nods) or not created; the watcher is then not added.
    bool AddDependant(CMwNod* watcher);
    // Removes watcher (the last watcher takes its place), then deletes this nod
    // when it has neither references nor watchers.
    void RemoveDependant(CMwNod* watcher);
    // The same without the final test.
    void RemoveDependantNoDelete(CMwNod* watcher);
    // Removes watcher when it is there: >= 0 then; -1 when it is not in the
    // list; 0 when the nod has no list. Never deletes.
    s32 RemoveDependantIfPresent(CMwNod* watcher);

    // Copies source's values by writing its chunk stream into memory and
    // reading it into this nod (binary, FilterR 0). References to nods and
    // files travel through the plain archive, which carries none: the copy keeps
    // its own. False when the stream could not be read back.
    bool CopyByArchive(CMwNod* source);

    // One chunk's version word: *version holds the highest version the caller
    // handles; it is written, or the stored one is read into it. False when the
    // stored version is above the highest (the handler then reads nothing more
    // of the chunk; the loop drops the rest of a skippable chunk, and fails the
    // read of a plain one, whose end it cannot find).
    static bool ArchiveChunkVersion(CClassicArchive* archive, u32 chunkId, u32* version);

    // Start-up, once, on the main thread, after CMwId::StaticInit and after every
    // engine's registration list, before any nod is made: registers the
    // Foundations classes, builds the engine table and the subclass lists, and
    // creates the dependants table. False (logged) when the registry is
    // inconsistent (a shared id, an engine byte beyond the table): the program
    // must not go on.
    static bool MwNod_StaticInit();

    // Fields, in order.
    CSystemFid* Fid = nullptr; // the file the nod was loaded from or saved to; set by the file layer
    u16 RefCount = 0;
    u16 DependantsIndex = 0;   // the nod's list in the dependants table; 0: none
    // The object-file writer's note of the nod's place in the node table of
    // the save under way; only a hint, which the writer checks against its
    // table (a stale note from an earlier save is never trusted). In the
    // padding after the counts: it costs a nod no memory.
    u32 ArchiveIndex = 0;

private:
    void SaturateRefCount();
    void NotifyDependantsDestroyed();
    // Removes watcher from the list; true when it was there.
    bool RemoveFromDependants(CMwNod* watcher);
    void DeleteWhenUnused();
};

// Frees the dependants table. At the end of the run, after the System engine stopped.
void CMwNod_StaticShutdown();

// A new nod of the class (reference count 0), through its create function; null
// when the class is not registered (logged by the lookup) or abstract (silently).
CMwNod* CMwNod_CreateByClassId(u32 classId);

// True when p is a live nod (answered by the set of live nods, never by reading p).
bool CMwNod_HasNodVtable(const void* p);
// CMwNod_HasNodVtable, and the nod answers a class id and is a CMwNod.
bool CMwNod_IsValidNod(const void* p);
// The number of live nods (for leak reports and tests).
u32 CMwNod_GetLiveCount();

// The destroy hook: told of every nod that has a file when it is destroyed. The
// System engine installs itself; null by default.
using MwNodDestroyHookFunction = void (*)(void* owner, CMwNod* nod);
void CMwNod_SetDestroyHook(void* owner, MwNodDestroyHookFunction function);
MwNodDestroyHookFunction CMwNod_GetDestroyHookFunction();
void* CMwNod_GetDestroyHookOwner();

// The nod as a T when it is one (of T's class or a class derived from it),
// else null: a nod read from a file or handed over untyped is checked before
// it is used as its class.
template <class T>
T* MwNod_Cast(CMwNod* nod)
{
    return nod && nod->IsA(T::ClassInfo.ClassId) ? static_cast<T*>(nod) : nullptr;
}

// The class pattern's machinery.

constexpr u32 MwClass_Creatable = 0;
constexpr u32 MwClass_Abstract = 1;

template <class T>
CMwNod* MwClass_CreateNod()
{
    return new T();
}

template <class T, u32 Kind>
constexpr MwClassCreateFunction MwClass_GetCreateFunction()
{
    if constexpr (Kind == MwClass_Abstract)
        return nullptr;
    else
        return &MwClass_CreateNod<T>;
}

// True when T answers the chunk protocol as the class pattern does: neither T
// nor a class between it and CMwNod declares GetChunkCount, GetChunkId or
// GetChunkFlags (the member pointers then still name CMwNod's). A declaration
// the check cannot see (private) counts as an override.
template <class T>
constexpr bool MwClass_ChunksFromTables()
{
    return requires {
        requires std::is_same_v<decltype(&T::GetChunkCount), u32 (CMwNod::*)() const>;
        requires std::is_same_v<decltype(&T::GetChunkId), u32 (CMwNod::*)(u32) const>;
        requires std::is_same_v<decltype(&T::GetChunkFlags), u32 (CMwNod::*)(u32) const>;
    };
}

// True unless T answers ApplyParametrization as CMwNod does: neither T nor a
// class between it and CMwNod declares it (the member pointer then still
// names CMwNod's). A declaration the check cannot see counts as an override.
template <class T>
constexpr bool MwClass_AppliesParametrization()
{
    return !requires {
        requires std::is_same_v<decltype(&T::ApplyParametrization),
                                void (CMwNod::*)(const CSystemParametrization*, CSystemParametrization*,
                                                 CFastBuffer<SFileDependency>*)>;
    };
}

// In the class body, first (see the top). Leaves the access private.
#define MW_DECLARE_CLASS(Class, ParentClass)                                                                    \
public:                                                                                                        \
    using Super = ParentClass;                                                                                 \
    using ThisClass = Class;                                                                                   \
    static CMwClassInfo ClassInfo;                                                                             \
    static const SMwChunkTable ChunkTable;                                                                     \
    CMwClassInfo* GetClassInfo() const override { return &ClassInfo; }                                        \
                                                                                                               \
private:

// In the class body when the class's member table (MwMemberTable.h) names
// private fields.
#define MW_MEMBER_TABLE_ACCESS(C) friend struct C##_MemberItems

// The optional last argument of MW_DEFINE_CLASS: the default ending of the
// class's object-file names.
constexpr const char* MwClass_FileSuffix()
{
    return nullptr;
}
constexpr const char* MwClass_FileSuffix(const char* suffix)
{
    return suffix;
}

// The reference from a class info to its member table. Weak where the
// toolchain has weak symbols, so that a class whose file states no table (older
// files) links with a null table; elsewhere every class must state one.
#if defined(__GNUC__) || defined(__clang__)
#define MW_MEMBER_TABLE_REFERENCE __attribute__((weak))
#else
#define MW_MEMBER_TABLE_REFERENCE
#endif

// In the class's source file, once; the class's member table (or
// MW_DEFINE_NO_MEMBERS) stands later in the same file.
#define MW_DEFINE_CLASS_INFO(Class, classId, name, kind, ...)                                                  \
    static_assert(std::is_same_v<Class::ThisClass, Class>, #Class " lacks MW_DECLARE_CLASS in its class body"); \
    static_assert(std::is_base_of_v<CMwNod, Class>, #Class " is not a nod");                                 \
    static_assert(MwClassId_GetIndex(classId) == 0, #Class ": a class id has no chunk bits");                  \
    static_assert((kind) == MwClass_Abstract || !std::is_abstract_v<Class>, #Class " is abstract in C++");     \
    extern SMwMemberTable Class##_MemberTable MW_MEMBER_TABLE_REFERENCE;                                       \
    constinit CMwClassInfo Class::ClassInfo(classId, &Class::Super::ClassInfo, name,                           \
                                            MwClass_GetCreateFunction<Class, kind>(), &Class::ChunkTable,      \
                                            MwClass_FileSuffix(__VA_ARGS__), &Class##_MemberTable,             \
                                            MwClass_ChunksFromTables<Class>(),                                 \
                                            MwClass_AppliesParametrization<Class>())

// A class named as its C++ identifier.
#define MW_DEFINE_CLASS(Class, classId, kind, ...) MW_DEFINE_CLASS_INFO(Class, classId, #Class, kind, __VA_ARGS__)
// A class whose files and member paths carry no name (stored as "").
#define MW_DEFINE_NAMELESS_CLASS(Class, classId, kind, ...) MW_DEFINE_CLASS_INFO(Class, classId, "", kind, __VA_ARGS__)

// The class's own chunks in writing order: {id, flags} entries.
#define MW_DEFINE_CHUNKS(Class, ...)                                                                           \
    namespace                                                                                                  \
    {                                                                                                          \
    constexpr SMwChunkInfo Class##_ChunkItems[] = {__VA_ARGS__};                                               \
    }                                                                                                          \
    constinit const SMwChunkTable Class::ChunkTable = {Class##_ChunkItems,                                     \
                                                       u32(sizeof(Class##_ChunkItems) / sizeof(SMwChunkInfo))}

#define MW_DEFINE_NO_CHUNKS(Class) constinit const SMwChunkTable Class::ChunkTable = {nullptr, 0}
