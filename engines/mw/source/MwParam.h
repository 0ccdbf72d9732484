#pragma once
// CMwParam: the type handler of one member type.
//
// A handler is a nod without fields of its own, so one instance serves every
// member of its type: the prototype set (MwParamPrototypeSet.h) holds exactly one
// per type code, and a descriptor reaches its handler through the table indexed
// by its type code. Handlers keep no state; they read, write, combine and
// enumerate the value whose storage they are given.
//
// The families, one header each:
//   MwParamValues.h   Bool, Enum, Integer, Natural, Real (and their ranges), MwId,
//                     String, StringInt
//   MwParamStructs.h  Color, Vec2, Vec3, Vec4, Int2, Int3, Nat3, Quat, Iso3, Iso4
//   MwParamNods.h     Class and the counting CMwParamNodRef, DataRef, Ptr,
//                     Action, Proc
//   MwArrayContainer.h  the four containers over every item type
//
// Conventions shared by every operation:
// - member is the address of the value inside the nod (nod + FieldOffset).
// - The path stands right after the member's own entry; a handler consumes the
//   entries that belong to its value (a component index, an item selector, or the
//   rest of the path inside a referenced nod) and leaves the rest.
// - value (Set, Add, Sub) points at a value of the member's type (a CFastString
//   or CFastStringInt member is given the string itself, a DataRef the record),
//   except for Class, NodRef and Ptr, where value is the pointer itself.
// - Results: MwParam_Ok (0), MwParam_UnknownMember (1), MwParam_BadPath (2).
//   An index beyond an array's items or a struct's components is a bad path: the
//   handlers check every index they consume, so no path reaches outside a value.
//
// A handler without a text form (the defaults of FromText and ToText here)
// leaves out as it is and refuses every text.

#include "MwMemberInfo.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwParamPath.h"
#include "MwParamValue.h"

class CFastStringInt;

// By-path results.
enum : u32
{
    MwParam_Ok = 0,
    MwParam_UnknownMember = 1,
    MwParam_BadPath = 2,
    // A handler or class refused the access and left its reason in the access
    // report (MwParamByPath.h).
    MwParam_Reported = 8,
};

// ForEachItem's callback: called once per part with work positioned at 0 and its
// last entry naming the part; answers 0 to stop.
using MwParamForEachCallback = u32 (*)(uintptr_t context, CMwParamPath* work, uintptr_t userData);

class CMwParam : public CMwNod
{
    MW_DECLARE_CLASS(CMwParam, CMwNod)
public:
    static constexpr u32 TypeCode = 0xFFFFFFFFu; // no member has the base handler

    // The handler operations, in slot order.
    virtual bool IsFastArray() const;
    virtual bool IsFastBuffer() const;
    virtual bool IsFastBufferCat() const;
    virtual bool IsStridedArray() const;
    // The item count of the container value->Value points at; 0 for non-containers.
    virtual u32 GetItemCount(const CMwParamValue* value) const;
    virtual bool HasComponents() const;
    virtual u32 GetComponentCount(const CMwParamValue* value) const;
    virtual u32 Get(void* member, CMwParamPath* path, CMwParamValue* out);
    virtual u32 Set(void* member, CMwParamPath* path, const void* value);
    virtual u32 Add(void* member, CMwParamPath* path, const void* value);
    virtual u32 Sub(void* member, CMwParamPath* path, const void* value);
    // The nod in which the path continues, for nod references and arrays of
    // nods; null (and 0) for every other type. The path stands at the member.
    virtual u32 GetSubNod(CMwNod* owner, CMwParamPath* path, CMwNod** out);
    // Plain value types; the text writers ask IsValueType, the readers
    // IsValueTypeToo (the same answers).
    virtual bool IsValueType() const;
    virtual bool IsValueTypeToo() const;
    virtual bool FromText(CMwParamValue* out, const CFastStringInt* text, const CMwMemberInfo* member);
    virtual void ToText(CFastStringInt* out, const void* value, const CMwMemberInfo* member);
    // Kept as data for code outside the object model: (3, 4) value handlers,
    // (2, 2) nod references, (1, 2) containers; the others write nothing.
    virtual void GetValueKind(u32* a, u32* b) const;
    // Calls back once per component, item, argument or member of the value that
    // path (from position 0, on owner) names, starting at part first. work gets a
    // copy of path plus one entry naming the part.
    virtual void ForEachItem(CMwNod* owner, CMwParamPath* path, CMwParamPath* work, uintptr_t context,
                             MwParamForEachCallback callback, uintptr_t userData, u32 first);

