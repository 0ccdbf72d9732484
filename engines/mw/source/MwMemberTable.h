#pragma once
// Member tables: the last element of the class pattern (MwNod.h).
//
// A class lists its members once, in its source file after its methods, as one
// table of entries (index, name, type, field, flags):
//
//     MW_BEGIN_MEMBERS(CMwFoo)
//         MW_MEMBER(0, Natural, "Count", Count, MwMemberFlags_ReadWrite),
//         MW_MEMBER(1, Vec3, "Pos", Pos, MwMemberFlags_ReadWrite, 0x380, "Position"),
//         MW_MEMBER_ENUM(2, "Mode", Mode, MwMemberFlags_ReadWrite, CMwFoo_ModeEnum),
//         MW_MEMBER_NOD(3, "Parent", Parent, MwMemberFlags_ReadWrite, CMwFoo),     // not counted
//         MW_MEMBER_NODREF(4, "Child", Child, MwMemberFlags_ReadWrite, CMwFoo),    // counted
//         MW_MEMBER_ARRAY(5, FastBuffer, Real, "Keys", Keys, MwMemberFlags_Array, "X"),
//         MW_MEMBER_ACTION(6, "Reset", Reset),
//         MW_MEMBER_VIRTUAL(7, String, "Label", MwMemberFlags_ClassReadWrite),  // served by GetParam/SetParam
//     MW_END_MEMBERS(CMwFoo);
//
// in the same source file as the class's MW_DEFINE_CLASS, which points the
// class info at the table (CMwClassInfo::MemberTable). A class without members
// of its own states MW_DEFINE_NO_MEMBERS(CMwFoo), as it states
// MW_DEFINE_NO_CHUNKS. No list names the tables: start-up reaches each through
// its class in the registry.
//
// - The index of each entry is its position in the table; the member's id is the
//   class id plus the index. MwMembers_StaticInit checks both and refuses a table
//   whose entries are out of order.
// - A counted nod field (MW_MEMBER_NODREF) is a CMwNod* that holds one
//   reference, or a CMwNodRef (one pointer); an array of counted nods
//   (MW_MEMBER_NODREF_ARRAY) a CFastArray or CFastBuffer of CMwNod* holding one
//   reference per non-null item. The class's destructor gives them back.
// - field names a data member of the class: its offset comes from the C++ layout
//   (offsetof; the class has CMwNod as its first and only base, so offsets count
//   from the nod's address). Private fields need MW_MEMBER_TABLE_ACCESS(CMwFoo)
//   in the class body (MwNod.h).
// - Optional trailing arguments of every entry: attributes, then comment.
// - Handlers are bound in one pass at explicit start-up (MwMembers_StaticInit),
//   after the prototype set exists; the tables themselves are constant data, so
//   no order of static initialisation matters.
//
// Ownership: tables are static data of their class's file; binding writes only
// each entry's Handler and MemberId and the class info's Members and MemberCount.

#include "MwMemberInfo.h"
#include "MwNod.h"

#include <cstddef>
#include <iterator>

// One class's member table, as the start-up binding sees it.
struct SMwMemberTable
{
    CMwClassInfo* Class;
    CMwMemberInfo* const* Members;
    u32 Count;
};

// Start-up, once, after the class registry is built (CMwNod::MwNod_StaticInit
// calls it; calling it again binds again, which changes nothing): builds the
// prototype set when it does not exist yet, then walks the registry and binds
// every class's table: checks each entry's index and type, makes its id, stores
// its handler, and sets the class's Members and MemberCount. False (logged) when
// a table is wrong; the other tables are still bound.
bool MwMembers_StaticInit();
// The end of the run (CMwNod_StaticShutdown calls it; again is harmless):
// destroys the prototype set; descriptors lose their handlers.
void MwMembers_StaticShutdown();
// Binds one table now (also used by MwMembers_StaticInit). False (logged) when an
// entry's index or type is wrong; the class then keeps no members.
bool MwMembers_BindTable(SMwMemberTable* table);

// True when member is entry index of the class's table: how a class's own member
// virtuals (GetParam, SetParam...) recognise the members they serve.
inline bool MwMember_Is(const CMwMemberInfo* member, const CMwClassInfo& info, u32 index)
{
    return member && index < info.MemberCount && info.Members[index] == member;
}

// Descriptor makers. A table entry holds its index in MemberId until binding
// makes it the class id plus the index.

constexpr bool MwMember_HasComponentNames(u32 type)
{
    return type == MwMemberType_Vec2 || type == MwMemberType_Vec3 || type == MwMemberType_Vec4 ||
           type == MwMemberType_Int2 || type == MwMemberType_Int3 || type == MwMemberType_Nat3;
}

