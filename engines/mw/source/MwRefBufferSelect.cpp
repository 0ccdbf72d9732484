/*
 * Keeps a counted list of nods with an index, Cur, marking one of them, and opens both to the
 * archive and to the member-path calls. The list changes through AddNod, SetNodAt and RemoveAt, or
 * by path, where whole items go to AddNod and RemoveAt and longer paths go to the member's own
 * handler. RemoveAt is the one place that corrects Cur after a change of the list, so GetCur tests
 * it against the count at every read. Select moves Cur by name, and SelectByPath unpacks the text
 * argument for it.
 */
#include "MwRefBufferSelect.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParamByPath.h"
#include "MwParamNods.h"

CMwRefBufferSelect::CMwRefBufferSelect()
{
}

CMwRefBufferSelect::~CMwRefBufferSelect()
{
    MwNodBuffer_ReleaseAll(Nods);
}

MW_DEFINE_NAMELESS_CLASS(CMwRefBufferSelect, 0x010C1000, MwClass_Creatable);

MW_DEFINE_CHUNKS(CMwRefBufferSelect,
    {0x010C1000, MwChunk_ReadWrite},
    {0x010C1001, MwChunk_ReadWrite});

void CMwRefBufferSelect::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x010C1000:
            MwNodBuffer_ArchiveNods(Nods, archive);
            archive->DoNat32(&Cur);
            break;
        case 0x010C1001:
            Name.Archive(archive);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

bool CMwRefBufferSelect::AddNod(CMwNod* nod)
{
    // Null has to be ruled out first, since IsA is called on the nod itself.
    if (!nod || !nod->IsA(NodClassId))
        return false;
    return MwNodBuffer_AddNod(Nods, nod);
}

bool CMwRefBufferSelect::SetNodAt(u32 index, CMwNod* nod)
{
    if (index >= Nods.Count)
        return false;
    MwNod_SetRef(Nods.Items[index], nod);
    return true;
}

void CMwRefBufferSelect::RemoveAt(u32 index)
{
    if (index >= Nods.Count)
        return;
    MwNodBuffer_RemoveNodRange(Nods, index, 1);
    // With three nods and Cur 2, removing one leaves two, so Cur drops to 1. When the last nod
    // goes, Cur is already 0 and the first test keeps it from wrapping below zero.
    if (Cur != 0 && Cur >= Nods.Count)
        Cur--;
}

CMwNod* CMwRefBufferSelect::GetCur() const
{
    // Covers the empty list, where Cur and the count are both 0, and a Cur read from an archive
    // that lies beyond the list.
    return Cur < Nods.Count ? Nods.Items[Cur] : nullptr;
}

u32 CMwRefBufferSelect::Select(const char* name)
{
    if (!name)
        return 2;
    CMwId id;
    id.SetFromName(name);
    // IndexOfId answers 0xFFFFFFFF when no nod carries the id. Cur then stays as it was and the
    // result is still 0, so the return value tells only whether a name was given.
    const u32 index = Nods.IndexOfId(id);
    if (index != 0xFFFFFFFFu)
        Cur = index;
    return 0;
}

// Members

namespace {

// These numbers are the first arguments of the entries in the member table at the end, and the
// path methods match against them; change both together.
enum : u32
{
    MemberCrc = 0,
    MemberNods = 1,
    MemberCur = 2,
};

// The argument kinds of a text argument entry (after 0x10000000).
constexpr u32 ArgumentKindString = 0x0D;
constexpr u32 ArgumentKindStringInt = 0x0E;

const SMwProcArg SelectArgs[] = {{MwProcArg_Value, MwMemberType_String}};
const char* const SelectArgNames[] = {"Name"};
const u8 SelectArgFlags[] = {1};
constexpr SMwProcArgs SelectProcArgs = {1, SelectArgs, SelectArgNames, SelectArgFlags};

} // namespace

