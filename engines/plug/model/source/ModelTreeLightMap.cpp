/*
 * Groups the nodes of a model tree by instance number, measures the lightmap and world areas of
 * each group, and rewrites mesh texture coordinates so that the groups' charts lie side by side in
 * one space. A polygon leads to its coordinates through its material slot, the slot's material,
 * that material's shader and the UV layer the shader names. The group array carries the state
 * between steps: collecting fills it with the root's group first, measuring fills its Stats, and
 * sample placement and packing read those Stats. A tree with a single group is neither measured
 * nor packed; it just gets its sample point.
 */
#include "ModelTreeLightMap.h"

#include "FastString.h"
#include "GmMath.h"
#include "GmRectPacker.h"
#include "PlugMaterial.h"
#include "PlugModelExport.h"
#include "PlugModelLodMesh.h"
#include "PlugModelMesh.h"
#include "PlugModelTree.h"
#include "PlugShader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

// The material flag that makes a material visible, without which the export
// drops what it draws.
constexpr u32 MaterialFlag_Visible = 1u << 17;
// Shader flag: one lightmap sample per object.
constexpr u32 ShaderFlag_SingleSample = 1u << 9;
// The space the packer leaves between two instances, in world units.
constexpr f32 ChartSpacing = 1.0f;

// The index comes straight from the shader and may lie beyond what a mesh can hold; SlotLayers
// passes it through MeshLayer before it is used on a mesh.
s32 LayerTexCoord(const CPlugShader* shader, const char* name)
{
    const s32 index = shader->FindLayerIndexByText(CFastString(name));
    return index < 0 ? -1 : shader->GetLayerTexCoord(u32(index));
}

// Null stands for a material that counts as having no lightmap; the shader queries below take a
// null shader and answer -1 for it.
CPlugShader* ExportShader(CPlugMaterial* material)
{
    if (!material || !(material->RenderFlags & MaterialFlag_Visible))
        return nullptr;
    return material->GetShaderForQuality();
}

// A lightmap layer the mesh can hold, else -1.
s32 MeshLayer(s32 layer)
{
    // This bound is what lets callers index TexCoords and valueOfLayer with any layer that is not
    // -1.
    return layer >= 0 && u32(layer) < PlugMeshUvLayer_Max ? layer : -1;
}

// Gives null for a slot past the end and for a slot whose reference is not a CPlugMaterial; the
// layer and scale queries accept that null.
CPlugMaterial* SlotMaterial(const CPlugModelMesh* mesh, u32 slot)
{
    return slot < mesh->MaterialSlots.Count ? MwNod_Cast<CPlugMaterial>(mesh->MaterialSlots[slot].Material.Get())
                                            : nullptr;
}

// The lightmap layer of each material slot (-1: none).
CFastBuffer<s32> SlotLayers(const CPlugModelMesh* mesh, s32 (*layerOf)(CPlugMaterial*))
{
    // Resolved once per mesh, so the polygon loops do an array read instead of a layer search by
    // name. The result has one entry per slot, which lets callers use its Count to reject the
    // index PolygonSlot gives for a polygon without a slot.
    CFastBuffer<s32> layers;
    layers.SetCount(mesh->MaterialSlots.Count);
    for (u32 s = 0; s < mesh->MaterialSlots.Count; s++)
        layers[s] = MeshLayer(layerOf(SlotMaterial(mesh, s)));
    return layers;
}

// The polygon's material slot, or an index past the slots.
u32 PolygonSlot(const CPlugModelMesh* mesh, u32 p)
{
    return p < mesh->PolyMaterialIndices.Count ? mesh->PolyMaterialIndices[p] : PlugMesh_NoValue;
}

// Whether polygon p is a triangle or more with corners in channel (a channel
// switched on without corner lists of its own has none).
bool HasTriangleCorners(const CPlugModelMesh* mesh, u32 p, u32 channel)
{
    if (mesh->GetPolygonCornerCount(p) < 3 || !mesh->HasChannel(channel))
        return false;
    const SPlugModelMeshBlock& block = mesh->Blocks[mesh->Polygons[p].Block];
    // Corner lists run parallel to the position corners, so equal counts mean that the polygon's
    // corner range is valid in this channel too.
    return block.Channels[channel].Count == block.Channels[PlugMeshChannel_Position].Count;
}

