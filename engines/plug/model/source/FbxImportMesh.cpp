/*
 * Converts one FBX mesh of a node into an engine mesh: positions, skin influences, morphs,
 * material slots, normals, colors and UV sets. FbxImport_ConvertMesh drives the work, reading skin
 * and morph data into temporary records before it creates the output mesh, then filling per-vertex
 * data, materials, the polygon format, the value arrays and last the polygons. Corner indices and
 * value arrays come from the same layer elements, chosen once in SCornerSources, so they must stay
 * in step. A running corner counter over the file's polygons ties each corner to its per-corner
 * data. A null result means no mesh; otherwise the caller receives a newly allocated one.
 */
#include "FbxImportMesh.h"

#include "FbxImportScene.h"
#include "FbxLayer.h"
#include "GameCtnImporterMeshOptions.h"
#include "IClassicLog.h"
#include "PlugModelMesh.h"
#include "PlugSkel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace torvufbx;

namespace
{

CMwId IdOf(const std::string& text)
{
    CMwId id;
    id.SetFromName(text.c_str());
    return id;
}

// An element the conversion can read: present, not in the bare index mode,
// and with values to index.
const LayerElement* Usable(const std::unique_ptr<LayerElement>& element)
{
    // Corners are written as indices into Direct, so an element without values would leave them
    // nothing to point at.
    if (!element || element->ReferenceMode == Reference::Index || element->Direct.empty())
        return nullptr;
    return element.get();
}

// Normals, colors and polygon materials are taken from this layer alone, while UV sets are
// gathered across all layers. Null for a mesh without layers.
const Layer* FirstLayer(const Mesh& mesh)
{
    return mesh.Layers.empty() ? nullptr : &mesh.Layers[0];
}

// The element's index for a corner, as a value index of its store: -1 and
// indices beyond the element's values become 0, so that no corner points
// outside the store.
u32 CornerValue(const LayerElement* element, const Mesh& mesh, u32 polygon, u32 corner, u32 counter)
{
    // A null element yields -1, so the short-circuit keeps it from being dereferenced. With 5
    // values, index 4 stays 4, while 5 and -1 both become 0.
    const s32 index = FbxImport_GetLayerElementIndex(element, mesh, polygon, corner, counter);
    return index < 0 || size_t(index) >= element->Direct.size() ? 0u : u32(index);
}

// Writes the joint ids and each vertex's joints and weights. The influence and vertex counts must
// already be set on the mesh, and record j of entry v refers to joints by position, so the list
// must keep the order in which the records were built.
void SetInfluences(CPlugModelMesh* out, std::vector<SFbxImportInfluence>& records, const CFastBuffer<CMwId>& joints,
                   u32 influencesPerVertex)
{
    // Sorting, trimming and rescaling come first: leaving out the last weight only works when the
    // kept weights sum to 1.
    FbxImport_NormalizeInfluences(records.data(), u32(records.size()), influencesPerVertex);
    for (u32 i = 0; i < joints.Count; i++)
        out->SetInfluenceId(i, joints[i]);
    const u32 perVertex = out->VertexInfluenceCount;
    for (u32 v = 0; v < out->GetVertexCount() && v < records.size(); v++)
    {
        const SFbxImportInfluence& record = records[v];
        for (u32 j = 0; j < record.Count && j < perVertex; j++)
        {
            out->SetVertexJoint(v, j, record.Entries[j].Joint);
            // The last weight is implied by the others.
            if (j + 1 < record.Count)
                out->SetVertexWeight(v, j, record.Entries[j].Weight);
        }
    }
}

// Joint names of a skeleton converted from another: each source name found in
// the retarget record becomes the name of the joint it maps to.
void MapToConvertedSkel(const CPlugSkel* skel, CFastBuffer<CMwId>& joints)
{
    // Without a retarget record the names already are the skeleton's own.
    if (!skel || !skel->Retarget)
        return;
    const SPlugSkelRetarget& map = *skel->Retarget;
    for (CMwId& id : joints)
        for (u32 s = 0; s < map.SourceJointNames.Count && s < map.SourceToJoint.Count; s++)
            if (map.SourceJointNames[s].Value == id.Value)
            {
                const u32 joint = map.SourceToJoint[s];
                // A source joint that maps outside the skeleton keeps its original name. The
                // search ends at the first name match either way.
                if (joint < skel->JointCount)
                    id = skel->JointNames[joint];
                break;
            }
}

// Copies the morph records into the mesh. Every morph also carries the node's name as its mesh id,
// which tells apart equal morph names coming from different nodes.
void SetMorphs(CPlugModelMesh* out, const std::vector<SFbxImportMorph>& morphs,
               const CGameCtnImporterMeshOptions& options, const Node& node)
{
    out->SetMorphCount(u32(morphs.size()));
    const CMwId meshId = IdOf(node.Name);
    for (u32 i = 0; i < morphs.size(); i++)
    {
        CMwId id = IdOf(morphs[i].Name);
        // The first matching remap wins and its result is not looked up again: with A to B and B
        // to C, a morph named A becomes B.
        for (const auto& [from, to] : options.MorphRemaps)
            if (from.Value == id.Value)
            {
                id = to;
                break;
            }
        out->SetMorphId(i, id);
        out->SetMorphMeshId(i, meshId);
        // The count is set before the loop below writes into this morph's vertex and position
        // arrays.
        out->SetMorphVertexCount(i, u32(morphs[i].Vertices.size()));
        for (u32 k = 0; k < morphs[i].Vertices.size(); k++)
        {
            out->Morphs[i].Vertices[k] = morphs[i].Vertices[k];
            out->Morphs[i].Positions[k] = morphs[i].Positions[k];
        }
    }
}

// The layer elements that feed the output channels. The pointers are borrowed from the FBX mesh,
// which must outlive this struct. A null element means the channel is absent from the format, the
// arrays and the corners alike, and only the first UvCount entries of Uvs are set.
struct SCornerSources
{
    const LayerElement* Normals = nullptr;
    const LayerElement* Colors = nullptr;
    const LayerElement* Uvs[PlugMeshUvLayer_Max] = {};
    u32 UvCount = 0;
};

// Copies each element's whole value store in order, including values no corner uses. That keeps
// the file's indices valid, so FillPolygons can write them without remapping. Doubles are narrowed
// to f32.
void FillArrays(CPlugModelMesh* out, const SCornerSources& sources)
{
    if (sources.Normals)
    {
        out->SetChannelValueCount(PlugMeshChannel_Normal, u32(sources.Normals->Direct.size()));
        for (u32 i = 0; i < sources.Normals->Direct.size(); i++)
        {
            const double* n = sources.Normals->Direct[i].v;
            out->Normals[i] = {f32(n[0]), f32(n[1]), f32(n[2])};
        }
    }
    if (sources.Colors)
    {
        out->SetChannelValueCount(PlugMeshChannel_Color, u32(sources.Colors->Direct.size()));
        for (u32 i = 0; i < sources.Colors->Direct.size(); i++)
        {
            const double* c = sources.Colors->Direct[i].v;
            out->Colors[i] = {f32(c[0]), f32(c[1]), f32(c[2]), f32(c[3])};
        }
    }
    for (u32 k = 0; k < sources.UvCount; k++)
    {
        const LayerElement& uv = *sources.Uvs[k];
        out->SetChannelValueCount(PlugMeshChannel_UvLayer0 + k, u32(uv.Direct.size()));
        for (u32 i = 0; i < uv.Direct.size(); i++)
            out->TexCoords[k][i] = {f32(uv.Direct[i].v[0]), f32(uv.Direct[i].v[1])};
    }
}

void FillPolygons(CPlugModelMesh* out, const Mesh& mesh, const SCornerSources& sources)
{
    const Layer* first = FirstLayer(mesh);
    // Not filtered through Usable: only the slot index is needed here, never the element's values.
    const LayerElement* materials = first ? first->Materials.get() : nullptr;
    // Counts corners over all polygons of the file. For polygons of 4 and 3 corners, the second
    // one's corners are 4, 5 and 6, which is how per-corner elements are addressed.
    u32 counter = 0;
    for (u32 p = 0; p < mesh.GetPolygonCount(); p++)
    {
        const u32 size = mesh.GetPolygonSize(p);
        const u32 polygon = out->AddPolygon(size);
        if (polygon == PlugMesh_NoValue)
        {
            // A polygon the mesh refuses still owns its corners in the file; without this step
            // every later polygon would read the per-corner data of an earlier one.
            counter += size;
            continue;
        }
        if (out->GetMaterialCount() > 0 && materials)
        {
            // Corner 0 decides the material of the whole polygon.
            const s32 slot = FbxImport_GetLayerElementIndex(materials, mesh, p, 0, counter);
            // A slot the node does not have would index past the slot list.
            if (slot >= 0 && u32(slot) < out->GetMaterialCount())
                out->SetPolygonMaterialIndex(polygon, u32(slot));
        }
        for (u32 i = 0; i < size; i++, counter++)
        {
            const s32 vertex = mesh.GetPolygonVertex(p, i);
            out->GetPolygonCorners(polygon, PlugMeshChannel_Position)[i] = vertex < 0 ? 0u : u32(vertex);
            if (sources.Normals)
                out->GetPolygonCorners(polygon, PlugMeshChannel_Normal)[i] = CornerValue(sources.Normals, mesh, p, i, counter);
            if (sources.Colors)
                out->GetPolygonCorners(polygon, PlugMeshChannel_Color)[i] = CornerValue(sources.Colors, mesh, p, i, counter);
            for (u32 k = 0; k < sources.UvCount; k++)
                out->GetPolygonCorners(polygon, PlugMeshChannel_UvLayer0 + k)[i] =
                    CornerValue(sources.Uvs[k], mesh, p, i, counter);
        }
    }
}

} // namespace

