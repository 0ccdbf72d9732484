/*
 * Converts nods to XML documents and back through their member descriptors. Saving names the root
 * element after the nod's class, then walks the class chain and descends into referenced nods that
 * have no file. Loading maps the root name to an admitted class, creates the nod and matches child
 * elements to members by name, descending in the same way. Error text is gathered in one string
 * and handed to the thread's log line and the host at the end. The admitted classes and aliases
 * are file-level state that has to be filled before a document can be loaded.
 */
#include "SystemNodXml.h"

#include "ClassicThreadContext.h"
#include "ClassicThreadInfo.h"
#include "ClassicParse.h"
#include "FastBuffer.h"
#include "FastString.h"
#include "FastStringFormat.h"
#include "FastStringInt.h"
#include "MwClassInfo.h"
#include "MwMemberInfo.h"
#include "MwParam.h"
#include "MwParamByPath.h"
#include "MwParamPrototypeSet.h"
#include "SystemArchiveNod.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemNodWrapper.h"
#include "SystemResolveFidName.h"
#include "SystemXml.h"

#include <cstring>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace
{

constexpr u32 NameMemberId = 0x01001000u;
// Either bit of a pair is enough, since the masks are tested for a non-zero result; an archivable
// member needs one bit from the read pair and one from the write pair.
constexpr u32 ReadFlags = MwMemberFlag_Read | MwMemberFlag_ClassGet;
constexpr u32 WriteFlags = MwMemberFlag_Write | MwMemberFlag_ClassSet;
constexpr u32 AddFlags = MwMemberFlag_Add | MwMemberFlag_ClassAdd;
// Real items in a container's text: three digits, padded to four characters.
constexpr u32 RealItemDigits = 3;
constexpr u32 RealItemWidth = 4;

// Lets a root element name stand for a class with another name. ClassName is a borrowed pointer,
// so the text passed to SystemXml_AddClassAlias has to stay valid until the aliases are cleared.
struct SClassAlias
{
    CFastString ElementName;
    const char* ClassName = nullptr;
};

// Classes a document may create through its root element. Nested nods do not pass through this
// list: they take the class declared by their member or container.
CFastBuffer<const CMwClassInfo*> AdmittedClasses;
CFastBuffer<SClassAlias> ClassAliases;
// The hooks used here are tested for null before each call, so a host may set just some of them.
SSystemNodXmlHostHooks HostHooks;
// The nods being written, outermost first: a nod met again refers back to
// itself and would never end.
CFastBuffer<CMwNod*> WritingNods;

// The value types, which have a text form. Raw pointers, data references,
// actions and procs have none.
bool IsValueBase(u32 base)
{
    // Writing and reading share this list, so a type added here needs a handler whose ToText and
    // FromText agree, or a saved value will not load again.
    switch (base)
    {
        case MwMemberType_Bool:
        case MwMemberType_Color:
        case MwMemberType_Enum:
        case MwMemberType_Integer:
        case MwMemberType_IntegerRange:
        case MwMemberType_Iso4:
        case MwMemberType_Iso3:
        case MwMemberType_MwId:
        case MwMemberType_Natural:
        case MwMemberType_NaturalRange:
        case MwMemberType_Real:
        case MwMemberType_RealRange:
        case MwMemberType_String:
        case MwMemberType_StringInt:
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

bool IsRealBase(u32 base)
{
    return base == MwMemberType_Real || base == MwMemberType_RealRange;
}

bool IsNodReference(const CMwMemberInfo* member)
{
    // Compares the whole type and not its base, so a container of nods is not taken for a single
    // reference.
    return member->Type == MwMemberType_Class;
}

// The descriptor the handler of one item of a container needs (Enum items
// take their labels from the container's record).
CMwMemberInfo MakeItemInfo(const CMwMemberInfo* container)
{
    // The handler is not filled in here: callers fetch it with MwParam_GetHandler from the item
    // type. Labels and class are pointers borrowed from the container's descriptor.
    CMwMemberInfo item{};
    item.Type = container->Tail.Container.ItemType;
    item.MemberId = container->MemberId;
    item.Name = container->Tail.Container.ItemName ? container->Tail.Container.ItemName : "";
    item.Flags = container->Tail.Container.ItemFlags;
    if (item.Type == MwMemberType_Enum)
    {
        if (const SMwEnumRecord* record = container->Tail.Container.ItemEnum)
            item.Tail.Enum = SMwMemberTailEnum{record->Name, record->ValueCount, record->Labels, record};
    }
    else if (item.Type == MwMemberType_Class)
        item.Tail.Class = SMwMemberTailClass{container->Tail.Container.ItemClass, 0, container->Tail.Container.IsCounted};
    return item;
}

const char* ItemElementName(const CMwMemberInfo* container)
{
    const char* name = container->Tail.Container.ItemName;
    // Used for writing alone; ReadContainer takes the items in order and does not look at their
    // element names.
    return name && name[0] ? name : "Item";
}

CFastStringInt WideFromUtf8(const char* text)
{
    CFastStringInt wide;
    if (text)
        wide.SetUtf8(text, u32(std::strlen(text)));
    return wide;
}

const char* TextOf(const XMLElement* element)
{
    const char* text = element->GetText();
    return text ? text : "";
}

// Reads the member through a one-entry path, or one entry and an index.
u32 ReadMember(CMwNod* nod, const CMwMemberInfo* member, CMwParamValue* out, const u32* index = nullptr)
{
    CMwParamPath path;
    if (!path.PushMember(member) || (index && !path.PushIndex(*index)))
        return MwParam_BadPath;
    return CMwNod_GetParamByPath(nod, &path, out);
}

u32 WriteMember(CMwNod* nod, const CMwMemberInfo* member, const void* value, const u32* index = nullptr)
{
    CMwParamPath path;
    if (!path.PushMember(member) || (index && !path.PushIndex(*index)))
        return MwParam_BadPath;
    return CMwNod_SetParamByPath(nod, &path, value);
}

// An item of a container: appended when the descriptor allows it, else stored
// at *nextIndex. nextIndex moves on either way.
bool StoreItem(CMwNod* nod, const CMwMemberInfo* member, const void* value, u32* nextIndex)
{
    u32 result = MwParam_BadPath;
    // With an add flag the index is not used, so new items join those the container already has;
    // without one they overwrite from index 0 up, since callers start at 0.
    if (member->Flags & AddFlags)
    {
        CMwParamPath path;
        if (path.PushMember(member))
            result = CMwNod_AddParamItemByPath(nod, &path, value);
    }
    else
        result = WriteMember(nod, member, value, nextIndex);
    (*nextIndex)++;
    return result == MwParam_Ok;
}

// Writing.

// "%1Uhandled Param type for param %2": the name of the member.
bool FailUnhandled(CFastString& errOut, const CMwMemberInfo* member)
{
    errOut.Append("Uhandled Param type for param ");
    errOut.Append(member->Name);
    return false;
}

XMLElement* AddChild(XMLDocument& doc, XMLElement* parent, const char* name)
{
    XMLElement* child = doc.NewElement(name);
    parent->InsertEndChild(child);
    return child;
}

void SetElementText(XMLElement* element, const CFastStringInt& text)
{
    CFastString utf8;
    text.GetUtf8(utf8, false);
    element->SetText(utf8.GetText());
}

bool WriteValueText(XMLElement* element, CMwParam* handler, const void* value, const CMwMemberInfo* info)
{
    if (!handler || !value)
        return false;
    CFastStringInt text;
    handler->ToText(&text, value, info);
    SetElementText(element, text);
    return true;
}

// A nod that belongs to a disk file is written as that file's name; any
// other nod by its own members.
bool WriteReferencedNod(CMwNod* referenced, XMLDocument& doc, XMLElement* element, CFastString& errOut,
                        const CMwMemberInfo* member, u32 mask)
{
    CSystemFid* file = nullptr;
    // A fid is a nod too, so a member may point at the file itself; in that case its own name is
    // written.
    if (referenced->IsA(SystemClassId_FidFile))
        file = static_cast<CSystemFid*>(referenced);
    else if (referenced->Fid && referenced->Fid->IsA(SystemClassId_FidFile))
        file = referenced->Fid;
    // The file test comes before the cycle test: a nod with a file ends in a name and is not
    // descended into, so a loop through such a nod is no error.
    if (file)
    {
        CFastStringInt name;
        file->GetFullName(name, true, false);
        SetElementText(element, name);
        return true;
    }
    // If A holds B and B holds A, neither with a file, the list is A, B when A is met again, and
    // the write fails. A nod held by two siblings passes, as it has left the list by then, and is
    // written out twice.
    if (WritingNods.IndexOf(referenced) != 0xFFFFFFFFu)
    {
        errOut.Append("Cyclic reference for param ");
        errOut.Append(member->Name);
        return false;
    }
    return SystemXml_WriteNodParams(referenced, doc, element, errOut, mask);
}

bool WriteContainer(CMwNod* nod, const CMwMemberInfo* member, const CMwParamValue& container, XMLDocument& doc,
                    XMLElement* element, CFastString& errOut, u32 mask)
{
    const u32 itemBase = member->Tail.Container.ItemType;
    const u32 count = member->Handler->GetItemCount(&container);
    // Reals share one text instead of having an element each; ReadRealContainer splits it again at
    // the blanks.
    if (IsRealBase(itemBase))
    {
        CFastString text;
        CFastString item;
        for (u32 i = 0; i < count; i++)
        {
            CMwParamValue value;
            if (ReadMember(nod, member, &value, &i) != MwParam_Ok || !value.Value)
                return false;
            FastString_SetReal(item, *value.As<f32>(), RealItemDigits);
            text.Append(item);
            if (i + 1 == count)
                break;
            // An item of 2 characters gets 2 blanks here and the separator after them, 3 in all;
            // one of 4 or more gets the separator alone. The reader skips runs of blanks, so the
            // padding does not matter to it.
            for (u32 pad = item.GetLength(); pad < RealItemWidth; pad++)
                text.AppendChar(' ');
            text.AppendChar(' ');
        }
        element->SetText(text.GetText());
        return true;
    }
    const CMwMemberInfo itemInfo = MakeItemInfo(member);
    CMwParam* itemHandler = MwParam_GetHandler(itemBase);
    for (u32 i = 0; i < count; i++)
    {
        CMwParamValue value;
        if (ReadMember(nod, member, &value, &i) != MwParam_Ok)
            return false;
        XMLElement* child = AddChild(doc, element, ItemElementName(member));
        if (itemBase == MwMemberType_Class)
        {
            CMwNod* item = static_cast<CMwNod*>(const_cast<void*>(value.Value));
            // A null item stays an empty element, so that the items keep their places.
            if (item && !WriteReferencedNod(item, doc, child, errOut, member, mask))
                return false;
        }
        else if (!WriteValueText(child, itemHandler, value.Value, &itemInfo))
            return false;
    }
    return true;
}

// Reading.

void AppendBadValue(CFastString& errOut, const XMLElement* element, const CMwMemberInfo* member)
{
    errOut.Append("Bad parameter value : <");
    errOut.Append(element->Name());
    errOut.Append(">");
    errOut.Append(TextOf(element));
    errOut.Append("</");
    errOut.Append(element->Name());
    errOut.Append(">");
    if (member->Type == MwMemberType_Enum)
    {
        errOut.Append(", expecting {");
        for (u32 i = 0; i < member->Tail.Enum.ValueCount; i++)
        {
            if (i)
                errOut.Append(", ");
            if (member->Tail.Enum.Labels && member->Tail.Enum.Labels[i])
                errOut.Append(member->Tail.Enum.Labels[i]);
        }
        errOut.Append("}");
    }
    errOut.Append("\r\n");
}

bool FailFileNotFound(CFastString& errOut, const char* name)
{
    errOut.Append("File not found : ");
    errOut.Append(name);
    errOut.Append("\r\n");
    return false;
}

// The fid a document names: a path under a root that stays inside it.
CSystemFid* FindNamedFid(const char* name)
{
    CSystemEngine* engine = SystemEngine_Get();
    const CFastStringInt wide = WideFromUtf8(name);
    // A name the path check refuses, a path without a fid and a fid without its file give the same
    // null, so callers report each of them as a file not found.
    if (!engine || !SystemPackName_IsSafeRootedPath(wide.GetView(), false))
        return nullptr;
    CSystemFid* fid = engine->GetFidByPath(nullptr, wide.GetView(), false);
    return fid && fid->Exists() ? fid : nullptr;
}

// The nod of a file, loaded when needed; null when it cannot be had or is not
// of the wanted class (a nod of another class in a typed member would be
// taken for what it is not).
CMwNod* LoadNodOfClass(CSystemFid* fid, const CMwClassInfo* wanted)
{
    CSystemArchiveNod archive;
    archive.Fid = fid;
    archive.LoadMode = SystemLoadMode_Full;
    CMwNod* nod = nullptr;
    if (!archive.LoadFromFidIfNeeded(&nod) || !nod)
        return nullptr;
    // A null wanted class skips this test, so a member that declares none takes a nod of whatever
    // class the file holds.
    if (wanted && !nod->IsA(wanted->ClassId))
        return nullptr;
    return nod;
}

CMwNod* CreateNodOf(const CMwClassInfo* info)
{
    return info && info->Create ? info->Create() : nullptr;
}

// A nod made here and not taken by anyone goes again.
void DropIfUnused(CMwNod* nod, bool created)
{
    // A nod that was taken has a reference or a fid, and one loaded from a file was not made here,
    // so each test keeps a nod that may still be in use from being deleted.
    if (created && nod && nod->RefCount == 0 && !nod->Fid)
        nod->Delete(1);
}

bool ReadValueMember(const XMLElement* element, CMwNod* nod, const CMwMemberInfo* member, u32 unit,
                     CFastString& errOut)
{
    const char* text = TextOf(element);
    u32 result = MwParam_BadPath;
    // Reals are converted as numbers after parsing; other types are converted as text before their
    // handler parses them.
    if (IsRealBase(member->Type))
    {
        f32 value = 0.f;
        if (FastString_ParseReal(CFastString(text), &value))
        {
            value = SystemXml_ConvertUnit(unit, value);
            result = WriteMember(nod, member, &value);
        }
    }
    else
    {
        CFastString converted(text);
        SystemXml_ConvertUnitText(unit, converted);
        CFastStringInt wide;
        wide.SetUtf8(converted.GetText(), converted.GetLength());
        CMwParamValue value;
        if (member->Handler && member->Handler->FromText(&value, &wide, member))
            result = WriteMember(nod, member, value.Value);
    }
    if (result == MwParam_Ok)
        return true;
    AppendBadValue(errOut, element, member);
    return false;
}

bool ReadRealContainer(const XMLElement* element, CMwNod* nod, const CMwMemberInfo* member, u32 unit,
                       CFastString& errOut)
{
    const char* text = TextOf(element);
    u32 nextIndex = 0;
    u32 i = 0;
    while (text[i])
    {
        while (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')
            i++;
        // For the text 1.5, two blanks and 2, the first item spans positions 0 to 3 and the second
        // starts at 5 and ends at 6.
        const u32 start = i;
        while (text[i] && text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
            i++;
        // Reached at the end of a text with trailing blanks, where an empty item would otherwise
        // be handed to the parser as a value.
        if (i == start)
            break;
        f32 value = 0.f;
        if (!FastString_ParseReal(CFastStringView(text + start, i - start), &value))
        {
            AppendBadValue(errOut, element, member);
            return false;
        }
        value = SystemXml_ConvertUnit(unit, value);
        // Items stored before a bad one stay in the container; nothing is rolled back.
        if (!StoreItem(nod, member, &value, &nextIndex))
        {
            AppendBadValue(errOut, element, member);
            return false;
        }
    }
    return true;
}

// The item of an array of nods whose identifier has that text, or null.
CMwNod* FindNamedItem(CMwNod* nod, const CMwMemberInfo* member, const char* name)
{
    CMwParamValue container;
    if (ReadMember(nod, member, &container) != MwParam_Ok)
        return nullptr;
    const u32 count = member->Handler->GetItemCount(&container);
    for (u32 i = 0; i < count; i++)
    {
        CMwParamValue value;
        if (ReadMember(nod, member, &value, &i) != MwParam_Ok)
            continue;
        CMwNod* item = static_cast<CMwNod*>(const_cast<void*>(value.Value));
        const CMwId* id = item ? item->GetIdPtr() : nullptr;
        if (id && id->EqualsName(name, u32(std::strlen(name))))
            return item;
    }
    return nullptr;
}

bool ReadNodItem(const XMLElement* child, CMwNod* nod, const CMwMemberInfo* member, CFastString& errOut, u32 mask,
                 bool strict, u32* nextIndex)
{
    const CMwClassInfo* itemClass = member->Tail.Container.ItemClass;
    // Three kinds of item: Name changes an item already in the array and leaves nextIndex alone,
    // FileName takes a nod from a file, and an item with neither creates one of the declared
    // class. Name is tested first, so it wins when both are given.
    if (const char* name = child->Attribute("Name"))
    {
        CMwNod* item = FindNamedItem(nod, member, name);
        if (!item)
        {
            errOut.Set("Invalid xml param in array");
            return false;
        }
        return SystemXml_ReadNodParams(child, item, errOut, mask, strict) || !strict;
    }
    CMwNod* item = nullptr;
    bool created = false;
    if (const char* fileName = child->Attribute("FileName"))
    {
        CSystemFid* fid = FindNamedFid(fileName);
        if (!fid)
        {
            errOut.Append("File not found :");
            errOut.Append(fileName);
            return false;
        }
        item = LoadNodOfClass(fid, itemClass);
    }
    else
    {
        item = CreateNodOf(itemClass);
        created = true;
    }
    if (!item)
    {
        errOut.Set("Invalid xml param in array");
        return false;
    }
    // The item gets its members before it is stored, so the container receives it filled in. For a
    // FileName item the child elements change the loaded nod itself.
    const bool read = SystemXml_ReadNodParams(child, item, errOut, mask, strict);
    if (!StoreItem(nod, member, item, nextIndex))
    {
        DropIfUnused(item, created);
        errOut.Set("Invalid xml param in array");
        return false;
    }
    // The item stays stored even when some of its elements failed; in strict mode the failure is
    // still reported to the caller.
    return read || !strict;
}

bool ReadContainer(const XMLElement* element, CMwNod* nod, const CMwMemberInfo* member, CFastString& errOut, u32 mask,
                   bool strict)
{
    const u32 itemBase = member->Tail.Container.ItemType;
    const CMwMemberInfo itemInfo = MakeItemInfo(member);
    CMwParam* itemHandler = MwParam_GetHandler(itemBase);
    u32 nextIndex = 0;
    // An item that cannot be made or stored ends the loop, strict or not, and the items before it
    // stay stored.
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (itemBase == MwMemberType_Class)
        {
            if (!ReadNodItem(child, nod, member, errOut, mask, strict, &nextIndex))
                return false;
            continue;
        }
        const CFastStringInt text = WideFromUtf8(TextOf(child));
        CMwParamValue value;
        if (!IsValueBase(itemBase) || !itemHandler || !itemHandler->FromText(&value, &text, &itemInfo) ||
            !StoreItem(nod, member, value.Value, &nextIndex))
        {
            errOut.Set("Invalid xml param value in array");
            return false;
        }
    }
    return true;
}

bool ReadNodReference(const XMLElement* element, CMwNod* nod, const CMwMemberInfo* member, CFastString& errOut,
                      u32 mask, bool strict)
{
    // A missing Action and Modif are treated alike; another word is refused before the member is
    // touched.
    if (const char* action = element->Attribute("Action"); action && std::strcmp(action, "Modif") != 0)
    {
        errOut.Append("Unknown Action attribute : ");
        errOut.Append(action);
        errOut.Append("\r\n");
        return false;
    }
    const CMwClassInfo* memberClass = member->Tail.Class.ClassInfo;
    CMwNod* target = nullptr;
    bool created = false;
    const char* text = element->GetText();
    // Text names a file to refer to; without text the reference gets a new nod of the declared
    // class, filled from the child elements. An element that holds just child elements has no text
    // of its own, so it takes the second way.
    if (text && text[0])
    {
        CSystemFid* fid = FindNamedFid(text);
        if (!fid)
            return FailFileNotFound(errOut, text);
        // A member declared as a file fid, or as a class derived from it, receives the fid itself;
        // for other classes the file is loaded and the member receives its nod.
        if (memberClass && memberClass->IsA(SystemClassId_FidFile))
            target = fid->IsA(memberClass->ClassId) ? fid : nullptr;
        else
            target = LoadNodOfClass(fid, memberClass);
        if (!target)
        {
            AppendBadValue(errOut, element, member);
            return false;
        }
    }
    else
    {
        target = CreateNodOf(memberClass);
        created = true;
        if (!target)
        {
            AppendBadValue(errOut, element, member);
            return false;
        }
    }
    // Filled first and stored second, so a new nod that the member refuses can still be dropped.
    // Once stored, the reference stays, even if strict mode reports some of its elements as
    // failed.
    const bool read = SystemXml_ReadNodParams(element, target, errOut, mask, strict);
    if (WriteMember(nod, member, target) != MwParam_Ok)
    {
        DropIfUnused(target, created);
        AppendBadValue(errOut, element, member);
        return false;
    }
    return read || !strict;
}

// The class a document's root element stands for (through the aliases),
// admitted or not.
const CMwClassInfo* FindClassOfElement(const char* elementName)
{
    if (!elementName)
        return nullptr;
    // Without an alias the element name is taken as the class name. The first alias added for a
    // name wins, as the search stops there.
    const char* className = elementName;
    for (const SClassAlias& alias : ClassAliases)
        if (std::strcmp(alias.ElementName.GetText(), elementName) == 0)
        {
            className = alias.ClassName;
            break;
        }
    return CMwClassInfo_FindByName(className, 0xFFFFFFFFu);
}

bool IsAdmitted(const CMwClassInfo* info)
{
    return info && AdmittedClasses.IndexOf(info) != 0xFFFFFFFFu;
}

// The collected error text goes to the thread's log line and the host.
void HandOnErrors(const CFastString& text)
{
    if (text.IsEmpty())
        return;
    if (CClassicThreadContext* context = ClassicThreadContext_Get())
        if (context->Info)
            context->Info->Line.Append(text);
    if (HostHooks.Console)
        HostHooks.Console(1, "Console", text.GetText());
}

u32 ClassIdOfDocument(const XMLDocument& doc)
{
    const XMLElement* root = doc.RootElement();
    const CMwClassInfo* info = root ? FindClassOfElement(root->Name()) : nullptr;
    // A class that exists but was not admitted answers MwClassId_None, the same as an unknown
    // name.
    return IsAdmitted(info) ? info->ClassId : MwClassId_None;
}

u32 Hook_ReadXmlClass(CSystemFid*, CClassicBuffer* buffer)
{
    XMLDocument doc;
    if (!buffer || !SystemXml_ParseBuffer(*buffer, doc))
        return MwClassId_None;
    return ClassIdOfDocument(doc);
}

bool Hook_Load(CSystemFid* fid, CMwNod** out)
{
    *out = SystemXml_LoadNod(fid, SystemNodXml_DefaultMask);
    // A load with errors in its elements still counts as done, since SystemXml_LoadNod returns the
    // nod in that case; false means there is no nod.
    return *out != nullptr;
}

bool Hook_Save(CSystemFid* fid, CMwNod* nod)
{
    return SystemXml_SaveNod(nod, fid, SystemNodXml_DefaultMask);
}

bool Hook_NamesWrapperClass(CSystemFid* fid)
{
    XMLDocument doc;
    if (!fid || !fid->Exists() || !SystemXml_ParseFid(fid, doc))
        return false;
    const XMLElement* root = doc.RootElement();
    // Asks about the class alone and skips the admission test, so a wrapper that was not admitted
    // is still recognised.
    const CMwClassInfo* info = root ? FindClassOfElement(root->Name()) : nullptr;
    return info && info->IsA(CSystemNodWrapper::ClassInfo.ClassId);
}

} // namespace

bool SystemXml_IsArchivable(const CMwMemberInfo* member, CMwNod* nod, u32 mask, bool reading)
{
    // A member must be both readable and writable, since a value that could go just one way would
    // not survive saving and loading.
    if (!member || !(member->Flags & ReadFlags) || !(member->Flags & WriteFlags))
        return false;
    if (member->MemberId == NameMemberId)
    {
        // A nod read from a document has no name yet: it may take one when
        // its class gives it an identifier.
        const CMwId* id = nod ? nod->GetIdPtr() : nullptr;
        return id && (reading || !id->IsUnassigned());
    }
    // Both tests are needed: the XML attribute admits the member to documents at all, and a bit in
    // common with the mask selects it for this call.
    return (member->Attributes & MwMemberAttr_Xml) && (member->Attributes & mask);
}

// Writing.

bool SystemXml_WriteParam(CMwNod* nod, const CMwMemberInfo* member, XMLDocument& doc, XMLElement* parent,
                          CFastString& errOut, u32 mask)
{
    const u32 base = MwMemberType_GetBase(member->Type);
    const bool container = member->IsContainer();
    // Checked before an element is added: a container may hold values or nods, and a single member
    // must be a value or a nod reference.
    if (!member->Handler || (container ? !(IsValueBase(base) || base == MwMemberType_Class)
                                       : !(IsValueBase(base) || IsNodReference(member))))
        return FailUnhandled(errOut, member);
    CMwParamValue value;
    if (ReadMember(nod, member, &value) != MwParam_Ok)
        return false;
    if (container)
        return WriteContainer(nod, member, value, doc, AddChild(doc, parent, member->Name), errOut, mask);
    if (IsNodReference(member))
    {
        CMwNod* referenced = static_cast<CMwNod*>(const_cast<void*>(value.Value));
        // A null reference leaves no element and counts as written, whereas a null item in a
        // container keeps an empty one.
        if (!referenced)
            return true;
        return WriteReferencedNod(referenced, doc, AddChild(doc, parent, member->Name), errOut, member, mask);
    }
    return WriteValueText(AddChild(doc, parent, member->Name), member->Handler, value.Value, member);
}

bool SystemXml_WriteNodParams(CMwNod* nod, XMLDocument& doc, XMLElement* element, CFastString& errOut, u32 mask)
{
    if (!nod || !element)
        return false;
    // The class chain from the root class down to the nod's class.
    CFastBuffer<const CMwClassInfo*> chain;
    for (const CMwClassInfo* info = nod->GetClassInfo(); info; info = info->Parent)
        chain.Add(info);
    if (!WritingNods.Add(nod))
        return false;
    bool written = true;
    // With the chain D, B, Root the count is 3 and c is 2 on entering the body, so Root's members
    // come first and D's last. The test comes before the subtraction, so the unsigned index is not
    // used once it has wrapped.
    for (u32 c = chain.Count; written && c-- > 0;)
    {
        const CMwClassInfo* info = chain.Items[c];
        for (u32 i = 0; written && i < info->MemberCount; i++)
        {
            const CMwMemberInfo* member = info->Members ? info->Members[i] : nullptr;
            if (SystemXml_IsArchivable(member, nod, mask, false))
                written = SystemXml_WriteParam(nod, member, doc, element, errOut, mask);
        }
    }
    // Failures end the loops through written instead of returning, so this removal runs on every
    // path after the Add and the list stays balanced.
    WritingNods.Count--;
    return written;
}

bool SystemXml_SaveNod(CMwNod* nod, CSystemFid* fid, u32 mask)
{
    if (!nod || !fid)
        return false;
    XMLDocument doc;
    // Loading finds the class by this name, so the class has to be admitted for the file to load
    // again.
    XMLElement* root = doc.NewElement(nod->GetClassInfo()->Name);
    doc.InsertEndChild(root);
    CFastString errors;
    // Nothing reaches the fid unless every member could be written.
    bool saved = SystemXml_WriteNodParams(nod, doc, root, errors, mask);
    if (saved)
        saved = SystemXml_SaveFid(doc, fid, &errors);
    if (!saved)
        HandOnErrors(errors);
    return saved;
}

// Reading.

bool SystemXml_ReadParam(const XMLElement* element, CMwNod* nod, CFastString& errOut, u32 mask, bool strict)
{
    // Searches the parent classes too and goes by name, so the elements of a document may come in
    // another order than they are written in.
    const CMwMemberInfo* member = CMwClassInfo_FindMemberByNameInherited(nod->GetClassInfo(), element->Name());
    if (!member)
    {
        errOut.Append("Unknown parameter : ");
        errOut.Append(element->Name());
        errOut.Append("\r\n");
        return false;
    }
    if (!SystemXml_IsArchivable(member, nod, mask, true) || !member->Handler)
    {
        errOut.Append("Param ");
        errOut.Append(element->Name());
        errOut.Append(" : not archivable\r\n");
        return false;
    }
    if (IsNodReference(member))
        return ReadNodReference(element, nod, member, errOut, mask, strict);

    u32 unit = SystemXmlUnit_None;
    // Checked for containers of other items too, where an unknown word fails, though just single
    // values and containers of reals use the unit.
    if (const char* conv = element->Attribute("Conv"); conv && !SystemXml_ParseUnitWord(conv, &unit))
    {
        errOut.Append("Unknown Conv attribute : ");
        errOut.Append(conv);
        errOut.Append("\r\n");
        return false;
    }
    const u32 base = MwMemberType_GetBase(member->Type);
    if (!member->IsContainer())
    {
        if (!IsValueBase(base))
        {
            AppendBadValue(errOut, element, member);
            return false;
        }
        return ReadValueMember(element, nod, member, unit, errOut);
    }
    if (IsRealBase(member->Tail.Container.ItemType))
        return ReadRealContainer(element, nod, member, unit, errOut);
    return ReadContainer(element, nod, member, errOut, mask, strict);
}

bool SystemXml_ReadNodParams(const XMLElement* element, CMwNod* nod, CFastString& errOut, u32 mask, bool strict)
{
    if (!element || !nod)
        return false;
    bool read = true;
    // Goes on after a failed element, so one pass can gather several errors. Outside strict mode a
    // failure leaves its text in errOut but the result stays true.
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        if (!SystemXml_ReadParam(child, nod, errOut, mask, strict) && strict)
            read = false;
    return read;
}

CMwNod* SystemXml_LoadNod(CSystemFid* fid, u32 mask)
{
    XMLDocument doc;
    CFastString errors;
    if (!fid || !SystemXml_LoadFid(fid, doc, &errors))
    {
        HandOnErrors(errors);
        return nullptr;
    }
    const XMLElement* root = doc.RootElement();
    const CMwClassInfo* info = root ? FindClassOfElement(root->Name()) : nullptr;
    // An unknown or unadmitted root class ends here with null and no error text.
    if (!IsAdmitted(info))
        return nullptr;
    CMwNod* nod = CreateNodOf(info);
    if (!nod)
        return nullptr;
    // The result is not needed: a failed element leaves text in errors, and that decides on the
    // report. The nod is returned with whatever could be read.
    SystemXml_ReadNodParams(root, nod, errors, mask, true);
    if (!errors.IsEmpty())
    {
        // A document has no name of its own.
        if (HostHooks.FileReport)
            HostHooks.FileReport("while loading xml ?");
        HandOnErrors(errors);
        if (HostHooks.EndReport)
            HostHooks.EndReport();
    }
    return nod;
}

u32 SystemXml_GetXmlClassId(CSystemFid* fid)
{
    XMLDocument doc;
    if (!fid || !fid->Exists() || !SystemXml_ParseFid(fid, doc))
        return MwClassId_None;
    return ClassIdOfDocument(doc);
}

// Admitted classes and hooks.

void SystemXml_AdmitClass(const CMwClassInfo* info)
{
    // Admitting a class twice keeps one entry. The list holds the pointer, so the class record
    // must stay valid while it is listed.
    if (info && !IsAdmitted(info))
        AdmittedClasses.Add(info);
}

void SystemXml_AddClassAlias(const char* elementName, const char* className)
{
    if (!elementName || !className)
        return;
    if (SClassAlias* alias = ClassAliases.AddSlot())
    {
        alias->ElementName.Set(elementName);
        alias->ClassName = className;
    }
}

void SystemXml_ClearAdmittedClasses()
{
    AdmittedClasses.Clear();
    ClassAliases.Clear();
}

const CMwClassInfo* SystemXml_FindAdmittedClass(const char* elementName)
{
    const CMwClassInfo* info = FindClassOfElement(elementName);
    return IsAdmitted(info) ? info : nullptr;
}

void SystemXml_SetHostHooks(const SSystemNodXmlHostHooks& hooks)
{
    // Replaces the whole set, so a hook left null in the new one is switched off.
    HostHooks = hooks;
}

void SystemNodXml_InstallHooks()
{
    SSystemArchiveNodXmlHooks hooks;
    // Loads and saves through these hooks use the default mask, whereas direct callers of
    // SystemXml_LoadNod and SystemXml_SaveNod choose their own.
    hooks.Load = &Hook_Load;
    hooks.Save = &Hook_Save;
    hooks.NamesWrapperClass = &Hook_NamesWrapperClass;
    SystemArchiveNod_SetXmlHooks(hooks);
    SystemFid_SetXmlClassReader(&Hook_ReadXmlClass);
}
