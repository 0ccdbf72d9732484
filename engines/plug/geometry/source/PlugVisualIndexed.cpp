/*
 * Adds a shared, reference-counted index buffer to the 3-D visuals, and keeps its indices in step
 * with the vertices. Indices arrive from a current chunk or one of several older lists, and are
 * checked against the vertex count only once loading is complete. Any change of vertex order goes
 * through ReorderVertices, which renumbers the indices as well. WeldVertices relies on this: it
 * finds close vertices with CanWeld, averages each group into one representative, and passes the
 * resulting remap on.
 */
#include "PlugVisualIndexed.h"

#include "ClassicArchive.h"
#include "ClassicLog.h"
#include "ClassicSort.h"
#include "GmGeometry.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

CPlugVisualIndexed::CPlugVisualIndexed()
{
    EnsureIndexBuffer();
}

CPlugVisualIndexed::~CPlugVisualIndexed()
{
    if (IndexBuffer)
        IndexBuffer->Release();
}

MW_DEFINE_CLASS(CPlugVisualIndexed, 0x0906A000, MwClass_Abstract);

// The three oldest index lists carry the class ids of the concrete indexed
// classes: each concrete class lists its own, and this handler reads them all.
MW_DEFINE_CHUNKS(CPlugVisualIndexed,
    {0x0906A000, MwChunk_ReadOnly},
    {0x0906A001, MwChunk_ReadWrite});

namespace
{

constexpr u32 OldIndexListIds[] = {0x09009000, 0x0901E000, 0x0902A000};

} // namespace

u32 CPlugVisualIndexed::GetChunkFlags(u32 chunkId) const
{
    // These ids are not in this class's own chunk table, so they are answered before the base
    // class is asked.
    for (u32 id : OldIndexListIds)
        if (chunkId == id)
            return MwChunk_ReadOnly;
    return Super::GetChunkFlags(chunkId);
}

bool CPlugVisualIndexed::EnsureIndexBuffer()
{
    if (!IndexBuffer)
    {
        IndexBuffer = new CPlugIndexBuffer();
        // This is the reference that the destructor releases.
        IndexBuffer->AddRef();
    }
    return IndexBuffer != nullptr;
}

void CPlugVisualIndexed::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0906A001:
        {
            // The flag goes first in both directions. Reading a false one drops the buffer made by
            // the constructor.
            u32 has = IndexBuffer != nullptr;
            archive->DoBool(&has);
            if (!has)
            {
                MwNod_SetTypedRef(IndexBuffer, static_cast<CPlugIndexBuffer*>(nullptr));
                break;
            }
            EnsureIndexBuffer();
            if (IndexBuffer->Archive(archive) != 0 && !archive->IsWriting)
                PlugVisual_RefuseChunk("CPlugVisualIndexed", "index buffer unreadable");
            break;
        }
        case 0x0906A000:
        case 0x09009000:
        case 0x0901E000:
        case 0x0902A000:
            if (!archive->IsWriting)
                ReadOldIndexList(archive, chunkId);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugVisualIndexed::ReadOldIndexList(CClassicArchive* archive, u32 chunkId)
{
    u32 count = 0;
    archive->ReadNat32(&count);
    // This list counts triangles where the others count indices: 100 here means 300. The limit
    // keeps the multiplication by 3 within 32 bits.
    if (chunkId == 0x0901E000)
    {
        if (count > 0xFFFFFFFFu / 3)
            return PlugVisual_RefuseChunk("CPlugVisualIndexed", "triangle count too large");
        count *= 3;
    }
    // The count is checked before memory is taken for it; a binary archive is also asked for the
    // two bytes that each index needs.
    if (!FastArray_CheckArchivedCount(count) || (!archive->IsText && !archive->CheckSizeRead(u64(count) * 2)))
        return;
    EnsureIndexBuffer();
    CFastBuffer<u16>& indices = IndexBuffer->Indices;
    indices.Free();
    if (!indices.SetCount(count))
        return PlugVisual_RefuseChunk("CPlugVisualIndexed", "no memory for the indices");
    indices.Compact();
    if (count)
        archive->ReadData(indices.Items, count * 2, false);
}

// True without a buffer, so a caller that gets false may use IndexBuffer without a test, as
// OnArchiveLoaded does.
bool CPlugVisualIndexed::AreIndicesValid() const
{
    if (!IndexBuffer)
        return true;
    const u32 vertexCount = GetVertexCount();
    for (u16 index : IndexBuffer->Indices)
        if (index >= vertexCount)
            return false;
    return true;
}