// Converts the mesh, or returns null when it has no control points, its skin cannot be read or the
// vertex count is refused. InfluencesPerVertex of 0 gives an unskinned mesh, even when autoJointId
// is set.
CPlugModelMesh* FbxImport_ConvertMesh(const CGameCtnImporterMeshOptions& options, f32 scale, const CPlugSkel* skel,
                                      const Node& node, const Mesh& mesh, CMwId autoJointId, IClassicLog* log)
{
    if (mesh.ControlPoints.empty())
        return nullptr;
    const u32 vertexCount = u32(mesh.ControlPoints.size());
    const u32 perVertex = std::min(options.InfluencesPerVertex, FbxImport_MaxInfluences);
    CFastBuffer<CMwId> joints;
    std::vector<SFbxImportInfluence> records;
    if (perVertex != 0)
    {
        // Runs before the output mesh exists, so a failure has nothing to free. It also runs when
        // autoJointId replaces its result below, so an unsupported skin still rejects the mesh.
        if (!FbxImport_ReadSkinInfluences(options, mesh, joints, records, log))
            return nullptr;
        if (!autoJointId.IsUnassigned())
        {
            // Bound whole to the joint named after the node.
            joints.Clear();
            joints.Add(autoJointId);
            records.assign(vertexCount, SFbxImportInfluence{});
            for (SFbxImportInfluence& record : records)
            {
                record.Entries[0] = {0, 1.f};
                record.Count = 1;
            }
        }
    }
    std::vector<SFbxImportMorph> morphs;
    FbxImport_ReadMorphTargets(mesh, scale, morphs);

    CPlugModelMesh* out = new CPlugModelMesh();
    // A mesh without skin clusters and without an auto joint has no joints here and stays
    // unskinned.
    const bool skinned = perVertex != 0 && joints.Count > 0;
    if (skinned)
    {
        out->SetInfluenceCount(joints.Count);
        out->SetVertexInfluenceCount(perVertex);
        // Renames in place, so positions in the list still match the records. It has to precede
        // SetInfluences, which copies these names into the mesh.
        MapToConvertedSkel(skel, joints);
    }
    if (!out->SetVertexCount(vertexCount))
    {
        out->Delete(1);
        return nullptr;
    }
    SetMorphs(out, morphs, options, node);
    if (skinned)
        SetInfluences(out, records, joints, perVertex);
    for (u32 v = 0; v < vertexCount; v++)
    {
        const double* p = mesh.ControlPoints[v].v;
        out->SetPosition(v, {f32(p[0] * scale), f32(p[1] * scale), f32(p[2] * scale)});
    }

    CFastBuffer<CMwId> materialIds;
    FbxImport_GetMaterialIds(materialIds, node, options.MaterialNamePrefix ? options.MaterialNamePrefix->c_str() : nullptr);
    // Slots follow the node's material order, duplicates included, because the polygons' slot
    // indices refer to that order.
    out->SetMaterialCount(materialIds.Count);
    for (u32 i = 0; i < materialIds.Count; i++)
        out->SetMaterialId(i, materialIds[i]);
    if (materialIds.Count > 0)
        out->SetPolyListFlag(PlugMeshPoly_IsMaterialIndex, true);
    // Matches on the slot ids set just above, so it must follow them.
    if (!options.Materials.empty())
        FbxImport_BindOptionMaterials(out, options);

    SCornerSources sources;
    if (const Layer* first = FirstLayer(mesh))
    {
        // When smooth normals are forced, the file's normals are left out of the format, arrays
        // and corners.
        sources.Normals = options.ForceSmoothNormals ? nullptr : Usable(first->Normals);
        sources.Colors = Usable(first->Colors);
    }
    const u32 maxUv = std::min(options.MaxUvLayerCount, PlugMeshUvLayer_Max);
    // Layers without a usable UV element are skipped and the sets packed: if only layers 0 and 2
    // have UVs, they become sets 0 and 1.
    for (const Layer& layer : mesh.Layers)
        if (sources.UvCount < maxUv)
            if (const LayerElement* uv = Usable(layer.DiffuseUv))
                sources.Uvs[sources.UvCount++] = uv;
    CPlugModelMeshPolyFormat format;
    format.Flags = (sources.Normals ? PlugMeshPoly_IsVertexNormal : 0u) | (sources.Colors ? PlugMeshPoly_IsVertexColor : 0u);
    format.UvLayerCount = sources.UvCount;
    // UV sets are named only when there is more than one to tell apart.
    if (sources.UvCount > 1)
        for (u32 k = 0; k < sources.UvCount; k++)
            format.UvLayerNames[k] = IdOf(sources.Uvs[k]->Name);
    // The format is built from the same sources as the two fills below, so it declares exactly the
    // channels they write.
    out->SetPolyFormat(format);
    FillArrays(out, sources);
    FillPolygons(out, mesh, sources);
    return out;
}

