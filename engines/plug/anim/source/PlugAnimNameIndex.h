#pragma once
// CPlugAnimNameIndex: the first position of each name in one of the animation
// file's lists, so that a description of many groups and clips, each checked
// against those before it, is read in time linear in its size.
//
// The index follows its list as the list grows (items are only appended while
// a file is built or read); it is rebuilt when the list is shorter than what it
// indexed or when an indexed position no longer holds the name, and Reset()
// forgets it when the list is emptied and refilled.

#include "FastBuffer.h"
#include "MwId.h"

#include <unordered_map>

class CPlugAnimNameIndex
{
public:
    // The position of the first item named name, or -1. TItem has a Name.
    template <class TItem>
    s32 Find(const CFastBuffer<TItem*>& items, CMwId name)
    {
        s32 at = Lookup(items, name);
        if (at >= 0 && items[u32(at)]->Name != name)
        {
            Reset();
            at = Lookup(items, name);
        }
        return at;
    }

    void Reset();

private:
    template <class TItem>
    s32 Lookup(const CFastBuffer<TItem*>& items, CMwId name)
    {
        if (items.Count < Indexed)
            Reset();
        for (; Indexed < items.Count; Indexed++)
            Add(items[Indexed]->Name, Indexed);
        return FindIndexed(name);
    }
    // Keeps the first position of a name.
    void Add(CMwId name, u32 position);
    s32 FindIndexed(CMwId name) const;

    std::unordered_map<u32, u32> FirstOf; // by CMwId::Value
    u32 Indexed = 0;                      // the list's items indexed so far
};
