#pragma once
// Index patterns shared by the visual classes that read their vertices as
// quads (four per quad) or as grids, so that the 3-D and 2-D quad lists and
// the texture-layer builders cannot drift apart.

#include "FastBuffer.h"
#include "PlugVisualTexCoordLayer.h"

// Six triangle indices per complete quad; trailing vertices give none.
inline u32 PlugVisual_GetQuadIndexCount(u32 vertexCount)
{
    return 6 * (vertexCount / 4);
}

inline void PlugVisual_FillQuadIndices(u32 vertexCount, u16* out)
{
    for (u32 k = 0; k < vertexCount / 4; k++)
    {
        const u16 b = u16(4 * k);
        const u16 tri[6] = {b, u16(b + 1), u16(b + 2), u16(b + 1), u16(b + 3), u16(b + 2)};
        for (u32 i = 0; i < 6; i++)
            *out++ = tri[i];
    }
}

// The two corners of the quad that share an edge with corner v.
inline void PlugVisual_GetQuadNeighbours(u32 v, CFastBuffer<u16>* out)
{
    static const u8 Pairs[4][2] = {{1, 2}, {0, 3}, {0, 3}, {1, 2}};
    out->Clear();
    const u32 base = v & ~3u;
    for (u8 corner : Pairs[v & 3])
        if (out->IndexOf(u16(base + corner)) == 0xFFFFFFFFu)
            out->Add(u16(base + corner));
}

// Quad corners (0, 0), (1, 0), (0, 1), (1, 1) into a two-float layer of count
// elements; false (the layer untouched) for other kinds.
inline bool PlugVisual_FillQuadCorners(SPlugVisualTexCoordLayer* layer, u32 count)
{
    if (layer->Kind != 0)
        return false;
    layer->AllocLayer(count);
    if (!layer->Data)
        return true;
    f32* uv = reinterpret_cast<f32*>(layer->Data);
    static const f32 Corners[4][2] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
    for (u32 i = 0; i < count; i++)
    {
        uv[2 * i] = Corners[i & 3][0];
        uv[2 * i + 1] = Corners[i & 3][1];
    }
    return true;
}

struct GmTriHit;

// The first triangle of the list (from triangle start on, wrapping) whose
// texture-space corners hold uv; nearly flat triangles are skipped. uvs holds
// uvCount two-float elements.
bool PlugVisual_FindUvTriangle(const f32* uvs, u32 uvCount, const u16* indices, u32 triangleCount, u32 start,
                               const f32 uv[2], GmTriHit* hit);
