#include "PlugModelTools.h"

#include "ClassicAssert.h"
#include "ClassicProfiler.h"
#include "FastRadixSort.h"
#include "MwNodRef.h"
#include "PlugModelPositionChunks.h"
#include "PlugModelThreads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr f32 Pi = 3.1415927f;

GmVec3 TransformPoint(const GmIso4& t, const GmVec3& p)
{
    GmVec3 out = p;
    GmVec3_TransformByIso4(out, t);
    return out;
}

GmVec3 RenormalizedOrKept(const GmVec3& v)
{
    GmVec3 out = v;
    out.Normalize();
    return out;
}

// Placements of boxes: t applied after the box's own.
void PlaceAfter(GmIso4& placement, const GmIso4& t)
{
    placement.PreMultiply(t);
}

// The channels a mesh has, in order.
u32 PresentChannels(const CPlugModelMesh& mesh, u32* channels)
{
    u32 n = 0;
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        if (mesh.HasChannel(c))
            channels[n++] = c;
    return n;
}

// Reverses the corner order of every polygon in every present channel.
void ReverseWinding(CPlugModelMesh& mesh)
{
    for (SPlugModelMeshBlock& block : mesh.Blocks)
    {
        const u32 n = block.CornerCount;
        if (n < 2)
            continue;
        for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        {
            if (!mesh.HasChannel(c))
                continue;
            CFastBuffer<u32>& list = block.Channels[c];
            for (u32 start = 0; start + n <= list.Count; start += n)
                std::reverse(list.Items + start, list.Items + start + n);
        }
    }
}

// Points of MeshTransform and MeshFixMirroredWinding.
void TransformPoints(CPlugModelMesh& mesh, const GmIso4& t)
{
    for (GmVec3& p : mesh.Positions)
        p = TransformPoint(t, p);
    for (GmVec3& p : mesh.Position1Values)
        p = TransformPoint(t, p);
    for (SPlugModelMeshMorph& morph : mesh.Morphs)
        for (GmVec3& p : morph.Positions)
            p = TransformPoint(t, p);
    for (GmVec3& p : mesh.FramePositions)
        p = TransformPoint(t, p);
    for (SPlugModelMeshSphere& sphere : mesh.Spheres)
        sphere.Centre = TransformPoint(t, sphere.Centre);
}

// Directions: by m, renormalised on request.
void TransformDirections(CPlugModelMesh& mesh, const GmMat3& m, bool renormalize)
{
    auto apply = [&](GmVec3& v) {
        v = m.Transform(v);
        if (renormalize)
            v.Normalize();
    };
    for (GmVec3& n : mesh.Normals)
        apply(n);
    for (GmVec3& n : mesh.Normal1Values)
        apply(n);
    for (SPlugModelMeshTangent& t : mesh.Tangents)
    {
        apply(t.U);
        apply(t.V);
    }
}

// NaN gives 0 and values beyond the s32 range saturate: true with the answer
// in out; false for a value that converts.
bool SaturateToInt(f64 f, s32* out)
{
    if (!(f == f))
        *out = 0;
    else if (f >= 2147483647.0)
        *out = 0x7FFFFFFF;
    else if (f <= -2147483648.0)
        *out = s32(-0x7FFFFFFF - 1);
    else
        return false;
    return true;
}

// Whether every corner of the channel is no value, below limit, or at least
// from (a corner a step cannot mend, left as it came).
[[maybe_unused]] bool CornersBelowOrLeft(const CPlugModelMesh& mesh, u32 channel, u32 limit, u32 from)
{
    for (u32 p = 0; p < mesh.GetPolyCount(); p++)
    {
        const u32* corners = mesh.GetPolygonCorners(p, channel);
        for (u32 k = 0; k < mesh.GetPolygonCornerCount(p); k++)
            if (corners[k] != PlugMesh_NoValue && corners[k] >= limit && corners[k] < from)
                return false;
    }
    return true;
}

// Whether every corner names a value of its channel's store, and every polygon
// and sprite a material slot (or none).
[[maybe_unused]] bool IndicesInRange(const CPlugModelMesh& mesh)
{
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        if (mesh.HasChannel(c) && !CornersBelowOrLeft(mesh, c, mesh.GetChannelValueCount(c), PlugMesh_NoValue))
            return false;
    const u32 slots = mesh.GetMaterialCount();
    const auto slotInRange = [slots](u32 slot) { return slot == PlugMesh_NoValue || slot < slots; };
    if (mesh.HasPolyFlag(PlugMeshPoly_IsMaterialIndex))
        for (u32 p = 0; p < mesh.GetPolyCount() && p < mesh.PolyMaterialIndices.Count; p++)
            if (!slotInRange(mesh.PolyMaterialIndices[p]))
                return false;
    if (mesh.SpriteFormat.Flags & PlugMeshSprite_IsMaterialIndex)
        for (u32 s = 0; s < mesh.SpriteMaterialIndices.Count; s++)
            if (!slotInRange(mesh.SpriteMaterialIndices[s]))
                return false;
    return true;
}

[[maybe_unused]] bool AllIndicesInRange(CPlugModelMesh* const* meshes, u32 count)
{
    for (u32 m = 0; m < count; m++)
        if (!IndicesInRange(*meshes[m]))
            return false;
    return true;
}

} // namespace

s32 PlugModelTools_FloorToInt(f64 f)
{
    s32 saturated;
    if (SaturateToInt(f, &saturated))
        return saturated;
    // The welds hash every coordinate through here: within the limits, the
    // truncation stepped down for negative fractions is the floor, without
    // the library's calls.
    const s64 truncated = s64(f);
    return s32(f < f64(truncated) ? truncated - 1 : truncated);
}

s32 PlugModelTools_RoundToInt(f64 f)
{
    s32 saturated;
    if (SaturateToInt(f, &saturated))
        return saturated;
    return s32(std::round(f));
}

u8 PlugModelTools_ColorByte(f32 v)
{
    return u8(u32(PlugModelTools_RoundToInt(f64(v * 255.f))));
}

GmMat3 PlugModelTools_NormalMatrix(const GmMat3& m)
{
    GmMat3 c;
    c.m00 = m.m11 * m.m22 - m.m12 * m.m21;
    c.m01 = m.m12 * m.m20 - m.m10 * m.m22;
    c.m02 = m.m10 * m.m21 - m.m11 * m.m20;
    c.m10 = m.m02 * m.m21 - m.m01 * m.m22;
    c.m11 = m.m00 * m.m22 - m.m02 * m.m20;
    c.m12 = m.m01 * m.m20 - m.m00 * m.m21;
    c.m20 = m.m01 * m.m12 - m.m02 * m.m11;
    c.m21 = m.m02 * m.m10 - m.m00 * m.m12;
    c.m22 = m.m00 * m.m11 - m.m01 * m.m10;
    // The inverse transpose is the cofactor matrix over the determinant: its
    // sign matters for a mirroring matrix, its size not (the result is
    // renormalised).
    if (m.Determinant() < 0.f)
        c.Scale(-1.f);
    return c;
}

