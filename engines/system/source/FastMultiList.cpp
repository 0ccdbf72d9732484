#include "FastMultiList.h"

#include <utility>

void CFastMultiList::Clear()
{
    Items.Clear();
    for (SFastMultiListRange& range : Lists)
        range = SFastMultiListRange();
    ResetCursor();
}

bool CFastMultiList::SetListCount(u32 count)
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

void CFastMultiList::Swap(u32 a, u32 b)
{
    if (a != b)
        std::swap(Items.Items[a], Items.Items[b]);
}

SFastMultiListItem* CFastMultiList::AddItem(u32 list)
{
    if (list >= Lists.Count || !Items.AddSlot())
        return nullptr;
    // The free slot starts as the last item of the last list, then walks back
    // one list at a time: it changes places with the list's first item and the
    // list moves up by one, so that the slot ends the previous list.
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
    Items.Items[slot] = SFastMultiListItem();
    return &Items.Items[slot];
}

bool CFastMultiList::AddValue(const SFastMultiListItem& value, u32 list)
{
    if (list >= Lists.Count || !Items.Add(value))
        return false;
    const u32 last = Lists.Count - 1;
    Lists.Items[last].Count++;
    if (list != last)
        MoveItem(Lists.Items[last].Count - 1, last, list);
    return true;
}

u32 CFastMultiList::MoveItem(u32 position, u32 from, u32 to)
{
    u32 at = Lists.Items[from].First + position;
    // Towards a later list: the item goes last in its list, then the boundary
    // moves over it and it is the next list's first.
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
    // Towards an earlier list: the item goes first in its list, then becomes the
    // previous list's last.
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

void CFastMultiList::RemoveItem(u32 position, u32 list)
{
    const u32 last = Lists.Count - 1;
    if (list != last)
        position = MoveItem(position, list, last);
    SFastMultiListRange& range = Lists.Items[last];
    Swap(range.First + position, range.First + range.Count - 1);
    range.Count--;
    Items.Count--;
}

bool CFastMultiList::FindValue(const void* pointer, u32* list, u32* position) const
{
    for (u32 l = 0; l < Lists.Count; l++)
    {
        const SFastMultiListRange& range = Lists.Items[l];
        for (u32 p = 0; p < range.Count; p++)
        {
            if (Items.Items[range.First + p].Pointer == pointer)
            {
                *list = l;
                *position = p;
                return true;
            }
        }
    }
    return false;
}

u32 CFastMultiList::ResetCursor()
{
    CursorPosition = 0;
    CursorList = FastMultiList_NoList;
    CursorItem = Items.Items;
    return Items.Count;
}
