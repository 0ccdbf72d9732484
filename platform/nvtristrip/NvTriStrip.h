#pragma once
// Our own stand-in for the triangle-strip kit that strip building calls. It
// gives the four calls the visuals make: the list-only switch, the cache size,
// the generation of primitive groups, and the remap of groups to a compact
// vertex order. Only list mode is provided: asked for strips, generation
// reports failure. A list comes back as one group holding the triangles in
// their order; the remap numbers the vertices in the order of their first use.

#include <cstdint>

enum ENvPrimitiveType
{
    NvPrimitive_List = 0,
    NvPrimitive_Strip = 1,
    NvPrimitive_Fan = 2,
};

struct SNvPrimitiveGroup
{
    ENvPrimitiveType Type = NvPrimitive_List;
    uint32_t IndexCount = 0;
    uint16_t* Indices = nullptr;

    SNvPrimitiveGroup() = default;
    ~SNvPrimitiveGroup() { delete[] Indices; }
    SNvPrimitiveGroup(const SNvPrimitiveGroup&) = delete;
    SNvPrimitiveGroup& operator=(const SNvPrimitiveGroup&) = delete;
};

// Lists only (true) or strips (false, the default).
void NvTriStrip_SetListsOnly(bool listsOnly);
// The vertex-cache size the generator optimises for (kept; the list mode does
// not reorder triangles).
void NvTriStrip_SetCacheSize(uint32_t cacheSize);
// New groups (delete[] by the caller) for indexCount triangle-list indices.
// False, with *groups null and *groupCount 0, in strip mode, for an index count
// that is not a whole number of triangles, or for no indices.
bool NvTriStrip_GenerateStrips(const uint16_t* indices, uint32_t indexCount, SNvPrimitiveGroup** groups,
                               uint16_t* groupCount);
// Copies of the groups whose indices are renumbered in the order of first use;
// remap (vertexCount entries) receives each old vertex's new index, 0xFFFF for
// a vertex no group uses. False, with *remapped null, when an index is not below
// vertexCount or the vertex count leaves no room for the 0xFFFF mark (65535
// vertices at most).
bool NvTriStrip_RemapIndices(const SNvPrimitiveGroup* groups, uint16_t groupCount, uint32_t vertexCount,
                             SNvPrimitiveGroup** remapped, uint16_t* remap);
