/*
 * Turns text such as "Nods[3].Pos.x" into path entries and back, describes what a path ends at,
 * and sets a member from a path text and a value text. SetFromText cuts the text into tokens for
 * Resolve, whose resolver walks them with a class and, while there is one, a live nod, pushing
 * entries as it goes. GetTargetInfo works from the path's last member entry and builds a
 * descriptor when an item, component or argument follows it. CMwNod_EvalParamPathText joins the
 * steps in a fixed order: parse, describe, check, then write through the by-path setter.
 */
#include "MwParamPathText.h"

#include "ClassicPrintf.h"
#include "FastBuffer.h"
#include "FastStringTokenizer.h"
#include "MwMemberInfo.h"
#include "MwNod.h"
#include "MwParamByPath.h"
#include "MwParamPrototypeSet.h"

#include <cstring>

namespace {

// The struct types: their value has numbered components.
bool IsStructType(u32 type)
{
    // ParseComponent and MakeComponentDescriptor refuse a type missing from this list, whatever
    // component count its handler gives.
    switch (type)
    {
        case MwMemberType_Color:
        case MwMemberType_Iso4:
        case MwMemberType_Iso3:
        case MwMemberType_Vec2:
        case MwMemberType_Vec3:
        case MwMemberType_Vec4:
        case MwMemberType_Int2:
        case MwMemberType_Int3:
        case MwMemberType_Nat3:
        case MwMemberType_Quat:
            return true;
        default:
            return false;
    }
}

// The types at which a path text must end.
bool IsLeafType(u32 type)
{
    // A token that follows one of these types makes the resolver answer the number of the member's
    // token.
    switch (type)
    {
        case MwMemberType_Action:
        case MwMemberType_Bool:
        case MwMemberType_Enum:
        case MwMemberType_Integer:
        case MwMemberType_IntegerRange:
        case MwMemberType_MwId:
        case MwMemberType_Natural:
        case MwMemberType_NaturalRange:
        case MwMemberType_Real:
        case MwMemberType_RealRange:
        case MwMemberType_String:
        case MwMemberType_StringInt:
        case MwMemberType_Proc:
            return true;
        default:
            return false;
    }
}

// The arrays a path text can enter.
bool IsTextArray(u32 type)
{
    // A type refused here fails the resolution at the member's token, even when the text ends
    // there and no item is asked for.
    const EMwContainerKind kind = MwMemberType_GetContainerKind(type);
    if (kind != MwContainer_FastArray && kind != MwContainer_FastBuffer && kind != MwContainer_FastBufferCat)
        return false;
    const u32 item = MwMemberType_GetBase(type);
    return item != MwMemberType_Enum && item != MwMemberType_Vec4 && item != MwMemberType_DataRef;
}

bool IsVector(u32 type)
{
    return type == MwMemberType_Vec2 || type == MwMemberType_Vec3 || type == MwMemberType_Vec4;
}

bool Is(const CFastString& token, const char* word)
{
    return token.IsEqual(word, u32(std::strlen(word)));
}

// A decimal natural: digits only, within 32 bits.
bool ReadDecimalNatural(const CFastString& token, u32* out)
{
    // Ten digits hold the largest 32-bit value, 4294967295, and keep the u64 sum from overflowing.
    // "4294967296" gets through the loop and fails the range test below; eleven characters are
    // refused even when they are leading zeros.
    if (token.IsEmpty() || token.GetLength() > 10)
        return false;
    u64 value = 0;
    for (u32 i = 0; i < token.GetLength(); i++)
    {
        const char c = token.GetText()[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10u + u64(c - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    *out = u32(value);
    return true;
}

u32 GetComponentCount(u32 type)
{
    CMwParam* handler = MwParam_GetHandler(type);
    // Without a handler the count is 0, so every component number is out of range.
    return handler ? handler->GetComponentCount(nullptr) : 0;
}

// The names a path text gives components: the handler class's own members.
const char* GetComponentName(u32 type, u32 index)
{
    CMwParam* handler = MwParam_GetHandler(type);
    const CMwClassInfo* info = handler ? handler->GetClassInfo() : nullptr;
    // Member k of the handler class names component k, so the order of that class's member table
    // matters to path texts.
    return info && index < info->MemberCount ? info->Members[index]->Name : nullptr;
}

// The display names of components in target descriptors.
const char* const ColorNames[] = {"r", "g", "b"};
// Read by component index: the L number runs first, then the C number, so component 3 is RotL1C2
// and component 9 is TranslX.
const char* const Iso4Names[] = {"RotL1C1", "RotL2C1", "RotL3C1", "RotL1C2", "RotL2C2", "RotL3C2",
                                 "RotL1C3", "RotL2C3", "RotL3C3", "TranslX", "TranslY", "TranslZ"};
const char* const Iso3Names[] = {"RotL1C1", "RotL2C1", "RotL1C2", "RotL2C2", "TranslX", "TranslY"};
// Component 0 is w here, while the generic names put w at 3.
const char* const QuatNames[] = {"w", "x", "y", "z"};
// Used where no member supplies names of its own: array items, proc arguments and the tails of
// built descriptors.
constexpr SMwMemberTailComponents GenericNames = {{"x", "y", "z", "w"}};

// The display name of component index of a type; names gives those of the
// vectors (the member's own, or the generic ones). Null when there is none.
const char* GetComponentDisplayName(u32 type, u32 index, const SMwMemberTailComponents& names)
{
    // The length index is 0xFFFFFFFF and would fail the count test below, so it is answered first.
    if (index == MwParamPath_LengthIndex)
        return IsVector(type) ? "length" : nullptr;
    // This test also bounds the reads of the fixed tables, which holds as long as the handlers
    // count no more than 3, 12, 6 and 4 components for Color, Iso4, Iso3 and Quat.
    if (index >= GetComponentCount(type))
        return nullptr;
    switch (type)
    {
        case MwMemberType_Color:
            return ColorNames[index];
        case MwMemberType_Iso4:
            return Iso4Names[index];
        case MwMemberType_Iso3:
            return Iso3Names[index];
        case MwMemberType_Quat:
            return QuatNames[index];
        default:
            return index < 4 ? names.Names[index] : nullptr;
    }
}

// The number type of a struct's components.
u32 GetComponentType(u32 structType)
{
    if (structType == MwMemberType_Int2 || structType == MwMemberType_Int3)
        return MwMemberType_Integer;
    if (structType == MwMemberType_Nat3)
        return MwMemberType_Natural;
    return MwMemberType_Real;
}

// A built descriptor: the head every built descriptor shares.
CMwMemberInfo MakeDescriptor(u32 type, const char* name, const char* comment, u32 flags, u32 attributes)
{
    CMwMemberInfo info{};
    info.Type = type;
    info.MemberId = MwClassId_None;
    info.Handler = MwParam_GetHandler(type);
    info.FieldOffset = 0;
    // Null texts become empty ones, so Name and Comment of a built descriptor can be read without
    // a null test.
    info.Name = name ? name : "";
    info.Comment = comment ? comment : "";
    info.Flags = flags;
    info.Attributes = attributes & ~MwMemberAttr_ItemCleared;
    // Class and enum tails are left to the callers, which know the class or the labels.
    if (MwMember_HasComponentNames(type))
        info.Tail.Components = GenericNames;
    return info;
}

// The descriptor of component index of a value of structType; 1 when it has none.
u32 MakeComponentDescriptor(const CMwMemberInfo& owner, u32 structType, u32 index,
                            const SMwMemberTailComponents& names, CMwMemberInfo* target)
{
    // The owner's name stays in Name and the component's goes into Comment: component 1 of a Vec3
    // member Pos, with generic names, gives Name "Pos", Comment "y" and type Real. Flags come from
    // the owner, so a component is writable exactly when its owner is.
    const char* display = GetComponentDisplayName(structType, index, names);
    if (!IsStructType(structType) || !display)
        return 1;
    *target = MakeDescriptor(GetComponentType(structType), owner.Name, display, owner.Flags, owner.Attributes);
    return 0;
}

// The descriptor of one item of a container.
CMwMemberInfo MakeItemDescriptor(const CMwMemberInfo& array)
{
    // The flags are the container's ItemFlags, not the array's own, so the write test in
    // CMwNod_EvalParamPathText follows the item flags when a path ends at an item.
    const SMwMemberTailContainer& tail = array.Tail.Container;
    CMwMemberInfo info = MakeDescriptor(tail.ItemType, array.Name, tail.ItemName, tail.ItemFlags, array.Attributes);
    if (tail.ItemType == MwMemberType_Class)
        info.Tail.Class = SMwMemberTailClass{tail.ItemClass, 0, 0};
    else if (tail.ItemType == MwMemberType_Enum)
        info.Tail.Enum = tail.ItemEnum ? SMwMemberTailEnum{tail.ItemEnum->Name, tail.ItemEnum->ValueCount,
                                                           tail.ItemEnum->Labels, tail.ItemEnum}
                                       : SMwMemberTailEnum{nullptr, 0, nullptr, nullptr};
    return info;
}

// A proc argument (one entry after the proc) or one of its components (two).
u32 MakeArgumentDescriptor(const CMwMemberInfo& proc, const SMwParamPathEntry* const* rest, u32 restCount,
                           CMwMemberInfo* target)
{
    const SMwMemberTailProc& tail = proc.Tail.Proc;
    // Value is compared at pointer width, before the cast to u32 below could cut it. An index of 2
    // needs an ArgCount of at least 3.
    if (rest[0]->Kind != MwParamPathKind_Index || rest[0]->Value >= tail.ArgCount || !tail.Args)
        return 1;
    const u32 index = u32(rest[0]->Value);
    const SMwProcArg& arg = tail.Args[index];
    const char* name = tail.ArgNames ? tail.ArgNames[index] : "";
    // ArgKind decides first; arg.Type is read only for arguments that are neither nods nor
    // naturals.
    const u32 type = arg.ArgKind == MwProcArg_Nod       ? u32(MwMemberType_Class)
                     : arg.ArgKind == MwProcArg_Natural ? u32(MwMemberType_Natural)
                                                        : arg.Type;
    // Argument descriptors get flags of 0, so none passes a test for MwMemberFlag_Write.
    if (restCount == 1)
    {
        *target = MakeDescriptor(type, name, name, 0, proc.Attributes);
        if (type == MwMemberType_Class)
            target->Tail.Class = SMwMemberTailClass{arg.ArgClass, 0, 0};
        else if (type == MwMemberType_Enum && arg.ArgEnum)
            target->Tail.Enum =
                SMwMemberTailEnum{arg.ArgEnum->Name, arg.ArgEnum->ValueCount, arg.ArgEnum->Labels, arg.ArgEnum};
        return 0;
    }
    if (rest[1]->Kind != MwParamPathKind_Index)
        return 1;
    const u32 component = u32(rest[1]->Value);
    // Iso4 is let in by name because its display names come from a fixed table rather than from
    // GenericNames.
    const bool named = type == MwMemberType_Iso4 || MwMember_HasComponentNames(type);
    const char* display = named ? GetComponentDisplayName(type, component, GenericNames) : nullptr;
    if (!display)
        return 1;
    *target = MakeDescriptor(MwMemberType_Real, display, display, 0, proc.Attributes);
    return 0;
}

// These words are accepted only as the last token after an array and push no entry, so
// "Nods.count" resolves to the same path as "Nods".
bool IsArrayWord(const CFastString& token)
{
    return Is(token, "count") || Is(token, "add") || Is(token, "remove");
}

} // namespace

// Parsing

u32 CMwParamPath::SetFromText(u32 classId, CMwNod* nod, const CFastString* text)
{
    CFastBuffer<CFastString> tokens;
    if (text)
    {
        // Empty tokens are dropped, so "Nods[3].Pos.x" gives Nods, 3, Pos and x. The token numbers
        // answered on failure count these, so 3 means Pos.
        CFastStringTokenizer tokenizer(".[]", true);
        while (FastString_NextToken(*text, tokenizer))
            if (!tokenizer.Token.IsEmpty() && !tokens.Add(tokenizer.Token))
                break;
    }
    return Resolve(classId, nod, tokens.Count, tokens.Items);
}

bool CMwParamPath::ParseComponent(u32 type, const CFastString* token)
{
    if (!token || !IsStructType(type))
        return false;
    // The number branch below cannot yield this index, since it demands one below the component
    // count.
    if (IsVector(type) && Is(*token, "length"))
        return PushIndex(MwParamPath_LengthIndex);
    const u32 count = GetComponentCount(type);
    u32 index = 0;
    // A number is settled here and not tried as a name: on a type with three components "2" pushes
    // index 2 and "3" is refused.
    if (ReadDecimalNatural(*token, &index))
        return index < count && PushIndex(index);
    for (u32 k = 0; k < count; k++)
    {
        const char* name = GetComponentName(type, k);
        if (name && Is(*token, name))
            return PushIndex(k);
    }
    return false;
}

namespace {

// The resolution proper; the caller empties the path on failure.
class CMwParamPathResolver
{
public:
    CMwParamPathResolver(CMwParamPath* path, CMwNod* nod, const CMwClassInfo* info, u32 tokenCount,
                         const CFastString* tokens)
        : Path(path), Nod(nod), Info(info), TokenCount(tokenCount), Tokens(tokens)
    {
    }

    // Each turn consumes a member name and, for an array, its selector; another turn follows only
    // after a nod reference or an array item that is a nod. For "Nods[3].Pos.x" the first turn
    // pushes the member Nods and index 3, the second pushes the member Pos and index 0 for x.
    u32 Run()
    {
        while (Next < TokenCount)
        {
            // Taken before Next moves on, because surplus tokens are reported against the member
            // they follow: "Speed.foo" with a Real member Speed answers 1, not 2.
            const u32 number = Next + 1;
            const CMwMemberInfo* member = CMwClassInfo_FindMemberByNameInherited(Info, Tokens[Next].GetText());
            if (!member || !Path->PushMember(member))
                return number;
            Next++;
            const u32 type = member->Type;
            if (IsLeafType(type))
                return Next < TokenCount ? number : 0;
            if (type == MwMemberType_Class)
            {
                EnterReferencedNod(member);
                continue;
            }
            if (IsStructType(type))
                return ResolveComponent(type, number);
            if (!IsTextArray(type))
                return number;
            // An array may be named as a whole, without a selector.
            if (Next == TokenCount || (TokenCount - Next == 1 && IsArrayWord(Tokens[Next])))
                return 0;
            if (!PushSelector(Tokens[Next]))
                return Next + 1;
            Next++;
            const u32 itemType = member->Tail.Container.ItemType;
            if (itemType == MwMemberType_Class)
            {
                // A wrong item class answers a plain 1, whichever token selected the item.
                if (const u32 result = EnterItemNod(member))
                    return result;
                continue;
            }
            if (IsStructType(itemType))
                return ResolveComponent(itemType, number);
            return Next < TokenCount ? number : 0;
        }
        // Reached when the text ends at a nod reference or a nod item, or when there are no tokens
        // at all.
        return 0;
    }

private:
    // A struct value: the end, or exactly one component token.
    u32 ResolveComponent(u32 type, u32 memberNumber)
    {
        // Too many tokens blame the member, a single unknown one blames itself: "Pos.x.y" answers
        // 1 and "Pos.q" answers 2.
        if (Next == TokenCount)
            return 0;
        if (TokenCount - Next > 1)
            return memberNumber;
        return Path->ParseComponent(type, &Tokens[Next]) ? 0 : Next + 1;
    }

    // "##" + name, or a decimal natural.
    bool PushSelector(const CFastString& token)
    {
        const char* text = token.GetText();
        // At least one character must follow the "##"; a bare "##" falls through to the number
        // test and fails there.
        if (token.GetLength() > 2 && text[0] == '#' && text[1] == '#')
        {
            CMwId id;
            id.SetFromName(text + 2);
            return Path->PushId(id);
        }
        u32 index = 0;
        return ReadDecimalNatural(token, &index) && Path->PushIndex(index);
    }

    void EnterReferencedNod(const CMwMemberInfo* member)
    {
        // The declared class is set first and stays in force when there is no nod or the reference
        // is null, so later names still resolve. A live nod replaces it with its own class, which
        // may have more members.
        Info = member->Tail.Class.ClassInfo;
        if (!Nod)
            return;
        CMwNod* next = nullptr;
        CMwNod_GetParamById(Nod, &next, member);
        Nod = next;
        if (Nod)
            Info = Nod->GetClassInfo();
    }

    // The item that the last entry selects, checked before it is read; 1 when it
    // is not of the array's item class.
    u32 EnterItemNod(const CMwMemberInfo* member)
    {
        Info = member->Tail.Container.ItemClass;
        if (!Nod)
            return 0;
        // A path of its own, holding just the array member and the selector, lets the check start
        // from Nod. The main path starts at the outermost nod and could not be used for that.
        CMwParamPath item;
        CMwNod* next = nullptr;
        if (item.PushMember(member) && item.PushEntries(*Path, Path->Count - 1u) &&
            Nod->CanEvalParamPath(&item) == MwParam_Ok)
        {
            // The array read gets the member separately, so the cursor goes past the member entry
            // to the selector.
            item.Position = 1;
            CMwNod_GetArrayParamById(Nod, &next, member, &item);
        }
        // An item that fails the check leaves next null; the walk then goes on by the declared
        // item class instead of failing.
        Nod = next;
        if (!Nod)
            return 0;
        if (Info && !Nod->IsA(Info->ClassId))
            return 1;
        Info = Nod->GetClassInfo();
        return 0;
    }

    CMwParamPath* Path;
    // Once null it stays null, and the remaining names are resolved by declared classes alone.
    CMwNod* Nod;
    // Where the next member name is looked up: the live nod's class while there is a nod, the
    // declared one otherwise.
    const CMwClassInfo* Info;
    u32 TokenCount;
    const CFastString* Tokens;
    // Index of the first unread token; token numbers in answers are one higher.
    u32 Next = 0;
};

} // namespace

u32 CMwParamPath::Resolve(u32 classId, CMwNod* nod, u32 tokenCount, const CFastString* tokens)
{
    const CMwClassInfo* info = nullptr;
    // With a nod, classId is only a condition: the lookup starts in the nod's own class, and a nod
    // that is not of classId leaves info null. The answer is then 1, as it is when neither a nod
    // nor a class is given.
    if (nod)
        info = classId == MwClassId_None || nod->IsA(classId) ? nod->GetClassInfo() : nullptr;
    else if (classId != MwClassId_None)
        info = CMwEngineManager_FindClassInfo(classId);
    u32 result = 1;
    if (info)
        result = CMwParamPathResolver(this, nod, info, tokenCount, tokens).Run();
    if (result != 0)
        Clear();
    return result;
}

// Target descriptors

u32 CMwParamPath::GetTargetInfo(CMwMemberInfo* target) const
{
    // Finds the last member entry, whatever Position is. "Nods[3].Pos.x" has four entries: last
    // stops at 3, the member is Pos and one entry remains after it.
    u32 last = Count;
    while (last > 0 && GetEntry(last - 1)->Kind != MwParamPathKind_Member)
        last--;
    if (last == 0 || !target)
        return 1;
    const CMwMemberInfo& member = *reinterpret_cast<const CMwMemberInfo*>(GetEntry(last - 1)->Value);
    const u32 restCount = Count - last;
    if (restCount == 0)
    {
        *target = member;
        return 0;
    }
    // The second slot is null when only one entry follows, so restCount must be settled before it
    // is read.
    const SMwParamPathEntry* rest[2] = {GetEntry(last), restCount > 1 ? GetEntry(last + 1) : nullptr};
    if (member.IsContainer())
    {
        const CMwMemberInfo item = MakeItemDescriptor(member);
        // The selector's kind and value are not looked at, so an identifier is as good as an index
        // and the item need not exist.
        if (restCount == 1)
        {
            *target = item;
            return 0;
        }
        if (restCount != 2 || rest[1]->Kind != MwParamPathKind_Index)
            return 1;
        return MakeComponentDescriptor(item, item.Type, u32(rest[1]->Value), GenericNames, target);
    }
    if (IsStructType(member.Type))
    {
        if (restCount != 1 || rest[0]->Kind != MwParamPathKind_Index)
            return 1;
        const SMwMemberTailComponents& names =
            MwMember_HasComponentNames(member.Type) ? member.Tail.Components : GenericNames;
        return MakeComponentDescriptor(member, member.Type, u32(rest[0]->Value), names, target);
    }
    if (member.Type == MwMemberType_Proc && restCount <= 2)
        return MakeArgumentDescriptor(member, rest, restCount, target);
    return 1;
}

// Text of a path

void CMwParamPath::GetText(CFastString* out, bool markPosition) const
{
    if (!out)
        return;
    if (Count == 0)
    {
        out->Append("<EmptyStack>");
        return;
    }
    for (u32 i = 0; i < Count; i++)
    {
        // No mark is written when Position is at or beyond the count.
        if (markPosition && i == Position)
            out->AppendChar('>');
        const SMwParamPathEntry* entry = GetEntry(i);
        switch (entry->Kind)
        {
            case MwParamPathKind_Member:
            {
                const auto* member = reinterpret_cast<const CMwMemberInfo*>(entry->Value);
                if (i > 0)
                    out->AppendChar('.');
                out->Append(member ? member->Name : "");
                break;
            }
            case MwParamPathKind_Index:
                // Components are written by number, not by name: the x of Pos comes out as
                // "Pos[0]", and the length index, read as signed, as "Pos[-1]".
                FastString_AppendFormat(*out, "[%d]", s32(u32(entry->Value)));
                break;
            case MwParamPathKind_Id:
                out->Append("[##");
                CMwId(u32(entry->Value)).AppendTextTo(out, false);
                out->AppendChar(']');
                break;
            default:
                break; // proc arguments have no text
        }
    }
}

// Setting a member from text

u32 CMwNod_EvalParamPathText(CMwNod* nod, const CFastString* pathText, const CFastStringInt* valueText)
{
    if (!nod)
        return 1;
    CMwParamPath path;
    if (const u32 result = path.SetFromText(MwClassId_None, nod, pathText))
        return result;
    // A null or empty path text resolves successfully to no entries, so it has to be caught here.
    if (path.Count == 0)
        return MwParamText_EmptyPath;
    path.Position = 0;
    CMwMemberInfo target;
    if (const u32 result = path.GetTargetInfo(&target))
        return result;
    if (!(target.Flags & MwMemberFlag_Write))
        return MwParam_BadPath;
    CMwParam* handler = target.Handler;
    const bool isAction = target.Type == MwMemberType_Action;
    const bool isNodRef = target.Type == MwMemberType_Class;
    // Actions and nod references are let through without a text form, because the branches below
    // set them without calling FromText.
    if (!handler || (!isAction && !isNodRef && !handler->IsValueTypeToo()))
        return MwParamText_BadText;
    if (const u32 result = nod->CanEvalParamPath(&path))
        return result;
    // The check and the setter both read from Position, so the cursor goes back to the start
    // between them.
    path.Position = 0;
    // The value text is ignored for an action.
    if (isAction)
        return CMwNod_SetParamByPath(nod, &path, nullptr);
    if (isNodRef)
    {
        // Text can only clear a reference: a null or empty value text stores a null nod, and
        // anything else is refused.
        if (valueText && !valueText->IsEmpty())
            return MwParamText_BadText;
        return CMwNod_SetParamByPath(nod, &path, nullptr);
    }
    CMwParamValue value;
    // The conversion follows the target's descriptor, not the outer member's: for the x of a Vec3
    // that is a built Real descriptor, so one number is read rather than a vector. A text that
    // does not convert returns before anything is written.
    if (!handler->FromText(&value, valueText, &target))
        return MwParamText_BadText;
    return CMwNod_SetParamByPath(nod, &path, value.Value);
}
