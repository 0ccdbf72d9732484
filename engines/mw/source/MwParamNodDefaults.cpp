// The member virtuals of CMwNod (GetParam, SetParam, AddParamItem,
// RemoveParamItem, GetParamInfo): what a nod does with the members that its class
// serves itself (flags 0x10 to 0x80). Classes override them for their own members
// and pass every other member to their parent class; these are the root's
// answers:
//   GetParam      "IdName" gives the nod's identifier as text (a shared string,
//                 valid until the next read; empty when the nod has none), "Id"
//                 the identifier itself (the shared unassigned one when the nod
//                 has none); any other member answers 1.
//   SetParam      "IdName" sets the identifier from the text (CMwNod::SetIdName);
//                 any other member answers 1: a member a class routes to itself
//                 but does not serve is "not handled", never a silent success.
//   AddParamItem, RemoveParamItem  answer 1.
//   GetParamInfo  resets the record at the leaf of the path and continues in the
//                 nod the path goes on in; the path's position is kept.

#include "FastString.h"
#include "MwId.h"
#include "MwParamByPath.h"
#include "MwParamInfo.h"

#include <bit>
#include <limits>

namespace {

constexpr u32 MemberIdName = 0x01001000u;
constexpr u32 MemberId = 0x01001001u;

// The text "IdName" reads give: shared, since member access runs on the main
// thread only, and valid until the next read.
CFastString& GetIdNameText()
{
    static CFastString text;
    return text;
}

// Continues an info query in the nod the path goes on in, when there is one.
void ContinueInSubNod(CMwNod* nod, const CMwMemberInfo* member, CMwParamPath* path, CMwParamInfo* info, u32 context)
{
    if (!member->Handler)
        return;
    CMwNod* sub = nullptr;
    if (member->Handler->GetSubNod(nod, path, &sub) == MwParam_Ok && sub)
        sub->GetParamInfo(path, info, context);
}

} // namespace

void CMwParamInfo::Reset()
{
    const u32 kept = Words[0] & MwParamInfo_KeptFlags;
    for (u32& word : Words)
        word = 0;
    Words[0] = MwParamInfo_ResetFlags | kept;
    Words[1] = 0xFF000000u;
    Words[2] = std::bit_cast<u32>(-std::numeric_limits<f32>::infinity());
    Text = &Words[12];
}

u32 CMwNod::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    const CMwMemberInfo* member = path->PopMember();
    if (!member)
        return MwParam_UnknownMember;
    if (member->MemberId == MemberIdName)
    {
        CFastString& text = GetIdNameText();
        text.Clear();
        if (const CMwId* id = GetIdPtr())
            id->AppendText(&text, false);
        out->Value = &text;
        return MwParam_Ok;
    }
    if (member->MemberId == MemberId)
    {
        const CMwId* id = GetIdPtr();
        out->Value = id ? id : CMwId_GetUnassigned();
        return MwParam_Ok;
    }
    return MwParam_UnknownMember;
}

u32 CMwNod::SetParam(CMwParamPath* path, const void* value)
{
    const CMwMemberInfo* member = path->PopMember();
    if (member && member->MemberId == MemberIdName)
    {
        const CFastString* text = static_cast<const CFastString*>(value);
        SetIdName(text ? text->GetText() : nullptr);
        return MwParam_Ok;
    }
    return MwParam_UnknownMember;
}

u32 CMwNod::AddParamItem(CMwParamPath*, const void*)
{
    return MwParam_UnknownMember;
}

u32 CMwNod::RemoveParamItem(CMwParamPath*, const void*)
{
    return MwParam_UnknownMember;
}

void CMwNod::GetParamInfo(CMwParamPath* path, CMwParamInfo* info, u32 context)
{
    if (!path || !info || path->Position >= path->Count)
        return;
    CMwParamPathPositionSaver saver(path);
    const CMwMemberInfo* member = path->PeekMember();
    if (!member)
        return;
    if (path->EndsAtLeaf())
    {
        const u32 keptAtLeaf = info->Words[0] & MwParamInfo_FlagKeptAtLeaf;
        info->Reset();
        info->Words[0] = (info->Words[0] & ~MwParamInfo_FlagKeptAtLeaf) | keptAtLeaf;
        ContinueInSubNod(this, member, path, info, context);
        return;
    }
    if (member->Type == MwMemberType_Proc && path->GetRemaining() > 1)
    {
        info->Words[0] |= MwParamInfo_FlagProcArguments;
        return;
    }
    ContinueInSubNod(this, member, path, info, context);
}
