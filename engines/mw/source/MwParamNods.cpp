/*
 * Serves members whose value is a nod pointer, a data record naming a nod, a plain pointer or a
 * proc. Get, Set, Add and Sub receive the member's storage and a path already past the member
 * entry. While entries remain, a nod reference hands the same path object to the by-path operation
 * of the nod it holds, which consumes the rest there; at the end of the path the handler acts on
 * the storage itself. GetSubNod and ForEachItem instead start from the owning nod and read the
 * reference through it.
 */
#include "MwParamNods.h"

#include "GmIso4.h"
#include "MwParamByPath.h"
#include "MwParamText.h"

// A CMwNodRef field is served as a counted nod pointer.
static_assert(sizeof(CMwNodRef) == sizeof(CMwNod*), "a holder is one pointer");

MW_DEFINE_PARAM_CLASS(CMwParamClass, 0x01007000);
MW_DEFINE_PARAM_CLASS(CMwParamAction, 0x01009000);
MW_DEFINE_PARAM_CLASS(CMwParamDataRef, 0x01021000);
MW_DEFINE_PARAM_CLASS(CMwParamProc, 0x01024000);
MW_DEFINE_PARAM_CLASS(CMwParamPtr, 0x01025000);

namespace {

// A null path counts as one that has ended, so a handler called without a path acts on the whole
// member.
bool PathContinues(const CMwParamPath* path)
{
    return path && path->HasMore();
}

} // namespace

// CMwParamClass

u32 CMwParamClass::Get(void* member, CMwParamPath* path, CMwParamValue* out)
{
    CMwNod* nod = *static_cast<CMwNod**>(member);
    if (PathContinues(path))
        return nod ? CMwNod_GetParamByPath(nod, path, out) : MwParam_BadPath;
    out->Value = nod;
    return MwParam_Ok;
}

// A continuing path writes inside the nod already held and leaves the pointer alone; it never
// creates a nod, so a null slot answers 2. At the end the pointer itself is replaced, and a null
// value clears it. The store goes through StoreNod, which decides whether references are counted.
u32 CMwParamClass::Set(void* member, CMwParamPath* path, const void* value)
{
    CMwNod** slot = static_cast<CMwNod**>(member);
    if (PathContinues(path))
        return *slot ? CMwNod_SetParamByPath(*slot, path, value) : MwParam_BadPath;
    StoreNod(slot, static_cast<CMwNod*>(const_cast<void*>(value)));
    return MwParam_Ok;
}

u32 CMwParamClass::Add(void* member, CMwParamPath* path, const void* value)
{
    CMwNod* nod = *static_cast<CMwNod**>(member);
    if (PathContinues(path))
        return nod ? CMwNod_AddParamItemByPath(nod, path, value) : MwParam_BadPath;
    // Adding at the reference itself changes nothing yet answers 0, so the result alone does not
    // show that an item was added.
    return MwParam_Ok;
}

u32 CMwParamClass::Sub(void* member, CMwParamPath* path, const void* value)
{
    CMwNod* nod = *static_cast<CMwNod**>(member);
    if (PathContinues(path))
        return nod ? CMwNod_RemoveParamItemByPath(nod, path, value) : MwParam_BadPath;
    return MwParam_Ok;
}

u32 CMwParamClass::GetSubNod(CMwNod* owner, CMwParamPath* path, CMwNod** out)
{
    *out = nullptr;
    // Popping the member leaves the path at the first entry that belongs to the referenced nod,
    // which is where a caller such as CMwNod::GetParamInfo goes on.
    const CMwMemberInfo* member = path->PopMember();
    if (!member)
        return MwParam_BadPath;
    CMwNod* nod = nullptr;
    const u32 result = CMwNod_GetParamById(owner, &nod, member);
    if (result != MwParam_Ok)
        return result;
    *out = nod;
    // A null reference is an error only if entries are left to resolve in it. At the end of the
    // path the answer is 0 with *out null, so callers must test both.
    return !nod && path->HasMore() ? MwParam_BadPath : MwParam_Ok;
}

