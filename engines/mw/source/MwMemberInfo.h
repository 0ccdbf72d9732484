#pragma once
// Member descriptors: what a class says about each value it exposes.
//
// Every engine class lists its members in one static table of CMwMemberInfo
// records (MwMemberTable.h gives the macros). A record tells the member's type
// code, its identifier (the class id plus its index in the table), where its
// value lives inside the nod, its name, and which operations are allowed and
// who performs them. Everything that reads or writes members (member paths, the
// text forms, the XML form of nods, scripts) goes through these records and the
// type handlers (CMwParam, MwParam.h), never through the class's fields.
//
// Type codes (EMwMemberType) are dense, 0 to 105, and index the handler table
// (MwParam_HandlerTable). Each of the 20 value types with containers is followed
// by its four container types, in the order FastArray (+1), FastBuffer (+2),
// FastBufferCat (+3), StridedArray (+4). Action (0), IntegerRange (26),
// NaturalRange (47), RealRange (53), Proc (99) and Ptr (105) have none.
//
// Records are constant data except Handler and MemberId, which the start-up
// binding (MwMembers_StaticInit, MwMemberTable.h) fills once, before any member
// is used: the handler from the type code, the id from the class id and the
// entry's index. FieldOffset comes from the C++ layout of the class, never from
// another build's.
//
// Ownership: descriptors, their names and their tails are static data of the
// class that declares them; nothing here is allocated.

#include "ClassicTypes.h"
#include "MwClassId.h"
#include "MwClassInfo.h"

class CMwNod;
class CMwParam;
class CMwParamPath;

// Member type codes.
enum EMwMemberType : u32
{
    MwMemberType_Action = 0,
    MwMemberType_Bool = 1,
    MwMemberType_Class = 6,
    MwMemberType_Color = 11,
    MwMemberType_Enum = 16,
    MwMemberType_Integer = 21,
    MwMemberType_IntegerRange = 26,
    MwMemberType_Iso4 = 27,
    MwMemberType_Iso3 = 32,
    MwMemberType_MwId = 37,
    MwMemberType_Natural = 42,
    MwMemberType_NaturalRange = 47,
    MwMemberType_Real = 48,
    MwMemberType_RealRange = 53,
    MwMemberType_String = 54,
    MwMemberType_StringInt = 59,
    MwMemberType_Vec2 = 64,
    MwMemberType_Vec3 = 69,
    MwMemberType_Vec4 = 74,
    MwMemberType_Int2 = 79,
    MwMemberType_Int3 = 84,
    MwMemberType_Nat3 = 89,
    MwMemberType_Quat = 94,
    MwMemberType_Proc = 99,
    MwMemberType_DataRef = 100,
    MwMemberType_Ptr = 105,
};
constexpr u32 MwMemberType_Count = 106;

// The container shapes, as offsets from their item's base code.
enum EMwContainerKind : u32
{
    MwContainer_None = 0,
    MwContainer_FastArray = 1,
    MwContainer_FastBuffer = 2,
    MwContainer_FastBufferCat = 3,
    MwContainer_StridedArray = 4,
};

// True for the base codes that have the four container codes after them.
constexpr bool MwMemberType_HasContainers(u32 base)
{
    switch (base)
    {
        case MwMemberType_Bool:
        case MwMemberType_Class:
        case MwMemberType_Color:
        case MwMemberType_Enum:
        case MwMemberType_Integer:
        case MwMemberType_Iso4:
        case MwMemberType_Iso3:
        case MwMemberType_MwId:
        case MwMemberType_Natural:
        case MwMemberType_Real:
        case MwMemberType_String:
        case MwMemberType_StringInt:
        case MwMemberType_Vec2:
        case MwMemberType_Vec3:
        case MwMemberType_Vec4:
        case MwMemberType_Int2:
        case MwMemberType_Int3:
        case MwMemberType_Nat3:
        case MwMemberType_Quat:
        case MwMemberType_DataRef:
            return true;
        default:
            return false;
    }
}

// The code of a container of items of the base code.
constexpr u32 MwMemberType_ContainerOf(u32 base, EMwContainerKind kind)
{
    return base + kind;
}
constexpr u32 MwMemberType_FastArrayOf(u32 base)
{
    return base + MwContainer_FastArray;
}
constexpr u32 MwMemberType_FastBufferOf(u32 base)
{
    return base + MwContainer_FastBuffer;
}
constexpr u32 MwMemberType_FastBufferCatOf(u32 base)
{
    return base + MwContainer_FastBufferCat;
}