// Collects the clusters of all skins into one record per control point, holding raw weights in
// file order. Returns false, with a message, for an unsupported skinning type or too many
// influences on a vertex; joints and records may then be partly filled.
bool FbxImport_ReadSkinInfluences(const CGameCtnImporterMeshOptions& options, const Mesh& mesh,
                                  CFastBuffer<CMwId>& joints, std::vector<SFbxImportInfluence>& records,
                                  IClassicLog* log)
{
    // No skin is a success: joints and records stay as they were.
    if (mesh.Skins.empty())
        return true;
    const u32 vertexCount = u32(mesh.ControlPoints.size());
    records.assign(vertexCount, SFbxImportInfluence{});
    std::string name;
    for (const Skin& skin : mesh.Skins)
    {
        if (skin.Type != SkinningType::Rigid && skin.Type != SkinningType::Linear)
        {
            IClassicLog::Printf(log, "Unsupported Skinning type\r\n");
            return false;
        }
        for (const Cluster& cluster : skin.Clusters)
        {
            // A cluster bound to no node cannot name a joint.
            if (cluster.LinkName.empty())
                continue;
            FbxImport_StripNamePrefixes(options, cluster.LinkName, name);
            // Each cluster gets its own entry, even if another has the same name, and its position
            // in joints is what the records store.
            const u32 joint = joints.Count;
            joints.Add(IdOf(name));
            // Points and weights are parallel lists; a surplus in either is ignored.
            const size_t pairs = std::min(cluster.ControlPoints.size(), cluster.Weights.size());
            for (size_t k = 0; k < pairs; k++)
            {
                const s32 vertex = cluster.ControlPoints[k];
                if (vertex < 0 || u32(vertex) >= vertexCount)
                    continue;
                SFbxImportInfluence& record = records[u32(vertex)];
                // The limit here is the record's capacity. A vertex with more influences than the
                // options ask for, but within capacity, is accepted and trimmed later by
                // FbxImport_NormalizeInfluences.
                if (record.Count >= FbxImport_MaxInfluences)
                {
                    IClassicLog::Printf(log, "Vertex %d : More than %d influence => skipped\r\n", vertex,
                                        int(FbxImport_MaxInfluences));
                    return false;
                }
                record.Entries[record.Count++] = {joint, f32(cluster.Weights[k])};
            }
        }
    }
    return true;
}

