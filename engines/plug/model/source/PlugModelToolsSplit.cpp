#include "PlugModelTools.h"

#include "ClassicProfiler.h"
#include "PlugModelLodMesh.h"
#include "PlugModelTupleChains.h"
#include "PlugParallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Cutting a mesh into parts. Every split selects polygons, sprites and lines
// and hands the selection to MeshExtractSubMesh, which builds a compact mesh
// holding only what the selection references.

namespace
{

constexpr u32 MaxJointBuckets = 64;

// Per sprite flag bit, the per-sprite list it enables.
template <class M, class F>
void VisitSpriteArrays(M& mesh, F&& f)
{
    f(PlugMeshSprite_IsMaterialIndex, mesh.SpriteMaterialIndices);
    f(PlugMeshSprite_IsDiameter, mesh.SpriteDiameters);
    f(PlugMeshSprite_IsColor, mesh.SpriteColors);
    f(PlugMeshSprite_IsRotAngle, mesh.SpriteRotAngles);
    f(PlugMeshSprite_IsXYRatio, mesh.SpriteXYRatios);
    f(PlugMeshSprite_IsTextureAtlas, mesh.SpriteAtlasIndices);
    f(PlugMeshSprite_IsTextureSubId, mesh.SpriteTextureSubIds);
}

// Old-to-new numbering of one channel's values, in order of first use.
struct SValueRenumbering
{
    CFastBuffer<u32> OldToNew;
    CFastBuffer<u32> NewToOld;

    void Start(u32 oldCount)
    {
        OldToNew.SetCount(oldCount);
        OldToNew.Fill(PlugMesh_NoValue);
    }
    // Every value unnumbered again, in the time of the values numbered.
    void Reset()
    {
        for (u32 old : NewToOld)
            OldToNew[old] = PlugMesh_NoValue;
        NewToOld.Clear();
    }
    u32 Use(u32 old)
    {
        if (old >= OldToNew.Count)
            return PlugMesh_NoValue;
        if (OldToNew[old] == PlugMesh_NoValue)
        {
            OldToNew[old] = NewToOld.Count;
            NewToOld.Add(old);
        }
        return OldToNew[old];
    }
};

void CopyVertices(const CPlugModelMesh& source, CPlugModelMesh& part, const CFastBuffer<u32>& newToOld)
{
    const u32 n = newToOld.Count;
    const u32 oldCount = source.GetVertexCount();
    const u32 frames = source.GetFrameCount();
    const u32 joints = source.VertexInfluenceCount;
    const u32 weights = source.GetWeightsPerVertex();
    part.Positions.SetCount(n);
    part.FramePositions.SetCount(n * frames);
    part.VertexJoints.SetCount(n * joints);
    part.VertexWeights.SetCount(n * weights);
    for (u32 j = 0; j < n; j++)
    {
        const u32 old = newToOld[j];
        part.Positions[j] = source.Positions[old];
        for (u32 f = 0; f < frames; f++)
            part.FramePositions[f * n + j] = source.FramePositions[f * oldCount + old];
        for (u32 k = 0; k < joints; k++)
            part.VertexJoints[j * joints + k] = source.VertexJoints[old * joints + k];
        for (u32 k = 0; k < weights; k++)
            part.VertexWeights[j * weights + k] = source.VertexWeights[old * weights + k];
    }
    for (u32 a = 0; a < source.VertexAttributes.Count; a++)
    {
        const SPlugModelMeshVertexAttribute& from = source.VertexAttributes[a];
        SPlugModelMeshVertexAttribute& to = part.VertexAttributes[a];
        const u32 size = from.BytesPerVertex;
        to.Bytes.SetCount(n * size);
        for (u32 j = 0; j < n && size; j++)
        {
            const u64 at = u64(newToOld[j]) * size;
            if (at + size <= from.Bytes.Count)
                std::memcpy(to.Bytes.Items + u64(j) * size, from.Bytes.Items + at, size);
            else
                std::memset(to.Bytes.Items + u64(j) * size, 0, size);
        }
    }
}

// The format, the slots, the joint names, the attribute records and one empty
// target per source target.
void CopyFormat(const CPlugModelMesh& source, CPlugModelMesh& part)
{
    part.Id = source.Id;
    part.VertexInfluenceCount = source.VertexInfluenceCount;
    part.PolyFormat = source.PolyFormat;
    part.PolyFormat.Flags &= ~(PlugMeshPoly_IsMaterialIndex | PlugMeshPoly_IsSmoothingGroup);
    part.SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, source.HasPolyFlag(PlugMeshPoly_IsMaterialIndex));
    part.SetPolyListFlag(PlugMeshPoly_IsSmoothingGroup, source.HasPolyFlag(PlugMeshPoly_IsSmoothingGroup));
    part.SpriteFormat = source.SpriteFormat;
    part.FlagsWord = source.FlagsWord;
    part.MaterialSlots = source.MaterialSlots;
    if (source.VertexInfluenceCount)
        part.JointNames = source.JointNames;
    part.SetVertexAttributeCount(source.VertexAttributes.Count);
    for (u32 a = 0; a < source.VertexAttributes.Count; a++)
    {
        part.VertexAttributes[a].Id = source.VertexAttributes[a].Id;
        part.VertexAttributes[a].Kind = source.VertexAttributes[a].Kind;
        part.VertexAttributes[a].BytesPerVertex = source.VertexAttributes[a].BytesPerVertex;
    }
    part.SetMorphCount(source.Morphs.Count);
    for (u32 m = 0; m < source.Morphs.Count; m++)
    {
        part.Morphs[m].Id = source.Morphs[m].Id;
        part.Morphs[m].MeshId = source.Morphs[m].MeshId;
    }
}