constexpr CMwMemberInfo MwMember_Value(u32 type, u32 index, u32 fieldOffset, const char* name, u32 flags,
                                       u32 attributes = 0, const char* comment = "")
{
    CMwMemberInfo info{};
    info.Type = type;
    info.MemberId = index;
    info.FieldOffset = fieldOffset;
    info.Name = name;
    info.Comment = comment;
    info.Flags = flags;
    info.Attributes = attributes;
    if (MwMember_HasComponentNames(type))
        info.Tail.Components = SMwMemberTailComponents{{"x", "y", "z", "w"}};
    return info;
}

constexpr CMwMemberInfo MwMember_Components(u32 type, u32 index, u32 fieldOffset, const char* name, u32 flags,
                                            SMwMemberTailComponents names, u32 attributes = 0,
                                            const char* comment = "")
{
    CMwMemberInfo info = MwMember_Value(type, index, fieldOffset, name, flags, attributes, comment);
    info.Tail.Components = names;
    return info;
}

constexpr CMwMemberInfo MwMember_Nod(u32 index, u32 fieldOffset, const char* name, u32 flags,
                                     const CMwClassInfo* nodClass, bool counted, u32 attributes = 0,
                                     const char* comment = "", u32 word = 0)
{
    CMwMemberInfo info = MwMember_Value(MwMemberType_Class, index, fieldOffset, name, flags, attributes, comment);
    info.Tail.Class = SMwMemberTailClass{nodClass, word, counted ? 1u : 0u};
    return info;
}

constexpr CMwMemberInfo MwMember_Enum(u32 index, u32 fieldOffset, const char* name, u32 flags,
                                      const SMwEnumRecord& record, u32 attributes = 0, const char* comment = "")
{
    CMwMemberInfo info = MwMember_Value(MwMemberType_Enum, index, fieldOffset, name, flags, attributes, comment);
    info.Tail.Enum = SMwMemberTailEnum{record.Name, record.ValueCount, record.Labels, nullptr};
    return info;
}

constexpr CMwMemberInfo MwMember_IntegerRange(u32 index, u32 fieldOffset, const char* name, u32 flags, s32 min,
                                              s32 max, u32 attributes = 0, const char* comment = "")
{
    CMwMemberInfo info =
        MwMember_Value(MwMemberType_IntegerRange, index, fieldOffset, name, flags, attributes, comment);
    info.Tail.IntegerRange = SMwMemberTailIntegerRange{min, max};
    return info;
}

constexpr CMwMemberInfo MwMember_NaturalRange(u32 index, u32 fieldOffset, const char* name, u32 flags, u32 min,
                                              u32 max, u32 attributes = 0, const char* comment = "")
{
    CMwMemberInfo info =
        MwMember_Value(MwMemberType_NaturalRange, index, fieldOffset, name, flags, attributes, comment);
    info.Tail.NaturalRange = SMwMemberTailNaturalRange{min, max};
    return info;
}

constexpr CMwMemberInfo MwMember_RealRange(u32 index, u32 fieldOffset, const char* name, u32 flags, f32 min, f32 max,
                                           u32 attributes = 0, const char* comment = "")
{
    CMwMemberInfo info = MwMember_Value(MwMemberType_RealRange, index, fieldOffset, name, flags, attributes, comment);
    info.Tail.RealRange = SMwMemberTailRealRange{min, max};
    return info;
}

// A container of itemType items; nodClass, itemEnum and counted only for nod and
// Enum items.
constexpr CMwMemberInfo MwMember_Array(u32 itemType, EMwContainerKind kind, u32 index, u32 fieldOffset,
                                       const char* name, u32 flags, const char* itemName,
                                       const CMwClassInfo* itemClass = nullptr,
                                       const SMwEnumRecord* itemEnum = nullptr, bool counted = false,
                                       u32 attributes = 0, const char* comment = "")
{
    CMwMemberInfo info = MwMember_Value(MwMemberType_ContainerOf(itemType, kind), index, fieldOffset, name, flags,
                                        attributes, comment);
    info.Tail.Container =
        SMwMemberTailContainer{MwMemberFlags_Array, itemName, itemType, itemClass, itemEnum, counted ? 1u : 0u};
    return info;
}