// The first three corners of p in channel, when each points at one of count
// values.
bool TriangleCorners(const CPlugModelMesh* mesh, u32 p, u32 channel, u32 count, u32 out[3])
{
    if (!HasTriangleCorners(mesh, p, channel))
        return false;
    const u32* corners = mesh->GetPolygonCorners(p, channel);
    for (u32 c = 0; c < 3; c++)
    {
        // Earlier entries of out may already be written here, so out has meaning only when the
        // result is true.
        if (corners[c] >= count)
            return false;
        out[c] = corners[c];
    }
    return true;
}

f32 UvArea(const GmVec2& a, const GmVec2& b, const GmVec2& c)
{
    // Half the absolute cross product of two edges. The absolute value makes mirrored triangles
    // count too: (0,0), (1,0), (0,1) gives 0.5 in either winding, where signed areas would cancel
    // out.
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

void GrowBox(GmVec2& min, GmVec2& max, const GmVec2& p)
{
    min.x = std::min(min.x, p.x);
    min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x);
    max.y = std::max(max.y, p.y);
}

bool IsBoxEmpty(const SModelTreeLightMapStats& s)
{
    // Reset leaves the minimum above the maximum, which marks a box that no point has grown. A box
    // around one point has equal bounds and is not empty.
    return s.UvMin.x > s.UvMax.x || s.UvMin.y > s.UvMax.y;
}

// The UV layers up to layer are made when the mesh has fewer; each new layer
// gets one value, point, that all its corners point at, so that none points
// nowhere.
void EnsureUvLayer(CPlugModelMesh* mesh, u32 layer, const GmVec2& point)
{
    // Layers are made one at a time, without gaps: a mesh with one layer that is asked for layer 2
    // gets layers 1 and 2. The caller must pass a layer below PlugMeshUvLayer_Max.
    while (mesh->PolyFormat.UvLayerCount <= layer)
    {
        const u32 made = mesh->PolyFormat.UvLayerCount;
        // Read before the Add below, so that it is the index of the point about to be added.
        const u32 value = mesh->TexCoords[made].Count;
        mesh->TexCoords[made].Add(point);
        mesh->SetUvLayerCount(made + 1);
        for (SPlugModelMeshBlock& block : mesh->Blocks)
        {
            CFastBuffer<u32>& corners = block.Channels[PlugMeshChannel_UvLayer0 + made];
            // HasTriangleCorners compares this count with that of the positions; with another size
            // the new layer would be treated as having no corners.
            corners.SetCount(block.Channels[PlugMeshChannel_Position].Count);
            corners.Fill(value);
        }
    }
}

// The distinct meshes of every level of every LOD mesh of node.
CFastBuffer<CPlugModelMesh*> NodeMeshes(const CPlugModelTree* node)
{
    CFastBuffer<CPlugModelMesh*> meshes;
    for (CMwNod* nod : node->LodMeshes)
    {
        auto* lod = MwNod_Cast<CPlugModelLodMesh>(nod);
        if (!lod)
            continue;
        for (const CPlugModelLodMesh_Level& level : lod->Levels)
            for (CMwNod* m : level.Meshes)
            {
                auto* mesh = MwNod_Cast<CPlugModelMesh>(m);
                // Starts true for a node that is not a mesh, so that the search and the Add are
                // both skipped for it.
                bool seen = !mesh;
                for (u32 i = 0; i < meshes.Count && !seen; i++)
                    seen = meshes[i] == mesh;
                if (!seen)
                    meshes.Add(mesh);
            }
    }
    return meshes;
}

template <class F>
void ForEachGroupMesh(const SModelTreeLightMapGroup& group, F&& f)
{
    for (CPlugModelTree* node : group.Nodes)
        for (CPlugModelMesh* mesh : NodeMeshes(node))
            f(mesh);
}

void AddStats(SModelTreeLightMapStats& into, const SModelTreeLightMapStats& part)
{
    into.UvArea += part.UvArea;
    into.WorldArea += part.WorldArea;
    // Merged before the empty-box return, because a mesh that has just single-sample polygons
    // grows no box and its flag would otherwise be lost.
    into.SingleSample |= part.SingleSample;
    into.ScaleMin = std::min(into.ScaleMin, part.ScaleMin);
    into.ScaleMax = std::max(into.ScaleMax, part.ScaleMax);
    if (IsBoxEmpty(part))
        return;
    if (IsBoxEmpty(into))
    {
        into.UvMin = part.UvMin;
        into.UvMax = part.UvMax;
        return;
    }
    GrowBox(into.UvMin, into.UvMax, part.UvMin);
    GrowBox(into.UvMin, into.UvMax, part.UvMax);
}

