/*
 * Derives triangles from vertex order alone, four vertices to a quad, so no index list is stored.
 * The index pattern, the corner coordinates and the texture-space search come from the shared quad
 * helpers, and the box builder lays its corners out to suit that same pattern. Code that adds
 * vertices must therefore keep whole quads starting at multiples of four.
 */
#include "PlugVisualQuads.h"

#include "GmGeometry.h"
#include "GmIso4.h"
#include "MwMemberTable.h"
#include "PlugVisualPrimitives.h"

#include <utility>
#include <vector>

CPlugVisualQuads::CPlugVisualQuads()
{
}

CPlugVisualQuads::~CPlugVisualQuads()
{
}

MW_DEFINE_CLASS(CPlugVisualQuads, 0x09027000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugVisualQuads);

// A null *direct tells the caller that there is no index array to borrow: it must supply room for
// the returned count and call FillTriangleIndices. Ten vertices make two quads and 12 indices.
u32 CPlugVisualQuads::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    return PlugVisual_GetQuadIndexCount(GetVertexCount());
}

void CPlugVisualQuads::FillTriangleIndices(u16* out)
{
    PlugVisual_FillQuadIndices(GetVertexCount(), out);
}

void CPlugVisualQuads::Inverse()
{
    // The pattern 0, 1, 2 and 1, 3, 2 then reads the old corners as 0, 2, 1 and 2, 3, 1, so both
    // triangles turn over without any index changing.
    for (u32 b = 0; b + 3 < Vertices.Count; b += 4)
        std::swap(Vertices[b + 1], Vertices[b + 2]);
    MarkDirty();
}

void CPlugVisualQuads::InitTexCoordLayer(SPlugVisualTexCoordLayer* layer)
{
    if (!PlugVisual_FillQuadCorners(layer, GetVertexCount()))
        Super::InitTexCoordLayer(layer);
}

void CPlugVisualQuads::GetVertexNeighbours(u32 vertex, CFastBuffer<u16>* out) const
{
    PlugVisual_GetQuadNeighbours(vertex, out);
}

bool CPlugVisualQuads::FindTexCoordTriangle(const f32 uv[2], GmTriHit* hit, u32 layer)
{
    const SPlugVisualTexCoordLayer* record = GetTexCoordLayerRecord(layer);
    if (!record || record->Kind != 0 || !record->Data)
        return false;
    // The indices are rebuilt on each call, and the search starts at triangle 0, so where quads
    // overlap in texture space the lowest one wins.
    std::vector<u16> indices(GetTriangleIndices(nullptr));
    FillTriangleIndices(indices.data());
    return PlugVisual_FindUvTriangle(reinterpret_cast<const f32*>(record->Data), record->Count, indices.data(),
                                     u32(indices.size() / 3), 0, uv, hit);
}

void CPlugVisualQuads::AddBox(const GmBox* box, u32 layer, const GmVec4* colour, const GmIso4* location)
{
    // Corner codes: bit 2 = max x, bit 1 = max y, bit 0 = max z.
    struct SFace
    {
        GmVec3 Normal;
        u8 Corners[4];
    };
    // In each row, (corner 1 - corner 0) x (corner 2 - corner 0) points along the normal. For the
    // first row that is +z x +y = -x. Reordering a row can turn its face over.
    static const SFace Faces[6] = {
        {{-1.f, 0.f, 0.f}, {0b000, 0b001, 0b010, 0b011}}, {{1.f, 0.f, 0.f}, {0b100, 0b110, 0b101, 0b111}},
        {{0.f, -1.f, 0.f}, {0b100, 0b101, 0b000, 0b001}}, {{0.f, 1.f, 0.f}, {0b110, 0b010, 0b111, 0b011}},
        {{0.f, 0.f, -1.f}, {0b100, 0b000, 0b110, 0b010}}, {{0.f, 0.f, 1.f}, {0b101, 0b111, 0b001, 0b011}},
    };
    const u32 first = GetVertexCount();
    SetVertexCount(first + 24);
    // The vertices are written to the visual's own array, so nothing is filled in when that array
    // did not grow.
    if (Vertices.Count < first + 24)
        return;
    const GmVec3 min = box->Center - box->HalfSize, max = box->Center + box->HalfSize;
    for (u32 f = 0; f < 6; f++)
        for (u32 k = 0; k < 4; k++)
        {
            // Face 1, corner 1 has code 0b110: max x, max y, min z, written to vertex first + 5.
            const u8 c = Faces[f].Corners[k];
            GmVec3 p = {(c & 4) ? max.x : min.x, (c & 2) ? max.y : min.y, (c & 1) ? max.z : min.z};
            GmVec3 n = Faces[f].Normal;
            if (location)
            {
                p = location->rot.Transform(p) + location->trans;
                // A direction takes no translation.
                n = location->rot.Transform(n);
            }
            Vertices[first + 4 * f + k] = {p, n, *colour};
        }
    SPlugVisualTexCoordLayer* record = GetTexCoordLayerRecord(layer);
    // The layer is optional: a missing, shorter or other-kind layer leaves the box without
    // coordinates but still built.
    if (record && record->Data && record->Kind == 0 && record->Count >= first + 24)
    {
        static const f32 Corners[4][2] = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}};
        f32* uv = reinterpret_cast<f32*>(record->Data);
        for (u32 i = 0; i < 24; i++)
        {
            uv[2 * (first + i)] = Corners[i & 3][0];
            uv[2 * (first + i) + 1] = Corners[i & 3][1];
        }
    }
    MarkDirty();
}

void CPlugVisualQuads::AddCube(f32 halfSize, u32 layer, const GmVec4* colour)
{
    GmBox box;
    box.Center = {0.f, 0.f, 0.f};
    // HalfSize reaches from the centre to a face, so 0.5 gives a cube with edges of length 1.
    box.HalfSize = {halfSize, halfSize, halfSize};
    AddBox(&box, layer, colour, nullptr);
}

MW_DEFINE_NO_MEMBERS(CPlugVisualQuads);
