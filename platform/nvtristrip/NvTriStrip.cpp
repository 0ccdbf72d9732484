/*
 * Copies a triangle list into one heap-allocated group and renumbers groups by first vertex use.
 * Generation depends on the lists-only switch being set beforehand; the remap reads no shared
 * state.
 */
#include "NvTriStrip.h"

#include <cstring>

namespace
{

bool ListsOnly = false;
uint32_t CacheSize = 16;

} // namespace

void NvTriStrip_SetListsOnly(bool listsOnly)
{
    ListsOnly = listsOnly;
}

void NvTriStrip_SetCacheSize(uint32_t cacheSize)
{
    CacheSize = cacheSize;
}

bool NvTriStrip_GenerateStrips(const uint16_t* indices, uint32_t indexCount, SNvPrimitiveGroup** groups,
                               uint16_t* groupCount)
{
    *groups = nullptr;
    *groupCount = 0;
    (void)CacheSize;
    if (!ListsOnly || !indices || indexCount == 0 || indexCount % 3 != 0)
        return false;
    SNvPrimitiveGroup* group = new SNvPrimitiveGroup[1];
    group->Type = NvPrimitive_List;
    group->IndexCount = indexCount;
    // The group's destructor frees Indices, so it takes a copy, never the caller's array.
    group->Indices = new uint16_t[indexCount];
    std::memcpy(group->Indices, indices, size_t(indexCount) * sizeof(uint16_t));
    *groups = group;
    *groupCount = 1;
    return true;
}

bool NvTriStrip_RemapIndices(const SNvPrimitiveGroup* groups, uint16_t groupCount, uint32_t vertexCount,
                             SNvPrimitiveGroup** remapped, uint16_t* remap)
{
    *remapped = nullptr;
    // At 65535 vertices the highest new index is 65534, clear of the 0xFFFF mark.
    if (vertexCount > 0xFFFFu)
        return false;
    for (uint32_t v = 0; v < vertexCount; v++)
        remap[v] = 0xFFFF;
    // Checked before allocating, so failure leaves nothing to free; remap is already filled with
    // 0xFFFF by then.
    for (uint16_t g = 0; g < groupCount; g++)
        for (uint32_t i = 0; i < groups[g].IndexCount; i++)
            if (groups[g].Indices[i] >= vertexCount)
                return false;
    // Zero groups still yield a non-null array.
    SNvPrimitiveGroup* out = new SNvPrimitiveGroup[groupCount ? groupCount : 1];
    uint32_t next = 0;
    for (uint16_t g = 0; g < groupCount; g++)
    {
        out[g].Type = groups[g].Type;
        out[g].IndexCount = groups[g].IndexCount;
        out[g].Indices = new uint16_t[groups[g].IndexCount ? groups[g].IndexCount : 1];
        for (uint32_t i = 0; i < groups[g].IndexCount; i++)
        {
            const uint16_t old = groups[g].Indices[i];
            // Indices 7 2 7 become 0 1 0; remap carries over, so later groups reuse these numbers.
            if (remap[old] == 0xFFFF)
                remap[old] = uint16_t(next++);
            out[g].Indices[i] = remap[old];
        }
    }
    *remapped = out;
    return true;
}