void CPlugVisualIndexed::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    // Indices come from the file: a visual that draws them must own each vertex.
    if (!AreIndicesValid())
    {
        ClassicLog_LogLinef("[Plug] %s: bad visual in file (index beyond the %u vertices)", GetClassInfo()->Name,
                            GetVertexCount());
        IndexBuffer->Indices.Free();
        ClassicArchive_OnReadFailure();
    }
}

void CPlugVisualIndexed::Reset(bool freeStorage)
{
    Super::Reset(freeStorage);
    if (!IndexBuffer)
        return;
    if (freeStorage)
        IndexBuffer->Indices.Free();
    else
        IndexBuffer->Indices.Clear();
    IndexBuffer->MarkDirty();
}

void CPlugVisualIndexed::ReorderVertices(u32 count, const SPlugVisualVertexRemap* items)
{
    // The old count has to be read before the base class changes it. items is looked up here by
    // old vertex number, so it needs an entry for each old vertex that is indexed, even when count
    // is smaller; an index beyond the old vertices stays as it is.
    const u32 old = GetVertexCount();
    Super::ReorderVertices(count, items);
    if (!IndexBuffer)
        return;
    for (u16& index : IndexBuffer->Indices)
        if (index < old)
            index = items[index].NewIndex;
}

bool CPlugVisualIndexed::HasVertices() const
{
    return Super::HasVertices() && GetIndexCount() > 0;
}

void CPlugVisualIndexed::SetStreamBits(u32 value)
{
    Super::SetStreamBits(value);
    // The index buffer receives the low eight bits only: 0x123 arrives as 0x23.
    if (IndexBuffer)
        IndexBuffer->SetVisualBits(u8(value));
}

void CPlugVisualIndexed::AppendIndicesFrom(CPlugVisualIndexed* other, u32 at, u16 base)
{
    // A source without a buffer adds nothing, while a missing buffer on this side is created
    // first.
    if (!other->IndexBuffer || !EnsureIndexBuffer())
        return;
    IndexBuffer->CopyIndices(other->IndexBuffer->Indices.Items, other->IndexBuffer->GetIndexCount(), at, base);
}

CPlugVisual* CPlugVisualIndexed::CreateCopy(u32 streamCount)
{
    // Only a visual without vertex records of its own can be copied this way.
    if (Vertices.Count != 0)
        return nullptr;
    // The index buffer is held aside: the copy shares it rather than a copy
    // of it, and the copy's indices are not checked before it has its streams.
    CPlugIndexBuffer* held = IndexBuffer;
    IndexBuffer = nullptr;
    CPlugVisual* copy = Super::CreateCopy(streamCount);
    // The buffer is put back before the result is tested, so a failed copy does not cost this
    // visual its indices.
    IndexBuffer = held;
    if (!copy)
        return nullptr;
    CPlugVisualIndexed* indexed = static_cast<CPlugVisualIndexed*>(copy);
    MwNod_SetTypedRef(indexed->IndexBuffer, IndexBuffer);
    return copy;
}

namespace
{

// The element of a layer as four floats (missing ones 0).
void ReadLayerElement(const SPlugVisualTexCoordLayer& layer, u32 i, f32 out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.f;
    if (!layer.Data || i >= layer.Count)
        return;
    std::memcpy(out, layer.Data + size_t(i) * layer.GetElementSize(), layer.GetElementSize());
}

// Running totals for one group of welded vertices, kept at the representative's number. A Count of
// 0 means that nothing was merged into that vertex.
struct SWeldSum
{
    GmVec3 Position = {0.f, 0.f, 0.f};
    GmVec3 Normal = {0.f, 0.f, 0.f};
    f32 Red = 0.f, Green = 0.f, Blue = 0.f;
    f32 Uv[PlugVisual_MaxTexCoordLayers][3] = {};
    // How many third components were non-zero, since only those take part in that average.
    u32 Ws[PlugVisual_MaxTexCoordLayers] = {};
    u32 Count = 0;
};

} // namespace