// Triangulation.

void CPlugModelTools::MeshTriangulate(CPlugModelMesh* mesh)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshTriangulate");
    u64 triangles = 0;
    bool hasLarger = false;
    for (const SPlugModelMeshBlock& block : mesh->Blocks)
    {
        if (block.CornerCount > 3)
            hasLarger = true;
        if (block.CornerCount >= 3)
            triangles += u64(block.GetPolygonCount()) * (block.CornerCount - 2);
    }
    if (!hasLarger || triangles > 0xFFFFFFFFu / 3)
        return;
    u32 channels[PlugMeshChannel_Count];
    const u32 channelCount = PresentChannels(*mesh, channels);
    const bool withMaterial = mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex);
    const bool withSmoothing = mesh->HasPolyFlag(PlugMeshPoly_IsSmoothingGroup);

    SPlugModelMeshBlock fan;
    fan.CornerCount = 3;
    for (u32 i = 0; i < channelCount; i++)
        fan.Channels[channels[i]].SetCount(u32(triangles * 3));
    CFastBuffer<u32> materials;
    CFastBuffer<u32> smoothing;
    materials.SetCount(withMaterial ? u32(triangles) : 0);
    smoothing.SetCount(withSmoothing ? u32(triangles) : 0);

    u32 t = 0;
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        const u32 n = mesh->GetPolygonCornerCount(p);
        for (u32 k = 0; k + 2 < n; k++, t++)
        {
            for (u32 i = 0; i < channelCount; i++)
            {
                const u32* corners = mesh->GetPolygonCorners(p, channels[i]);
                u32* out = fan.Channels[channels[i]].Items + t * 3;
                out[0] = corners[0];
                out[1] = corners[k + 1];
                out[2] = corners[k + 2];
            }
            if (withMaterial)
                materials[t] = mesh->PolyMaterialIndices[p];
            if (withSmoothing)
                smoothing[t] = mesh->PolySmoothingGroups[p];
        }
    }
    mesh->ClearPolygons();
    if (t == 0)
        return;
    mesh->Blocks.SetCount(1);
    mesh->Blocks[0].CornerCount = 3;
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        mesh->Blocks[0].Channels[c].MoveFrom(fan.Channels[c]);
    mesh->Polygons.SetCount(t);
    for (u32 i = 0; i < t; i++)
        mesh->Polygons[i] = {0, i};
    if (withMaterial)
        mesh->PolyMaterialIndices.MoveFrom(materials);
    if (withSmoothing)
        mesh->PolySmoothingGroups.MoveFrom(smoothing);
}

// Transforms.

void CPlugModelTools::MeshTransform(CPlugModelMesh* mesh, const GmIso4* transform)
{
    TransformPoints(*mesh, *transform);
    TransformDirections(*mesh, transform->rot, false);
    for (SPlugModelMeshBox& box : mesh->Boxes)
        PlaceAfter(box.Location, *transform);
}

void CPlugModelTools::MeshFixMirroredWinding(CPlugModelMesh* mesh, const GmIso4* transform)
{
    if (transform->IsMirrored())
        ReverseWinding(*mesh);
    TransformPoints(*mesh, *transform);
    // The inverse transpose through the cofactors: a node scaled down to 0.01
    // has a determinant of 1e-6, which a plain inversion refuses.
    TransformDirections(*mesh, PlugModelTools_NormalMatrix(transform->rot), true);
    for (SPlugModelMeshBox& box : mesh->Boxes)
    {
        PlaceAfter(box.Location, *transform);
        box.Location.rot.Orthonormalize();
    }
}

// Polygon rings.

void CPlugModelTools::MeshComputePolyRings(const CPlugModelMesh* mesh, u32 channel, CFastBuffer<u32>& heads,
                                           CFastBuffer<SPlugMeshRingLink>& links)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshComputePolyRings");
    const u32 values = mesh->GetChannelValueCount(channel);
    heads.SetCount(values);
    heads.Fill(PlugMesh_NoValue);
    links.Clear();
    if (!mesh->HasChannel(channel))
        return;
    links.Reserve(mesh->Blocks.Count ? mesh->Blocks[0].Channels[0].Count : 0);
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        const u32 n = mesh->GetPolygonCornerCount(p);
        const u32* corners = mesh->GetPolygonCorners(p, channel);
        for (u32 k = 0; k < n; k++)
        {
            const u32 v = corners[k];
            if (v >= values)
                continue;
            // Polygons come in order: one already in v's ring stands first.
            if (heads[v] != PlugMesh_NoValue && links[heads[v]].Polygon == p)
                continue;
            links.Add({heads[v], p});
            heads[v] = links.Count - 1;
        }
    }
}

// Merge.