u32 MaterialOfPolygon(const CPlugModelMesh& mesh, u32 p)
{
    return mesh.HasPolyFlag(PlugMeshPoly_IsMaterialIndex) ? mesh.PolyMaterialIndices[p] : 0u;
}

u32 MaterialOfSprite(const CPlugModelMesh& mesh, u32 s)
{
    return (mesh.SpriteFormat.Flags & PlugMeshSprite_IsMaterialIndex) && s < mesh.SpriteMaterialIndices.Count
               ? mesh.SpriteMaterialIndices[s]
               : 0u;
}

CPlugModelMesh* KeepReference(CPlugModelMesh* mesh)
{
    mesh->AddRef();
    return mesh;
}

void ReleaseAll(CFastBuffer<CPlugModelMesh*>* out)
{
    for (CPlugModelMesh* mesh : *out)
        mesh->Release();
    out->Clear();
}

// A new part owned by the list.
void AppendPart(CFastBuffer<CPlugModelMesh*>* out, CPlugModelMesh* part)
{
    part->AddRef();
    out->Add(part);
}

// The part keeps only the flagged joints, in their old order.
void KeepJoints(CPlugModelMesh& part, const CFastBuffer<u8>& used)
{
    CFastBuffer<u32> oldToNew;
    oldToNew.SetCount(used.Count);
    CFastBuffer<CMwId> names;
    for (u32 j = 0; j < used.Count; j++)
    {
        oldToNew[j] = used[j] ? names.Count : 0u;
        if (used[j])
            names.Add(j < part.JointNames.Count ? part.JointNames[j] : CMwId());
    }
    for (u32& joint : part.VertexJoints)
        if (joint < oldToNew.Count)
            joint = oldToNew[joint];
    part.JointNames.MoveFrom(names);
}

s32 CellKey(f32 p, f32 origin, f32 size)
{
    if (!(std::fabs(size) > 1e-5f))
        return 0;
    return PlugModelTools_FloorToInt(f64((p - origin) / size));
}

struct SGridCell
{
    CFastBuffer<u32> Polygons, Sprites, Lines;
    s32 Key[3];
};

u32 FindOrAddCell(CFastBuffer<SGridCell>& cells, const GmVec3& p, const GmVec3& origin, const GmVec3& size)
{
    const s32 key[3] = {CellKey(p.x, origin.x, size.x), CellKey(p.y, origin.y, size.y),
                        CellKey(p.z, origin.z, size.z)};
    for (u32 i = 0; i < cells.Count; i++)
        if (cells[i].Key[0] == key[0] && cells[i].Key[1] == key[1] && cells[i].Key[2] == key[2])
            return i;
    // A reused slot keeps what it last held.
    SGridCell* cell = cells.AddSlot();
    cell->Polygons.Clear();
    cell->Sprites.Clear();
    cell->Lines.Clear();
    std::memcpy(cell->Key, key, sizeof(key));
    return cells.Count - 1;
}

GmVec3 VertexAt(const CPlugModelMesh& mesh, u32 v)
{
    return v < mesh.Positions.Count ? mesh.Positions[v] : GmVec3{0.f, 0.f, 0.f};
}

} // namespace