// The group whose space the others are laid around: the nodes of no
// instance, else the group that asks for the densest lightmap.
u32 ReferenceGroup(const CFastBuffer<SModelTreeLightMapGroup>& groups)
{
    for (u32 i = 0; i < groups.Count; i++)
        if (groups[i].Key == ModelTreeLightMap_NoInstance)
            return i;
    u32 best = 0;
    for (u32 i = 1; i < groups.Count; i++)
    {
        const SModelTreeLightMapStats& a = groups[i].Stats;
        const SModelTreeLightMapStats& b = groups[best].Stats;
        // Ties on ScaleMax are decided by the larger ScaleMin, and the >= makes the later of two
        // fully equal groups win.
        if (a.ScaleMax > b.ScaleMax || (a.ScaleMax == b.ScaleMax && a.ScaleMin >= b.ScaleMin))
            best = i;
    }
    return best;
}

void SwapGroups(CFastBuffer<SModelTreeLightMapGroup>& groups, u32 a, u32 b)
{
    if (a == b)
        return;
    SModelTreeLightMapGroup held = std::move(groups[a]);
    groups[a] = std::move(groups[b]);
    groups[b] = std::move(held);
}

// One point per flagged group, on a square grid of cells.
void PlaceSamples(const CFastBuffer<SModelTreeLightMapGroup>& groups)
{
    u32 flagged = 0;
    for (const SModelTreeLightMapGroup& g : groups)
        flagged += g.Stats.SingleSample ? 1u : 0u;
    if (!flagged)
        return;
    // The smallest square that holds all flagged groups. Subtracting a half keeps rounding from
    // pushing a perfect square up to the next size, without changing the result: 4 gives sqrt(3.5)
    // = 1.87, so 2, and 5 gives sqrt(4.5) = 2.12, so 3.
    const u32 side = u32(std::ceil(std::sqrt(f32(flagged) - 0.5f)));
    u32 k = 0;
    for (const SModelTreeLightMapGroup& g : groups)
        if (g.Stats.SingleSample)
        {
            // Cells fill row by row, and k counts flagged groups alone, so the others leave no
            // holes. With side 2 the fourth flagged group gets (1, 1).
            ModelTree_SetLightMapSample(g, {f32(k % side), f32(k / side)});
            k++;
        }
}

// Packs the charts of the groups that have lightmap coordinates, each scaled
// to world units.
void PackGroups(const CFastBuffer<SModelTreeLightMapGroup>& groups)
{
    GmRectPacker packer;
    packer.Margin = ChartSpacing;
    CFastBuffer<u32> packed;
    CFastBuffer<f32> scales;
    for (u32 i = 0; i < groups.Count; i++)
    {
        const SModelTreeLightMapStats& s = groups[i].Stats;
        // A group without lightmap area has no density to match and would divide by zero below;
        // its meshes receive no chart.
        if (s.UvArea == 0.f)
            continue;
        // The length scale that makes the chart's area equal its weighted world area. With
        // WorldArea 400 and UvArea 0.25, h is 40, and 0.25 * 40 * 40 = 400. Every packed group
        // thus ends at the same density.
        const f32 h = std::sqrt(s.WorldArea / s.UvArea);
        packer.Rects.Add({s.UvMin.x * h, s.UvMin.y * h, s.UvMax.x * h, s.UvMax.y * h});
        // Skipped groups make rectangle numbers differ from group numbers; this list leads from a
        // rectangle back to its group.
        packed.Add(i);
        scales.Add(h);
    }
    // When packing fails no chart is applied, and the lightmap coordinates stay as they were.
    if (!packer.Pack())
        return;
    for (u32 k = 0; k < packed.Count; k++)
    {
        GmIso3 scale;
        scale.SetIdentity();
        scale.rot.m00 = scales[k];
        scale.rot.m11 = scales[k];
        GmIso3 transform;
        // The placement was found for a rectangle already scaled to world units, while the meshes
        // still hold unscaled coordinates, so the transform has to carry both the scale and the
        // placement.
        transform.SetMul(scale, packer.Placements[k]);
        // The chart number is the rectangle's rank: if groups 0 and 2 are packed, group 2 becomes
        // chart 1.
        ModelTree_ApplyLightMapChart(groups[packed[k]], transform, k);
    }
}

} // namespace