bool CPlugVisualIndexed::CanWeld(f32 maxDistance, f32 maxAngle, f32 maxColour, f32 maxUv, u32 a, u32 b)
{
    SPlugVertex3D& va = Vertices[a];
    SPlugVertex3D& vb = Vertices[b];
    if ((va.Position - vb.Position).LengthSq() > maxDistance * maxDistance + 1e-5f)
        return false;
    if (UsesVertexNormal())
    {
        // maxAngle is a fraction of a half turn: 0.5 allows 90 degrees. Two short normals have no
        // direction to compare and do not prevent a weld.
        const bool shortA = va.Normal.LengthSq() < 1e-10f, shortB = vb.Normal.LengthSq() < 1e-10f;
        // A weld keeps a usable normal: the short one takes the other's.
        if (shortA && !shortB)
            va.Normal = vb.Normal;
        else if (shortB && !shortA)
            vb.Normal = va.Normal;
        else if (!shortA && GmVec3::AngleBetween(va.Normal, vb.Normal) > maxAngle * 3.14159265358979f + 1e-5f)
            return false;
    }
    if (UsesVertexColor())
    {
        const f32 dr = va.Color.x - vb.Color.x, dg = va.Color.y - vb.Color.y, db = va.Color.z - vb.Color.z,
                  da = va.Color.w - vb.Color.w;
        // The limit is scaled to the largest squared difference of four components between 0 and
        // 1, which is 4, so maxColour = 1 accepts any two such colours.
        if (dr * dr + dg * dg + db * db + da * da > 4.f * maxColour + 1e-5f)
            return false;
    }
    for (const SPlugVisualTexCoordLayer& layer : Layers)
    {
        f32 ea[4], eb[4];
        ReadLayerElement(layer, a, ea);
        ReadLayerElement(layer, b, eb);
        f32 distance = (ea[0] - eb[0]) * (ea[0] - eb[0]) + (ea[1] - eb[1]) * (ea[1] - eb[1]);
        // If exactly one third component is zero it counts as unset and is not compared, which
        // agrees with the averaging in WeldVertices.
        if (layer.Kind > 0 && !((ea[2] == 0.f) != (eb[2] == 0.f)))
            distance += (ea[2] - eb[2]) * (ea[2] - eb[2]);
        if (maxUv * maxUv + 1e-5f < distance)
            return false;
    }
    return true;
}