namespace
{

// Per channel, the numbering of the values a part takes. Sized to the whole
// mesh once; each part then resets only the values it numbered, so that cutting
// a large mesh into many parts stays linear.
//
// A channel whose corners are those of the Position channel, over a store of as
// many values, numbers exactly as Position does (a uniquely indexed mesh has
// only such channels): it takes Position's numbering instead of one of its own.
struct SPartNumbering
{
    SValueRenumbering Channels[PlugMeshChannel_Count];
    bool AsPosition[PlugMeshChannel_Count] = {};

    explicit SPartNumbering(const CPlugModelMesh& mesh)
    {
        for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        {
            if (!mesh.HasChannel(c))
                continue;
            AsPosition[c] = c != PlugMeshChannel_Position && mesh.HasChannel(PlugMeshChannel_Position) &&
                            CornersAsPosition(mesh, c);
            if (!AsPosition[c])
                Channels[c].Start(mesh.GetChannelValueCount(c));
        }
    }
    void Reset()
    {
        for (SValueRenumbering& channel : Channels)
            channel.Reset();
    }

    static bool CornersAsPosition(const CPlugModelMesh& mesh, u32 c)
    {
        if (mesh.GetChannelValueCount(c) != mesh.GetChannelValueCount(PlugMeshChannel_Position))
            return false;
        for (const SPlugModelMeshBlock& block : mesh.Blocks)
        {
            const CFastBuffer<u32>& corners = block.Channels[c];
            const CFastBuffer<u32>& positions = block.Channels[PlugMeshChannel_Position];
            if (corners.Count != positions.Count ||
                (corners.Count && std::memcmp(corners.Items, positions.Items, 4 * u64(corners.Count)) != 0))
                return false;
        }
        return true;
    }
};

// The part of the selection; the numbering is found unnumbered and left so.
CPlugModelMesh* ExtractPart(const CPlugModelMesh* mesh, const CFastBuffer<u32>& polygons,
                            const CFastBuffer<u32>& sprites, const CFastBuffer<u32>& lines,
                            CFastBuffer<u32>* keptOldSlots, SPartNumbering& partNumbering)
{
    CPlugModelMesh* part = new CPlugModelMesh();
    CopyFormat(*mesh, *part);
    u32 channels[PlugMeshChannel_Count];
    u32 channelCount = 0;
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        if (mesh->HasChannel(c))
            channels[channelCount++] = c;
    SValueRenumbering* numbering = partNumbering.Channels;

    // A part of a one-block mesh takes all its polygons at once.
    const bool oneCornerCount = mesh->Blocks.Count == 1;
    if (oneCornerCount && polygons.Count)
        part->AddPolygons(polygons.Count, mesh->Blocks[0].CornerCount);
    for (u32 q = 0; q < polygons.Count; q++)
    {
        const u32 p = polygons[q];
        const u32 n = mesh->GetPolygonCornerCount(p);
        if (!oneCornerCount)
            part->AddPolygon(n);
        for (u32 i = 0; i < channelCount; i++)
        {
            const u32 c = channels[i];
            if (partNumbering.AsPosition[c])
                continue;
            u32* to = part->GetPolygonCorners(q, c);
            const u32* from = mesh->GetPolygonCorners(p, c);
            for (u32 k = 0; k < n; k++)
                to[k] = numbering[c].Use(from[k]);
        }
        if (mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex))
            part->SetPolygonMaterialIndex(q, mesh->PolyMaterialIndices[p]);
        if (mesh->HasPolyFlag(PlugMeshPoly_IsSmoothingGroup))
            part->SetPolygonSmoothingGroup(q, mesh->PolySmoothingGroups[p]);
    }
    // A channel numbered as Position takes its corners whole.
    for (u32 i = 0; i < channelCount; i++)
        if (partNumbering.AsPosition[channels[i]])
            for (SPlugModelMeshBlock& block : part->Blocks)
            {
                const CFastBuffer<u32>& positions = block.Channels[PlugMeshChannel_Position];
                if (positions.Count)
                    std::memcpy(block.Channels[channels[i]].Items, positions.Items, 4 * u64(positions.Count));
            }
    SValueRenumbering& vertices = numbering[PlugMeshChannel_Position];
    // Sprites and lines number positions only.
    const u32 cornerVertices = vertices.NewToOld.Count;
    part->SetSpriteCount(sprites.Count);
    for (u32 i = 0; i < sprites.Count; i++)
    {
        const u32 s = sprites[i];
        part->SpriteVertices[i] = vertices.Use(mesh->SpriteVertices[s]);
        VisitSpriteArrays(*part, [&](u32 bit, auto& list) {
            VisitSpriteArrays(*mesh, [&](u32 fromBit, const auto& from) {
                if constexpr (std::is_same_v<std::decay_t<decltype(list)>, std::decay_t<decltype(from)>>)
                    if (bit == fromBit && (part->SpriteFormat.Flags & bit) && s < from.Count)
                        list[i] = from[s];
            });
        });
    }
    part->SetLineCount(lines.Count);
    for (u32 i = 0; i < lines.Count; i++)
    {
        const u32 l = lines[i];
        part->Lines[i] = {vertices.Use(mesh->Lines[l].Vertex0), vertices.Use(mesh->Lines[l].Vertex1)};
        if (l < mesh->LineRecords.Count)
            part->LineRecords[i] = mesh->LineRecords[l];
    }