void SModelTreeLightMapStats::Reset()
{
    // Starting values that give way to the first measure: any point replaces both bounds, and any
    // ordinary scale replaces ScaleMin. They also make a part that measured nothing harmless in
    // AddStats.
    UvMin = {GmReal_Max, GmReal_Max};
    UvMax = {-GmReal_Max, -GmReal_Max};
    UvArea = 0.f;
    WorldArea = 0.f;
    SingleSample = 0;
    ScaleMin = GmReal_Max;
    ScaleMax = 0.f;
}

s32 PlugShader_GetPreLightGenLayerIndex(const CPlugShader* shader)
{
    const CMwNod* layer = shader ? shader->GetPreLightGenLayer() : nullptr;
    if (!layer)
        return -1;
    const s32 index = shader->FindLayerIndexByText(CFastString("PreLightGen"));
    // The name alone is not enough: it must lead to the very layer the shader reports. Otherwise
    // the index is looked up under the second name, which can still give -1.
    if (index >= 0 && shader->GetLayer(u32(index)) == layer)
        return shader->GetLayerTexCoord(u32(index));
    return LayerTexCoord(shader, "PreLightGenTx");
}

bool PlugShader_IsLightMapSingleSample(const CPlugShader* shader, s32* layer)
{
    *layer = -1;
    // Both the flag and a layer of this name are required. The output is set to -1 beforehand, so
    // a caller may read it whatever the result.
    if (!shader || !(shader->OptionWord3 & ShaderFlag_SingleSample) ||
        shader->FindLayerIndexByText(CFastString("PreLightGenSprite")) < 0)
        return false;
    *layer = LayerTexCoord(shader, "PreLightGenSprite");
    return true;
}

s32 PlugMaterial_GetLightMapLayer(CPlugMaterial* material)
{
    return PlugShader_GetPreLightGenLayerIndex(ExportShader(material));
}

s32 PlugMaterial_GetLightMapSampleLayer(CPlugMaterial* material)
{
    s32 layer = -1;
    PlugShader_IsLightMapSingleSample(ExportShader(material), &layer);
    return layer;
}

f32 PlugMaterial_GetLightMapScale(const CPlugMaterial* material)
{
    return material ? material->ExtraReal : 1.f;
}

// Adds to stats without resetting it, so the caller supplies a fresh or running total. A polygon
// whose material has a lightmap layer is measured; one whose material has just a sample layer
// raises SingleSample and adds no area.
void ModelMesh_ComputeLightMapStats(CPlugModelMesh* mesh, SModelTreeLightMapStats& stats)
{
    if (!mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex))
        return;
    const CFastBuffer<s32> layers = SlotLayers(mesh, PlugMaterial_GetLightMapLayer);
    const CFastBuffer<s32> samples = SlotLayers(mesh, PlugMaterial_GetLightMapSampleLayer);
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        const u32 slot = PolygonSlot(mesh, p);
        if (slot >= layers.Count)
            continue;
        const s32 layer = layers[slot];
        if (layer < 0)
        {
            stats.SingleSample |= samples[slot] >= 0 ? 1u : 0u;
            continue;
        }
        const CFastBuffer<GmVec2>& uvs = mesh->TexCoords[layer];
        u32 pos[3], uv[3];
        // A triangle missing either its positions or its coordinates is left out of both sums, so
        // WorldArea and UvArea cover the same triangles and their ratio stays meaningful.
        if (!TriangleCorners(mesh, p, PlugMeshChannel_Position, mesh->Positions.Count, pos) ||
            !TriangleCorners(mesh, p, PlugMeshChannel_UvLayer0 + u32(layer), uvs.Count, uv))
            continue;
        const f32 scale = PlugMaterial_GetLightMapScale(SlotMaterial(mesh, slot));
        const GmVec3 cross = GmVec3_Cross(mesh->Positions[pos[1]] - mesh->Positions[pos[0]],
                                          mesh->Positions[pos[2]] - mesh->Positions[pos[0]]);
        // The scale multiplies lengths, hence its square on an area. A right triangle with legs 3
        // and 4 and scale 2 adds 6 * 4 = 24, which doubles the h computed in PackGroups.
        stats.WorldArea += std::sqrt(cross.LengthSq()) * 0.5f * scale * scale;
        stats.UvArea += UvArea(uvs[uv[0]], uvs[uv[1]], uvs[uv[2]]);
        for (u32 c = 0; c < 3; c++)
            GrowBox(stats.UvMin, stats.UvMax, uvs[uv[c]]);
        stats.ScaleMin = std::min(stats.ScaleMin, scale);
        stats.ScaleMax = std::max(stats.ScaleMax, scale);
    }
}