// The base code a code belongs to (itself for a base code); 0xFFFFFFFF beyond 105.
constexpr u32 MwMemberType_GetBase(u32 code)
{
    if (code >= MwMemberType_Count)
        return 0xFFFFFFFFu;
    for (u32 k = 0; k <= MwContainer_StridedArray && k <= code; k++)
        if (MwMemberType_HasContainers(code - k))
            return code - k;
    return code;
}
// The container shape of a code; MwContainer_None for base codes.
constexpr EMwContainerKind MwMemberType_GetContainerKind(u32 code)
{
    const u32 base = MwMemberType_GetBase(code);
    return base == 0xFFFFFFFFu ? MwContainer_None : EMwContainerKind(code - base);
}
constexpr bool MwMemberType_IsContainer(u32 code)
{
    return MwMemberType_GetContainerKind(code) != MwContainer_None;
}

static_assert(MwMemberType_GetBase(49) == MwMemberType_Real && MwMemberType_GetContainerKind(49) == MwContainer_FastArray);
static_assert(MwMemberType_GetBase(104) == MwMemberType_DataRef && MwMemberType_GetContainerKind(104) == MwContainer_StridedArray);
static_assert(MwMemberType_GetBase(26) == MwMemberType_IntegerRange && !MwMemberType_IsContainer(26));
static_assert(MwMemberType_GetBase(25) == MwMemberType_Integer && MwMemberType_IsContainer(25));
static_assert(!MwMemberType_IsContainer(99) && !MwMemberType_IsContainer(105) && !MwMemberType_IsContainer(0));

// Member flags: the allowed operations and who performs them.
enum : u32
{
    MwMemberFlag_Read = 0x01,        // readable, through the handler
    MwMemberFlag_Write = 0x02,       // writable at the end of a path
    MwMemberFlag_Add = 0x04,         // items may be added
    MwMemberFlag_Remove = 0x08,      // items may be removed
    MwMemberFlag_ClassGet = 0x10,    // reads go through the class's CMwNod::GetParam
    MwMemberFlag_ClassSet = 0x20,    // writes go through CMwNod::SetParam
    MwMemberFlag_ClassAdd = 0x40,    // additions go through CMwNod::AddParamItem
    MwMemberFlag_ClassRemove = 0x80, // removals go through CMwNod::RemoveParamItem

    MwMemberFlags_ReadWrite = 0x03,
    MwMemberFlags_ReadOnly = 0x01,
    MwMemberFlags_Array = 0x0F,      // read, write, add and remove through the handler
    MwMemberFlags_Component = 0xFF,  // the components of struct types
    MwMemberFlags_ClassReadWrite = 0x33,
    MwMemberFlags_ClassReadOnly = 0x11,
};

// Attribute bits read by other subsystems; the object model copies them as they
// are, except that descriptors built for items and components clear 0x04.
enum : u32
{
    MwMemberAttr_ItemCleared = 0x04,
    MwMemberAttr_Xml = 0x400000, // saved and loaded by the XML form of nods
};

// An enumeration record {name, value count, labels}: the one a class declares
// (CMwClassInfo::Enums), or the one Enum items of a container copy theirs from.
using SMwEnumRecord = SMwClassEnum;

// The call of an Action member: the owning class's method without arguments,
// as a plain function on the nod (a pointer to member function does not fit the
// table; MwMemberTable.h makes the thunk).
using MwMemberActionFunction = void (*)(CMwNod* nod);
// The call of a Proc member: the method gets the path positioned at its first
// argument entry and answers a by-path result (0, 1 or 2).
using MwMemberProcFunction = u32 (*)(CMwNod* nod, CMwParamPath* path);

// Argument kinds of a proc.
enum : u32
{
    MwProcArg_Value = 0,   // a value of the given type code
    MwProcArg_Nod = 1,     // a nod
    MwProcArg_Natural = 2, // a natural
};
struct SMwProcArg
{
    u32 ArgKind;
    u32 Type;
    // For the script layer: the class of a nod argument, the enumeration of an
    // Enum argument; null otherwise.
    const CMwClassInfo* ArgClass = nullptr;
    const SMwEnumRecord* ArgEnum = nullptr;
};