    for (u32 m = 0; m < mesh->Morphs.Count; m++)
    {
        const SPlugModelMeshMorph& from = mesh->Morphs[m];
        for (u32 e = 0; e < from.Vertices.Count && e < from.Positions.Count; e++)
        {
            const u32 v = from.Vertices[e];
            if (v < vertices.OldToNew.Count && vertices.OldToNew[v] != PlugMesh_NoValue)
            {
                part->Morphs[m].Vertices.Add(vertices.OldToNew[v]);
                part->Morphs[m].Positions.Add(from.Positions[e]);
            }
        }
    }
    CopyVertices(*mesh, *part, vertices.NewToOld);
    for (u32 i = 1; i < channelCount; i++)
    {
        const u32 c = channels[i];
        const bool asPosition = partNumbering.AsPosition[c];
        const u32* newToOld = asPosition ? vertices.NewToOld.Items : numbering[c].NewToOld.Items;
        const u32 count = asPosition ? cornerVertices : numbering[c].NewToOld.Count;
        PlugModelMesh_VisitStore(*part, c, [&](auto& store) {
            PlugModelMesh_VisitStore(const_cast<CPlugModelMesh&>(*mesh), c, [&](const auto& from) {
                if constexpr (std::is_same_v<std::decay_t<decltype(store)>, std::decay_t<decltype(from)>>)
                {
                    store.SetCount(count);
                    for (u32 j = 0; j < count; j++)
                        store[j] = from[newToOld[j]];
                }
            });
        });
    }
    partNumbering.Reset();
    CPlugModelTools::MeshOptimizeMaterialCount(part, keptOldSlots);
    return part;
}

// Whether every corner tuple of the mesh is its position's: every present
// channel numbered as Position is, every corner on a position.
bool TuplesArePositions(const CPlugModelMesh& mesh, const SPartNumbering& numbering, u32 strays)
{
    if (strays || !mesh.HasChannel(PlugMeshChannel_Position))
        return false;
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        if (c != PlugMeshChannel_Position && mesh.HasChannel(c) && !numbering.AsPosition[c])
            return false;
    return true;
}

// The walk of the split by indexation for such a mesh: a tuple is new to the
// piece being collected when its position is, and a position is marked with
// the number of the last piece that brought it, so that a new piece forgets
// the last one's at no cost.
void WalkPiecesByPosition(const CPlugModelMesh& mesh, u32 maxIndexation, CFastBuffer<u32>& ends)
{
    CFastBuffer<u32> broughtBy;
    broughtBy.SetCount(mesh.GetVertexCount());
    broughtBy.Fill(PlugMesh_NoValue);
    u32 piece = 0, count = 0, collected = 0;
    for (u32 p = 0; p < mesh.GetPolyCount(); p++)
    {
        const u32 n = mesh.GetPolygonCornerCount(p);
        const u32* corners = mesh.GetPolygonCorners(p, PlugMeshChannel_Position);
        bool restarted = false;
        for (u32 k = 0; k < n; k++)
        {
            if (broughtBy[corners[k]] == piece)
                continue;
            broughtBy[corners[k]] = piece;
            // As the walk by tuples: the polygon that brings the last allowed
            // position starts the next piece.
            if (count++ + 1 >= maxIndexation && !restarted && collected)
            {
                ends.Add(p);
                collected = 0;
                piece++;
                count = 0;
                restarted = true;
                k = u32(-1);
            }
        }
        collected++;
    }
    ends.Add(mesh.GetPolyCount());
}

