/*
 * Serves triangle and edge lists, turns triangles over, drops collapsed ones, and edits the visual
 * by merging, appending, inserting or removing geometry. The edits share one pattern: check the
 * input and note the old index and vertex positions, let PlugVisualMerge change the vertices, then
 * bring indices and sub-visual starts into line. That order matters, because the vertex step
 * changes the counts and sub-visuals that the index step depends on. Stripify, at the end, builds
 * a new visual of this class from another visual's triangles.
 */
#include "PlugVisualIndexedTriangles.h"

#include "ClassicLog.h"
#include "ClassicMem.h"
#include "MwMemberTable.h"
#include "nvtristrip/NvTriStrip.h"
#include "PlugBlendShapes.h"
#include "PlugVisualMerge.h"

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

MW_DEFINE_CLASS(CPlugVisualIndexedTriangles, PlugClassId_VisualIndexedTriangles, MwClass_Creatable);

// The class writes nothing of its own; its old index list is read by the
// indexed base.
MW_DEFINE_CHUNKS(CPlugVisualIndexedTriangles,
    {0x0901E000, MwChunk_ReadOnly});

u32 CPlugVisualIndexedTriangles::GetTriangleIndices(u16** direct)
{
    CFastBuffer<u16>* indices = GetIndexArray();
    // The pointer leads into the live index array, so it holds only until that array is resized or
    // replaced.
    if (direct)
        *direct = indices ? indices->Items : nullptr;
    return indices ? indices->Count : 0;
}

void CPlugVisualIndexedTriangles::FillTriangleIndices(u16* out)
{
    if (CFastBuffer<u16>* indices = GetIndexArray(); indices && indices->Count)
        std::memcpy(out, indices->Items, size_t(indices->Count) * 2);
}

// An edge shared by two triangles is met once in each direction, so both packings are looked up
// before adding. Triangles (0, 1, 2) and (2, 1, 3) give five edges, as 2-1 matches 1-2, and the
// answer is 10. The lookup is linear, so the cost grows with the square of the edge count.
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

// Copies the list left by the last GetEdgeIndices call, so that call must come first and out must
// hold the number of indices it answered. Each packed u32 lands as two u16; on a little-endian
// machine the second vertex comes first.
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
            // Takes the other two corners in winding order: for vertex 7 in (4, 7, 9) that is 9,
            // then 4.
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
    // Swapping two corners reverses the winding, so it agrees with the negated normals. An
    // incomplete triple at the end stays as it is.
    if (CFastBuffer<u16>* indices = GetIndexArray())
        for (u32 t = 0; t + 2 < indices->Count; t += 3)
            std::swap(indices->Items[t], indices->Items[t + 1]);
    MarkDirty();
    SetIndexationStaticInEffect(true);
    if (BlendShapes)
        BlendShapes->NegateNormals();
}

// Once the base has reordered, triangles with two equal corners are dropped. If that removes a
// triangle and leaves others, vertices that no triangle uses are dropped too, through a second
// call to this method.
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
        // Compacts in place: kept never passes t, and the three corners are read before anything
        // is written.
        indices->Items[kept++] = a;
        indices->Items[kept++] = b;
        indices->Items[kept++] = c;
    }
    // True only when a whole triangle was dropped. With 7 indices and kept 6, the loose last index
    // is cut off but does not count; with 6 and kept 3 it is true.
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
    // One array serves both directions: NewIndex is looked up by old position, Source by new
    // position. If vertices 0, 2 and 3 of four are used, NewIndex of 2 becomes 1 and of 3 becomes
    // 2, while the first three Sources read 0, 2, 3.
    std::vector<SPlugVisualVertexRemap> remap(vertexCount, SPlugVisualVertexRemap{0xFFFFFFFFu, 0xFFFF});
    u32 next = 0;
    for (u32 v = 0; v < vertexCount; v++)
        if (used[v])
        {
            remap[v].NewIndex = u16(next);
            remap[next].Source = v;
            next++;
        }
    // The recursion ends here: used vertices get distinct new indices, so no further triangle
    // collapses and removed comes out false.
    ReorderVertices(usedCount, remap.data());
}

// Merging. The vertex side lies in PlugVisualMerge; here the indices follow.

