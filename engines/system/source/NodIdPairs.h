#pragma once
// A small keyed list of {identifier, nod} pairs, used by the Plug engine to
// find a nod by name. Keys are CMwId values; the order of the pairs is not kept
// across removals. The list does not own the nods.

#include "FastBuffer.h"

class CMwNod;

struct SNodIdPair
{
    u32 Key = 0; // a CMwId value
    CMwNod* Value = nullptr;
};

// The value of the first of the count pairs with that key; null when none.
CMwNod* NodIdPairs_Find(const SNodIdPair* pairs, u32 count, u32 key);
// Removes count pairs from index on: the gap is filled with as many pairs taken
// from the end of the list. A range beyond the end is cut at the end.
void NodIdPairs_RemoveRange(CFastBuffer<SNodIdPair>& pairs, u32 index, u32 count);
// Removes the first pair whose key is the identifier of name; false when none.
bool NodIdPairs_RemoveByName(CFastBuffer<SNodIdPair>& pairs, const char* name);