// The walk of the split by indexation: where each piece's polygons end. A
// piece is a run of consecutive polygons whose corners bring fewer than
// maxIndexation distinct tuples of values (the present channels' values and
// their number). *strays counts the corners beyond the positions. False when
// the tuple look-up could not be had.
bool WalkPieces(const CPlugModelMesh& mesh, const SPartNumbering& numbering, u32 maxIndexation,
                CFastBuffer<u32>& ends, u32* strays)
{
    const u32 vertices = mesh.GetVertexCount();
    *strays = 0;
    for (const SPlugModelMeshBlock& block : mesh.Blocks)
        for (u32 value : block.Channels[PlugMeshChannel_Position])
            *strays += value >= vertices ? 1u : 0u;
    if (TuplesArePositions(mesh, numbering, *strays))
    {
        WalkPiecesByPosition(mesh, maxIndexation, ends);
        return true;
    }
    u32 channels[PlugMeshChannel_Count];
    u32 channelCount = 0;
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        if (mesh.HasChannel(c))
            channels[channelCount++] = c;
    const u32 words = channelCount + 1;
    // The corner tuples of the piece being collected.
    SPlugModelTupleChains seen;
    if (!seen.Start(words, vertices, *strays))
        return false;
    u32 collected = 0;
    u32 tuple[PlugMeshChannel_Count + 1];
    for (u32 p = 0; p < mesh.GetPolyCount(); p++)
    {
        const u32 n = mesh.GetPolygonCornerCount(p);
        bool restarted = false;
        for (u32 k = 0; k < n; k++)
        {
            for (u32 i = 0; i < channelCount; i++)
                tuple[i] = mesh.GetPolygonCorners(p, channels[i])[k];
            tuple[channelCount] = channelCount;
            const u32 tupleCount = seen.GetCount();
            if (seen.FindOrAdd(tuple) < tupleCount)
                continue;
            // A polygon that brings the last allowed tuple starts the next piece
            // (a lone polygon never can, so the walk always moves on).
            if (tupleCount + 1 >= maxIndexation && !restarted && collected)
            {
                ends.Add(p);
                collected = 0;
                seen.Clear();
                restarted = true;
                k = u32(-1);
            }
        }
        collected++;
    }
    ends.Add(mesh.GetPolyCount());
    return true;
}

// Whether the per-polygon list is off or holds one value for all polygons.
bool SameForAllPolygons(const CPlugModelMesh& mesh, u32 flag, const CFastBuffer<u32>& values)
{
    if (!mesh.HasPolyFlag(flag) || values.Count < 2)
        return true;
    return std::all_of(values.Items + 1, values.Items + values.Count, [&](u32 v) { return v == values[0]; });
}

// Whether every piece of the mesh is a triangle piece that the vertex-cache
// order takes, with nothing that order moves but what the piece's polygon
// order gives: one block of triangles, every present channel numbered as
// Position is, every corner on a position, no morph target. Then a piece
// ordered for the cache is the piece of its triangles taken in that order.
// The cache order moves corners only, and a polygon's material and smoothing
// group stay in its place: they must be the same for all polygons.
bool PiecesOrderByPolygons(const CPlugModelMesh& mesh, const SPartNumbering& numbering, u32 strays)
{
    if (mesh.Blocks.Count != 1 || mesh.Blocks[0].CornerCount != 3 || mesh.Morphs.Count ||
        !TuplesArePositions(mesh, numbering, strays))
        return false;
    return SameForAllPolygons(mesh, PlugMeshPoly_IsMaterialIndex, mesh.PolyMaterialIndices) &&
           SameForAllPolygons(mesh, PlugMeshPoly_IsSmoothingGroup, mesh.PolySmoothingGroups);
}

// What ordering one piece works in: the numbering of its positions, their
// indices, the cache order's own memory and the order found. It is sized and
// freed on the calling thread (ReserveFor, FreeWork), so that a helper thread
// that orders a piece takes no memory of its own.
struct SPieceOrder
{
    u32 Begin = 0, End = 0; // the piece's triangles
    u32 Low = 0, Span = 0;  // the positions they use lie in [Low, Low + Span)
    SValueRenumbering Numbering;
    CFastBuffer<u32> Indices;
    SPlugVertexCacheWork Cache;
    CFastBuffer<u32> Order;

    // The piece's positions are numbered over the span they lie in, not over
    // the whole mesh: every thread holds such a look-up at once, and the pieces
    // of most meshes lie in narrow spans.
    void ReserveFor(const CPlugModelMesh& mesh, u32 begin, u32 end)
    {
        Begin = begin;
        End = end;
        const u32 triangles = end - begin;
        if (!triangles)
            return;
        const u32* corners = mesh.GetPolygonCorners(begin, PlugMeshChannel_Position);
        const auto [low, high] = std::minmax_element(corners, corners + 3 * triangles);
        Low = *low;
        Span = *high - *low + 1;
        const u32 vertices = std::min(Span, 3 * triangles);
        Numbering.OldToNew.ReserveExact(Span);
        Numbering.NewToOld.ReserveExact(vertices);
        Indices.ReserveExact(3 * triangles);
        Order.ReserveExact(triangles);
        CPlugModelTools::ReserveVertexCacheWork(&Cache, triangles, vertices);
    }