// Type-specific tails.
struct SMwMemberTailAction
{
    MwMemberActionFunction Action;
};
struct SMwMemberTailProc
{
    MwMemberActionFunction Action; // null: a proc is no action
    MwMemberProcFunction Proc;
    u32 ArgCount;
    const SMwProcArg* Args;        // ArgCount entries
    const char* const* ArgNames;   // ArgCount entries
    const u8* ArgFlags;            // one byte per argument (1 in every table)
};
struct SMwMemberTailClass
{
    const CMwClassInfo* ClassInfo; // the class of the referenced nod
    u32 Word;                      // kept as data; the object model does not read it
    // The field holds a counted reference (one reference per non-null pointer):
    // the descriptor is then served by the counting handler (CMwParamNodRef), so
    // writes add a reference to the new nod and release the old one.
    u32 IsCounted;
};
struct SMwMemberTailEnum
{
    const char* EnumName;          // "CFuncKeysPath::EPathDrawMode::"
    u32 ValueCount;
    const char* const* Labels;     // ValueCount entries
    const SMwEnumRecord* Record;   // null in class tables; the record of descriptors built for items
};
struct SMwMemberTailIntegerRange
{
    s32 Min;
    s32 Max;
};
struct SMwMemberTailNaturalRange
{
    u32 Min;
    u32 Max;
};
struct SMwMemberTailRealRange
{
    f32 Min;
    f32 Max;
};
// Vec2, Vec3, Vec4, Int2, Int3, Nat3: one display name per component.
struct SMwMemberTailComponents
{
    const char* Names[4];
};
struct SMwMemberTailContainer
{
    u32 ItemFlags;                 // the flags of a descriptor built for one item (0x0F)
    const char* ItemName;          // "X", "Nod", "FuncShader"
    u32 ItemType;                  // the item's base type code
    const CMwClassInfo* ItemClass; // nod items; null otherwise
    const SMwEnumRecord* ItemEnum; // Enum items; null otherwise
    // Nod items only: the array holds one reference per non-null item, so its
    // writes, additions and removals count (see SMwMemberTailClass::IsCounted).
    u32 IsCounted;
};

union UMwMemberTail
{
    u32 None;
    SMwMemberTailAction Action;
    SMwMemberTailProc Proc;
    SMwMemberTailClass Class;
    SMwMemberTailEnum Enum;
    SMwMemberTailIntegerRange IntegerRange;
    SMwMemberTailNaturalRange NaturalRange;
    SMwMemberTailRealRange RealRange;
    SMwMemberTailComponents Components;
    SMwMemberTailContainer Container;
};

// One member of a class: a common head and the tail of its type. A plain
// aggregate, so that member tables are constant-initialised.
class CMwMemberInfo
{
public:
    u32 Type = 0;                  // EMwMemberType
    u32 MemberId = 0;              // class id | index in the class's table
    CMwParam* Handler = nullptr;   // bound at start-up from Type
    u32 FieldOffset = 0;           // bytes from the nod's address to the value
    const char* Name = "";         // as used in member paths; never null
    const char* Comment = "";
    u32 Flags = 0;
    u32 Attributes = 0;
    UMwMemberTail Tail = {};
    // The name scripts know the member by, when it differs from Name; null
    // otherwise. Kept as data for the script layer.
    const char* ScriptName = nullptr;

    // The value's storage inside nod.
    void* GetField(CMwNod* nod) const { return reinterpret_cast<u8*>(nod) + FieldOffset; }
    const void* GetField(const CMwNod* nod) const { return reinterpret_cast<const u8*>(nod) + FieldOffset; }

    u32 GetIndex() const { return MwClassId_GetIndex(MemberId); }
    u32 GetClassId() const { return MwClassId_GetClass(MemberId); }

    bool HasFlags(u32 flags) const { return (Flags & flags) != 0; }
    bool IsContainer() const { return MwMemberType_IsContainer(Type); }
    // The item's base code of a container, else the member's own base code.
    u32 GetItemType() const { return IsContainer() ? Tail.Container.ItemType : MwMemberType_GetBase(Type); }
    // Counted nod references (a Class member or an array of nods): see the tails.
    bool IsCountedNods() const
    {
        if (Type == MwMemberType_Class)
            return Tail.Class.IsCounted != 0;
        if (IsContainer() && MwMemberType_GetBase(Type) == MwMemberType_Class)
            return Tail.Container.IsCounted != 0;
        return false;
    }
};

// The descriptor of memberId: entry (memberId & 0xFFF) of the member table of the
// class (memberId & 0xFFFFF000); null when there is none (CMwClassInfo.h).
inline CMwMemberInfo* CMwMemberInfo_FindById(u32 memberId)
{
    return CMwClassInfo_GetMemberById(memberId);
}

// Member lookups on a class (names compare exactly, case-sensitive). Null or
// MwClassId_None when nothing matches.
const CMwMemberInfo* CMwClassInfo_FindMemberByName(const CMwClassInfo* info, const char* name);
const CMwMemberInfo* CMwClassInfo_FindMemberByNameInherited(const CMwClassInfo* info, const char* name);
u32 CMwClassInfo_GetMemberIdByName(const CMwClassInfo* info, const char* name);
// Appends every method (type code 99) of the class and then of each ancestor
// whose script name, or member name without one, equals name exactly: scripts
// call methods by name, and a class may overload one of its ancestors'.
void CMwClassInfo_CollectMethodsByName(const CMwClassInfo* info, const char* name,
                                       CFastBuffer<const CMwMemberInfo*>* out);