void ModelMesh_SetLightMapSample(CPlugModelMesh* mesh, const GmVec2& point)
{
    if (!mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex))
        return;
    const CFastBuffer<s32> samples = SlotLayers(mesh, PlugMaterial_GetLightMapSampleLayer);
    // Every layer needs its own PlugMesh_NoValue here: an entry left out of the list would start
    // at 0, which reads as a valid value index.
    u32 valueOfLayer[PlugMeshUvLayer_Max] = {PlugMesh_NoValue, PlugMesh_NoValue, PlugMesh_NoValue};
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        const u32 slot = PolygonSlot(mesh, p);
        if (slot >= samples.Count || samples[slot] < 0)
            continue;
        const u32 layer = u32(samples[slot]);
        if (valueOfLayer[layer] == PlugMesh_NoValue)
        {
            // Must come before the count is read, since making the layer adds a value to it.
            EnsureUvLayer(mesh, layer, point);
            valueOfLayer[layer] = mesh->TexCoords[layer].Count;
            mesh->TexCoords[layer].Add(point);
        }
        if (!HasTriangleCorners(mesh, p, PlugMeshChannel_UvLayer0 + layer))
            continue;
        u32* corners = mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0 + layer);
        // Corners are pointed at the new value and the old values are left alone, so polygons of
        // other materials on the same layer keep their coordinates.
        for (u32 c = 0; c < 3; c++)
            corners[c] = valueOfLayer[layer];
    }
}

void ModelMesh_ApplyLightMapChart(CPlugModelMesh* mesh, const GmIso3& transform, u32 chart)
{
    if (!mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex))
        return;
    const CFastBuffer<s32> layers = SlotLayers(mesh, PlugMaterial_GetLightMapLayer);
    bool anyLayer = false;
    for (s32 layer : layers)
        anyLayer |= layer >= 0;
    // Leaves before the UV group channel is touched, so a mesh without a lightmap layer is
    // unchanged.
    if (!anyLayer)
        return;
    mesh->SetChannelPresent(PlugMeshChannel_UvGroup, true);
    // Value 0 is the chart; value 1, for corners outside any chart, is made
    // only when a polygon needs it.
    mesh->UvGroupValues.Clear();
    mesh->UvGroupValues.Add(u16(chart));
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
    {
        const u32 slot = PolygonSlot(mesh, p);
        const s32 layer = slot < layers.Count ? layers[slot] : -1;
        const u32 cornerCount = mesh->GetPolygonCornerCount(p);
        u32* groups = mesh->GetPolygonCorners(p, PlugMeshChannel_UvGroup);
        u32 uv[3];
        if (layer < 0 || !TriangleCorners(mesh, p, PlugMeshChannel_UvLayer0 + u32(layer),
                                          mesh->TexCoords[layer].Count, uv))
        {
            // A count of 1 means that just the chart value exists; the no-chart value is then
            // added at index 1, the index written below.
            if (mesh->UvGroupValues.Count == 1)
                mesh->UvGroupValues.Add(ModelTreeLightMap_NoChart);
            for (u32 c = 0; c < cornerCount; c++)
                groups[c] = 1;
            continue;
        }
        CFastBuffer<GmVec2>& uvs = mesh->TexCoords[layer];
        u32* corners = mesh->GetPolygonCorners(p, PlugMeshChannel_UvLayer0 + u32(layer));
        for (u32 c = 0; c < 3; c++)
        {
            // The moved point is appended rather than written over the old one, because corners of
            // other polygons may share that value and would be moved again with each of them.
            // Computing it into a local first also keeps it valid if Add reallocates the values.
            const GmVec2 moved = transform.Transform(uvs[uv[c]]);
            corners[c] = uvs.Count;
            uvs.Add(moved);
        }
        for (u32 c = 0; c < cornerCount; c++)
            groups[c] = 0;
    }
}