    // The cache order of the piece's triangles, as mesh polygon numbers. It
    // reads the mesh alone, so that pieces are ordered on several threads at
    // once.
    void Run(const CPlugModelMesh& mesh)
    {
        const u32 triangles = End - Begin;
        Order.SetCount(triangles);
        if (!triangles)
            return;
        const u32* corners = mesh.GetPolygonCorners(Begin, PlugMeshChannel_Position);
        Numbering.NewToOld.Clear();
        Numbering.Start(Span);
        Indices.SetCount(3 * triangles);
        for (u32 i = 0; i < 3 * triangles; i++)
            Indices[i] = Numbering.Use(corners[i] - Low);
        CPlugModelTools::OrderTrianglesForVertexCache(Indices.Items, triangles, Numbering.NewToOld.Count,
                                                      Order.Items, 32, &Cache);
        for (u32& t : Order)
            t += Begin;
    }

    // All but the order, before the pieces are cut.
    void FreeWork()
    {
        Numbering.OldToNew.Free();
        Numbering.NewToOld.Free();
        Indices.Free();
        Cache.Vertices.Free();
        Cache.Scores.Free();
        Cache.Lists.Free();
        Cache.Emitted.Free();
        Cache.Left.Free();
        Cache.Changed.Free();
        Cache.ChangedList.Free();
    }
};

} // namespace

CPlugModelMesh* CPlugModelTools::MeshExtractSubMesh(const CPlugModelMesh* mesh, const CFastBuffer<u32>& polygons,
                                                    const CFastBuffer<u32>& sprites, const CFastBuffer<u32>& lines,
                                                    CFastBuffer<u32>* keptOldSlots)
{
    SPartNumbering numbering(*mesh);
    return ExtractPart(mesh, polygons, sprites, lines, keptOldSlots, numbering);
}

CPlugModelMesh* CPlugModelTools::MeshExtractSubMeshByMaterials(const CPlugModelMesh* mesh,
                                                               const CFastBuffer<u32>* slots,
                                                               CFastBuffer<u32>* keptOldSlots)
{
    auto listed = [&](u32 slot) {
        for (u32 s : *slots)
            if (s == slot)
                return true;
        return false;
    };
    CFastBuffer<u32> polygons, sprites, lines;
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
        if (listed(MaterialOfPolygon(*mesh, p)))
            polygons.Add(p);
    for (u32 s = 0; s < mesh->GetSpriteCount(); s++)
        if (listed(MaterialOfSprite(*mesh, s)))
            sprites.Add(s);
    return MeshExtractSubMesh(mesh, polygons, sprites, lines, keptOldSlots);
}

void CPlugModelTools::MeshSplitByMaterial(CPlugModelMesh* mesh, CFastBuffer<CPlugModelMesh*>* out)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshSplitByMaterial");
    ReleaseAll(out);
    if (mesh->GetMaterialCount() < 2)
    {
        out->Add(KeepReference(mesh));
        return;
    }
    for (u32 slot = 0; slot < mesh->GetMaterialCount(); slot++)
    {
        CFastBuffer<u32> polygons, sprites, lines;
        for (u32 p = 0; p < mesh->GetPolyCount(); p++)
            if (MaterialOfPolygon(*mesh, p) == slot)
                polygons.Add(p);
        for (u32 s = 0; s < mesh->GetSpriteCount(); s++)
            if (MaterialOfSprite(*mesh, s) == slot)
                sprites.Add(s);
        if (slot == 0)
            for (u32 l = 0; l < mesh->Lines.Count; l++)
                lines.Add(l);
        CPlugModelMesh* part = MeshExtractSubMesh(mesh, polygons, sprites, lines, nullptr);
        AppendPart(out, part);
    }
}

void CPlugModelTools::MeshSplitByMaxIndexation(CPlugModelMesh* mesh, CFastBuffer<CPlugModelMesh*>* out,
                                               u32 maxIndexation)
{
    MeshSplitByMaxIndexationEach(mesh, maxIndexation, [out](CPlugModelMesh* piece) { out->Add(piece); });
}