u32 CMwRefBufferSelect::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (MwMember_Is(member, ClassInfo, MemberCrc))
    {
        path->PopMember();
        out->Value = &MwParam_GetEmptyString();
        return MwParam_Ok;
    }
    if (MwMember_Is(member, ClassInfo, MemberNods))
    {
        // The member comes off the path first, so that its handler sees only what follows it.
        path->PopMember();
        return member->Handler->Get(&Nods, path, out);
    }
    if (MwMember_Is(member, ClassInfo, MemberCur))
    {
        path->PopMember();
        // The selected nod is worked out from the index at this moment; a local holds it because
        // GetByPath takes the address of a pointer.
        CMwNod* cur = GetCur();
        return CMwParamNodRef_GetByPath(&cur, path, out);
    }
    return Super::GetParam(path, out);
}

u32 CMwRefBufferSelect::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!MwMember_Is(member, ClassInfo, MemberNods))
        return Super::SetParam(path, value);
    // A path that ends at Nods itself changes nothing and still answers MwParam_Ok; only a longer
    // one reaches the handler.
    path->PopMember();
    // An item stored with the counted rule, or a longer path passed on to it.
    return path->HasMore() ? member->Handler->Set(&Nods, path, value) : MwParam_Ok;
}

u32 CMwRefBufferSelect::AddParamItem(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!MwMember_Is(member, ClassInfo, MemberNods))
        return Super::AddParamItem(path, value);
    path->PopMember();
    if (path->HasMore())
        return member->Handler->Add(&Nods, path, value);
    // Here value is the nod itself. AddNod's answer is dropped, so a nod it turns down still gives
    // MwParam_Ok.
    AddNod(static_cast<CMwNod*>(const_cast<void*>(value)));
    return MwParam_Ok;
}

u32 CMwRefBufferSelect::RemoveParamItem(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PeekMember();
    if (!MwMember_Is(member, ClassInfo, MemberNods))
        return Super::RemoveParamItem(path, value);
    path->PopMember();
    if (path->HasMore())
        return member->Handler->Sub(&Nods, path, value);
    // For a removal value points to the index, unlike in AddParamItem. With three nods, index 3
    // gives MwParam_BadPath and the list is untouched.
    if (!value || *static_cast<const u32*>(value) >= Nods.Count)
        return MwParam_BadPath;
    RemoveAt(*static_cast<const u32*>(value));
    return MwParam_Ok;
}

u32 CMwRefBufferSelect::SelectByPath(CMwParamPath* path)
{
    // The argument is a CFastString (kind 0x1000000D) or a CFastStringInt
    // (0x1000000E).
    const u32 last = path->FindLastArgumentEntry();
    // 0xFFFFFFFF means the path holds no argument; that and an entry without a value both end as
    // MwParam_BadPath.
    const SMwParamPathEntry* entry = last != 0xFFFFFFFFu ? path->GetEntry(last) : nullptr;
    if (!entry || !entry->Value)
        return MwParam_BadPath;
    if (entry->Kind == MwParamPathKind_Argument + ArgumentKindStringInt)
    {
        // This local holds the UTF-8 text and lasts until Select has turned it into an id.
        CFastString name;
        reinterpret_cast<const CFastStringInt*>(entry->Value)->GetUtf8(name, false);
        return Select(name.GetText());
    }
    if (entry->Kind != MwParamPathKind_Argument + ArgumentKindString)
        return MwParam_BadPath;
    return Select(reinterpret_cast<const CFastString*>(entry->Value)->GetText());
}

MW_BEGIN_MEMBERS(CMwRefBufferSelect)
    MW_MEMBER_VIRTUAL(0, String, "Crc", MwMemberFlags_ClassReadOnly),
    MW_MEMBER_NODREF_ARRAY(1, FastBuffer, "Nods", Nods, 0xF3, "Nod", CMwNod),
    MwMember_Nod(2, 0, "Cur", MwMemberFlags_ClassReadOnly, &CMwNod::ClassInfo, false),
    MW_MEMBER_PROC(3, "Select", MwMemberFlag_Write, SelectByPath, SelectProcArgs),
MW_END_MEMBERS(CMwRefBufferSelect);