    // True for the four container shapes.
    bool IsContainer() const { return IsFastArray() || IsFastBuffer() || IsFastBufferCat() || IsStridedArray(); }
};

// The base of the struct handlers: no instance in the prototype set, every
// operation does nothing; its subclasses list their components as members.
class CMwParamStruct : public CMwParam
{
    MW_DECLARE_CLASS(CMwParamStruct, CMwParam)
public:
    bool HasComponents() const override;
};

// The loop every ForEachItem shares: work = path plus one appended entry of
// kind; for part = first, first + 1, ... below parts, the entry's value becomes
// valueOf(part), work's position 0, and the callback runs until it answers 0.
template <class TValueOf>
void MwParam_ForEachPart(CMwParamPath* path, CMwParamPath* work, uintptr_t context, MwParamForEachCallback callback,
                         uintptr_t userData, u32 first, u32 parts, u32 kind, TValueOf valueOf)
{
    if (!callback || first >= parts || !work->CopyFrom(*path, 1) || !work->PushEntry(0, kind))
        return;
    const u32 last = work->Count - 1u;
    for (u32 part = first; part < parts; part++)
    {
        SMwParamPathEntry* entry = work->GetEntry(last);
        if (!entry)
            return;
        entry->Value = valueOf(part);
        entry->Kind = kind;
        work->Position = 0;
        if (!callback(context, work, userData))
            return;
    }
}

// The index entry at the path's position, consumed: true with *index when there
// is one; false (nothing consumed) when the path ends or another kind follows.
bool MwParam_TakeIndex(CMwParamPath* path, u32* index);

// Arithmetic on one 32-bit number as the handlers combine values: integers
// wrap, in 32-bit unsigned arithmetic, as the engine's integers do.
inline void MwParam_AddWord(f32& m, f32 v)
{
    m += v;
}
inline void MwParam_SubWord(f32& m, f32 v)
{
    m -= v;
}
inline void MwParam_AddWord(s32& m, s32 v)
{
    m = s32(u32(m) + u32(v));
}
inline void MwParam_SubWord(s32& m, s32 v)
{
    m = s32(u32(m) - u32(v));
}
inline void MwParam_AddWord(u32& m, u32 v)
{
    m += v;
}
inline void MwParam_SubWord(u32& m, u32 v)
{
    m -= v;
}

// A handler class that adds nothing to the template it is made of but its type
// code (its registry record: MW_DEFINE_PARAM_CLASS or
// MW_DEFINE_PARAM_STRUCT_CLASS in the source).
#define MW_DECLARE_PARAM_CLASS(Class, Base, typeCode) \
    class Class : public Base                         \
    {                                                 \
        MW_DECLARE_CLASS(Class, Base)                 \
    public:                                           \
        static constexpr u32 TypeCode = typeCode;     \
    }

// A handler class's registry record: creatable, no chunks and no members of its
// own. The struct handlers list their components as members (their table
// follows MW_DEFINE_PARAM_STRUCT_CLASS).
#define MW_DEFINE_PARAM_STRUCT_CLASS(Class, classId)           \
    MW_DEFINE_CLASS(Class, classId, MwClass_Creatable); \
    MW_DEFINE_NO_CHUNKS(Class)
#define MW_DEFINE_PARAM_CLASS(Class, classId)     \
    MW_DEFINE_PARAM_STRUCT_CLASS(Class, classId); \
    MW_DEFINE_NO_MEMBERS(Class)