bool CPlugModelTools::MeshSplitByMaxIndexationEach(CPlugModelMesh* mesh, u32 maxIndexation,
                                                   const std::function<void(CPlugModelMesh*)>& take,
                                                   bool orderForVertexCache, u32 threadCount)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshSplitByMaxIndexation");
    if (mesh->GetVertexCount() < maxIndexation || maxIndexation < 2)
    {
        if (orderForVertexCache)
            MeshOptmizeVertexCache(mesh);
        take(KeepReference(mesh));
        return true;
    }
    SPartNumbering numbering(*mesh);
    CFastBuffer<u32> ends;
    u32 strays = 0;
    if (!WalkPieces(*mesh, numbering, maxIndexation, ends, &strays))
        return false;
    CFastBuffer<u32> range, none;
    if (!orderForVertexCache || !PiecesOrderByPolygons(*mesh, numbering, strays))
    {
        for (u32 piece = 0; piece < ends.Count; piece++)
        {
            range.Clear();
            for (u32 p = piece ? ends[piece - 1] : 0u; p < ends[piece]; p++)
                range.Add(p);
            CPlugModelMesh* part = ExtractPart(mesh, range, none, none, nullptr, numbering);
            if (orderForVertexCache)
                MeshOptmizeVertexCache(part);
            take(KeepReference(part));
        }
        return true;
    }
    // The orders, the costly part, are found by batches of one piece per
    // thread; the pieces are then cut in those orders, on this thread and in
    // the pieces' order.
    const u32 threads = std::min(Plug_ThreadCount(threadCount), ends.Count);
    std::vector<SPieceOrder> orders(threads);
    for (u32 first = 0; first < ends.Count; first += threads)
    {
        const u32 count = std::min(threads, ends.Count - first);
        for (u32 i = 0; i < count; i++)
        {
            const u32 piece = first + i;
            orders[i].ReserveFor(*mesh, piece ? ends[piece - 1] : 0u, ends[piece]);
        }
        Plug_ParallelFor(count, 1, threads, [&](u32 begin, u32 end) {
            for (u32 i = begin; i < end; i++)
                orders[i].Run(*mesh);
        });
        for (u32 i = 0; i < count; i++)
            orders[i].FreeWork();
        for (u32 i = 0; i < count; i++)
        {
            take(KeepReference(ExtractPart(mesh, orders[i].Order, none, none, nullptr, numbering)));
            orders[i].Order.Free();
        }
    }
    return true;
}

void CPlugModelTools::MeshSplitByMaxJoints(CPlugModelMesh* mesh, CFastBuffer<CPlugModelMesh*>* out, u32 maxJoints)
{
    const u32 jointCount = mesh->JointNames.Count;
    const u32 influences = mesh->VertexInfluenceCount;
    if (influences == 0 || jointCount <= maxJoints)
    {
        out->Add(KeepReference(mesh));
        return;
    }
    struct SJointBucket
    {
        CFastBuffer<u32> Polygons;
        CFastBuffer<u8> Used;
        u32 Count = 0;
    };
    CFastBuffer<SJointBucket*> buckets;
    CFastBuffer<u32> joints;
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        joints.Clear();
        const u32 n = mesh->GetPolygonCornerCount(p);
        const u32* corners = mesh->GetPolygonCorners(p, PlugMeshChannel_Position);
        for (u32 k = 0; k < n; k++)
            for (u32 j = 0; j < influences && corners[k] < mesh->GetVertexCount(); j++)
            {
                const u32 joint = mesh->VertexJoints[corners[k] * influences + j];
                bool seen = joint >= jointCount;
                for (u32 other : joints)
                    seen = seen || other == joint;
                if (!seen)
                    joints.Add(joint);
            }
        u32 b = 0;
        for (; b < buckets.Count; b++)
        {
            u32 fresh = 0;
            for (u32 joint : joints)
                fresh += buckets[b]->Used[joint] ? 0u : 1u;
            if (fresh + buckets[b]->Count < maxJoints)
                break;
        }
        if (b == buckets.Count)
        {
            // Past the last bucket, polygons share it whatever their joints: a
            // part with too many joints is better than a part dropped.
            if (buckets.Count == MaxJointBuckets)
                b = MaxJointBuckets - 1;
            else
            {
                SJointBucket* bucket = new SJointBucket();
                bucket->Used.SetCount(jointCount);
                bucket->Used.Fill(0);
                buckets.Add(bucket);
            }
        }
        SJointBucket& bucket = *buckets[b];
        bucket.Polygons.Add(p);
        for (u32 joint : joints)
            if (!bucket.Used[joint])
            {
                bucket.Used[joint] = 1;
                bucket.Count++;
            }
    }
    CFastBuffer<u32> none;
    for (SJointBucket* bucket : buckets)
    {
        CPlugModelMesh* part = MeshExtractSubMesh(mesh, bucket->Polygons, none, none, nullptr);
        KeepJoints(*part, bucket->Used);
        AppendPart(out, part);
        delete bucket;
    }
}