// Brings each record to exactly the same number of entries, keeping the heaviest and rescaling
// them to sum to 1. Keeping 2 of 0.2, 0.5 and 0.3 leaves 0.5 and 0.3, which become 0.625 and
// 0.375.
void FbxImport_NormalizeInfluences(SFbxImportInfluence* records, u32 count, u32 influencesPerVertex)
{
    const u32 keep = std::min(influencesPerVertex, FbxImport_MaxInfluences);
    for (u32 r = 0; r < count; r++)
    {
        SFbxImportInfluence& record = records[r];
        // Insertion sort, heaviest first: weights within the tolerance keep the
        // file's order.
        for (u32 i = 1; i < record.Count; i++)
            for (u32 j = i; j > 0 && record.Entries[j].Weight > record.Entries[j - 1].Weight + 1e-5f; j--)
                std::swap(record.Entries[j], record.Entries[j - 1]);
        // Short records are padded with weightless entries on joint 0, a valid index whenever
        // there are joints.
        while (record.Count < keep)
            record.Entries[record.Count++] = {0, 0.f};
        record.Count = keep;
        f32 sum = 0.f;
        for (u32 j = 0; j < record.Count; j++)
            sum += record.Entries[j].Weight;
        // A vertex with practically no weight, such as one no cluster names, is left undivided to
        // avoid dividing by zero.
        if (sum >= 1e-5f)
            for (u32 j = 0; j < record.Count; j++)
                record.Entries[j].Weight /= sum;
    }
}

