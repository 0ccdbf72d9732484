#include "PlugVisualIndexedTriangles.h"

#include "ClassicMem.h"
#include "MwMemberTable.h"
#include "nvtristrip/NvTriStrip.h"
#include "PlugBlendShapes.h"

#include <cstring>
#include <vector>

CPlugVisualIndexedTriangles::CPlugVisualIndexedTriangles()
{
}

CPlugVisualIndexedTriangles::~CPlugVisualIndexedTriangles()
{
    if (OwnedBlock)
        ClassicMem_Free(OwnedBlock);
}

MW_DEFINE_CLASS(CPlugVisualIndexedTriangles, 0x0901E000, "CPlugVisualIndexedTriangles", MwClass_Creatable);

// The class writes nothing of its own; its old chunk is read by the indexed base.
MW_DEFINE_NO_CHUNKS(CPlugVisualIndexedTriangles);

u32 CPlugVisualIndexedTriangles::GetTriangleIndices(u16** direct)
{
    CFastBuffer<u16>* indices = GetIndexArray();
    if (direct)
        *direct = indices ? indices->Items : nullptr;
    return indices ? indices->Count : 0;
}

void CPlugVisualIndexedTriangles::FillTriangleIndices(u16* out)
{
    if (CFastBuffer<u16>* indices = GetIndexArray(); indices && indices->Count)
        std::memcpy(out, indices->Items, size_t(indices->Count) * 2);
}

u32 CPlugVisualIndexedTriangles::GetEdgeIndices()
{
    Edges.Clear();
    const CFastBuffer<u16>* indices = GetIndexArray();
    if (!indices)
        return 0;
    for (u32 t = 0; t + 2 < indices->Count; t += 3)
    {
        const u16* tri = indices->Items + t;
        for (u32 e = 0; e < 3; e++)
        {
            const u32 x = tri[e], y = tri[(e + 1) % 3];
            const u32 forward = (x << 16) | y, backward = (y << 16) | x;
            if (Edges.IndexOf(forward) == 0xFFFFFFFFu && Edges.IndexOf(backward) == 0xFFFFFFFFu)
                Edges.Add(forward);
        }
    }
    return 2 * Edges.Count;
}

void CPlugVisualIndexedTriangles::FillEdgeIndices(u16* out) const
{
    if (Edges.Count)
        std::memcpy(out, Edges.Items, size_t(Edges.Count) * 4);
}

void CPlugVisualIndexedTriangles::GetVertexNeighbours(u32 vertex, CFastBuffer<u16>* out) const
{
    out->Clear();
    const CFastBuffer<u16>* indices = const_cast<CPlugVisualIndexedTriangles*>(this)->GetIndexArray();
    if (!indices)
        return;
    for (u32 t = 0; t + 2 < indices->Count; t += 3)
    {
        const u16* tri = indices->Items + t;
        for (u32 k = 0; k < 3; k++)
        {
            if (tri[k] != vertex)
                continue;
            for (u32 o = 1; o <= 2; o++)
            {
                const u16 other = tri[(k + o) % 3];
                if (out->IndexOf(other) == 0xFFFFFFFFu)
                    out->Add(other);
            }
        }
    }
}

void CPlugVisualIndexedTriangles::Inverse()
{
    for (SPlugVertex3D& v : Vertices)
        v.Normal = -v.Normal;
    if (CFastBuffer<u16>* indices = GetIndexArray())
        for (u32 t = 0; t + 2 < indices->Count; t += 3)
            std::swap(indices->Items[t], indices->Items[t + 1]);
    MarkDirty();
    SetIndexationStaticInEffect(true);
    if (BlendShapes)
        BlendShapes->NegateNormals();
}

void CPlugVisualIndexedTriangles::ReorderVertices(u32 count, const SPlugVisualVertexRemap* items)
{
    CPlugVisualIndexed::ReorderVertices(count, items);
    CFastBuffer<u16>* indices = GetIndexArray();
    if (!indices)
        return;
    u32 kept = 0;
    for (u32 t = 0; t + 2 < indices->Count; t += 3)
    {
        const u16 a = indices->Items[t], b = indices->Items[t + 1], c = indices->Items[t + 2];
        if (a == b || b == c || a == c)
            continue;
        indices->Items[kept++] = a;
        indices->Items[kept++] = b;
        indices->Items[kept++] = c;
    }
    const bool removed = kept + 2 < indices->Count || (indices->Count >= 3 && kept < indices->Count - indices->Count % 3);
    indices->Count = kept;
    if (!removed || kept == 0)
        return;
    const u32 vertexCount = GetVertexCount();
    std::vector<u8> used(vertexCount, 0);
    for (u16 index : *indices)
        if (index < vertexCount)
            used[index] = 1;
    u32 usedCount = 0;
    for (u8 flag : used)
        usedCount += flag;
    if (usedCount >= vertexCount)
        return;
    std::vector<SPlugVisualVertexRemap> remap(vertexCount, SPlugVisualVertexRemap{0xFFFFFFFFu, 0xFFFF});
    u32 next = 0;
    for (u32 v = 0; v < vertexCount; v++)
        if (used[v])
        {
            remap[v].NewIndex = u16(next);
            remap[next].Source = v;
            next++;
        }
    ReorderVertices(usedCount, remap.data());
}

MW_DEFINE_NO_MEMBERS(CPlugVisualIndexedTriangles);

// Strip building (a CPlugVisual operation; it makes this class).

CPlugVisual* CPlugVisual::Stripify(bool asStrips, u32 cacheSize)
{
    if (GetVisualKind() > 12)
        return nullptr;
    u16* direct = nullptr;
    const u32 indexCount = GetTriangleIndices(&direct);
    const u32 vertexCount = GetVertexCount();
    if (indexCount == 0)
        return nullptr;
    std::vector<u16> indices(indexCount);
    FillTriangleIndices(indices.data());
    NvTriStrip_SetListsOnly(!asStrips);
    NvTriStrip_SetCacheSize(cacheSize);
    SNvPrimitiveGroup* groups = nullptr;
    u16 groupCount = 0;
    if (!NvTriStrip_GenerateStrips(indices.data(), indexCount, &groups, &groupCount) || groupCount == 0)
    {
        delete[] groups;
        return nullptr;
    }
    std::vector<u16> table(vertexCount ? vertexCount : 1);
    SNvPrimitiveGroup* remapped = nullptr;
    const bool ok = NvTriStrip_RemapIndices(groups, groupCount, vertexCount, &remapped, table.data());
    delete[] groups;
    if (!ok || !remapped)
    {
        delete[] remapped;
        return nullptr;
    }
    // Strips are not available, so the result is always a triangle list.
    CPlugVisualIndexedTriangles* visual = new CPlugVisualIndexedTriangles();
    CFastBuffer<u16>* out = visual->GetIndexArray();
    out->SetCount(remapped[0].IndexCount);
    std::memcpy(out->Items, remapped[0].Indices, size_t(remapped[0].IndexCount) * 2);
    delete[] remapped;
    visual->CopyGeometryFrom(this, table.data());
    return visual;
}
