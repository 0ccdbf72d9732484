/*
 * Keeps a map from name value to first position, filled by the header's templates.
 */
#include "PlugAnimNameIndex.h"

void CPlugAnimNameIndex::Reset()
{
    FirstOf.clear();
    Indexed = 0;
}

void CPlugAnimNameIndex::Add(CMwId name, u32 position)
{
    // emplace does nothing for a key already present, so the earliest position stays.
    FirstOf.emplace(name.Value, position);
}

s32 CPlugAnimNameIndex::FindIndexed(CMwId name) const
{
    const auto found = FirstOf.find(name.Value);
    return found == FirstOf.end() ? -1 : s32(found->second);
}