namespace
{

// One default value per type of store.
template <class T>
T DefaultValue()
{
    return T{};
}
template <>
GmVec4 DefaultValue<GmVec4>()
{
    return {1.f, 1.f, 1.f, 1.f};
}

struct SMergeLayout
{
    u32 ValueOffsets[PlugMeshChannel_Count] = {}; // per channel, the mesh's first value in the merged store
    u32 VertexOffset = 0;
    u32 SlotOffset = 0;
    u32 SpriteOffset = 0;
};

bool SameMorphKey(const SPlugModelMeshMorph& a, const SPlugModelMeshMorph& b)
{
    return a.Id == b.Id && a.MeshId == b.MeshId;
}

// The merged mesh's format: the first mesh's, with every channel, UV layer and
// per-polygon list that any of the meshes has.
void MergeFormat(CPlugModelMesh& merged, CPlugModelMesh* const* meshes, u32 count)
{
    const CPlugModelMesh& first = *meshes[0];
    merged.PolyFormat = first.PolyFormat;
    merged.VertexInfluenceCount = first.VertexInfluenceCount;
    merged.SpriteFormat = first.SpriteFormat;
    merged.FlagsWord = first.FlagsWord;
    constexpr u32 UnitedBits = PlugMeshPoly_IsMaterialIndex | PlugMeshPoly_IsSmoothingGroup |
                               PlugMeshPoly_IsVertexNormal | PlugMeshPoly_IsVertexColor | PlugMeshPoly_IsVertexTangent |
                               PlugMeshPoly_HasPosition1 | PlugMeshPoly_HasNormal1 | PlugMeshPoly_HasUvGroup;
    for (u32 m = 1; m < count; m++)
    {
        const CPlugModelMeshPolyFormat& format = meshes[m]->PolyFormat;
        merged.PolyFormat.Flags |= format.Flags & UnitedBits;
        for (u32 i = merged.PolyFormat.UvLayerCount; i < format.UvLayerCount; i++)
            merged.PolyFormat.UvLayerNames[i] = format.UvLayerNames[i];
        if (format.UvLayerCount > merged.PolyFormat.UvLayerCount)
            merged.PolyFormat.UvLayerCount = format.UvLayerCount;
    }
    merged.SetVertexAttributeCount(first.VertexAttributes.Count);
    for (u32 i = 0; i < first.VertexAttributes.Count; i++)
    {
        merged.VertexAttributes[i].Id = first.VertexAttributes[i].Id;
        merged.VertexAttributes[i].Kind = first.VertexAttributes[i].Kind;
        merged.VertexAttributes[i].BytesPerVertex = first.VertexAttributes[i].BytesPerVertex;
    }
}

// Appends one mesh's store values for channel c, transformed as the channel
// needs; the first value goes at offset.
void AppendStore(CPlugModelMesh& merged, const CPlugModelMesh& source, u32 c, u32 offset, const GmIso4& l,
                 const GmMat3& normalMatrix)
{
    PlugModelMesh_VisitStore(merged, c, [&](auto& to) {
        PlugModelMesh_VisitStore(const_cast<CPlugModelMesh&>(source), c, [&](auto& from) {
            using T = std::remove_reference_t<decltype(*to.Items)>;
            const T* items = reinterpret_cast<const T*>(from.Items);
            for (u32 i = 0; i < from.Count; i++)
            {
                T value = items[i];
                if constexpr (std::is_same_v<T, GmVec3>)
                {
                    if (c == PlugMeshChannel_Position1)
                        value = TransformPoint(l, value);
                    else
                        value = RenormalizedOrKept(normalMatrix.Transform(value));
                }
                else if constexpr (std::is_same_v<T, SPlugModelMeshTangent>)
                {
                    value.U = RenormalizedOrKept(normalMatrix.Transform(value.U));
                    value.V = RenormalizedOrKept(normalMatrix.Transform(value.V));
                }
                to.Items[offset + i] = value;
            }
        });
    });
}

void AppendSkin(CPlugModelMesh& merged, const CPlugModelMesh& source, u32 meshIndex, u32 vertexOffset,
                bool subInfluences)
{
    const u32 joints = merged.VertexInfluenceCount;
    const u32 weights = merged.GetWeightsPerVertex();
    for (u32 v = 0; v < source.GetVertexCount(); v++)
    {
        const u32 to = vertexOffset + v;
        for (u32 k = 0; k < joints; k++)
        {
            u32 joint = 0;
            if (subInfluences)
                joint = meshIndex;
            else if (k < source.VertexInfluenceCount)
            {
                const u32 old = source.VertexJoints[v * source.VertexInfluenceCount + k];
                joint = old < source.JointNames.Count ? merged.JointNames.IndexOf(source.JointNames[old]) : 0;
                if (joint == 0xFFFFFFFFu)
                    joint = 0;
            }
            merged.VertexJoints[to * joints + k] = joint;
        }
        for (u32 k = 0; k < weights; k++)
            merged.VertexWeights[to * weights + k] = (!subInfluences && k < source.GetWeightsPerVertex())
                                                         ? source.VertexWeights[v * source.GetWeightsPerVertex() + k]
                                                         : 0.f;
    }
    for (u32 i = 0; i < merged.VertexAttributes.Count; i++)
    {
        SPlugModelMeshVertexAttribute& to = merged.VertexAttributes[i];
        const u32 size = to.BytesPerVertex;
        u8* out = to.Bytes.Items + u64(vertexOffset) * size;
        const bool same = i < source.VertexAttributes.Count && source.VertexAttributes[i].BytesPerVertex == size &&
                          source.VertexAttributes[i].Bytes.Count == source.GetVertexCount() * size;
        if (same && size)
            std::memcpy(out, source.VertexAttributes[i].Bytes.Items, size_t(source.GetVertexCount()) * size);
        else if (size)
            std::memset(out, 0, size_t(source.GetVertexCount()) * size);
    }
}

// The sizes of the merged stores, and the channels some mesh lacks (they get
// one default value, after the meshes' own).
struct SMergeTotals
{
    u32 Values[PlugMeshChannel_Count] = {};
    bool NeedsDefault[PlugMeshChannel_Count] = {};
    u32 Slots = 0;
    u32 Sprites = 0;
    u32 Lines = 0;
};

SMergeTotals CountMerge(const CPlugModelMesh& merged, CPlugModelMesh* const* meshes, u32 count)
{
    SMergeTotals totals;
    for (u32 m = 0; m < count; m++)
    {
        const CPlugModelMesh& mesh = *meshes[m];
        for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        {
            if (!merged.HasChannel(c))
                continue;
            if (mesh.HasChannel(c))
                totals.Values[c] += mesh.GetChannelValueCount(c);
            else
                totals.NeedsDefault[c] = true;
        }
        totals.Slots += mesh.GetMaterialCount();
        totals.Sprites += mesh.GetSpriteCount();
        totals.Lines += mesh.Lines.Count;
    }
    return totals;
}

// Every joint name of the meshes once, in the order they first come.
void MergeJointNames(CPlugModelMesh& merged, CPlugModelMesh* const* meshes, u32 count)
{
    for (u32 m = 0; m < count; m++)
        for (const CMwId& name : meshes[m]->JointNames)
            if (merged.JointNames.IndexOf(name) == 0xFFFFFFFFu)
                merged.JointNames.Add(name);
}

// Every morph key of the meshes once, in the order they first come, without
// positions yet.
void MergeMorphKeys(CPlugModelMesh& merged, CPlugModelMesh* const* meshes, u32 count)
{
    for (u32 m = 0; m < count; m++)
        for (const SPlugModelMeshMorph& morph : meshes[m]->Morphs)
        {
            bool known = false;
            for (const SPlugModelMeshMorph& have : merged.Morphs)
                known = known || SameMorphKey(have, morph);
            if (!known)
            {
                merged.SetMorphCount(merged.Morphs.Count + 1);
                merged.Morphs.GetLast()->Id = morph.Id;
                merged.Morphs.GetLast()->MeshId = morph.MeshId;
            }
        }
}

// Sizes the merged stores, with the default value after the meshes' own in
// each channel that needs one (its index in defaults). The copies write every
// value slot: false when a store could not grow.
bool GrowMerged(CPlugModelMesh& merged, const SMergeTotals& totals, u32 (&defaults)[PlugMeshChannel_Count])
{
    bool grown = merged.SetVertexCount(totals.Values[PlugMeshChannel_Position]);
    for (u32 c = 1; c < PlugMeshChannel_Count && grown; c++)
    {
        defaults[c] = totals.Values[c];
        grown = merged.SetChannelValueCount(c, totals.Values[c] + (totals.NeedsDefault[c] ? 1 : 0));
        if (grown && totals.NeedsDefault[c])
            PlugModelMesh_VisitStore(merged, c, [&](auto& store) {
                using T = std::remove_reference_t<decltype(*store.Items)>;
                store.Items[defaults[c]] = DefaultValue<T>();
            });
    }
    if (!grown)
        return false;
    merged.SetMaterialCount(totals.Slots);
    merged.SetSpriteCount(totals.Sprites);
    merged.Lines.Reserve(totals.Lines);
    merged.LineRecords.Reserve(totals.Lines);
    return true;
}

// The mesh's morph positions, placed, after those of its key.
void AppendMorphs(CPlugModelMesh& merged, const CPlugModelMesh& mesh, const SMergeLayout& layout, const GmIso4& l)
{
    for (const SPlugModelMeshMorph& morph : mesh.Morphs)
        for (SPlugModelMeshMorph& to : merged.Morphs)
        {
            if (!SameMorphKey(to, morph))
                continue;
            for (u32 k = 0; k < morph.Vertices.Count && k < morph.Positions.Count; k++)
            {
                to.Vertices.Add(morph.Vertices[k] + layout.VertexOffset);
                to.Positions.Add(TransformPoint(l, morph.Positions[k]));
            }
            break;
        }
}

// The mesh's polygons, their corners moved past the values of the meshes
// before it (or on the channel's default value where the mesh lacks the
// channel), with their smoothing groups and material slots.
void AppendPolygons(CPlugModelMesh& merged, const CPlugModelMesh& mesh, const SMergeLayout& layout,
                    const u32 (&defaults)[PlugMeshChannel_Count], bool mirrored)
{
    for (u32 p = 0; p < mesh.GetPolyCount(); p++)
    {
        const u32 n = mesh.GetPolygonCornerCount(p);
        const u32 q = merged.AddPolygon(n);
        for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        {
            if (!merged.HasChannel(c))
                continue;
            u32* out = merged.GetPolygonCorners(q, c);
            const u32* in = mesh.HasChannel(c) ? mesh.GetPolygonCorners(p, c) : nullptr;
            for (u32 k = 0; k < n; k++)
            {
                // A mirroring placement turns the polygon inside out: its
                // corners are taken in reverse to keep it facing out.
                const u32 from = mirrored ? n - 1 - k : k;
                if (!in)
                    out[k] = defaults[c];
                else
                    out[k] = in[from] == PlugMesh_NoValue ? PlugMesh_NoValue : in[from] + layout.ValueOffsets[c];
            }
        }
        if (merged.HasPolyFlag(PlugMeshPoly_IsSmoothingGroup))
            merged.PolySmoothingGroups[q] =
                mesh.HasPolyFlag(PlugMeshPoly_IsSmoothingGroup) ? mesh.PolySmoothingGroups[p] : 0;
        if (merged.HasPolyFlag(PlugMeshPoly_IsMaterialIndex))
        {
            const u32 slot =
                mesh.HasPolyFlag(PlugMeshPoly_IsMaterialIndex) ? mesh.PolyMaterialIndices[p] : PlugMesh_NoValue;
            merged.PolyMaterialIndices[q] = slot == PlugMesh_NoValue ? slot : slot + layout.SlotOffset;
        }
    }
}

// The mesh's sprites, with the merged format's values the mesh lacks at their
// defaults.
void AppendSprites(CPlugModelMesh& merged, const CPlugModelMesh& mesh, const SMergeLayout& layout)
{
    const u32 spriteOffset = layout.SpriteOffset;
    for (u32 s = 0; s < mesh.GetSpriteCount(); s++)
    {
        const u32 to = spriteOffset + s;
        merged.SpriteVertices[to] = mesh.SpriteVertices[s] + layout.VertexOffset;
        auto copy = [&](u32 bit, auto& into, const auto& from, auto fallback) {
            if (merged.SpriteFormat.Flags & bit)
                into[to] = (mesh.SpriteFormat.Flags & bit) && s < from.Count ? from[s] : fallback;
        };
        copy(PlugMeshSprite_IsDiameter, merged.SpriteDiameters, mesh.SpriteDiameters, 0.f);
        copy(PlugMeshSprite_IsColor, merged.SpriteColors, mesh.SpriteColors, GmVec4{1.f, 1.f, 1.f, 1.f});
        copy(PlugMeshSprite_IsRotAngle, merged.SpriteRotAngles, mesh.SpriteRotAngles, 0.f);
        copy(PlugMeshSprite_IsXYRatio, merged.SpriteXYRatios, mesh.SpriteXYRatios, 0.f);
        copy(PlugMeshSprite_IsTextureAtlas, merged.SpriteAtlasIndices, mesh.SpriteAtlasIndices, 0u);
        copy(PlugMeshSprite_IsTextureSubId, merged.SpriteTextureSubIds, mesh.SpriteTextureSubIds, CMwId());
        if (merged.SpriteFormat.Flags & PlugMeshSprite_IsMaterialIndex)
        {
            const u32 slot =
                (mesh.SpriteFormat.Flags & PlugMeshSprite_IsMaterialIndex) && s < mesh.SpriteMaterialIndices.Count
                    ? mesh.SpriteMaterialIndices[s]
                    : PlugMesh_NoValue;
            merged.SpriteMaterialIndices[to] = slot == PlugMesh_NoValue ? slot : slot + layout.SlotOffset;
        }
    }
}

void AppendLines(CPlugModelMesh& merged, const CPlugModelMesh& mesh, const SMergeLayout& layout)
{
    for (u32 i = 0; i < mesh.Lines.Count; i++)
    {
        merged.Lines.Add({mesh.Lines[i].Vertex0 + layout.VertexOffset, mesh.Lines[i].Vertex1 + layout.VertexOffset});
        merged.LineRecords.Add(i < mesh.LineRecords.Count ? mesh.LineRecords[i] : SPlugModelMeshLineRecord{});
    }
}

// One mesh placed by its location after those before it.
void AppendMesh(CPlugModelMesh& merged, const CPlugModelMesh& mesh, u32 meshIndex, const GmIso4& l,
                const SMergeLayout& layout, const u32 (&defaults)[PlugMeshChannel_Count], bool subInfluences)
{
    const GmMat3 normalMatrix = PlugModelTools_NormalMatrix(l.rot);
    for (u32 v = 0; v < mesh.GetVertexCount(); v++)
        merged.Positions[layout.VertexOffset + v] = TransformPoint(l, mesh.Positions[v]);
    for (u32 c = 1; c < PlugMeshChannel_Count; c++)
        if (merged.HasChannel(c) && mesh.HasChannel(c))
            AppendStore(merged, mesh, c, layout.ValueOffsets[c], l, normalMatrix);
    AppendSkin(merged, mesh, meshIndex, layout.VertexOffset, subInfluences);
    AppendMorphs(merged, mesh, layout, l);
    AppendPolygons(merged, mesh, layout, defaults, l.IsMirrored());
    AppendSprites(merged, mesh, layout);
    AppendLines(merged, mesh, layout);
    for (u32 i = 0; i < mesh.GetMaterialCount(); i++)
        merged.MaterialSlots[layout.SlotOffset + i] = mesh.MaterialSlots[i];
}

// The layout moved past one mesh.
void AdvanceLayout(SMergeLayout& layout, const CPlugModelMesh& mesh)
{
    layout.VertexOffset += mesh.GetVertexCount();
    layout.SlotOffset += mesh.GetMaterialCount();
    layout.SpriteOffset += mesh.GetSpriteCount();
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        if (mesh.HasChannel(c))
            layout.ValueOffsets[c] += mesh.GetChannelValueCount(c);
}

} // namespace