namespace
{

bool RefuseMerge(const char* why)
{
    ClassicLog_LogLinef("[Plug] CPlugVisualIndexedTriangles: visuals not merged (%s)", why);
    return false;
}

// The source's triangle indices, each checked against its vertices, so that
// no merged index can point past the vertices it was meant for.
bool ReadSourceIndices(const SPlugVisualMergeSource& entry, std::vector<u16>* out)
{
    CPlugVisual* source = entry.Source;
    if (!source)
        return RefuseMerge("an entry without a visual");
    // Asks for the count first and sizes the list by it. Going through the virtual pair lets a
    // strip serve as a source as well.
    out->resize(source->GetTriangleIndices(nullptr));
    if (!out->empty())
        source->FillTriangleIndices(out->data());
    const u32 vertexCount = source->GetVertexCount();
    for (u16 index : *out)
        if (index >= vertexCount)
            return RefuseMerge("a source index beyond its vertices");
    return true;
}

bool CheckVertexTotal(u64 total)
{
    // The total is 64-bit so that adding large counts cannot wrap past the test. Exactly 65536
    // vertices pass, since the highest index is then 65535.
    if (total <= PlugVisualIndexedTriangles_MaxVertices)
        return true;
    ClassicLog_LogLinef("[Plug] CPlugVisualIndexedTriangles: visuals not merged (%llu vertices, 16-bit indices reach %u; "
                        "split the mesh)",
                        static_cast<unsigned long long>(total), PlugVisualIndexedTriangles_MaxVertices);
    return false;
}

} // namespace

bool CPlugVisualIndexedTriangles::MergeVisuals(SPlugVisualMergeSource* sources, u32 count, const u32* wantedMask,
                                               const u32* convertMask, const SPlugVisualUvTransform* table,
                                               u32 tableSize, u32* indexCountOut)
{
    if (indexCountOut)
        *indexCountOut = 0;
    // No sources counts as success and leaves the present content alone.
    if (count == 0)
        return true;
    std::vector<std::vector<u16>> lists(count);
    std::vector<u32> vertexCounts(count);
    u64 total = 0;
    for (u32 s = 0; s < count; s++)
    {
        // All sources are read and checked before this visual's vertices change. The lists are
        // copies, so clearing the index array later cannot affect them.
        if (!ReadSourceIndices(sources[s], &lists[s]))
            return false;
        vertexCounts[s] = sources[s].Source->GetVertexCount();
        total += vertexCounts[s];
    }
    if (!CheckVertexTotal(total) || !EnsureIndexBuffer())
        return false;
    u32 indexTotal = 0;
    if (!PlugVisualMerge_MergeVertices(this, sources, count, wantedMask, convertMask, &indexTotal,
                                       SPlugVisualUvTable{table, tableSize}))
        return false;
    CFastBuffer<u16>& indices = IndexBuffer->Indices;
    indices.Clear();
    u32 at = 0, base = 0;
    for (u32 s = 0; s < count; s++)
    {
        // base is the number of vertices from earlier sources: after a source with 4 vertices,
        // index 2 of the next becomes 6. It can reach 65536 only when the remaining sources have
        // no vertices, and those passed the check with no indices.
        at += IndexBuffer->CopyIndices(lists[s].data(), u32(lists[s].size()), at, u16(base));
        base += vertexCounts[s];
    }
    IndexBuffer->MarkDirty();
    if (indexCountOut)
        *indexCountOut = indexTotal;
    SetIndexationStatic(true);
    SetIndexationStaticInEffect(true);
    return true;
}

bool CPlugVisualIndexedTriangles::AppendVisual(SPlugVisualMergeSource* source, const u32* wantedMask,
                                               const u32* convertMask, const SPlugVisualUvTransform* table,
                                               u32 tableSize)
{
    if (GetVertexCount() == 0)
        return MergeVisuals(source, 1, wantedMask, convertMask, nullptr, 0, nullptr);
    std::vector<u16> list;
    if (!ReadSourceIndices(*source, &list))
        return false;
    const u32 oldVertexCount = GetVertexCount();
    if (!CheckVertexTotal(u64(oldVertexCount) + source->Source->GetVertexCount()) || !EnsureIndexBuffer())
        return false;
    // Taken before the vertex step; it is where the new indices begin and where a recorded
    // sub-visual starts.
    const u32 oldIndexCount = IndexBuffer->GetIndexCount();
    if (!PlugVisualMerge_AppendVertices(this, source, convertMask, SPlugVisualUvTable{table, tableSize}))
        return false;
    if ((source->Options & PlugVisualMerge_RecordSubVisuals) && SubVisuals.Count)
        SubVisuals.GetLast()->FirstIndex = oldIndexCount;
    // With 10 vertices and 12 indices present, the source's index 3 is stored as 13, from position
    // 12 on.
    IndexBuffer->CopyIndices(list.data(), u32(list.size()), oldIndexCount, u16(oldVertexCount));
    IndexBuffer->MarkDirty();
    SetIndexationStaticInEffect(true);
    return true;
}

