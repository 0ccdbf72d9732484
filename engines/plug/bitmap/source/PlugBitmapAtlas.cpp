#include "PlugBitmapAtlas.h"

#include "MwMemberTable.h"

#include <algorithm>

CPlugBitmapAtlas::CPlugBitmapAtlas()
{
}

CPlugBitmapAtlas::~CPlugBitmapAtlas()
{
}

MW_DEFINE_CLASS(CPlugBitmapAtlas, 0x090A8000, "CPlugBitmapAtlas", MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugBitmapAtlas);

namespace
{

bool RanksBelow(const SPlugBitmapAtlasName& name, u32 key)
{
    return name.Id.Value < key;
}

} // namespace

u32 CPlugBitmapAtlas::AddEntry(const SPlugBitmapAtlasRect& rect, const CMwId& id)
{
    const u32 index = Rects.Count;
    Rects.Add(rect);
    if (id.IsUnassigned())
        return index;
    // Kept sorted for the binary search; an identifier named twice keeps its
    // first element.
    const auto end = Names.Items + Names.Count;
    const auto at = std::lower_bound(Names.Items, end, id.Value, RanksBelow);
    if (at != end && at->Id.Value == id.Value)
        return index;
    const u32 position = u32(at - Names.Items);
    Names.Add(SPlugBitmapAtlasName{});
    std::move_backward(Names.Items + position, Names.Items + Names.Count - 1, Names.Items + Names.Count);
    Names[position] = SPlugBitmapAtlasName{id, index};
    return index;
}

u32 CPlugBitmapAtlas::FindIndex(const CPlugBitmapAtlas* atlas, const CMwId* subId)
{
    if (!atlas || !subId)
        return PlugBitmapAtlas_NotFound;
    const auto end = atlas->Names.Items + atlas->Names.Count;
    const auto at = std::lower_bound(atlas->Names.Items, end, subId->Value, RanksBelow);
    return at != end && at->Id.Value == subId->Value ? at->ElementIndex : PlugBitmapAtlas_NotFound;
}

MW_DEFINE_NO_MEMBERS(CPlugBitmapAtlas);