// Merges vertices that CanWeld accepts and returns how many disappeared. It works on the visual's
// own records, so a visual with streams is left alone.
u32 CPlugVisualIndexed::WeldVertices(f32 maxDistance, f32 maxAngle, f32 maxColour, f32 maxUv, bool keepTangentFrames)
{
    const u32 n = Vertices.Count;
    if (StreamCount || n < 2)
        return 0;
    struct SKey
    {
        f32 X;
        u32 Index;
    };
    std::vector<SKey> order(n);
    for (u32 i = 0; i < n; i++)
        order[i] = {Vertices[i].Position.x, i};
    // Sorted by x, the candidates for a vertex follow it directly, and the search can stop at the
    // first one too far away in x instead of testing all pairs.
    Classic_SortStridedKeys(order.data(), n, sizeof(SKey), 0, nullptr);

    // Tangent frames: summed texture gradients per vertex.
    std::vector<GmVec3> frameU, frameV;
    // The gradients need two floats per element, hence Kind 0 for the first layer.
    const bool frames = keepTangentFrames && Layers.Count && Layers[0].Kind == 0 && Layers[0].Data &&
                        (TangentsU.Count || TangentsV.Count);
    if (frames)
    {
        frameU.assign(n, {0.f, 0.f, 0.f});
        frameV.assign(n, {0.f, 0.f, 0.f});
        const GmVec2* uv = reinterpret_cast<const GmVec2*>(Layers[0].Data);
        const CFastBuffer<u16>* indices = GetIndexArray();
        for (u32 t = 0; indices && t + 2 < indices->Count; t += 3)
        {
            const u16* k = indices->Items + t;
            // A triangle pointing outside the vertices or the layer is left out, as its corners
            // could not be read.
            if (k[0] >= n || k[1] >= n || k[2] >= n || k[0] >= Layers[0].Count || k[1] >= Layers[0].Count ||
                k[2] >= Layers[0].Count)
                continue;
            GmTri2_Gradients g = {{&Vertices[k[0]].Position, &Vertices[k[1]].Position, &Vertices[k[2]].Position},
                                  {&uv[k[0]], &uv[k[1]], &uv[k[2]]}, {}, {}};
            if (!GmTri2_ComputeGradients(g, nullptr))
                continue;
            for (u32 j = 0; j < 3; j++)
            {
                frameU[k[j]] = frameU[k[j]] + g.dAdu;
                frameV[k[j]] = frameV[k[j]] + g.dAdv;
            }
        }
        for (u32 i = 0; i < n; i++)
        {
            frameU[i].Normalize();
            frameV[i].Normalize();
        }
    }

    // The representative of each merged vertex, 0xFFFFFFFF for a kept one. Merged vertices are
    // skipped as representatives and as candidates, and candidates come later in the sorted order,
    // so a representative is never merged itself and one lookup is enough.
    std::vector<u32> mergedInto(n, 0xFFFFFFFFu);
    std::vector<SWeldSum> sums(n);
    auto addTo = [&](SWeldSum& sum, u32 v) {
        sum.Position = sum.Position + Vertices[v].Position;
        sum.Normal = sum.Normal + Vertices[v].Normal;
        sum.Red += Vertices[v].Color.x;
        sum.Green += Vertices[v].Color.y;
        sum.Blue += Vertices[v].Color.z;
        for (u32 l = 0; l < Layers.Count; l++)
        {
            f32 e[4];
            ReadLayerElement(Layers[l], v, e);
            for (u32 c = 0; c < 3; c++)
                sum.Uv[l][c] += e[c];
            if (e[2] != 0.f)
                sum.Ws[l]++;
        }
        sum.Count++;
    };
    u32 merged = 0;
    for (u32 a = 0; a < n; a++)
    {
        const u32 va = order[a].Index;
        if (mergedInto[va] != 0xFFFFFFFFu)
            continue;
        // The comparison is strict, so a maxDistance of 0 welds nothing, even at equal positions.
        // Candidates are compared with the representative's own position, not with the group's
        // mean, because positions are written only after the search.
        for (u32 j = a + 1; j < n && order[j].X - order[a].X < maxDistance; j++)
        {
            const u32 vj = order[j].Index;
            if (mergedInto[vj] != 0xFFFFFFFFu || !CanWeld(maxDistance, maxAngle, maxColour, maxUv, va, vj))
                continue;
            // Vertices whose texture directions are perpendicular or opposed stay apart, as on a
            // mirrored seam, where one tangent could not serve both sides.
            if (frames && (GmVec3_Dot(frameU[va], frameU[vj]) <= 0.f || GmVec3_Dot(frameV[va], frameV[vj]) <= 0.f))
                continue;
            // The representative enters its own sum with its first partner, so untouched vertices
            // keep a Count of 0 and their exact values.
            if (sums[va].Count == 0)
                addTo(sums[va], va);
            addTo(sums[va], vj);
            mergedInto[vj] = va;
            merged++;
        }
    }
    if (merged == 0)
        return 0;
    for (u32 v = 0; v < n; v++)
    {
        const SWeldSum& sum = sums[v];
        if (sum.Count == 0)
            continue;
        const f32 scale = 1.f / f32(sum.Count);
        SPlugVertex3D& out = Vertices[v];
        out.Position = sum.Position * scale;
        out.Color.x = sum.Red * scale;
        out.Color.y = sum.Green * scale;
        out.Color.z = sum.Blue * scale;
        // The sum needs no division, since normalising removes the length. Alpha is not summed and
        // stays that of the representative.
        out.Normal = sum.Normal;
        out.Normal.Normalize();
        for (u32 l = 0; l < Layers.Count; l++)
        {
            SPlugVisualTexCoordLayer& layer = Layers[l];
            if (!layer.Data || v >= layer.Count)
                continue;
            f32* e = reinterpret_cast<f32*>(layer.Data + size_t(v) * layer.GetElementSize());
            e[0] = sum.Uv[l][0] * scale;
            e[1] = sum.Uv[l][1] * scale;
            // Third components 0, 2 and 4 give 6 / 2 = 3, not 2. If all are zero the value is left
            // alone.
            if (layer.Kind > 0 && sum.Ws[l])
                e[2] = sum.Uv[l][2] / f32(sum.Ws[l]);
        }
    }
    // The kept vertices in their order; a merged one goes where its
    // representative goes.
    std::vector<SPlugVisualVertexRemap> remap(n, SPlugVisualVertexRemap{0, 0});
    // One array holds two tables: NewIndex is found by old number, Source by new number. If vertex
    // 2 of four merges into 0, the kept 0, 1 and 3 become 0, 1 and 2, the sources are 0, 1 and 3,
    // and old vertex 2 gets new index 0.
    u32 next = 0;
    for (u32 v = 0; v < n; v++)
        if (mergedInto[v] == 0xFFFFFFFFu)
        {
            remap[v].NewIndex = u16(next);
            remap[next].Source = v;
            next++;
        }
    // This needs a second pass: representatives are chosen by x, so one may have a higher number
    // than a vertex merged into it and would not have its new index yet.
    for (u32 v = 0; v < n; v++)
        if (mergedInto[v] != 0xFFFFFFFFu)
            remap[v].NewIndex = remap[mergedInto[v]].NewIndex;
    // The virtual call moves the vertex data and also renumbers the triangles, so those that used
    // a merged vertex now use its representative.
    ReorderVertices(next, remap.data());
    return merged;
}

MW_DEFINE_NO_MEMBERS(CPlugVisualIndexed);