// Visits parents before children, so the group of the first node is at index 0, which the whole
// pass relies on. A node without an instance number inherits the key: below instance 5 it joins
// group 5, not the group of no instance.
void ModelTree_CollectLightMapGroups(CPlugModelTree* node, u32 key, CFastBuffer<SModelTreeLightMapGroup>& groups)
{
    SModelTreeLightMapGroup* group = nullptr;
    for (u32 i = 0; i < groups.Count && !group; i++)
        if (groups[i].Key == key)
            group = &groups[i];
    if (!group)
    {
        group = groups.AddSlot();
        group->Key = key;
    }
    // The pointer is used before the recursion, because a slot added for a child may move the
    // array's storage.
    group->Nodes.Add(node);
    for (u32 c = 0; c < node->Childs.Count; c++)
    {
        CPlugModelTree* child = node->GetChild(c);
        if (child)
            ModelTree_CollectLightMapGroups(
                child, child->InstanceNumber != ModelTreeLightMap_NoInstance ? child->InstanceNumber : key, groups);
    }
}

void ModelTree_ComputeLightMapGroupStats(SModelTreeLightMapGroup& group)
{
    group.Stats.Reset();
    ForEachGroupMesh(group, [&](CPlugModelMesh* mesh) {
        SModelTreeLightMapStats part;
        ModelMesh_ComputeLightMapStats(mesh, part);
        AddStats(group.Stats, part);
    });
}

void ModelTree_SetLightMapSample(const SModelTreeLightMapGroup& group, const GmVec2& point)
{
    ForEachGroupMesh(group, [&](CPlugModelMesh* mesh) { ModelMesh_SetLightMapSample(mesh, point); });
}

void ModelTree_ApplyLightMapChart(const SModelTreeLightMapGroup& group, const GmIso3& transform, u32 chart)
{
    ForEachGroupMesh(group, [&](CPlugModelMesh* mesh) { ModelMesh_ApplyLightMapChart(mesh, transform, chart); });
}

// Collects groups as the pass does, and must follow its choices if they change. It may answer true
// when nothing changes in the end, as when packing is given up or no polygon uses the sample
// material's slot.
bool ModelTree_TransformTreeGenSolidLightMapUvsChangesMeshes(CPlugModelTree* root)
{
    if (!root)
        return false;
    CFastBuffer<SModelTreeLightMapGroup> groups;
    ModelTree_CollectLightMapGroups(root, root->InstanceNumber, groups);
    if (groups.Count != 1)
        return groups.Count > 1;
    bool changes = false;
    ForEachGroupMesh(groups[0], [&](CPlugModelMesh* mesh) {
        // Same condition as in ModelMesh_SetLightMapSample, which skips such a mesh.
        if (!mesh->HasPolyFlag(PlugMeshPoly_IsMaterialIndex))
            return;
        for (s32 layer : SlotLayers(mesh, PlugMaterial_GetLightMapSampleLayer))
            changes = changes || layer >= 0;
    });
    return changes;
}

void ModelTree_TransformTreeGenSolidLightMapUvs(CPlugModelTree* root)
{
    if (!root)
        return;
    CFastBuffer<SModelTreeLightMapGroup> groups;
    ModelTree_CollectLightMapGroups(root, root->InstanceNumber, groups);
    if (groups.Count == 0)
        return;
    if (groups.Count == 1)
    {
        // With one group there is nothing to keep apart, so its samples go to the origin and its
        // charts stay where they are.
        ModelTree_SetLightMapSample(groups[0], {0.f, 0.f});
        return;
    }
    // Has to run before the samples are placed and the charts packed, as both read these Stats.
    for (SModelTreeLightMapGroup& group : groups)
        ModelTree_ComputeLightMapGroupStats(group);
    // Samples are placed even if the test below gives up the packing.
    PlaceSamples(groups);
    // Without coordinates of its own the root has no space to pack the
    // instances into: they keep theirs.
    if (groups[0].Stats.UvArea == 0.f && groups[0].Stats.WorldArea > 0.f)
    {
        // Index 1 exists because a single group has returned above. The message depends on that
        // group having lightmap area; the return does not.
        if (groups[1].Stats.UvArea > 0.f)
            PlugModelExport_WriteConsoleLine(
                " while transforming TreeGen Solid's LightMapUVs: Root mesh has no LM UVs => abort !!\r\n");
        return;
    }
    // Done after the root test, which needs the root's group still at index 0. The swap makes the
    // reference group the first rectangle handed to the packer, and so chart 0, provided it has
    // lightmap area.
    SwapGroups(groups, 0, ReferenceGroup(groups));
    PackGroups(groups);
}