CPlugModelMesh* CPlugModelTools::MeshMerge(CPlugModelMesh* const* meshes, u32 count, const GmIso4* locations,
                                           u32 createSubInfluences, const SMeshConsolidateParams* params)
{
    if (count == 0)
        return nullptr;
    if (count == 1)
    {
        CPlugModelMesh* clone = meshes[0]->Clone();
        MeshFixMirroredWinding(clone, &locations[0]);
        return clone;
    }
    CPlugModelMesh* merged = new CPlugModelMesh();
    MergeFormat(*merged, meshes, count);
    const SMergeTotals totals = CountMerge(*merged, meshes, count);
    if (!createSubInfluences)
        MergeJointNames(*merged, meshes, count);
    MergeMorphKeys(*merged, meshes, count);
    if (createSubInfluences)
    {
        merged->VertexInfluenceCount = 1;
        merged->SetInfluenceCount(count);
        for (u32 m = 0; m < count; m++)
            merged->SetInfluenceId(m, meshes[m]->Id);
    }
    u32 defaults[PlugMeshChannel_Count];
    if (!GrowMerged(*merged, totals, defaults))
    {
        merged->Delete(1);
        return nullptr;
    }
    SMergeLayout layout;
    for (u32 m = 0; m < count; m++)
    {
        AppendMesh(*merged, *meshes[m], m, locations[m], layout, defaults, createSubInfluences != 0);
        AdvanceLayout(layout, *meshes[m]);
    }
    // Each mesh's indices moved past those of the meshes before it: below the
    // merged counts, as each was below its own mesh's.
    CLASSIC_INVARIANT(IndicesInRange(*merged) || !AllIndicesInRange(meshes, count));
    MeshConsolidate(merged, params);
    return merged;
}

