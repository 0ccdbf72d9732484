#include "MwCmdMultiList.h"

#include <utility>

CMwCmdMultiList::CMwCmdMultiList(u32 listRoom, u32 itemRoom)
{
    Lists.ReserveExact(listRoom);
    Items.ReserveExact(itemRoom);
}

bool CMwCmdMultiList::SetListCount(u32 count)
{
    const u32 old = Lists.Count;
    if (count < old && count > 0)
    {
        // The dropped lists lie after the new last one: it simply grows over them.
        SMwCmdListRange& last = Lists.Items[count - 1];
        last.Count = Items.Count - last.First;
    }
    if (!Lists.SetCount(count))
        return false;
    if (count == 0)
        Items.Clear();
    for (u32 i = old; i < count; i++)
    {
        Lists.Items[i].First = Items.Count;
        Lists.Items[i].Count = 0;
    }
    return true;
}

void CMwCmdMultiList::Swap(u32 a, u32 b)
{
    if (a != b)
        std::swap(Items.Items[a], Items.Items[b]);
}

bool CMwCmdMultiList::AddValue(CMwCmd* value, u32 list)
{
    if (list >= Lists.Count || !Items.Add(value))
        return false;
    const u32 last = Lists.Count - 1;
    Lists.Items[last].Count++;
    if (list != last)
        MoveItem(Lists.Items[last].Count - 1, last, list);
    return true;
}

u32 CMwCmdMultiList::MoveItem(u32 position, u32 from, u32 to)
{
    u32 at = Lists.Items[from].First + position;
    // Towards a later list: the item goes last in its list, then the boundary
    // moves over it and it is the next list's first.
    for (u32 list = from; list < to; list++)
    {
        SMwCmdListRange& range = Lists.Items[list];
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
        SMwCmdListRange& range = Lists.Items[list];
        Swap(at, range.First);
        at = range.First;
        range.First++;
        range.Count--;
        Lists.Items[list - 1].Count++;
    }
    return at - Lists.Items[to].First;
}

void CMwCmdMultiList::RemoveItem(u32 position, u32 list)
{
    const u32 last = Lists.Count - 1;
    if (list != last)
        position = MoveItem(position, list, last);
    SMwCmdListRange& range = Lists.Items[last];
    Swap(range.First + position, range.First + range.Count - 1);
    range.Count--;
    Items.Count--;
    Items.Items[Items.Count] = nullptr;
}

bool CMwCmdMultiList::FindValue(const CMwCmd* value, u32* list, u32* position) const
{
    for (u32 l = 0; l < Lists.Count; l++)
    {
        const SMwCmdListRange& range = Lists.Items[l];
        for (u32 p = 0; p < range.Count; p++)
        {
            if (Items.Items[range.First + p] == value)
            {
                *list = l;
                *position = p;
                return true;
            }
        }
    }
    return false;
}

void CMwCmdMultiList::Clear()
{
    Items.Clear();
    for (SMwCmdListRange& range : Lists)
        range = SMwCmdListRange();
}
