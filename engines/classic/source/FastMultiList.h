#pragma once
// CFastMultiList<T>: a list of lists kept as one flat array of items of type T,
// list after list, with a {first, count} range per list. The command buffers
// hold command pointers in one; the fid containers' entry index holds
// SFastMultiListItem, {pointer, u32}.
//
// Each list's items are contiguous and the lists lie in list order. Adding to a
// list, or removing from it, moves one item across each list boundary between
// it and the last list (one swap each); so the order inside a list is kept only
// while nothing is removed or moved out of it.
//
// Ownership: the list owns its two arrays, not what the items point at. An item
// address (AddItem) stays valid until the next operation that adds, moves or
// removes an item. Slots beyond the item count are unused and, once an item was
// removed from them, cleared.
//
// Layout: the ranges come first, then the items, so that a view of the whole
// as one concatenated buffer (the object model's member handlers) can read it.

#include "ClassicTypes.h"
#include "FastBuffer.h"

#include <type_traits>
#include <utility>

struct SFastMultiListRange
{
    u32 First = 0;
    u32 Count = 0;
};

// An item of two words: a pointer, found by FindValue, and a u32.
struct SFastMultiListItem
{
    const void* Pointer = nullptr;
    u32 Value = 0;
};

constexpr u32 FastMultiList_NoList = 0xFFFFFFFFu;

// The pointer FindValue compares: the item itself when it is a pointer, its
// Pointer field otherwise.
template <class T>
const void* FastMultiList_ItemPointer(const T& item)
{
    if constexpr (std::is_pointer_v<T>)
        return item;
    else
        return item.Pointer;
}

template <class T>
class CFastMultiList
{
public:
    CFastMultiList() = default;
    // Room reserved for listRoom lists and itemRoom items; no list yet.
    CFastMultiList(u32 listRoom, u32 itemRoom)
    {
        Lists.ReserveExact(listRoom);
        Items.ReserveExact(itemRoom);
    }

    // Every list empty (first and count 0); the lists stay.
    void Clear()
    {
        Items.Clear();
        for (SFastMultiListRange& range : Lists)
            range = SFastMultiListRange();
        ResetCursor();
    }

    // The number of lists. New lists are empty; the items of dropped lists join
    // the new last list (none are lost while one list remains). False when the
    // room could not be had.
    bool SetListCount(u32 count)
    {
        const u32 old = Lists.Count;
        if (!Lists.Reserve(count))
            return false;
        if (count < old && count > 0)
        {
            // The dropped lists lie after the new last one: it grows over them.
            SFastMultiListRange& last = Lists.Items[count - 1];
            last.Count = Items.Count - last.First;
        }
        Lists.SetCount(count);
        if (count == 0)
            Items.Clear();
        for (u32 i = old; i < count; i++)
            Lists.Items[i] = SFastMultiListRange{Items.Count, 0};
        ResetCursor();
        return true;
    }
    // Room for count items in all.
    bool ReserveItems(u32 count) { return Items.Reserve(count); }

    u32 GetListCount() const { return Lists.Count; }
    // Items of all lists.
    u32 GetTotalCount() const { return Items.Count; }
    u32 GetCount(u32 list) const { return Lists.Items[list].Count; }
    const T& Get(u32 list, u32 position) const { return Items.Items[Lists.Items[list].First + position]; }

    // A new slot as the last item of list, cleared; null without that list or
    // room. One swap per list after it.
    T* AddItem(u32 list)
    {
        if (list >= Lists.Count || !Items.AddSlot())
            return nullptr;
        // The free slot starts as the last item of the last list, then walks
        // back one list at a time: it changes places with the list's first item
        // and the list moves up by one, so that the slot ends the previous list.
        u32 last = Lists.Count - 1;
        Lists.Items[last].Count++;
        u32 slot = Items.Count - 1;
        for (u32 k = last; k > list; k--)
        {
            SFastMultiListRange& range = Lists.Items[k];
            Swap(slot, range.First);
            slot = range.First;
            range.First++;
            range.Count--;
            Lists.Items[k - 1].Count++;
        }
        Items.Items[slot] = T();
        return &Items.Items[slot];
    }

    // Appends the value as the last item of the last list, then moves it to
    // list. False without that list or room.
    bool AddValue(const T& value, u32 list)
    {
        if (list >= Lists.Count || !Items.Add(value))
            return false;
        const u32 last = Lists.Count - 1;
        Lists.Items[last].Count++;
        if (list != last)
            MoveItem(Lists.Items[last].Count - 1, last, list);
        return true;
    }

    // Moves the item at position of list from to list to, one boundary at a
    // time; answers its position there (first of the list when moved to a later
    // list, last when moved to an earlier one).
    u32 MoveItem(u32 position, u32 from, u32 to)
    {
        u32 at = Lists.Items[from].First + position;
        // Towards a later list: the item goes last in its list, then the
        // boundary moves over it and it is the next list's first.
        for (u32 list = from; list < to; list++)
        {
            SFastMultiListRange& range = Lists.Items[list];
            const u32 lastIndex = range.First + range.Count - 1;
            Swap(at, lastIndex);
            at = lastIndex;
            range.Count--;
            Lists.Items[list + 1].First--;
            Lists.Items[list + 1].Count++;
        }
        // Towards an earlier list: the item goes first in its list, then
        // becomes the previous list's last.
        for (u32 list = from; list > to; list--)
        {
            SFastMultiListRange& range = Lists.Items[list];
            Swap(at, range.First);
            at = range.First;
            range.First++;
            range.Count--;
            Lists.Items[list - 1].Count++;
        }
        return at - Lists.Items[to].First;
    }

    // Removes the item at position of list (moved to the last list first, then
    // swapped with the last item); the slot it leaves is cleared.
    void RemoveItem(u32 position, u32 list)
    {
        const u32 last = Lists.Count - 1;
        if (list != last)
            position = MoveItem(position, list, last);
        SFastMultiListRange& range = Lists.Items[last];
        Swap(range.First + position, range.First + range.Count - 1);
        range.Count--;
        Items.Count--;
        Items.Items[Items.Count] = T();
    }

    // The first list, in list order, holding an item with that pointer, and the
    // item's position there; false when none.
    bool FindValue(const void* pointer, u32* list, u32* position) const
    {
        for (u32 l = 0; l < Lists.Count; l++)
        {
            const SFastMultiListRange& range = Lists.Items[l];
            for (u32 p = 0; p < range.Count; p++)
            {
                if (FastMultiList_ItemPointer(Items.Items[range.First + p]) == pointer)
                {
                    *list = l;
                    *position = p;
                    return true;
                }
            }
        }
        return false;
    }

    // The cursor back to the start; answers the number of items.
    u32 ResetCursor()
    {
        CursorPosition = 0;
        CursorList = FastMultiList_NoList;
        CursorItem = Items.Items;
        return Items.Count;
    }

    // Fields, in order.
    CFastBuffer<SFastMultiListRange> Lists;
    CFastBuffer<T> Items; // list after list
    u32 CursorPosition = 0;
    u32 CursorList = FastMultiList_NoList;
    T* CursorItem = nullptr;

private:
    void Swap(u32 a, u32 b)
    {
        if (a != b)
            std::swap(Items.Items[a], Items.Items[b]);
    }
};