// Position weld.

namespace
{

// Values bucketed by cells of the weld distance, so that the weld compares a
// value only with those of its own and the neighbouring cells. Bucket
// collisions only add candidates, which the weld's own tests then drop.
//
// The cells are grouped in slabs of one x cell, in x order, each slab with a
// small table of its own: the weld visits the values in x order, so the
// buckets it reads one value after another lie together in memory.
struct SWeldGrid
{
    // One bucketed value: its x and its rank in x order are copied beside its
    // index, so that the sweep's first tests read the bucket's own memory.
    struct SEntry
    {
        f32 X;
        u32 Rank;
        u32 Index;
    };
    struct SSlab
    {
        s64 XCell;
        u32 FirstBucket;
        u32 Mask;
    };

    f64 InvCell = 0.0;
    CFastBuffer<SSlab> Slabs;    // by increasing x cell
    CFastBuffer<u32> Starts;     // bucket b holds Entries [Starts[b], Starts[b + 1])
    CFastBuffer<SEntry> Entries; // by bucket, each bucket in x order

    s64 Cell(f32 coordinate) const { return s64(std::floor(f64(coordinate) * InvCell)); }
    static u32 Hash(s64 y, s64 z)
    {
        u64 h = u64(y) * 0xC2B2AE3D27D4EB4Full;
        h ^= u64(z) * 0x165667B19E3779F9ull + (h >> 31);
        return u32(h ^ (h >> 32));
    }
    u32 BucketOf(const SSlab& slab, s64 y, s64 z) const { return slab.FirstBucket + (Hash(y, z) & slab.Mask); }
    const SSlab* FindSlab(s64 x) const
    {
        u32 low = 0, high = Slabs.Count;
        while (low < high)
        {
            const u32 mid = low + (high - low) / 2;
            if (Slabs[mid].XCell < x)
                low = mid + 1;
            else
                high = mid;
        }
        return low < Slabs.Count && Slabs[low].XCell == x ? &Slabs[low] : nullptr;
    }

    // False when the coordinates are too far out for cells of this size, or
    // the order is not one of increasing x (the weld then sweeps without a
    // grid).
    bool Build(const CFastBuffer<GmVec3>& values, const CFastBuffer<u32>& order, f32 distance)
    {
        constexpr f64 Limit = 1e15;
        // Cells of four distances: a value's neighbours mostly lie in its own.
        InvCell = 0.25 / f64(distance);
        for (const GmVec3& p : values)
            if (!(std::fabs(f64(p.x) * InvCell) < Limit && std::fabs(f64(p.y) * InvCell) < Limit &&
                  std::fabs(f64(p.z) * InvCell) < Limit))
                return false;
        // Slabs: runs of one x cell along the order, each with room for twice
        // its values.
        CFastBuffer<u32> slabCounts;
        for (u32 i = 0; i < order.Count; i++)
        {
            const s64 x = Cell(values[order[i]].x);
            if (Slabs.Count == 0 || x != Slabs[Slabs.Count - 1].XCell)
            {
                if (Slabs.Count && x < Slabs[Slabs.Count - 1].XCell)
                    return false;
                Slabs.Add({x, 0, 0});
                slabCounts.Add(0);
            }
            slabCounts[slabCounts.Count - 1]++;
        }
        u64 buckets = 0;
        for (u32 s = 0; s < Slabs.Count; s++)
        {
            u32 size = 2;
            while (size < 2 * u64(slabCounts[s]))
                size *= 2;
            Slabs[s].FirstBucket = u32(buckets);
            Slabs[s].Mask = size - 1;
            buckets += size;
            if (buckets >= 0x7FFFFFFFu)
                return false;
        }
        CFastBuffer<u32> bucketOf; // per rank
        bucketOf.SetCount(order.Count);
        Starts.SetCount(u32(buckets) + 1);
        Starts.Fill(0);
        for (u32 i = 0, s = 0, left = slabCounts.Count ? slabCounts[0] : 0; i < order.Count; i++, left--)
        {
            if (left == 0)
                left = slabCounts[++s];
            const GmVec3& p = values[order[i]];
            bucketOf[i] = BucketOf(Slabs[s], Cell(p.y), Cell(p.z));
            Starts[bucketOf[i] + 1]++;
        }
        for (u32 b = 0; b < u32(buckets); b++)
            Starts[b + 1] += Starts[b];
        Entries.SetCount(order.Count);
        CFastBuffer<u32> fill;
        fill.Copy(Starts);
        for (u32 i = 0; i < order.Count; i++)
            Entries[fill[bucketOf[i]]++] = {values[order[i]].x, i, order[i]};
        return true;
    }