void CPlugModelTools::MeshSplitByGrid(CPlugModelMesh* mesh, const GmIso4* location, const GmVec3* origin,
                                      const GmVec3* cellSize, CFastBuffer<CPlugModelMesh*>* out,
                                      CFastBuffer<SPlugMeshCellKey>* keys)
{
    ReleaseAll(out);
    if (cellSize->x == 0.f && cellSize->y == 0.f && cellSize->z == 0.f)
    {
        out->Add(KeepReference(mesh));
        return;
    }
    CFastBuffer<SGridCell> cells;
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        const u32 n = mesh->GetPolygonCornerCount(p);
        const u32* corners = mesh->GetPolygonCorners(p, PlugMeshChannel_Position);
        GmVec3 sum = {0.f, 0.f, 0.f};
        for (u32 k = 0; k < n; k++)
        {
            GmVec3 w = VertexAt(*mesh, corners[k]);
            GmVec3_TransformByIso4(w, *location);
            sum = sum + w;
        }
        cells[FindOrAddCell(cells, n ? sum * (1.f / f32(n)) : sum, *origin, *cellSize)].Polygons.Add(p);
    }
    for (u32 s = 0; s < mesh->GetSpriteCount(); s++)
        cells[FindOrAddCell(cells, VertexAt(*mesh, mesh->SpriteVertices[s]), *origin, *cellSize)].Sprites.Add(s);
    for (u32 l = 0; l < mesh->Lines.Count; l++)
    {
        const GmVec3 mean = (VertexAt(*mesh, mesh->Lines[l].Vertex0) + VertexAt(*mesh, mesh->Lines[l].Vertex1)) * 0.5f;
        cells[FindOrAddCell(cells, mean, *origin, *cellSize)].Lines.Add(l);
    }
    for (SGridCell& cell : cells)
    {
        if (cell.Polygons.Count || cell.Sprites.Count)
        {
            AppendPart(out, MeshExtractSubMesh(mesh, cell.Polygons, cell.Sprites, cell.Lines, nullptr));
            if (keys)
                keys->Add({cell.Key[0], cell.Key[1], cell.Key[2]});
        }
    }
}

void CPlugModelTools::LodMeshesSplitByGrid(const CPlugModelLodMesh* lod, const GmIso4* location,
                                           const GmVec3* origin, const GmVec3* cellSize,
                                           CFastBuffer<CPlugModelLodMesh*>* out)
{
    for (CPlugModelLodMesh* made : *out)
        made->Release();
    out->Clear();
    CFastBuffer<SPlugMeshCellKey> madeKeys;
    CFastBuffer<CPlugModelMesh*> parts;
    CFastBuffer<SPlugMeshCellKey> keys;
    for (u32 level = 0; level < lod->Levels.Count; level++)
    {
        const CPlugModelLodMesh_Level& from = lod->Levels[level];
        for (u32 k = 0; k < from.Meshes.Count; k++)
        {
            CMwNod* nod = from.Meshes[k];
            if (!nod || !nod->IsA(PlugClassId_ModelMesh))
                continue;
            keys.Clear();
            MeshSplitByGrid(static_cast<CPlugModelMesh*>(nod), location, origin, cellSize, &parts, &keys);
            for (u32 i = 0; i < parts.Count; i++)
            {
                const SPlugMeshCellKey key =
                    i < keys.Count ? keys[i] : SPlugMeshCellKey{0, 0, 0};
                u32 at = 0;
                while (at < madeKeys.Count && std::memcmp(&madeKeys[at], &key, sizeof(key)) != 0)
                    at++;
                if (at == madeKeys.Count)
                {
                    CPlugModelLodMesh* made = new CPlugModelLodMesh();
                    made->AddRef();
                    made->SetLevelCount(lod->Levels.Count);
                    for (u32 j = 0; j < lod->Levels.Count; j++)
                    {
                        made->SetLevelDistance(j, lod->Levels[j].Distance);
                        made->SetLevelMeshCount(j, lod->Levels[j].Meshes.Count);
                    }
                    out->Add(made);
                    madeKeys.Add(key);
                }
                (*out)[at]->SetLevelMesh(level, k, parts[i]);
            }
        }
    }
    ReleaseAll(&parts);
}
