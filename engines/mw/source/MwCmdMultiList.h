#pragma once
// CMwCmdMultiList: the lists of one command buffer, kept as one flat array of
// command pointers, list after list, with a {first, count} range per list.
//
// Each list's items are contiguous and the lists lie in list order. Adding to
// a list, or removing from it, moves one item across each list boundary between
// it and the last list (a swap each), so the order inside a list is kept only
// while nothing is removed: a removal fills the hole with the list's last item.
// This is the list-of-lists of the file containers' entry index, with items
// that are command pointers.
//
// The lists hold plain pointers: counting references is the command buffer's
// business (MwCmdBuffer.h).

#include "ClassicTypes.h"
#include "FastBuffer.h"

class CMwCmd;

struct SMwCmdListRange
{
    u32 First = 0;
    u32 Count = 0;
};

class CMwCmdMultiList
{
public:
    // Room reserved for listRoom lists and itemRoom items; no list yet.
    CMwCmdMultiList(u32 listRoom, u32 itemRoom);

    // The number of lists. New lists are empty; the items of dropped lists join
    // the new last list, so that no item is lost. False when no room could be had.
    bool SetListCount(u32 count);
    u32 GetListCount() const { return Lists.Count; }
    // Items of all lists.
    u32 GetTotalCount() const { return Items.Count; }
    u32 GetCount(u32 list) const { return Lists.Items[list].Count; }
    CMwCmd* Get(u32 list, u32 position) const { return Items.Items[Lists.Items[list].First + position]; }

    // Appends value as the last item of list. False without that list or room.
    bool AddValue(CMwCmd* value, u32 list);
    // Moves the item at position of list from to list to, one boundary at a
    // time; answers its position there (first of the list when moved to a later
    // list, last when moved to an earlier one).
    u32 MoveItem(u32 position, u32 from, u32 to);
    // Removes the item at position of list: the list's last item takes its place.
    void RemoveItem(u32 position, u32 list);
    // The first list, in list order, that holds value, and its position there.
    bool FindValue(const CMwCmd* value, u32* list, u32* position) const;
    // Every list empty; the lists stay.
    void Clear();

    // The per-list ranges, then the items in list order (all slots beyond the
    // count unused): the layout the concatenated-buffer member handler reads.
    CFastBuffer<SMwCmdListRange> Lists;
    CFastBuffer<CMwCmd*> Items;

private:
    void Swap(u32 a, u32 b);
};