    // Calls f with every entry of the cells that the box [x, x + d] x [y - d,
    // y + d] x [z - d, z + d] around value r meets (d the distance, slightly
    // widened against rounding), and with the entries that share their
    // buckets; a value may come more than once. f returns false to stop.
    template <class F>
    void ForEachNear(const CFastBuffer<GmVec3>& values, u32 r, f32 distance, F&& f) const
    {
        const GmVec3& p = values[r];
        const f64 d = f64(distance) * 1.001;
        const s64 lowX = Cell(p.x), highX = Cell(f32(p.x + d));
        const s64 lowY = Cell(f32(p.y - d)), highY = Cell(f32(p.y + d));
        const s64 lowZ = Cell(f32(p.z - d)), highZ = Cell(f32(p.z + d));
        for (s64 x = lowX; x <= highX; x++)
            if (const SSlab* slab = FindSlab(x))
                for (s64 y = lowY; y <= highY; y++)
                    for (s64 z = lowZ; z <= highZ; z++)
                    {
                        const u32 b = BucketOf(*slab, y, z);
                        for (u32 e = Starts[b]; e < Starts[b + 1]; e++)
                            if (!f(Entries[e]))
                                return;
                    }
    }
};

// The values' order by x; equal x keep their index order. False when the sort
// could not be made.
bool SortByX(const CFastBuffer<GmVec3>& values, CFastBuffer<u32>& order)
{
    const u32 n = values.Count;
    CFastBuffer<f32> xs;
    xs.SetCount(n);
    for (u32 v = 0; v < n; v++)
        xs[v] = values[v].x;
    CFastRadixSort sorter;
    sorter.SortReals(xs.Items, n);
    if (!sorter.GetRanks())
        return false;
    order.SetCount(n);
    std::memcpy(order.Items, sorter.GetRanks(), size_t(n) * 4);
    return true;
}

// Whether the remap of a weld that joined values keeps fewer values, each
// once, and sends every old value to a kept one: itself when it is kept.
[[maybe_unused]] bool IsWeldRemap(const CFastBuffer<u32>& newToOld, const CFastBuffer<u32>& oldToNew, u32 oldCount)
{
    if (newToOld.Count >= oldCount || oldToNew.Count != oldCount)
        return false;
    for (u32 j = 0; j < newToOld.Count; j++)
        if (newToOld[j] >= oldCount || oldToNew[newToOld[j]] != j)
            return false;
    for (u32 v = 0; v < oldCount; v++)
        if (oldToNew[v] >= newToOld.Count)
            return false;
    return true;
}

// One weld of a position store: the values swept in x order, each free value
// gathering the free values closer than the distance (of the same influences
// on a skinned mesh) into a group that its average then stands for.
class CPositionWeld
{
public:
    CPositionWeld(CPlugModelMesh& mesh, CFastBuffer<GmVec3>& values, bool withSkin, f32 distance, f32 weightTolerance)
        : Mesh(mesh), Values(values), N(values.Count), WithSkin(withSkin), Distance(distance),
          DistanceSq(distance * distance), WeightTolerance(weightTolerance)
    {
    }

    // False when the values could not be sorted.
    bool Prepare()
    {
        if (!SortByX(Values, Order))
            return false;
        State.SetCount(N);
        State.Fill(Free);
        RepresentativeOf.SetCount(N);
        Rank.SetCount(N);
        for (u32 i = 0; i < N; i++)
            Rank[Order[i]] = i;
        UseGrid = Grid.Build(Values, Order, Distance);
        return true;
    }

    // Whether any value lies close enough to join, first looked up on all
    // threads: the sweep's joins depend on those before them, the distances
    // not (a value is only compared while it is free, and so not yet moved).
    // Most values of a large mesh have no close value, and the sweep passes
    // them by. On one thread the look-up would only add to the sweep's work:
    // every value is then swept.
    void FindNear()
    {
        constexpr u32 ChunkValues = 1u << 13;
        const u32 threads = Plug_ThreadCount(PlugModelTools_GetThreadCount());
        Near.SetCount(N);
        Near.Fill(1);
        if (threads > 1 && N > ChunkValues)
            Plug_ParallelFor(N, ChunkValues, threads, [&](u32 begin, u32 end) {
                for (u32 i = begin; i < end; i++)
                {
                    bool any = false;
                    ForEachCandidate(i, [&](u32 c) {
                        any = (Values[Order[i]] - Values[c]).LengthSq() < DistanceSq;
                        return !any;
                    });
                    Near[i] = any;
                }
            });
    }

    // Gathers the groups and moves each representative to its group's
    // average; false when no value joined another.
    bool Sweep()
    {
        CFastBuffer<u32> members;
        bool merged = false;
        for (u32 i = 0; i < N; i++)
        {
            const u32 r = Order[i];
            if (State[r] != Free || !Near[i])
                continue;
            members.Clear();
            ForEachCandidate(i, [&](u32 c) {
                if (Joins(r, c))
                    members.Add(c);
                return true;
            });
            if (members.Count == 0)
                continue;
            std::sort(members.begin(), members.end(), [&](u32 a, u32 b) { return Rank[a] < Rank[b]; });
            GmVec3 sum = Values[r];
            for (u32 c : members)
            {
                State[c] = Member;
                RepresentativeOf[c] = r;
                sum = sum + Values[c];
            }
            State[r] = Representative;
            Values[r] = sum * (1.f / f32(members.Count + 1));
            merged = true;
        }
        return merged;
    }

    // The kept values in x order (newToOld), and the new value of every old
    // one (oldToNew): a member takes its representative's.
    void Remap(CFastBuffer<u32>& newToOld, CFastBuffer<u32>& oldToNew) const
    {
        oldToNew.SetCount(N);
        for (u32 i = 0; i < N; i++)
        {
            const u32 v = Order[i];
            if (State[v] == Member)
                continue;
            oldToNew[v] = newToOld.Count;
            newToOld.Add(v);
        }
        for (u32 v = 0; v < N; v++)
            if (State[v] == Member)
                oldToNew[v] = oldToNew[RepresentativeOf[v]];
    }

private:
    enum : u8
    {
        Free = 0,
        Representative,
        Member,
    };