void CMwParamClass::GetValueKind(u32* a, u32* b) const
{
    *a = 2;
    *b = 2;
}

void CMwParamClass::ForEachItem(CMwNod* owner, CMwParamPath* path, CMwParamPath* work, uintptr_t context,
                                MwParamForEachCallback callback, uintptr_t userData, u32 first)
{
    // The referenced nod's members, its whole class chain counted from the root.
    CMwParamValue value;
    if (CMwNod_GetParamFromStart(owner, path, &value) != MwParam_Ok || !value.Value)
        return;
    const CMwNod* nod = static_cast<const CMwNod*>(value.Value);
    const CMwClassInfo* info = nod->GetClassInfo();
    if (!info)
        return;
    // Parts are flat member indices from 0 to the total count less one. Each is turned into its
    // descriptor's address, because that is what a member entry of a path holds.
    MwParam_ForEachPart(path, work, context, callback, userData, first, info->GetTotalMemberCount(),
                        MwParamPathKind_Member, [info](u32 part) {
                            return reinterpret_cast<uintptr_t>(
                                CMwClassInfo_GetMemberById(info->GetMemberIdByFlatIndex(part)));
                        });
}

// Stores the bare pointer: no reference is added to the new nod or released on the old one.
void CMwParamClass::StoreNod(CMwNod** slot, CMwNod* nod)
{
    *slot = nod;
}

// CMwParamNodRef

void CMwParamNodRef::StoreNod(CMwNod** slot, CMwNod* nod)
{
    MwNod_SetRef(*slot, nod);
}

// CMwParamDataRef

u32 CMwParamDataRef::Get(void* member, CMwParamPath* path, CMwParamValue* out)
{
    SMwParamDataRef* record = static_cast<SMwParamDataRef*>(member);
    if (PathContinues(path))
        return record->Nod ? CMwNod_GetParamByPath(record->Nod, path, out) : MwParam_BadPath;
    // Gives the address of the record inside the member, not the nod it names.
    out->Value = record;
    return MwParam_Ok;
}

u32 CMwParamDataRef::Set(void* member, CMwParamPath* path, const void* value)
{
    // The record is only written whole: a path that goes on answers 2 here, although Get follows
    // it into the nod. Null is refused too, since the assignment below reads through it.
    if (PathContinues(path) || !value)
        return MwParam_BadPath;
    *static_cast<SMwParamDataRef*>(member) = *static_cast<const SMwParamDataRef*>(value);
    return MwParam_Ok;
}

// CMwParamPtr

u32 CMwParamPtr::Get(void* member, CMwParamPath* path, CMwParamValue* out)
{
    // The result is the pointer held in the field, not the field's address. With entries
    // remaining, *out is left as it was.
    if (!PathContinues(path))
        out->Value = *static_cast<void**>(member);
    return MwParam_Ok;
}

u32 CMwParamPtr::Set(void* member, CMwParamPath* path, const void* value)
{
    if (!PathContinues(path))
        *static_cast<void**>(member) = const_cast<void*>(value);
    return MwParam_Ok;
}

bool CMwParamPtr::IsValueType() const
{
    return true;
}

bool CMwParamPtr::IsValueTypeToo() const
{
    return true;
}

void CMwParamPtr::GetValueKind(u32* a, u32* b) const
{
    *a = 3;
    *b = 4;
}

// CMwParamProc