constexpr CMwMemberInfo MwMember_Action(u32 index, const char* name, MwMemberActionFunction action,
                                        u32 attributes = 0, const char* comment = "")
{
    CMwMemberInfo info = MwMember_Value(MwMemberType_Action, index, 0, name, 0, attributes, comment);
    info.Tail.Action = SMwMemberTailAction{action};
    return info;
}

// A proc's argument list: count entries of each array.
struct SMwProcArgs
{
    u32 Count;
    const SMwProcArg* Args;
    const char* const* Names;
    const u8* Flags;
};

constexpr CMwMemberInfo MwMember_Proc(u32 index, const char* name, u32 flags, MwMemberProcFunction proc,
                                      const SMwProcArgs& args, u32 attributes = 0, const char* comment = "")
{
    CMwMemberInfo info = MwMember_Value(MwMemberType_Proc, index, 0, name, flags, attributes, comment);
    info.Tail.Proc = SMwMemberTailProc{nullptr, proc, args.Count, args.Args, args.Names, args.Flags};
    return info;
}

// The plain functions behind actions and procs: a pointer to member function
// does not fit a descriptor, so each method gets a thunk on the nod.
template <class TClass, void (TClass::*Method)()>
void MwMember_ActionThunk(CMwNod* nod)
{
    (static_cast<TClass*>(nod)->*Method)();
}
template <class TClass, u32 (TClass::*Method)(CMwParamPath*)>
u32 MwMember_ProcThunk(CMwNod* nod, CMwParamPath* path)
{
    return (static_cast<TClass*>(nod)->*Method)(path);
}

template <size_t N>
struct SMwMemberPointers
{
    CMwMemberInfo* Items[N];
};
template <size_t N>
constexpr SMwMemberPointers<N> MwMember_MakePointers(CMwMemberInfo (&items)[N])
{
    SMwMemberPointers<N> pointers{};
    for (size_t i = 0; i < N; i++)
        pointers.Items[i] = &items[i];
    return pointers;
}

// The table. Inside it, Class names the class; offsets of fields of a class with
// virtual functions are what the C++ layout gives (conditionally supported by the
// standard, exact with this compiler), hence the silenced warning.
#define MW_BEGIN_MEMBERS(C)                                                                  \
    _Pragma("GCC diagnostic push")                                                           \
    _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")                                 \
    struct C##_MemberItems                                                                   \
    {                                                                                        \
        using Class = C;                                                                     \
        static CMwMemberInfo Items[];                                                        \
    };                                                                                       \
    constinit CMwMemberInfo C##_MemberItems::Items[] = {