    bool SameInfluences(u32 a, u32 b) const
    {
        const u32 joints = Mesh.VertexInfluenceCount;
        const u32 weights = Mesh.GetWeightsPerVertex();
        for (u32 k = 0; k < joints; k++)
            if (Mesh.VertexJoints[a * joints + k] != Mesh.VertexJoints[b * joints + k])
                return false;
        for (u32 k = 0; k < weights; k++)
        {
            const f32 wa = Mesh.VertexWeights[a * weights + k];
            const f32 wb = Mesh.VertexWeights[b * weights + k];
            if (std::fabs(wa - wb) > std::max({1.f, std::fabs(wa), std::fabs(wb)}) * WeightTolerance)
                return false;
        }
        return true;
    }

    // A value joins at once, so that one met again through another cell is
    // not taken twice.
    bool Joins(u32 r, u32 c)
    {
        const GmVec3 d = Values[r] - Values[c];
        if (State[c] != Free || d.LengthSq() >= DistanceSq || (WithSkin && !SameInfluences(r, c)))
            return false;
        State[c] = Member;
        return true;
    }

    // The later values less than the distance further in x, of sorted
    // position i. Each is compared with the representative as it stands
    // before the window, so the cells of a grid find the same ones as the
    // sweep. f returns false to stop.
    template <class F>
    void ForEachCandidate(u32 i, F&& f) const
    {
        const u32 r = Order[i];
        if (UseGrid)
            // The copied x is the value's own: only free values, which are
            // never moved, can join.
            Grid.ForEachNear(Values, r, Distance, [&](const SWeldGrid::SEntry& e) {
                return !(e.Rank > i && e.X - Values[r].x < Distance) || f(e.Index);
            });
        else
            for (u32 j = i + 1; j < N && Values[Order[j]].x - Values[r].x < Distance; j++)
                if (!f(Order[j]))
                    return;
    }

    CPlugModelMesh& Mesh;
    CFastBuffer<GmVec3>& Values;
    const u32 N;
    const bool WithSkin;
    const f32 Distance;
    const f32 DistanceSq;
    const f32 WeightTolerance;
    CFastBuffer<u32> Order;            // the values by x
    CFastBuffer<u32> Rank;             // each value's place in Order
    CFastBuffer<u8> State;             // Free, Representative or Member
    CFastBuffer<u32> RepresentativeOf; // of a member
    CFastBuffer<u8> Near;              // by place in Order: a value may join
    SWeldGrid Grid;
    bool UseGrid = false;
};

} // namespace

void CPlugModelTools::MeshWeldPositions(CPlugModelMesh* mesh, u32 channel, f32 distance, f32 weightTolerance)
{
    if (distance == 0.f || mesh->GetSpriteCount() || mesh->Morphs.Count || !mesh->HasChannel(channel) ||
        (channel != PlugMeshChannel_Position && channel != PlugMeshChannel_Position1) ||
        (channel == PlugMeshChannel_Position && mesh->Lines.Count))
        return;
    CFastBuffer<GmVec3>& values = channel == PlugMeshChannel_Position ? mesh->Positions : mesh->Position1Values;
    if (values.Count < 2)
        return;
    const bool withSkin = channel == PlugMeshChannel_Position && mesh->VertexInfluenceCount != 0;
    CPositionWeld weld(*mesh, values, withSkin, distance, weightTolerance);
    if (!weld.Prepare())
        return;
    weld.FindNear();
    if (!weld.Sweep())
        return;
    CFastBuffer<u32> newToOld;
    CFastBuffer<u32> oldToNew;
    weld.Remap(newToOld, oldToNew);
    CLASSIC_INVARIANT(IsWeldRemap(newToOld, oldToNew, values.Count));
    const u32 oldCount = values.Count;
    MeshRemapChannel(mesh, channel, newToOld.Items, newToOld.Count, oldToNew.Items);
    // A corner below the old count now names a kept value.
    CLASSIC_INVARIANT(CornersBelowOrLeft(*mesh, channel, newToOld.Count, oldCount));
}

// Attribute weld.

namespace
{

struct SWeldSettings
{
    f32 NormalAngle; // radians
    f32 UvDistanceSq;
};

// Per store type: whether v joins a cluster whose first value is first, how
// values add up, and the cluster's final value.
bool Matches(const GmVec3& a, const GmVec3& b, const SWeldSettings& s)
{
    return a.LengthSq() >= GmTol_LengthSqMin && b.LengthSq() >= GmTol_LengthSqMin &&
           GmVec3::AngleBetween(a, b) <= s.NormalAngle;
}
bool Matches(const GmVec2& a, const GmVec2& b, const SWeldSettings& s)
{
    const GmVec2 d = a - b;
    return d.x * d.x + d.y * d.y <= s.UvDistanceSq;
}
u8 ColorByte(f32 v)
{
    return PlugModelTools_ColorByte(v);
}
bool Matches(const GmVec4& a, const GmVec4& b, const SWeldSettings&)
{
    return ColorByte(a.x) == ColorByte(b.x) && ColorByte(a.y) == ColorByte(b.y) && ColorByte(a.z) == ColorByte(b.z) &&
           ColorByte(a.w) == ColorByte(b.w);
}
bool Matches(u16 a, u16 b, const SWeldSettings&)
{
    return a == b;
}
bool Matches(const SPlugModelMeshTangent&, const SPlugModelMeshTangent&, const SWeldSettings&)
{
    return false;
}

void Accumulate(GmVec3& sum, const GmVec3& v)
{
    sum = sum + v;
}
void Accumulate(GmVec2& sum, const GmVec2& v)
{
    sum = sum + v;
}
void Accumulate(GmVec4& sum, const GmVec4& v)
{
    sum.x += v.x;
    sum.y += v.y;
    sum.z += v.z;
}
void Accumulate(u16&, u16) {}
void Accumulate(SPlugModelMeshTangent&, const SPlugModelMeshTangent&) {}

void Finish(GmVec3& v, u32)
{
    v.Normalize();
}
void Finish(GmVec2& v, u32 count)
{
    v = v * (1.f / f32(count));
}
void Finish(GmVec4& v, u32 count)
{
    const f32 s = 1.f / f32(count);
    v.x *= s;
    v.y *= s;
    v.z *= s;
}
void Finish(u16&, u32) {}
void Finish(SPlugModelMeshTangent&, u32) {}

// Around a position of a smooth surface every corner brings the same normal,
// so the same two values are compared again and again: the last answer serves
// again for the same two values, bit for bit.
template <class T>
struct SLastMatch
{
    bool Test(const T& a, const T& b, const SWeldSettings& s) { return Matches(a, b, s); }
};
template <>
struct SLastMatch<GmVec3>
{
    GmVec3 A = {}, B = {};
    bool Answer = false;
    bool Known = false;