// Relies on sub-visuals lying in the same order in vertices and indices: indices from the part's
// FirstIndex on must refer to vertices from its FirstVertex on, as all of them are shifted alike.
bool CPlugVisualIndexedTriangles::InsertVisual(SPlugVisualMergeSource* source, u32 part, const u32* convertMask)
{
    if (part >= SubVisuals.Count)
        return RefuseMerge("no such sub-visual");
    std::vector<u16> list;
    if (!ReadSourceIndices(*source, &list))
        return false;
    const u32 firstIndex = SubVisuals[part].FirstIndex;
    const u32 firstVertex = SubVisuals[part].FirstVertex;
    const u32 added = source->Source->GetVertexCount();
    if (!CheckVertexTotal(u64(GetVertexCount()) + added) || !EnsureIndexBuffer())
        return false;
    CFastBuffer<u16>& indices = IndexBuffer->Indices;
    const u32 oldIndexCount = indices.Count;
    const u32 gap = u32(list.size());
    if (firstIndex > oldIndexCount)
        return RefuseMerge("a sub-visual beyond the indices");
    // Reserved before the vertices change, so a lack of memory is found while the visual can still
    // be left as it was.
    if (!indices.Reserve(oldIndexCount + gap))
        return RefuseMerge("no memory for the indices");
    if (!PlugVisualMerge_InsertVertices(this, source, part, convertMask))
        return false;
    SubVisuals[part].FirstIndex = firstIndex;
    indices.SetCount(oldIndexCount + gap);
    // The ranges can overlap, hence memmove. With 12 indices, firstIndex 6 and a gap of 3, entries
    // 6 to 11 move to 9 to 14.
    std::memmove(indices.Items + firstIndex + gap, indices.Items + firstIndex, size_t(oldIndexCount - firstIndex) * 2);
    IndexBuffer->CopyIndices(list.data(), gap, firstIndex, u16(firstVertex));
    // The moved indices point at vertices that now lie added places further on. The vertex total
    // was checked, so the sum still fits 16 bits.
    for (u32 i = firstIndex + gap; i < indices.Count; i++)
        indices.Items[i] = u16(indices.Items[i] + added);
    for (u32 p = part + 1; p < SubVisuals.Count; p++)
        SubVisuals[p].FirstIndex += gap;
    IndexBuffer->MarkDirty();
    SetIndexationStaticInEffect(true);
    return true;
}

bool CPlugVisualIndexedTriangles::RemoveSubVisual(u32 part)
{
    if (part >= SubVisuals.Count)
        return RefuseMerge("no such sub-visual");
    CFastBuffer<u16>* indices = GetIndexArray();
    const u32 indexCount = indices ? indices->Count : 0;
    const u32 firstIndex = SubVisuals[part].FirstIndex;
    // A part ends where the next begins; the last one ends with the index array.
    const u32 endIndex = part + 1 < SubVisuals.Count ? SubVisuals[part + 1].FirstIndex : indexCount;
    if (firstIndex > endIndex || endIndex > indexCount)
        return RefuseMerge("a sub-visual beyond the indices");
    // Must be computed before the removal, while the part's entry still describes it.
    const u32 removedVertices = PlugVisualMerge_GetPartVertexEnd(this, part) - SubVisuals[part].FirstVertex;
    if (!PlugVisualMerge_RemoveVertices(this, part))
        return false;
    const u32 removedIndices = endIndex - firstIndex;
    // Starts at part itself, the place now held by the sub-visual that followed. With starts 0, 6
    // and 12, removing part 1 turns the 12 into 6.
    for (u32 p = part; p < SubVisuals.Count; p++)
        SubVisuals[p].FirstIndex -= removedIndices;
    if (indices)
    {
        // Moves the tail down and renumbers it in one pass. Going forward works because each
        // target lies at or below its source.
        for (u32 i = endIndex; i < indexCount; i++)
            indices->Items[i - removedIndices] = u16(indices->Items[i] - removedVertices);
        indices->Count = indexCount - removedIndices;
        IndexBuffer->MarkDirty();
    }
    SetIndexationStaticInEffect(true);
    return true;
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
    // Works on a copy, so visuals that answer no direct pointer, such as strips, can be used too.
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
    // Receives the vertex renumbering that CopyGeometryFrom needs below, so that the copied
    // vertices match the remapped indices.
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
    // The indices belong to the group, so they are copied out before it is deleted.
    std::memcpy(out->Items, remapped[0].Indices, size_t(remapped[0].IndexCount) * 2);
    delete[] remapped;
    visual->CopyGeometryFrom(this, table.data());
    return visual;
}