#define MW_END_MEMBERS(C)                                                                    \
    }                                                                                        \
    ;                                                                                        \
    _Pragma("GCC diagnostic pop")                                                            \
    constinit const SMwMemberPointers<std::size(C##_MemberItems::Items)> C##_MemberPointers = \
        MwMember_MakePointers(C##_MemberItems::Items);                                       \
    constinit SMwMemberTable C##_MemberTable = {&C::ClassInfo, C##_MemberPointers.Items,     \
                                                u32(std::size(C##_MemberItems::Items))}

// The empty table of a class without members of its own.
#define MW_DEFINE_NO_MEMBERS(C) constinit SMwMemberTable C##_MemberTable = {&C::ClassInfo, nullptr, 0}

// The member groups an editor shows a class's members in: each a name, the
// first and last member id of its range, and a flags word. A class that has
// them states them once in its source, after its MW_DEFINE_CLASS:
//
//     MW_DEFINE_MEMBER_GROUPS(CMwFoo,
//         {"Main", 0x01042000, 0x01042002, 1},
//         {"Advanced parameters", 0x01042003, 0x01042003, 0});
//
// The class record is constant-initialised, so a static initialiser of the
// class's file gives it the groups before any code can ask for them.
#define MW_DEFINE_MEMBER_GROUPS(C, ...)                                                                 \
    namespace                                                                                         \
    {                                                                                                 \
    const SMwMemberGroup C##_MemberGroups[] = {__VA_ARGS__};                                          \
    const SMwMemberGroupTable C##_MemberGroupTable{C##_MemberGroups, u32(std::size(C##_MemberGroups))}; \
    [[maybe_unused]] const bool C##_MemberGroupsSet =                                                 \
        MwClassInfo_SetMemberGroups(C::ClassInfo, C##_MemberGroupTable);                              \
    }                                                                                                 \
    static_assert(true, "MW_DEFINE_MEMBER_GROUPS ends in a semicolon")

// The table of a class declared elsewhere (older engine lists; no longer needed).
#define MW_DECLARE_MEMBER_TABLE(C) extern SMwMemberTable C##_MemberTable

#define MW_FIELD_OFFSET(field) u32(offsetof(Class, field))

// A value member at a field: Type is a base type name (Natural, Vec3, String...).
#define MW_MEMBER(index, Type, name, field, flags, ...) \
    MwMember_Value(MwMemberType_##Type, index, MW_FIELD_OFFSET(field), name, flags __VA_OPT__(, ) __VA_ARGS__)
// A member without a field, served by the class's own member virtuals.
#define MW_MEMBER_VIRTUAL(index, Type, name, flags, ...) \
    MwMember_Value(MwMemberType_##Type, index, 0, name, flags __VA_OPT__(, ) __VA_ARGS__)
#define MW_MEMBER_ENUM(index, name, field, flags, record, ...) \
    MwMember_Enum(index, MW_FIELD_OFFSET(field), name, flags, record __VA_OPT__(, ) __VA_ARGS__)
#define MW_MEMBER_INTEGER_RANGE(index, name, field, flags, min, max, ...) \
    MwMember_IntegerRange(index, MW_FIELD_OFFSET(field), name, flags, min, max __VA_OPT__(, ) __VA_ARGS__)
#define MW_MEMBER_NATURAL_RANGE(index, name, field, flags, min, max, ...) \
    MwMember_NaturalRange(index, MW_FIELD_OFFSET(field), name, flags, min, max __VA_OPT__(, ) __VA_ARGS__)
#define MW_MEMBER_REAL_RANGE(index, name, field, flags, min, max, ...) \
    MwMember_RealRange(index, MW_FIELD_OFFSET(field), name, flags, min, max __VA_OPT__(, ) __VA_ARGS__)
// A nod pointer that holds no reference of its own, and one that holds a counted
// reference (writes add a reference to the new nod and release the old one).
#define MW_MEMBER_NOD(index, name, field, flags, NodClass, ...) \
    MwMember_Nod(index, MW_FIELD_OFFSET(field), name, flags, &NodClass::ClassInfo, false __VA_OPT__(, ) __VA_ARGS__)
#define MW_MEMBER_NODREF(index, name, field, flags, NodClass, ...) \
    MwMember_Nod(index, MW_FIELD_OFFSET(field), name, flags, &NodClass::ClassInfo, true __VA_OPT__(, ) __VA_ARGS__)
// A container: Kind is FastArray, FastBuffer, FastBufferCat or StridedArray;
// ItemType a base type name other than Class and Enum.
#define MW_MEMBER_ARRAY(index, Kind, ItemType, name, field, flags, itemName, ...)                      \
    MwMember_Array(MwMemberType_##ItemType, MwContainer_##Kind, index, MW_FIELD_OFFSET(field), name, flags, \
                   itemName, nullptr, nullptr, false __VA_OPT__(, ) __VA_ARGS__)
#define MW_MEMBER_ENUM_ARRAY(index, Kind, name, field, flags, itemName, record, ...)                    \
    MwMember_Array(MwMemberType_Enum, MwContainer_##Kind, index, MW_FIELD_OFFSET(field), name, flags, itemName, \
                   nullptr, &(record), false __VA_OPT__(, ) __VA_ARGS__)
// Arrays of nod pointers, without and with a reference per item.
#define MW_MEMBER_NOD_ARRAY(index, Kind, name, field, flags, itemName, NodClass, ...)                      \
    MwMember_Array(MwMemberType_Class, MwContainer_##Kind, index, MW_FIELD_OFFSET(field), name, flags, itemName, \
                   &NodClass::ClassInfo, nullptr, false __VA_OPT__(, ) __VA_ARGS__)
#define MW_MEMBER_NODREF_ARRAY(index, Kind, name, field, flags, itemName, NodClass, ...)                   \
    MwMember_Array(MwMemberType_Class, MwContainer_##Kind, index, MW_FIELD_OFFSET(field), name, flags, itemName, \
                   &NodClass::ClassInfo, nullptr, true __VA_OPT__(, ) __VA_ARGS__)
// Method is the name of a method of the class without arguments.
#define MW_MEMBER_ACTION(index, name, Method, ...) \
    MwMember_Action(index, name, &MwMember_ActionThunk<Class, &Class::Method> __VA_OPT__(, ) __VA_ARGS__)
// Method takes the path at its first argument and answers a by-path result;
// args is an SMwProcArgs.
#define MW_MEMBER_PROC(index, name, flags, Method, args, ...) \
    MwMember_Proc(index, name, flags, &MwMember_ProcThunk<Class, &Class::Method>, args __VA_OPT__(, ) __VA_ARGS__)
