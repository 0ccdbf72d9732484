/*
 * Writes flat quads either into the visual's own vertex array and texture layers or straight into
 * a single packed vertex stream. The quad count must be set first, because writing a quad never
 * grows the storage. Triangles are derived from vertex order by the same helpers as the 3-D quad
 * list.
 */
#include "PlugVisualQuads2D.h"

#include "MwMemberTable.h"
#include "PlugVertexStream.h"
#include "PlugVisualPrimitives.h"

#include <cmath>
#include <cstring>

CPlugVisualQuads2D::CPlugVisualQuads2D()
{
}

CPlugVisualQuads2D::~CPlugVisualQuads2D()
{
}

MW_DEFINE_CLASS(CPlugVisualQuads2D, 0x0904B000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugVisualQuads2D);

// No index array exists to lend, hence the null *direct; the returned count sizes the buffer for
// FillTriangleIndices.
u32 CPlugVisualQuads2D::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    return PlugVisual_GetQuadIndexCount(GetVertexCount());
}

void CPlugVisualQuads2D::FillTriangleIndices(u16* out)
{
    PlugVisual_FillQuadIndices(GetVertexCount(), out);
}

void CPlugVisualQuads2D::InitTexCoordLayer(SPlugVisualTexCoordLayer* layer)
{
    if (!PlugVisual_FillQuadCorners(layer, GetVertexCount()))
        Super::InitTexCoordLayer(layer);
}

void CPlugVisualQuads2D::SetQuadCount(u32 quads)
{
    SetVertexCount(4 * quads);
}

bool CPlugVisualQuads2D::SetQuad(u32 quad, const SPlugQuad2DCorner corners[4])
{
    // The 64-bit product keeps a huge index from wrapping: quad 0x40000000 times 4 would be 0 in
    // 32 bits and pass the test.
    if (u64(quad) * 4 + 4 > GetVertexCount())
        return false;
    if (StreamCount)
        return SetQuadInStream(quad, corners);
    // Each corner points away from the quad's centre, as the outline effects expect.
    const f32 c = 1.f / std::sqrt(2.f);
    const GmVec2 directions[4] = {{c, -c}, {-c, -c}, {c, c}, {-c, c}};
    for (u32 k = 0; k < 4; k++)
        Vertices[4 * quad + k] = {corners[k].Position, directions[k], corners[k].Color};
    for (SPlugVisualTexCoordLayer& layer : Layers)
    {
        const u32 size = layer.GetElementSize();
        // Layers too short for this quad, or with elements under two floats, are left alone. Wider
        // elements get only their first 8 bytes.
        if (!layer.Data || size < 8 || layer.Count < 4 * quad + 4)
            continue;
        for (u32 k = 0; k < 4; k++)
            std::memcpy(layer.Data + size_t(4 * quad + k) * size, &corners[k].Uv, 8);
    }
    MarkDirty();
    return true;
}

// Handles one exact layout of 24 bytes: position at 0, packed colour at 12, coordinates at 16. The
// mask is compared for equality, so a stream with an extra attribute is refused as well. The
// caller has already made sure that a stream exists.
bool CPlugVisualQuads2D::SetQuadInStream(u32 quad, const SPlugQuad2DCorner corners[4])
{
    const u32 wanted = PlugVertexMask_Position | PlugVertexMask_Color0 | VertexUsage_GetSingleBit(PlugVertexUsage_TexCoord0);
    CPlugVertexStream* stream = Streams[0];
    if (StreamCount != 1 || stream->GetUsageMask() != wanted || stream->GetBytesPerVertex() != 24)
        return false;
    u8* data = nullptr;
    u32 count = 0;
    stream->GetDataView(&data, &count);
    if (!data || u64(quad) * 4 + 4 > count)
        return false;
    for (u32 k = 0; k < 4; k++)
    {
        // Quad 1, corner 2 is vertex 6, at byte 144.
        u8* vertex = data + size_t(4 * quad + k) * 24;
        const f32 position[3] = {corners[k].Position.x, corners[k].Position.y, 0.f};
        const f32 colour[4] = {corners[k].Color.x, corners[k].Color.y, corners[k].Color.z, corners[k].Color.w};
        std::memcpy(vertex, position, 12);
        VertexColor_ToColorD3D(vertex + 12, colour);
        std::memcpy(vertex + 16, &corners[k].Uv, 8);
    }
    MarkDirty();
    return true;
}

MW_DEFINE_NO_MEMBERS(CPlugVisualQuads2D);
