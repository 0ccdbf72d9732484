/*
 * Maps names in script text to engine classes through an open-addressed hash table with double
 * hashing. The first lookup fills the table from the rename list and then from the class registry;
 * later lookups only probe it. Inserting and finding must derive the same hash, start slot and
 * step from a name, or stored entries can no longer be reached.
 */
#include "ScriptClassCatalog.h"

#include "ClassicHash.h"
#include "ClassicPrime.h"
#include "MwClassInfo.h"
#include "ScriptStringTable.h"

#include <cstring>

namespace
{
u32 HashName(const char* name, u32 length)
{
    return Classic_MurmurHash2(name, length, ScriptStringTable_HashSeed);
}
} // namespace

const char* CScriptClassCatalog::GetScriptName(const char* engineName) const
{
    for (u32 i = 0; i < NameCount; i++)
        if (std::strcmp(Names[i].EngineName, engineName) == 0)
            return Names[i].ScriptName;
    return nullptr;
}

// Does not look for an equal name. A second entry for it lands further along the same probe path,
// so the one inserted first is the one found.
void CScriptClassCatalog::Insert(const char* name, const CMwClassInfo* info, const char* scriptName,
                                 bool isScriptName)
{
    const u32 length = u32(std::strlen(name));
    const u32 hash = HashName(name, length);
    const u32 size = Index.Count;
    u32 at = hash % size;
    // The step lies between 1 and size - 2, never 0. With size 7 and hash 23 the start is 2 and
    // the step 4, which visits 2, 6, 3, 0, 4, 1, 5; a prime size lets every step reach all slots.
    const u32 step = hash % (size - 2) + 1;
    for (u32 probes = 0; probes < size; probes++)
    {
        SEntry& entry = Index.Items[at];
        if (!entry.Name)
        {
            entry = {hash, name, info, scriptName, isScriptName};
            return;
        }
        at = (at + step) % size;
    }
}

void CScriptClassCatalog::Build()
{
    u32 classCount = 0;
    for (CMwClassInfo* info = CMwClassInfo_GetRegistryHead(); info; info = info->NextInRegistry)
        classCount++;
    // The shared size rule for the list plus room for the engine's classes.
    const u32 size = FastHashTable_ComputeSize(NameCount + (classCount > 2000 ? classCount : 2000));
    if (!Index.SetCount(size))
        return;
    // A null Name marks a free slot, so the table has to start zeroed.
    std::memset(static_cast<void*>(Index.Items), 0, sizeof(SEntry) * size);
    // Renames go in before engine names, so a script name wins over an engine class spelled the
    // same.
    for (u32 i = 0; i < NameCount; i++)
    {
        const CMwClassInfo* info = CMwClassInfo_FindByName(Names[i].EngineName, 0xFFFFFFFFu);
        if (info)
            Insert(Names[i].ScriptName, info, Names[i].ScriptName, true);
    }
    for (CMwClassInfo* info = CMwClassInfo_GetRegistryHead(); info; info = info->NextInRegistry)
        if (info->Name && info->Name[0])
            Insert(info->Name, info, GetScriptName(info->Name), false);
}

const CMwClassInfo* CScriptClassCatalog::FindClass(const char* name, u32 length, const char** deprecatedFor)
{
    if (deprecatedFor)
        *deprecatedFor = nullptr;
    if (Index.Count == 0)
        Build();
    const u32 size = Index.Count;
    if (size < 3)
        return nullptr;
    const u32 hash = HashName(name, length);
    u32 at = hash % size;
    const u32 step = hash % (size - 2) + 1;
    for (u32 probes = 0; probes < size; probes++)
    {
        const SEntry& entry = Index.Items[at];
        // Insert would have taken this free slot, so the name is not in the table.
        if (!entry.Name)
            return nullptr;
        if (entry.Hash == hash && std::strlen(entry.Name) == length && std::memcmp(entry.Name, name, length) == 0)
        {
            // ScriptName is null for a class without a rename, which leaves the result null: no
            // deprecation.
            if (deprecatedFor && !entry.IsScriptName)
                *deprecatedFor = entry.ScriptName;
            return entry.Class;
        }
        at = (at + step) % size;
    }
    return nullptr;
}

CScriptClassCatalog* ScriptClassCatalog_GetGlobal()
{
    static CScriptClassCatalog catalog;
    return &catalog;
}