// Appends one morph per channel that moves at least one vertex, storing only the moved vertices.
// Positions are absolute and scaled, not offsets: a point moved from (1, 0, 0) to (1, 2, 0) at
// scale 0.01 is stored as (0.01, 0.02, 0).
void FbxImport_ReadMorphTargets(const Mesh& mesh, f32 scale, std::vector<SFbxImportMorph>& morphs)
{
    for (const BlendShape& shape : mesh.BlendShapes)
        for (const BlendShapeChannel& channel : shape.Channels)
        {
            if (channel.Targets.empty())
                continue;
            // Only the channel's first target is read; further ones are ignored.
            const std::vector<Vec4>& target = channel.Targets[0];
            SFbxImportMorph morph;
            const size_t count = std::min(target.size(), mesh.ControlPoints.size());
            for (size_t v = 0; v < count; v++)
            {
                const double* a = target[v].v;
                const double* b = mesh.ControlPoints[v].v;
                // Exact comparison on the unscaled doubles, so even the smallest change keeps the
                // vertex.
                if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3])
                    continue;
                morph.Vertices.push_back(u32(v));
                morph.Positions.push_back({f32(a[0] * scale), f32(a[1] * scale), f32(a[2] * scale)});
            }
            if (morph.Vertices.empty())
                continue;
            morph.Name = channel.Name;
            morphs.push_back(std::move(morph));
        }
}

