/*
 * Serves a triangle list whose corners are simply consecutive vertices. No index array is stored:
 * GetTriangleIndices hands back null and the count, and FillTriangleIndices writes 0, 1, 2 and so
 * on. Inverse edits vertices and layers in place, while FindTexCoordTriangle builds temporary
 * indices for the shared search.
 */
#include "PlugVisualTriangles.h"

#include "GmGeometry.h"
#include "MwMemberTable.h"
#include "PlugVisualPrimitives.h"

#include <cstring>
#include <utility>
#include <vector>

CPlugVisualTriangles::CPlugVisualTriangles()
{
}

CPlugVisualTriangles::~CPlugVisualTriangles()
{
}

MW_DEFINE_CLASS(CPlugVisualTriangles, 0x09028000, MwClass_Creatable);

MW_DEFINE_NO_CHUNKS(CPlugVisualTriangles);

u32 CPlugVisualTriangles::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    return GetVertexCount();
}

void CPlugVisualTriangles::FillTriangleIndices(u16* out)
{
    const u32 count = GetVertexCount();
    for (u32 i = 0; i < count; i++)
        out[i] = u16(i);
}

void CPlugVisualTriangles::Inverse()
{
    // One or two vertices left after the last whole triangle stay untouched.
    for (u32 t = 0; t + 2 < Vertices.Count; t += 3)
    {
        std::swap(Vertices[t], Vertices[t + 1]);
        for (u32 k = 0; k < 3; k++)
            Vertices[t + k].Normal = -Vertices[t + k].Normal;
        for (SPlugVisualTexCoordLayer& layer : Layers)
        {
            const u32 size = layer.GetElementSize();
            // The swap touches elements t and t + 1, so a layer without both is passed over.
            if (!layer.Data || layer.Count < t + 2 || size == 0)
                continue;
            // Holds the largest element, four floats of kind 2.
            u8 swap[16];
            u8* a = layer.Data + size_t(t) * size;
            u8* b = a + size;
            std::memcpy(swap, a, size);
            std::memcpy(a, b, size);
            std::memcpy(b, swap, size);
        }
    }
    MarkDirty();
}

bool CPlugVisualTriangles::FindTexCoordTriangle(const f32 uv[2], GmTriHit* hit, u32 layer, u32 start)
{
    const SPlugVisualTexCoordLayer* record = GetTexCoordLayerRecord(layer);
    const u32 triangles = GetVertexCount() / 3;
    // The search takes pairs of floats, hence kind 0 only; refusing zero triangles also protects
    // the modulo below.
    if (!record || record->Kind != 0 || !record->Data || triangles == 0)
        return false;
    std::vector<u16> indices(GetVertexCount());
    FillTriangleIndices(indices.data());
    return PlugVisual_FindUvTriangle(reinterpret_cast<const f32*>(record->Data), record->Count, indices.data(),
                                     triangles, start % triangles, uv, hit);
}

CMwNod* PlugVisualTriangles_NewFullScreen()
{
    // The long edge runs along x + y = 2.02, so the corner (1, 1), with sum 2, still lies inside.
    static const GmVec3 Corners[3] = {{-1.01f, -1.01f, 0.0f}, {-1.01f, 3.03f, 0.0f}, {3.03f, -1.01f, 0.0f}};
    CPlugVisualTriangles* triangle = new CPlugVisualTriangles();
    triangle->SetUseVertexColor(false);
    triangle->SetUseVertexNormal(false);
    triangle->SetFlagBit3(true);
    triangle->SetIndexationStatic(true);
    triangle->Resize(3);
    for (u32 i = 0; i < 3 && i < triangle->Vertices.Count; i++)
        triangle->Vertices.Items[i].Position = Corners[i];
    return triangle;
}

MW_DEFINE_NO_MEMBERS(CPlugVisualTriangles);
