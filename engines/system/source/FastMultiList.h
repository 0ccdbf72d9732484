#pragma once
// CFastMultiList: a list of lists kept as one flat array of items, list after
// list, with a {first, count} range per list. Each item is two words: a pointer
// and a u32 (the fid containers' entry index keeps {name text; length, hashed
// flag and entry index} in them).
//
// Each list's items are contiguous and the lists lie in list order. Adding to a
// list, or removing from it, moves one item across each list boundary between
// it and the last list (one swap each); so the order inside a list is kept only
// while nothing is removed or moved out of it.
//
// Ownership: the list owns its two arrays, not what the items point at. An item
// address (AddItem) stays valid until the next operation that adds, moves or
// removes an item.

#include "ClassicTypes.h"
#include "FastBuffer.h"

struct SFastMultiListRange
{
    u32 First = 0;
    u32 Count = 0;
};

struct SFastMultiListItem
{
    const void* Pointer = nullptr;
    u32 Value = 0;
};

constexpr u32 FastMultiList_NoList = 0xFFFFFFFFu;

class CFastMultiList
{
public:
    CFastMultiList() = default;

    // Every list empty (first and count 0); the lists stay.
    void Clear();
    // The number of lists. New lists are empty; the items of dropped lists join
    // the new last list (none are lost while one list remains). False when the
    // room could not be had.
    bool SetListCount(u32 count);
    // Room for count items in all.
    bool ReserveItems(u32 count) { return Items.Reserve(count); }

    u32 GetListCount() const { return Lists.Count; }
    u32 GetTotalCount() const { return Items.Count; }
    u32 GetCount(u32 list) const { return Lists.Items[list].Count; }
    const SFastMultiListItem& Get(u32 list, u32 position) const
    {
        return Items.Items[Lists.Items[list].First + position];
    }

    // A new slot as the last item of list, cleared; null without that list or
    // room. One swap per list after it.
    SFastMultiListItem* AddItem(u32 list);
    // Appends the value as the last item of the last list, then moves it to
    // list. False without that list or room.
    bool AddValue(const SFastMultiListItem& value, u32 list);
    // Moves the item at position of list from to list to, one boundary at a
    // time; answers its position there (first of the list when moved to a later
    // list, last when moved to an earlier one).
    u32 MoveItem(u32 position, u32 from, u32 to);
    // Removes the item at position of list (moved to the last list first, then
    // swapped with the last item).
    void RemoveItem(u32 position, u32 list);
    // The first list, in list order, holding an item with that pointer, and the
    // item's position there; false when none.
    bool FindValue(const void* pointer, u32* list, u32* position) const;

    // The cursor back to the start; answers the number of items.
    u32 ResetCursor();

    // Fields, in order.
    CFastBuffer<SFastMultiListRange> Lists;
    CFastBuffer<SFastMultiListItem> Items; // list after list
    u32 CursorPosition = 0;
    u32 CursorList = FastMultiList_NoList;
    SFastMultiListItem* CursorItem = nullptr;

private:
    void Swap(u32 a, u32 b);
};