// Resolves a corner in two steps: the mapping mode picks a position, then the reference mode uses
// it directly or looks it up in Indices. With ByPolygon, IndexToDirect and Indices {2, 0}, polygon
// 1 gives 0. Returns -1 for no element, an unhandled mode or a position outside Indices. The
// result is not checked against the element's values, so callers must bound it.
s32 FbxImport_GetLayerElementIndex(const LayerElement* element, const Mesh& mesh, u32 polygon, u32 corner,
                                   u32 counter)
{
    if (!element)
        return -1;
    s32 index = -1;
    switch (element->MappingMode)
    {
        case Mapping::ByControlPoint: index = mesh.GetPolygonVertex(polygon, corner); break;
        case Mapping::ByPolygonVertex: index = s32(counter); break;
        case Mapping::ByPolygon: index = s32(polygon); break;
        case Mapping::AllSame: index = 0; break;
        default: return -1;
    }
    if (index < 0)
        return -1;
    switch (element->ReferenceMode)
    {
        case Reference::Direct: return index;
        case Reference::IndexToDirect:
            return size_t(index) < element->Indices.size() ? element->Indices[size_t(index)] : -1;
        default: return -1;
    }
}

// Appends one id per material of the node, cut at the first double underscore and then prefixed:
// "Body__2" with prefix "P_" gives "P_Body".
void FbxImport_GetMaterialIds(CFastBuffer<CMwId>& out, const Node& node, const char* prefix)
{
    for (const std::string& material : node.MaterialNames)
    {
        std::string name = material;
        const size_t cut = name.find("__");
        // A name that starts with the double underscore is kept whole, as cutting it would leave
        // nothing.
        if (cut != std::string::npos && cut > 0)
            name.resize(cut);
        if (prefix)
            name = prefix + name;
        out.Add(IdOf(name));
    }
}

// Gives each slot the material of the first option entry with its id. Entries are compared with
// the final slot id, so their names must include the prefix and lack the cut suffix.
void FbxImport_BindOptionMaterials(CPlugModelMesh* mesh, const CGameCtnImporterMeshOptions& options)
{
    for (u32 slot = 0; slot < mesh->GetMaterialCount(); slot++)
        for (const SGameCtnImporterMeshMaterial& entry : options.Materials)
            if (entry.Name.Value == mesh->MaterialSlots[slot].Id.Value)
            {
                mesh->SetMaterialUser(slot, entry.Material.Get());
                // A bound slot refers to its material directly, so its id is reset to unassigned.
                mesh->SetMaterialId(slot, CMwId());
                break;
            }
}

// Removes the node prefix, then the joint prefix, ignoring case. The second test sees the already
// shortened name: with prefixes "A_" and "B_", "a_B_Arm" becomes "Arm", while "B_A_Arm" becomes
// "A_Arm".
void FbxImport_StripNamePrefixes(const CGameCtnImporterMeshOptions& options, const std::string& name,
                                 std::string& out)
{
    out = name;
    for (const std::optional<std::string>* prefix : {&options.NodePrefix, &options.JointPrefix})
        if (*prefix && Text_StartsWithNoCase(out.c_str(), (*prefix)->c_str()))
            out.erase(0, (*prefix)->size());
}
