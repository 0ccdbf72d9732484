/*
 * Looks up a class's member descriptors by name and connects the member tables to the class
 * registry at start-up. MwMembers_StaticInit builds the prototype set, then walks the registry and
 * hands each class's table to MwMembers_BindTable, which checks the entries before writing ids,
 * handlers and the class's Members and MemberCount. The lookups read just those two fields, so
 * they find nothing in a class until its table is bound. MwMembers_StaticShutdown clears the
 * handlers and then destroys the prototype set.
 */
#include "MwMemberInfo.h"

#include "ClassicLog.h"
#include "MwMemberTable.h"
#include "MwNod.h"
#include "MwParamPrototypeSet.h"

#include <cstring>

namespace {

const char* ClassNameOf(const CMwClassInfo* info)
{
    return info && info->Name && info->Name[0] ? info->Name : "(unnamed class)";
}

// The checks a table must pass before any of it is bound.
bool CheckEntry(const SMwMemberTable* table, u32 i)
{
    const CMwMemberInfo* member = table->Members[i];
    const char* className = ClassNameOf(table->Class);
    if (!member || !member->Name)
    {
        ClassicLog_LogLinef("[Mw] Member table of %s: entry %u is empty.", className, i);
        return false;
    }
    const u32 index = MwClassId_GetIndex(member->MemberId);
    const u32 owner = MwClassId_GetClass(member->MemberId);
    // An owner of 0 is an entry not bound yet, which still holds its bare index; a bound entry
    // carries its class id. For class 0x01042000, entry 3 passes with 0x00000003 or 0x01042003, so
    // binding again succeeds.
    if (i > MwClassId_IndexMask || index != i || (owner != 0 && owner != table->Class->ClassId))
    {
        ClassicLog_LogLinef("[Mw] Member table of %s: \"%s\" stands at entry %u but has the id %08X.", className,
                            member->Name, i, member->MemberId);
        return false;
    }
    if (member->Type >= MwMemberType_Count)
    {
        ClassicLog_LogLinef("[Mw] Member table of %s: \"%s\" has the unknown type %u.", className, member->Name,
                            member->Type);
        return false;
    }
    // A container's type code already implies its item type, and the tail must agree: code 49, a
    // FastArray of Real, needs ItemType 48.
    if (member->IsContainer() && member->Tail.Container.ItemType != MwMemberType_GetBase(member->Type))
    {
        ClassicLog_LogLinef("[Mw] Member table of %s: \"%s\" has items of type %u in a container of type %u.",
                            className, member->Name, member->Tail.Container.ItemType, member->Type);
        return false;
    }
    return true;
}

void UnbindTable(SMwMemberTable* table)
{
    for (u32 i = 0; i < table->Count; i++)
        table->Members[i]->Handler = nullptr;
}

} // namespace

// Lookups

const CMwMemberInfo* CMwClassInfo_FindMemberByName(const CMwClassInfo* info, const char* name)
{
    if (!info || !name)
        return nullptr;
    for (u32 i = 0; i < info->MemberCount; i++)
        if (std::strcmp(info->Members[i]->Name, name) == 0)
            return info->Members[i];
    return nullptr;
}

// The class itself is searched before its ancestors, so a member hides an inherited one of the
// same name.
const CMwMemberInfo* CMwClassInfo_FindMemberByNameInherited(const CMwClassInfo* info, const char* name)
{
    for (; info; info = info->Parent)
        if (const CMwMemberInfo* member = CMwClassInfo_FindMemberByName(info, name))
            return member;
    return nullptr;
}

// Matches are appended without clearing out or dropping overloads, nearest class first. Unlike the
// lookups above, name must not be null.
void CMwClassInfo_CollectMethodsByName(const CMwClassInfo* info, const char* name,
                                       CFastBuffer<const CMwMemberInfo*>* out)
{
    for (; info; info = info->Parent)
        for (u32 i = 0; i < info->MemberCount; i++)
        {
            const CMwMemberInfo* member = info->Members[i];
            if (!member || member->Type != MwMemberType_Proc)
                continue;
            const char* known = member->ScriptName ? member->ScriptName : member->Name;
            if (std::strcmp(known, name) == 0)
                out->Add(member);
        }
}

// Inherited members are not searched: a name that just an ancestor declares gives MwClassId_None.
u32 CMwClassInfo_GetMemberIdByName(const CMwClassInfo* info, const char* name)
{
    const CMwMemberInfo* member = CMwClassInfo_FindMemberByName(info, name);
    return member ? member->MemberId : MwClassId_None;
}

// Binding

bool MwMembers_BindTable(SMwMemberTable* table)
{
    if (!table || !table->Class)
        return false;
    CMwClassInfo* info = table->Class;
    // Finding the same table here is a repeated binding and is allowed.
    if (info->Members && info->Members != table->Members)
    {
        ClassicLog_LogLinef("[Mw] %s has two member tables.", ClassNameOf(info));
        return false;
    }
    // All entries are checked before the first write, so a refused table is never left half bound.
    for (u32 i = 0; i < table->Count; i++)
    {
        if (!CheckEntry(table, i))
        {
            info->Members = nullptr;
            info->MemberCount = 0;
            return false;
        }
    }
    for (u32 i = 0; i < table->Count; i++)
    {
        CMwMemberInfo* member = table->Members[i];
        member->MemberId = info->ClassId | i;
        member->Handler = MwParam_GetHandlerFor(*member);
    }
    info->Members = table->Members;
    info->MemberCount = table->Count;
    return true;
}

bool MwMembers_StaticInit()
{
    bool ok = CMwParamPrototypeSet_Build();
    for (CMwClassInfo* info = CMwClassInfo_GetRegistryHead(); info; info = info->NextInRegistry)
    {
        SMwMemberTable* table = info->MemberTable;
        if (!table)
            continue;
        // Binding through the wrong class is skipped; the walk goes on, so one bad table does not
        // stop the others.
        if (table->Class != info)
        {
            ClassicLog_LogLinef("[Mw] %s points at the member table of %s.", ClassNameOf(info),
                                ClassNameOf(table->Class));
            ok = false;
            continue;
        }
        if (!MwMembers_BindTable(table))
            ok = false;
    }
    if (!ok)
        ClassicLog_LogLine("[Mw] Some member tables are inconsistent: their classes expose no members.");
    return ok;
}

// Ids stay in the entries; CheckEntry accepts them if the tables are bound again.
void MwMembers_StaticShutdown()
{
    for (CMwClassInfo* info = CMwClassInfo_GetRegistryHead(); info; info = info->NextInRegistry)
        if (info->MemberTable && info->MemberTable->Class == info)
            UnbindTable(info->MemberTable);
    CMwParamPrototypeSet_Destroy();
}
