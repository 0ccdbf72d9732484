/*
 * Searches and edits an unsorted list of key and nod pairs by linear scan. Removal by name turns
 * the name into its identifier, finds the first match and leaves the deletion to the range
 * removal, which fills the gap from the end.
 */
#include "NodIdPairs.h"

#include "MwId.h"

CMwNod* NodIdPairs_Find(const SNodIdPair* pairs, u32 count, u32 key)
{
    for (u32 i = 0; i < count; i++)
        if (pairs[i].Key == key)
            return pairs[i].Value;
    return nullptr;
}

void NodIdPairs_RemoveRange(CFastBuffer<SNodIdPair>& pairs, u32 index, u32 count)
{
    if (index >= pairs.Count)
        return;
    if (count > pairs.Count - index)
        count = pairs.Count - index;
    // Pairs after the range that are not needed to fill it stay in place.
    const u32 tail = pairs.Count - index - count;
    // With 5 pairs, index 2 and count 2, one pair follows the range, so only Items[4] moves, into
    // Items[2].
    const u32 moved = tail < count ? tail : count;
    for (u32 i = 0; i < moved; i++)
        pairs.Items[index + i] = pairs.Items[pairs.Count - moved + i];
    pairs.Count -= count;
}

bool NodIdPairs_RemoveByName(CFastBuffer<SNodIdPair>& pairs, const char* name)
{
    CMwId id;
    id.SetFromName(name);
    for (u32 i = 0; i < pairs.Count; i++)
    {
        if (pairs.Items[i].Key == id.Value)
        {
            NodIdPairs_RemoveRange(pairs, i, 1);
            return true;
        }
    }
    return false;
}