u32 CMwParamProc::Get(void*, CMwParamPath* path, CMwParamValue* out)
{
    // Only a path that ends at an argument index reads something: that
    // argument's default value.
    if (!path || path->GetRemaining() != 1 || path->PeekKind(0) != MwParamPathKind_Index)
        return MwParam_Ok;
    const CMwMemberInfo* member = path->GetCurrentMember();
    if (!member || member->Type != MwMemberType_Proc)
        return MwParam_Ok;
    // With two arguments, indices 0 and 1 pass and 2 answers bad path, as does any index when the
    // proc has no argument table.
    const u32 index = u32(path->PopEntry());
    const SMwMemberTailProc& proc = member->Tail.Proc;
    if (index >= proc.ArgCount || !proc.Args)
        return MwParam_BadPath;
    const SMwProcArg& arg = proc.Args[index];
    // The result points into the caller's own record, so it lasts only as long as that record.
    // Cases below that need no scratch replace the pointer.
    out->Value = out->Scratch;
    // The argument's kind is tested before its type, so a nod or natural argument gets its default
    // whatever Type says.
    if (arg.ArgKind == MwProcArg_Nod)
    {
        out->Value = nullptr;
        return MwParam_Ok;
    }
    if (arg.ArgKind == MwProcArg_Natural)
    {
        out->SetScratchZero(1);
        return MwParam_Ok;
    }
    switch (arg.Type)
    {
        case MwMemberType_Iso4:
        {
            // Identity rather than zeros, since an all-zero transform would send every point to
            // the same place.
            GmIso4 identity;
            identity.SetIdentity();
            out->SetScratch(identity);
            break;
        }
        case MwMemberType_String:
            // Strings are objects that zeroed scratch cannot stand in for, so the result is a
            // shared constant, which must not be modified through this pointer.
            out->Value = &MwParam_GetEmptyString();
            break;
        case MwMemberType_StringInt:
            out->Value = &MwParam_GetEmptyStringInt();
            break;
        case MwMemberType_Vec3:
        case MwMemberType_Int3:
        case MwMemberType_Nat3:
            // The count is in 32-bit components: three for a vector of three, 12 bytes in all.
            out->SetScratchZero(3);
            break;
        case MwMemberType_Vec2:
        case MwMemberType_Int2:
            out->SetScratchZero(2);
            break;
        case MwMemberType_Bool:
        case MwMemberType_Enum:
        case MwMemberType_Integer:
        case MwMemberType_Natural:
        case MwMemberType_Real:
            out->SetScratchZero(1);
            break;
        default:
            break; // the scratch as it stands
    }
    return MwParam_Ok;
}

void CMwParamProc::ForEachItem(CMwNod*, CMwParamPath* path, CMwParamPath* work, uintptr_t context,
                               MwParamForEachCallback callback, uintptr_t userData, u32 first)
{
    // The arguments, when the path ends at the proc member.
    if (!path || path->Count == 0 || path->GetItemKind(0) != MwParamPathKind_Member)
        return;
    const auto* member = reinterpret_cast<const CMwMemberInfo*>(path->GetEntryValueFromEnd(0));
    if (!member || member->Type != MwMemberType_Proc)
        return;
    // Emits index entries 0 to ArgCount less one, the form of path end that Get above answers with
    // a default value.
    MwParam_ForEachPart(path, work, context, callback, userData, first, member->Tail.Proc.ArgCount,
                        MwParamPathKind_Index, [](u32 part) { return uintptr_t(part); });
}

// Shared constants

const CFastString& MwParam_GetEmptyString()
{
    // Built on the first call and kept from then on, so the returned reference stays valid after
    // the caller's value record is gone.
    static const CFastString empty;
    return empty;
}

const CFastStringInt& MwParam_GetEmptyStringInt()
{
    static const CFastStringInt empty;
    return empty;
}

// Texts: none of these types has one (MwParamText.h).

#define MW_PARAM_OPAQUE_TEXT(Class)                                                         \
    bool Class::FromText(CMwParamValue*, const CFastStringInt* text, const CMwMemberInfo*) \
    {                                                                                       \
        return MwParamText_OpaqueFromText(text);                                            \
    }                                                                                       \
    void Class::ToText(CFastStringInt* out, const void*, const CMwMemberInfo*)              \
    {                                                                                       \
        MwParamText_OpaqueToText(out);                                                      \
    }

// The generated functions pass on only the text or the output string, never the member's value, so
// no address is printed and reading a text cannot alter the field.
MW_PARAM_OPAQUE_TEXT(CMwParamClass)
MW_PARAM_OPAQUE_TEXT(CMwParamPtr)
MW_PARAM_OPAQUE_TEXT(CMwParamAction)
MW_PARAM_OPAQUE_TEXT(CMwParamProc)

#undef MW_PARAM_OPAQUE_TEXT