    bool Test(const GmVec3& a, const GmVec3& b, const SWeldSettings& s)
    {
        if (Known && std::memcmp(&a, &A, sizeof(a)) == 0 && std::memcmp(&b, &B, sizeof(b)) == 0)
            return Answer;
        A = a;
        B = b;
        Answer = Matches(a, b, s);
        Known = true;
        return Answer;
    }
};

struct SCluster
{
    u32 First; // old value index
    u32 NewIndex;
    u32 Count;
};

// The clusters around positions [begin, end) of one channel: new values go to
// the chunk's own store, corners take indices into it.
template <class T>
void WeldChannelChunk(const CPlugModelMesh& mesh, u32 positionChannel, u32 channel, const CFastBuffer<T>& store,
                      const CFastBuffer<u32>& heads, const CFastBuffer<SPlugMeshRingLink>& links,
                      const SWeldSettings& settings, CFastBuffer<CFastBuffer<u32>>& corners, u32 begin, u32 end,
                      CFastBuffer<T>& fresh)
{
    CFastBuffer<SCluster> clusters;
    CFastBuffer<u32> chosen; // per ring link, the cluster its polygon joined
    SLastMatch<T> match;
    for (u32 k = begin; k < end; k++)
    {
        clusters.Clear();
        chosen.Clear();
        for (u32 link = heads[k]; link != PlugMesh_NoValue; link = links[link].Next)
        {
            const u32 p = links[link].Polygon;
            const u32 n = mesh.GetPolygonCornerCount(p);
            const u32* positions = mesh.GetPolygonCorners(p, positionChannel);
            const u32* values = mesh.GetPolygonCorners(p, channel);
            u32 v = PlugMesh_NoValue;
            for (u32 c = 0; c < n && v == PlugMesh_NoValue; c++)
                if (positions[c] == k)
                    v = values[c] < store.Count ? values[c] : PlugMesh_NoValue;
            u32 joined = PlugMesh_NoValue;
            if (v != PlugMesh_NoValue)
            {
                for (u32 i = 0; i < clusters.Count; i++)
                {
                    if (!match.Test(store[v], store[clusters[i].First], settings))
                        continue;
                    Accumulate(fresh[clusters[i].NewIndex], store[v]);
                    clusters[i].Count++;
                    joined = i;
                }
                if (joined == PlugMesh_NoValue)
                {
                    joined = clusters.Count;
                    clusters.Add({v, fresh.Count, 1});
                    fresh.Add(store[v]);
                }
            }
            chosen.Add(joined);
        }
        for (const SCluster& cluster : clusters)
            Finish(fresh[cluster.NewIndex], cluster.Count);
        u32 at = 0;
        for (u32 link = heads[k]; link != PlugMesh_NoValue; link = links[link].Next, at++)
        {
            if (chosen[at] == PlugMesh_NoValue)
                continue;
            const u32 p = links[link].Polygon;
            const SPlugModelMeshPolygon& poly = mesh.Polygons[p];
            const u32 n = mesh.Blocks[poly.Block].CornerCount;
            const u32* positions = mesh.GetPolygonCorners(p, positionChannel);
            u32* out = corners[poly.Block].Items + poly.Index * n;
            for (u32 c = 0; c < n; c++)
                if (positions[c] == k)
                    out[c] = clusters[chosen[at]].NewIndex;
        }
    }
}

template <class T>
void WeldChannelAround(CPlugModelMesh& mesh, u32 positionChannel, u32 channel, CFastBuffer<T>& store,
                       const CFastBuffer<u32>& heads, const CFastBuffer<SPlugMeshRingLink>& links,
                       const SWeldSettings& settings)
{
    // New corner lists, so that the old values stay readable until the end.
    CFastBuffer<CFastBuffer<u32>> corners;
    corners.SetCount(mesh.Blocks.Count);
    for (u32 b = 0; b < mesh.Blocks.Count; b++)
    {
        corners[b].SetCount(mesh.Blocks[b].Channels[channel].Count);
        corners[b].Fill(PlugMesh_NoValue);
    }
    SPlugModelPositionChunks<T> chunks(heads.Count, store.Count);
    chunks.Run([&](u32 begin, u32 end, CFastBuffer<T>& fresh) {
        WeldChannelChunk(mesh, positionChannel, channel, store, heads, links, settings, corners, begin, end, fresh);
    });
    CFastBuffer<T> fresh;
    chunks.Join(fresh, [&](auto&& visit) {
        for (u32 b = 0; b < mesh.Blocks.Count; b++)
            visit(mesh.Blocks[b].Channels[positionChannel].Items, corners[b].Items, corners[b].Count);
    });
    // Corners that no position reaches keep a value of their own.
    for (u32 b = 0; b < mesh.Blocks.Count; b++)
    {
        const CFastBuffer<u32>& old = mesh.Blocks[b].Channels[channel];
        const CFastBuffer<u32>& positions = mesh.Blocks[b].Channels[positionChannel];
        for (u32 i = 0; i < old.Count; i++)
            if (corners[b][i] == PlugMesh_NoValue && old[i] < store.Count && positions[i] >= heads.Count)
            {
                corners[b][i] = fresh.Count;
                fresh.Add(store[old[i]]);
            }
    }
    for (u32 b = 0; b < mesh.Blocks.Count; b++)
        mesh.Blocks[b].Channels[channel].MoveFrom(corners[b]);
    store.MoveFrom(fresh);
}

} // namespace

void CPlugModelTools::MeshWeldVertexAttributes(CPlugModelMesh* mesh, u32 positionChannel,
                                               const SMeshConsolidateParams* params, const u32* channels,
                                               u32 channelCount)
{
    CClassicProfilerScope scope("MeshWeldVertexAttributes");
    if (channelCount == 0 || !mesh->HasChannel(positionChannel))
        return;
    for (u32 i = 0; i < channelCount; i++)
        if (!mesh->HasChannel(channels[i]) || channels[i] == PlugMeshChannel_Position ||
            channels[i] == PlugMeshChannel_Position1 || channels[i] == PlugMeshChannel_Tangent)
            return;
    CFastBuffer<u32> heads;
    CFastBuffer<SPlugMeshRingLink> links;
    MeshComputePolyRings(mesh, positionChannel, heads, links);
    const SWeldSettings settings = {params->WeldNormalAngle * Pi / 180.f,
                                    params->WeldUvDistance * params->WeldUvDistance};
    for (u32 i = 0; i < channelCount; i++)
        PlugModelMesh_VisitStore(*mesh, channels[i], [&](auto& store) {
            WeldChannelAround(*mesh, positionChannel, channels[i], store, heads, links, settings);
        });
}
