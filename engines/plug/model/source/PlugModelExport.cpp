/*
 * Cuts a mesh into pieces small enough for a visual and turns each one into an exported part with
 * its material and name. NewExportPath prepares a working mesh and splits it by material; each
 * material part is matched to its material, split by joint count and by index range, and each
 * piece is then built as a visual. The visual builder also takes meshes without polygons, as
 * sprites or lines. Meshes and visuals are counted by hand, so each creation or clone is paired
 * with a release. A failure in one part undoes the parts already given by the same call.
 */
#include "PlugModelExport.h"

#include "ClassicProfiler.h"
#include "IClassicLog.h"
#include "PlugBitmap.h"
#include "PlugBitmapAtlas.h"
#include "PlugMaterial.h"
#include "PlugMaterialCustom.h"
#include "PlugMaterialUserInst.h"
#include "PlugModelMesh.h"
#include "PlugModelThreads.h"
#include "PlugModelTools.h"
#include "PlugVertexFormat.h"
#include "PlugVertexStream.h"
#include "PlugVisualIndexedTriangles.h"
#include "PlugVisualLines.h"
#include "PlugVisualSprite.h"
#include "SystemFid.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// Either bit is enough for a material to be exported, so one that only casts shadows keeps its
// geometry.
constexpr u32 MaterialFlag_Visible = 1u << 17;
constexpr u32 MaterialFlag_ShadowCaster = 1u << 18;

// Meshes released on every way out of the path.
struct SMeshList
{
    // Each entry must carry one reference that belongs to the list, since the destructor releases
    // every one of them.
    CFastBuffer<CPlugModelMesh*> Meshes;
    ~SMeshList()
    {
        for (CPlugModelMesh* mesh : Meshes)
            mesh->Release();
    }
};

// The per-vertex data every vertex set shares, and where it goes.
struct SVisualLayout
{
    u32 VertexCount = 0; // vc
    // The number of full vertex copies in the visual, each VertexCount long: one, two for a second
    // position set, or one per frame.
    u32 SetCount = 1;    // S
    u32 FrameCount = 0;
    u32 SkinKind = 0;
    bool HasPosition1 = false;
    bool HasNormal = false;
    bool HasNormal1 = false;
    bool HasColor = false;
    bool HasTangent = false;
    bool HasUvGroup = false;
    bool HasSkinData = false;
    u32 UvLayers = 0;
};

// Reads the mesh once so that the fill functions agree on the vertex sets, channels and skin kind.
SVisualLayout MakeLayout(const CPlugModelMesh& mesh)
{
    SVisualLayout l;
    l.VertexCount = mesh.GetVertexCount();
    l.FrameCount = mesh.GetFrameCount();
    l.HasPosition1 = mesh.HasChannel(PlugMeshChannel_Position1);
    // A second position set wins over frames: with it, a mesh of five frames gives 2 sets, without
    // it 5. Zero or one frame gives 1.
    l.SetCount = l.HasPosition1 ? 2u : (l.FrameCount >= 2 ? l.FrameCount : 1u);
    l.HasNormal = mesh.HasChannel(PlugMeshChannel_Normal);
    l.HasNormal1 = mesh.HasChannel(PlugMeshChannel_Normal1);
    l.HasColor = mesh.HasChannel(PlugMeshChannel_Color);
    l.HasTangent = mesh.HasChannel(PlugMeshChannel_Tangent);
    // A channel that holds the single value 0xFFFF counts as having no UV groups.
    l.HasUvGroup = mesh.HasChannel(PlugMeshChannel_UvGroup) &&
                   !(mesh.UvGroupValues.Count == 1 && mesh.UvGroupValues[0] == 0xFFFF);
    // The visual's skin kinds cover at most four influences.
    l.SkinKind = mesh.VertexInfluenceCount > 4 ? 4u : mesh.VertexInfluenceCount;
    // Skin bytes are written for a mesh without frames, or for one whose second position set
    // overrides its frames.
    l.HasSkinData = l.SkinKind && (l.FrameCount == 0 || l.HasPosition1);
    l.UvLayers = mesh.PolyFormat.UvLayerCount;
    return l;
}

// The result may refer to the fallback itself, so a temporary passed here must be used within the
// same expression.
template <class T>
const T& ValueOr(const CFastBuffer<T>& store, u32 i, const T& fallback)
{
    return i < store.Count ? store[i] : fallback;
}

const GmVec3 Zero3 = {0.f, 0.f, 0.f};
const GmVec4 White = {1.f, 1.f, 1.f, 1.f};

// A view of one usage of the stream, null data when it is missing.
SPlugVertexDataView StreamView(CPlugVertexStream* stream, u32 usage, u32 format)
{
    SPlugVertexDataView view;
    if (const SPlugVertexAttribute* attribute = stream->FindAttribute(usage))
        stream->GetAttributeData(&view, attribute, format, false);
    return view;
}

template <class T>
T* ViewAt(const SPlugVertexDataView& view, u32 i)
{
    // The index is widened before the multiplication, so large vertex buffers do not overflow 32
    // bits. The view must have data.
    return reinterpret_cast<T*>(view.Data + u64(i) * view.Stride);
}

// Builds the usage mask that SetFormat takes. The views in FillStream find data only for the
// usages named here, so a new channel has to be added in both places.
u32 StreamUsageMask(const CPlugModelMesh& mesh, const SVisualLayout& l)
{
    u32 mask = l.HasNormal ? 0x41u : 0x1u;
    if (l.HasNormal1)
        mask |= 0x80u;
    if (l.HasColor)
        mask |= PlugVertexMask_Color0;
    if (l.HasTangent)
        mask |= PlugVertexMask_TangentU | PlugVertexMask_TangentV;
    // UV layers take every second bit from bit 11: layer 0 is 0x800, layer 1 is 0x2000.
    for (u32 k = 0; k < l.UvLayers && k < PlugMeshUvLayer_Max; k++)
        mask |= 1u << (11 + 2 * k);
    if (l.SkinKind)
    {
        mask |= PlugVertexMask_BlendIndices;
        // The weight count sits in two bits from bit 3. Three influences store two weights, giving
        // 2 << 3 = 0x10; four give 0x18.
        if (mesh.VertexInfluenceCount >= 2)
            mask |= ((l.SkinKind - 1) & 3u) << 3;
    }
    return mask;
}

// Writes a single vertex set into a new stream and attaches it to the visual. Used when the layout
// has one set, because the loop below covers VertexCount vertices and no more.
void FillStream(CPlugVisual3D* visual, const CPlugModelMesh& mesh, const SVisualLayout& l)
{
    const u32 vc = l.VertexCount;
    const u32 mask = StreamUsageMask(mesh, l);
    CPlugVertexStream* stream = new CPlugVertexStream();
    stream->AddRef();
    // The format must be set before the views are taken: it decides which attributes exist and
    // where they lie.
    stream->SetFormat(&mask, vc, nullptr);
    const SPlugVertexDataView position = StreamView(stream, PlugVertexUsage_Position, PlugVertexFormat_Float3);
    const SPlugVertexDataView normal = StreamView(stream, PlugVertexUsage_Normal, PlugVertexFormat_Float3);
    const SPlugVertexDataView normal1 = StreamView(stream, PlugVertexUsage_Normal1, PlugVertexFormat_Float3);
    const SPlugVertexDataView tangentU = StreamView(stream, PlugVertexUsage_TangentU, PlugVertexFormat_Float3);
    const SPlugVertexDataView tangentV = StreamView(stream, PlugVertexUsage_TangentV, PlugVertexFormat_Float3);
    const SPlugVertexDataView color = StreamView(stream, PlugVertexUsage_Color0, PlugVertexFormat_ColorD3D);
    const SPlugVertexDataView indices = StreamView(stream, PlugVertexUsage_BlendIndices, PlugVertexFormat_UByte4);
    // One weight fewer than the joints is stored. Kind 4 gives three weights and so the format
    // three floats wide, Float1 + 2; kind 1 has none and keeps an empty view.
    const u32 weightCount = l.SkinKind >= 2 ? l.SkinKind - 1 : 0u;
    const SPlugVertexDataView weights =
        weightCount ? StreamView(stream, PlugVertexUsage_BlendWeight, PlugVertexFormat_Float1 + weightCount - 1)
                    : SPlugVertexDataView();
    SPlugVertexDataView uv[PlugMeshUvLayer_Max];
    for (u32 k = 0; k < l.UvLayers && k < PlugMeshUvLayer_Max; k++)
        uv[k] = StreamView(stream, PlugVertexUsage_TexCoord0 + k, PlugVertexFormat_Float2);
    const u32 joints = mesh.VertexInfluenceCount;
    const u32 meshWeights = mesh.GetWeightsPerVertex();
    for (u32 i = 0; i < vc; i++)
    {
        // Positions are read without a bound check, because vc is the mesh's own vertex count; the
        // optional channels go through ValueOr and may be shorter.
        if (position.Data)
            *ViewAt<GmVec3>(position, i) = mesh.Positions[i];
        if (normal.Data)
            *ViewAt<GmVec3>(normal, i) = ValueOr(mesh.Normals, i, Zero3);
        if (normal1.Data)
            *ViewAt<GmVec3>(normal1, i) = ValueOr(mesh.Normal1Values, i, Zero3);
        if (color.Data)
            VertexColor_ToColorD3D(ViewAt<u8>(color, i), &ValueOr(mesh.Colors, i, White).x);
        const SPlugModelMeshTangent none = {};
        if (tangentU.Data)
            *ViewAt<GmVec3>(tangentU, i) = ValueOr(mesh.Tangents, i, none).U;
        if (tangentV.Data)
            *ViewAt<GmVec3>(tangentV, i) = ValueOr(mesh.Tangents, i, none).V;
        for (u32 k = 0; k < PlugMeshUvLayer_Max; k++)
            if (uv[k].Data)
                *ViewAt<GmVec2>(uv[k], i) = ValueOr(mesh.TexCoords[k], i, GmVec2{0.f, 0.f});
        if (indices.Data)
        {
            u8* bytes = ViewAt<u8>(indices, i);
            std::memset(bytes, 0, 4);
            // The step between vertices is the mesh's full influence count even when fewer are
            // kept: with six influences, vertex 2 starts at entry 12 and gives entries 12 to 15.
            for (u32 k = 0; k < joints && k < 4; k++)
                bytes[k] = u8(mesh.VertexJoints[i * joints + k]);
        }
        if (weights.Data)
        {
            f32* w = ViewAt<f32>(weights, i);
            // The mesh may store fewer weights per vertex than the format has; the rest become
            // zero.
            for (u32 k = 0; k < weightCount; k++)
                w[k] = k < meshWeights ? mesh.VertexWeights[i * meshWeights + k] : 0.f;
        }
    }
    visual->AddVertexStream(stream, 0);
    // Pairs with the AddRef made right after the creation.
    stream->Release();
}

// Lays the vertex sets one after the other in the visual's own arrays. With 100 vertices, vertex 5
// of set 1 is entry 105. For a mesh with frames every set first gets the base positions, and
// FillFrames then overwrites sets 1 and up.
void FillOwnArrays(CPlugVisual3D* visual, const CPlugModelMesh& mesh, const SVisualLayout& l)
{
    const u32 vc = l.VertexCount;
    const u32 total = vc * l.SetCount;
    visual->SetVertexCount(total);
    visual->SetUseVertexColor(l.HasColor);
    for (u32 set = 0; set < l.SetCount; set++)
        for (u32 i = 0; i < vc; i++)
        {
            SPlugVertex3D& v = visual->Vertices[set * vc + i];
            // Only a real second position set has values of its own here; the sets made for frames
            // take the first set's data.
            const bool second = set == 1 && l.HasPosition1;
            v.Position = second ? ValueOr(mesh.Position1Values, i, Zero3) : mesh.Positions[i];
            v.Normal = second ? ValueOr(mesh.Normal1Values, i, Zero3) : ValueOr(mesh.Normals, i, Zero3);
            if (!l.HasNormal && !second)
                v.Normal = Zero3;
            v.Color = l.HasColor ? ValueOr(mesh.Colors, i, White) : White;
        }
    for (u32 k = 0; k < l.UvLayers && k < PlugMeshUvLayer_Max; k++)
    {
        SPlugVisualTexCoordLayer layer;
        layer.InitLayer();
        if (!layer.AllocLayerOfKind(0, total))
            continue;
        GmVec2* data = reinterpret_cast<GmVec2*>(layer.Data);
        // UVs do not differ between sets, so j % vc repeats the same vc values for each one.
        for (u32 j = 0; j < total; j++)
            data[j] = ValueOr(mesh.TexCoords[k], j % vc, GmVec2{0.f, 0.f});
        visual->AddTexCoordLayer(layer);
    }
    if (l.HasTangent)
    {
        visual->TangentsU.SetCount(total);
        visual->TangentsV.SetCount(total);
        const SPlugModelMeshTangent none = {};
        // Tangents are repeated per set in the same way as the UVs.
        for (u32 j = 0; j < total; j++)
        {
            visual->TangentsU[j] = ValueOr(mesh.Tangents, j % vc, none).U;
            visual->TangentsV[j] = ValueOr(mesh.Tangents, j % vc, none).V;
        }
    }
}

// Skin bytes per vertex: kind 1 one joint byte; kinds 2-4 joint bytes 0 to
// kind - 1, then kind - 1 weights from byte 4 on.
void FillSkinData(CPlugVisual* visual, const CPlugModelMesh& mesh, const SVisualLayout& l)
{
    SPlugVisualSkin* skin = visual->GetSkin();
    if (!skin || !skin->Data)
        return;
    const u32 size = PlugVisual_GetSkinElementSize(l.SkinKind);
    const u32 joints = mesh.VertexInfluenceCount;
    const u32 weights = mesh.GetWeightsPerVertex();
    for (u32 i = 0; i < l.VertexCount; i++)
    {
        // The offset is computed in 64 bits from the element size of the skin kind, which may
        // differ from the number of bytes written.
        u8* element = skin->Data + u64(i) * size;
        for (u32 k = 0; k < l.SkinKind && k < size; k++)
            element[k] = u8(mesh.VertexJoints[i * joints + k]);
        // Both limits hold the writes inside the element. Kind 3 writes weights at bytes 4 and 8
        // and so needs 12 bytes.
        for (u32 k = 0; k + 1 < l.SkinKind && 4 + 4 * (k + 1) <= size; k++)
        {
            const f32 w = k < weights ? mesh.VertexWeights[i * weights + k] : 0.f;
            // The element is a plain byte array, so the float is copied rather than stored through
            // a cast pointer.
            std::memcpy(element + 4 + 4 * k, &w, 4);
        }
    }
}

// Sets the skin kind first and adds the bone list and skin bytes only when the layout allows them.
// A mesh with frames and no second position set therefore gets its kind and nothing more.
void SetUpSkin(CPlugVisual* visual, const CPlugModelMesh& mesh, const SVisualLayout& l)
{
    if (!l.SkinKind)
        return;
    visual->SetSkinKind(l.SkinKind, nullptr);
    if (!l.HasSkinData)
        return;
    SPlugVisualSkin* skin = visual->GetOrCreateSkin();
    skin->Header[0] &= u8(~3u);
    skin->BoneIds.SetCount(mesh.JointNames.Count);
    skin->Bones.SetCount(mesh.JointNames.Count);
    // Bones are listed in the order of the mesh's joints, so bone j is joint j and the joint bytes
    // need no remapping.
    for (u32 j = 0; j < mesh.JointNames.Count; j++)
    {
        skin->BoneIds[j] = mesh.JointNames[j];
        skin->Bones[j] = j;
    }
    FillSkinData(visual, mesh, l);
}

// Targets grouped by the node they came from, in order of first appearance:
// one reference record each, with the offsets of every target it holds.
void AddMorphRecords(CPlugVisual* visual, const CPlugModelMesh& mesh)
{
    // Marks targets already placed in a group, so each one lands in exactly one record. Mesh ids
    // 7, 9, 7 give the groups {0, 2} and {1}.
    CFastBuffer<u8> done;
    done.SetCount(mesh.Morphs.Count);
    done.Fill(0);
    CFastBuffer<u32> group;
    CFastBuffer<u8> moved;
    moved.SetCount(mesh.GetVertexCount());
    for (u32 first = 0; first < mesh.Morphs.Count; first++)
    {
        if (done[first])
            continue;
        group.Clear();
        for (u32 m = first; m < mesh.Morphs.Count; m++)
            if (!done[m] && mesh.Morphs[m].MeshId == mesh.Morphs[first].MeshId)
            {
                done[m] = 1;
                group.Add(m);
            }
        // The marks are reused by every group and must be wiped first, or a record would list
        // vertices moved by an earlier one.
        moved.Fill(0);
        for (u32 m : group)
            for (u32 v : mesh.Morphs[m].Vertices)
                if (v < moved.Count)
                    moved[v] = 1;
        SPlugVisualRefRecord* record = new SPlugVisualRefRecord();
        // Walking the marks in order gives a sorted list without duplicates, even when several
        // targets of the group move the same vertex.
        for (u32 v = 0; v < moved.Count; v++)
            if (moved[v])
                record->Words.Add(v);
        for (u32 m : group)
            record->Ids.Add(mesh.Morphs[m].Id);
        const u32 listed = record->Words.Count;
        CPlugVertexStream* offsets = new CPlugVertexStream();
        offsets->AddRef();
        const u32 mask = PlugVertexMask_Position;
        // One block of listed positions per target. If target 0 moves vertices 2 and 5 and target
        // 1 moves 5 and 8, the list is 2, 5, 8 and the stream holds 6 entries.
        offsets->SetFormat(&mask, listed * group.Count, nullptr);
        const SPlugVertexDataView view = StreamView(offsets, PlugVertexUsage_Position, PlugVertexFormat_Float3);
        // The inverse of the vertex list. Entries of unmoved vertices are never set, which is fine
        // because only vertices of this group's targets are looked up. In the example above,
        // vertex 8 has slot 2, so its offset in target 1 is entry 1 * 3 + 2 = 5.
        CFastBuffer<u32> slotOf;
        slotOf.SetCount(moved.Count);
        for (u32 w = 0; w < listed; w++)
            slotOf[record->Words[w]] = w;
        for (u32 t = 0; t < group.Count && view.Data; t++)
        {
            // A target need not move every listed vertex, so its whole block starts as zero
            // offsets.
            for (u32 w = 0; w < listed; w++)
                *ViewAt<GmVec3>(view, t * listed + w) = Zero3;
            const SPlugModelMeshMorph& morph = mesh.Morphs[group[t]];
            // The target stores absolute positions; what is kept is the difference from the base
            // position. Vertices outside the mesh are passed over, as they were when the list was
            // made.
            for (u32 e = 0; e < morph.Vertices.Count && e < morph.Positions.Count; e++)
                if (morph.Vertices[e] < moved.Count)
                    *ViewAt<GmVec3>(view, t * listed + slotOf[morph.Vertices[e]]) =
                        morph.Positions[e] - mesh.Positions[morph.Vertices[e]];
        }
        record->Nod = offsets;
        visual->RefRecords.Add(record);
    }
}

// Frames 1 and on: positions from the frame, normals recomputed from them,
// colours of the first set.
void FillFrames(CPlugVisual3D* visual, const CPlugModelMesh& mesh, const SVisualLayout& l)
{
    // Needs the vertices laid out by FillOwnArrays, one set per frame. The corner indices are used
    // unchecked, so the mesh must have passed IsUniquelyIndexedTriangles.
    const u32 vc = l.VertexCount;
    CFastBuffer<GmVec3> normals;
    normals.SetCount(vc);
    for (u32 k = 1; k < l.FrameCount; k++)
    {
        // Frame positions are stored back to back, frame k starting at k * vc. Frame 0 is skipped
        // because set 0 already holds the base positions and their normals.
        const GmVec3* frame = mesh.FramePositions.Items + u64(k) * vc;
        normals.Fill(Zero3);
        for (u32 t = 0; t < mesh.GetPolyCount(); t++)
        {
            if (mesh.GetPolygonCornerCount(t) != 3)
                continue;
            const u32* c = mesh.GetPolygonCorners(t, PlugMeshChannel_Position);
            GmVec3 n = GmVec3_Cross(frame[c[1]] - frame[c[0]], frame[c[2]] - frame[c[0]]);
            const f32 length = n.LengthSq();
            // A triangle with almost no area is not scaled, which avoids a division by zero; its
            // tiny vector hardly changes the sum.
            if (length > 1e-20f)
                n = n * (1.f / std::sqrt(length));
            // Face normals have unit length here, so every triangle around a vertex counts the
            // same whatever its area.
            for (u32 j = 0; j < 3; j++)
                normals[c[j]] = normals[c[j]] + n;
        }
        for (u32 i = 0; i < vc; i++)
        {
            SPlugVertex3D& v = visual->Vertices[k * vc + i];
            normals[i].Normalize();
            v.Position = frame[i];
            v.Normal = normals[i];
            // Set 0 was completed earlier, so its colours can be copied.
            v.Color = visual->Vertices[i].Color;
        }
    }
}

// Tests that every corner index of a triangle lies inside the mesh and fits in 16 bits. Other
// polygons are passed over, as in the export loops. Only position corners are read: that the other
// channels share those indices is up to the caller.
bool IsUniquelyIndexedTriangles(const CPlugModelMesh& mesh)
{
    const u32 vc = mesh.GetVertexCount();
    for (u32 p = 0; p < mesh.GetPolyCount(); p++)
    {
        if (mesh.GetPolygonCornerCount(p) != 3)
            continue;
        const u32* c = mesh.GetPolygonCorners(p, PlugMeshChannel_Position);
        for (u32 k = 0; k < 3; k++)
            if (c[k] >= vc || c[k] > 0xFFFFu)
                return false;
    }
    return true;
}

// Builds the visual with one reference for the caller. The order matters: vertices come before the
// skin, morphs and frames, and FillFrames rewrites what FillOwnArrays laid out.
CPlugVisual* ExportTriangles(CPlugModelMesh* mesh, const CrystalConvertParams* params)
{
    const SVisualLayout l = MakeLayout(*mesh);
    CPlugVisualIndexedTriangles* visual = new CPlugVisualIndexedTriangles();
    visual->AddRef();
    // Only triangles are counted, by the same test that later fills the index buffer, so the
    // ranges match the indices written.
    u32 triangles = 0;
    for (u32 p = 0; p < mesh->GetPolyCount(); p++)
        triangles += mesh->GetPolygonCornerCount(p) == 3 ? 1u : 0u;
    // All sets share one index list and differ in their base vertex. Two sets of 100 vertices and
    // 50 triangles give {0, 0, 150} and {100, 0, 150}.
    if (l.SetCount > 1)
        for (u32 k = 0; k < l.SetCount; k++)
            visual->VertexRanges.Add({k * l.VertexCount, 0, 3 * triangles});
    // A stream holds one vertex set, so meshes with frames or a second position set use the
    // visual's own arrays whatever the parameters ask.
    if (l.SetCount == 1 && params->IsUseVertexStreams)
        FillStream(visual, *mesh, l);
    else
        FillOwnArrays(visual, *mesh, l);
    SetUpSkin(visual, *mesh, l);
    if (l.HasUvGroup)
    {
        visual->UvGroups.SetCount(l.SetCount * l.VertexCount);
        visual->UvGroups.Fill(0);
        // The groups are taken only when there is exactly one per vertex; with any other count
        // they all stay zero.
        if (mesh->UvGroupValues.Count == l.VertexCount)
            for (u32 j = 0; j < visual->UvGroups.Count; j++)
                visual->UvGroups[j] = mesh->UvGroupValues[j % l.VertexCount];
    }
    // Morph records and frames are both left out when there is a second position set.
    if (!l.HasPosition1)
        AddMorphRecords(visual, *mesh);
    if (l.FrameCount >= 2 && !l.HasPosition1)
        FillFrames(visual, *mesh, l);
    if (visual->EnsureIndexBuffer())
    {
        CFastBuffer<u16>* indices = visual->GetIndexArray();
        indices->Clear();
        for (u32 p = 0; p < mesh->GetPolyCount(); p++)
        {
            if (mesh->GetPolygonCornerCount(p) != 3)
                continue;
            const u32* c = mesh->GetPolygonCorners(p, PlugMeshChannel_Position);
            // The narrowing loses nothing, since IsUniquelyIndexedTriangles has refused any index
            // above 0xFFFF.
            for (u32 k = 0; k < 3; k++)
                indices->Add(u16(c[k]));
        }
    }
    visual->SetFlagBit3(true); // IsGeometryStatic
    visual->SetIndexationStatic(true);
    return visual;
}

// Lists the channels the mesh has, in ascending order. The array must have room for
// PlugMeshChannel_Count entries.
u32 PresentChannels(const CPlugModelMesh& mesh, u32* channels)
{
    u32 n = 0;
    for (u32 c = 0; c < PlugMeshChannel_Count; c++)
        if (mesh.HasChannel(c))
            channels[n++] = c;
    return n;
}

// Slots named by a binding's "from" take its "to" (the first binding wins).
void ApplyBindings(CPlugModelMesh& mesh, const u32* bindings, u32 count)
{
    // Bindings are a flat list of pairs, count being the number of pairs. With {5, 8, 8, 9}, a
    // slot named 5 becomes 8 and stops there: bindings do not chain.
    for (SPlugModelMeshMaterialSlot& slot : mesh.MaterialSlots)
        for (u32 b = 0; b < count; b++)
            if (slot.Id.Value == bindings[2 * b])
            {
                slot.Id = CMwId(bindings[2 * b + 1]);
                break;
            }
}

// Normals for the whole mesh from its smoothing groups (and for the second
// position set when it has one). A mesh that carries neither normals nor
// smoothing groups is smoothed as one group: a lit visual must not get zero
// normals.
void ComputeNormals(CPlugModelMesh& mesh, const SMeshConsolidateParams& record)
{
    if (!mesh.HasPolyFlag(PlugMeshPoly_IsSmoothingGroup) && !mesh.HasChannel(PlugMeshChannel_Normal) &&
        mesh.GetPolyCount())
    {
        mesh.SetPolyListFlag(PlugMeshPoly_IsSmoothingGroup, true);
        mesh.PolySmoothingGroups.Fill(1);
    }
    // A mesh that brought its own normals and no smoothing groups keeps those normals untouched.
    if (!mesh.HasPolyFlag(PlugMeshPoly_IsSmoothingGroup))
        return;
    mesh.SetChannelPresent(PlugMeshChannel_Normal, true);
    CPlugModelTools::MeshConvertPolySmoothingGroupsToPolyNormals(&mesh, &record, PlugMeshChannel_Position,
                                                                  PlugMeshChannel_Normal);
    if (mesh.HasChannel(PlugMeshChannel_Position1))
    {
        mesh.SetChannelPresent(PlugMeshChannel_Normal1, true);
        CPlugModelTools::MeshConvertPolySmoothingGroupsToPolyNormals(&mesh, &record, PlugMeshChannel_Position1,
                                                                      PlugMeshChannel_Normal1);
    }
    // The groups serve both position sets, so the flag is cleared only after the second
    // conversion.
    mesh.PolyFormat.Flags &= ~PlugMeshPoly_IsSmoothingGroup;
}

void BuildLabel(CFastString& label, const CMwId& id, CMwNod* user)
{
    label = CFastString("Mesh : ");
    if (!id.IsUnassigned())
        if (const char* name = id.GetName())
        {
            label.Append("MaterialId = ");
            label.Append(name);
        }
    if (const CPlugMaterialUserInst* inst = MwNod_Cast<CPlugMaterialUserInst>(user))
        if (const char* name = inst->Name.IsUnassigned() ? nullptr : inst->Name.GetName())
        {
            label.Append("MatUser = ");
            label.Append(name);
        }
}

bool IsVisibleMaterial(const CPlugMaterial* material)
{
    // A part whose material has neither bit is dropped by PrepareMaterialPart without failing the
    // export.
    return (material->RenderFlags & (MaterialFlag_Visible | MaterialFlag_ShadowCaster)) != 0;
}

// What the material parts of one NewExportPath call share. The pointers are borrowed and outlive
// it, as the state is a local of that call.
struct SExportState
{
    bool InputHasBlocks;
    CMwId InputId;
    const GmIso4* Location;
    const CrystalConvertParams* Params;
    CFastBuffer<SPlugExportedPart>* Out;
    IClassicLog* Log;
    // Runs on across all material parts, so the names built from it stay distinct within one call.
    u32 Exported = 0;
};

// One piece below the vertex limit, ordered for the vertex cache when asked,
// becomes one exported part.
void ExportPiece(SExportState& s, CPlugModelMesh* piece, const SPlugModelMeshMaterialSlot* slot, bool rigidSkin)
{
    // A part without a material slot still gets exported, with an unassigned id and null nods.
    const CMwId id = slot ? slot->Id : CMwId();
    CMwNod* user = slot ? slot->MaterialUser.Get() : nullptr;
    if (s.Log)
    {
        // The label serves only the UV check's messages, so neither is done without a log.
        CFastString label;
        BuildLabel(label, id, user);
        CPlugModelExport::MeshCheckUvNan(piece, label.GetText(), s.Log);
    }
    CPlugVisual* visual = CPlugModelExport::MeshExportToVisual_NewPath(piece, s.Params, s.Log);
    // A piece that gives no visual adds no part and does not advance the counter, so the numbering
    // has no gaps.
    if (!visual)
        return;
    SPlugExportedPart* part = s.Out->AddSlot();
    *part = SPlugExportedPart();
    part->Visual.Set(visual);
    // The visual arrives with one reference; once the part holds its own, that first one is given
    // back.
    visual->Release();
    part->MaterialId = id;
    part->Material.Set(slot ? slot->Material.Get() : nullptr);
    part->MaterialUser.Set(user);
    part->IsRigidSkin = rigidSkin ? 1u : 0u;
    // An input named Body gives Body_0, Body_1 and so on; an input without a name leaves its parts
    // unnamed.
    if (const char* name = s.InputId.IsUnassigned() ? nullptr : s.InputId.GetName())
    {
        char text[32];
        std::snprintf(text, sizeof(text), "_%u", s.Exported);
        part->Name = CFastString(name);
        part->Name.Append(text);
    }
    if (CPlugVisual3D* visual3D = MwNod_Cast<CPlugVisual3D>(visual))
        visual3D->Transform(*s.Location);
    // The box made during the export predates the transform and has to be computed again.
    visual->UpdateBBox();
    s.Exported++;
}

// Material, UV layers and needs of one material part; false fails the path.
bool PrepareMaterialPart(SExportState& s, CPlugModelMesh* part, bool* drop)
{
    *drop = false;
    // These reductions run before the material is read, as the slot used below is the first one
    // left.
    CPlugModelTools::MeshOptimizeMaterialCount(part, nullptr);
    CPlugModelTools::MeshOptimizeInfluenceCount(part);
    CPlugModelTools::MeshOptimizeMorphCount(part);
    const SPlugLibMaterial* entries = static_cast<const SPlugLibMaterial*>(s.Params->MaterialLibrary);
    const u32 entryCount = entries ? s.Params->MaterialLibraryCount : 0u;
    if (part->GetMaterialCount())
    {
        const SPlugModelMeshMaterialSlot& slot = part->MaterialSlots[0];
        // The slot's own material comes first; the library and the user material are asked only
        // when it has none. A failed lookup fails the whole export.
        CMwNodRef material(slot.Material.Get());
        const SPlugLibMaterial* entry = nullptr;
        if (!material.Get() &&
            !CPlugModelExport::MeshResolveMaterial(&material, &entry, slot.MaterialUser.Get(), slot.Id, entries,
                                                   entryCount, s.Params->MaterialContext, s.Log))
            return false;
        if (CPlugMaterial* m = MwNod_Cast<CPlugMaterial>(material.Get()))
        {
            // Success together with the drop flag tells the caller to skip the part, not to fail.
            if (!IsVisibleMaterial(m))
            {
                *drop = true;
                return true;
            }
            if (s.Params->IsRemapArtistUvs)
                CPlugModelExport::MeshRemapArtistUvsFromMaterial(part, m);
        }
        else if (entry && !CPlugModelExport::MeshRemapUvsFromLibrary(part, entry, s.Log))
            return false;
    }
    // Runs for parts without any material too.
    return CPlugModelExport::MeshMatchMaterialNeeds(part, entries, entryCount, s.Params, s.Log);
}

bool ExportMaterialPart(SExportState& s, CPlugModelMesh* part)
{
    bool drop = false;
    // Must be read before the preparation, which may give the part influences. A part that gained
    // them there is marked as rigidly skinned.
    const bool hadInfluences = part->VertexInfluenceCount != 0;
    if (!PrepareMaterialPart(s, part, &drop))
        return false;
    if (drop)
        return true;
    const bool rigidSkin = !hadInfluences && part->VertexInfluenceCount != 0;
    // Taken after the preparation, which may change the slots. It points into the part, which the
    // caller's list keeps alive until all pieces are exported.
    const SPlugModelMeshMaterialSlot* slot = part->GetMaterialCount() ? &part->MaterialSlots[0] : nullptr;
    CClassicProfilerScope scope("NewExportPath");
    SMeshList jointPieces;
    CPlugModelTools::MeshSplitByMaxJoints(part, &jointPieces.Meshes, PlugExport_MaxJoints);
    for (CPlugModelMesh* q : jointPieces.Meshes)
    {
        u32 channels[PlugMeshChannel_Count];
        // The channels are listed per joint piece, and every one present has to share a single
        // index per vertex before the cut by index range.
        const u32 channelCount = PresentChannels(*q, channels);
        // Each piece is exported and let go as soon as it is cut. A mesh that
        // cannot be indexed or split fails the export rather than going
        // missing from it.
        const bool split =
            CPlugModelTools::MeshMakeUniqueIndexation(q, channels, channelCount) &&
            CPlugModelTools::MeshSplitByMaxIndexationEach(
                q, PlugExport_MaxIndexation,
                [&](CPlugModelMesh* piece) {
                    ExportPiece(s, piece, slot, rigidSkin);
                    // The callback owns the piece it is handed and releases it once the visual is
                    // built.
                    piece->Release();
                },
                s.Params->IsOptimizeVertexCache && s.InputHasBlocks, PlugModelTools_GetThreadCount());
        if (!split)
        {
            const char* name = q->Id.IsUnassigned() ? nullptr : q->Id.GetName();
            IClassicLog::Printf(s.Log, "mesh %s cannot be indexed and split into pieces (too large, or a corner "
                                       "without its value)\r\n",
                                name ? name : "(unnamed)");
            // Pieces exported before the failure are still in the output here; NewExportPath
            // removes them.
            return false;
        }
    }
    return true;
}

} // namespace

// Appends the exported parts of one mesh to out, or returns false with out back at its former
// length. Bindings are applied first, then slots are merged, polygons triangulated and
// consolidated, normals computed, and only then is the mesh split by material.
bool CPlugModelExport::NewExportPath(CPlugModelMesh* mesh, const GmIso4* location, const CrystalConvertParams* params,
                                     CFastBuffer<SPlugExportedPart>* out, IClassicLog* log, bool inputIsSpare)
{
    CMwNodRef working(mesh);
    if (params->MaterialBindingCount && params->MaterialBindings && mesh->GetMaterialCount())
    {
        // Renaming slots would change the input, so it is done on a clone, even when the input is
        // spare.
        CPlugModelMesh* copy = mesh->Clone();
        working.Set(copy);
        ApplyBindings(*copy, params->MaterialBindings, params->MaterialBindingCount);
    }
    CPlugModelMesh* folded = nullptr;
    // What the pieces name comes from the input as it was given.
    const bool inputHasBlocks = mesh->Blocks.Count != 0;
    const CMwId inputId = mesh->Id;
    // The input is reused only if no binding made a clone; otherwise the clone has to be the mesh
    // that is merged.
    if (inputIsSpare && working.Get() == mesh)
    {
        CPlugModelTools::MeshMergeMaterialSlotsInPlace(mesh);
        // The list below releases whatever it holds, so the caller's mesh needs an extra reference
        // to survive it.
        mesh->AddRef();
        folded = mesh;
    }
    else
        CPlugModelTools::MeshMergeMaterialSlots(static_cast<CPlugModelMesh*>(working.Get()), &folded);
    SMeshList held;
    held.Meshes.Add(folded);
    // The rest works on a mesh of its own: the input (or its folded copy) is
    // never changed, unless the caller has no more use for it.
    CPlugModelMesh* w = folded;
    // The merge may hand back the input itself, which must then be cloned before the steps below
    // change it.
    if (w == mesh && !inputIsSpare)
    {
        w = mesh->Clone();
        w->AddRef();
        held.Meshes.Add(w);
    }
    CPlugModelTools::MeshTriangulate(w);
    CPlugModelTools::MeshConsolidate(w, &params->Consolidate);
    // Done before the split by material, so that smoothing crosses the borders between materials.
    ComputeNormals(*w, params->Consolidate);

    SMeshList parts;
    CPlugModelTools::MeshSplitByMaterial(w, &parts.Meshes);
    SExportState state = {inputHasBlocks, inputId, location, params, out, log};
    // The output may already hold parts of other meshes; a failure takes back only those from this
    // position on.
    const u32 first = out->Count;
    for (CPlugModelMesh* part : parts.Meshes)
    {
        if (ExportMaterialPart(state, part))
            continue;
        // A mesh is exported whole or not at all: the parts it already gave
        // are taken back.
        for (u32 i = first; i < out->Count; i++)
            (*out)[i] = SPlugExportedPart();
        // The parts were overwritten with empty ones first, which lets go of their nod references.
        out->SetCount(first);
        return false;
    }
    return true;
}

namespace
{

// The bitmap of the sprites' texture and its atlas: the first texture of the
// mesh's only material whose file loads as a bitmap with an atlas. *last is
// the last bitmap that loaded (its sprite parameters are the sprites' own).
struct SSpriteTexture
{
    CMwNodRef Bitmap; // the one with the atlas
    CMwNodRef Last;
    // Not counted: it stays valid through the bitmap held above.
    CPlugBitmapAtlas* Atlas = nullptr;
};

SSpriteTexture FindSpriteAtlas(const CPlugModelMesh& mesh)
{
    SSpriteTexture found;
    // An atlas is looked for only when the sprites name sub-textures and the material is
    // unambiguous.
    if (!(mesh.SpriteFormat.Flags & PlugMeshSprite_IsTextureSubId) || mesh.MaterialSlots.Count != 1)
        return found;
    auto* material = MwNod_Cast<CPlugMaterial>(mesh.MaterialSlots[0].Material.Get());
    const CPlugMaterialCustom* custom = material ? material->GetCustomMaterial() : nullptr;
    if (!custom)
        return found;
    constexpr u32 LoadFlags = 7;
    for (const SPlugCustomBitmap& texture : custom->Bitmaps)
    {
        CMwNodRef bitmap;
        if (!texture.Fid || !ArchiveNod_LoadBitmapFromFid(bitmap, texture.Fid, LoadFlags))
            continue;
        // Kept even when this bitmap has no atlas, since its sprite parameters may still apply.
        // When an atlas is found the loop ends, so both references name the same bitmap.
        found.Last = bitmap;
        auto* atlas = MwNod_Cast<CPlugBitmapAtlas>(static_cast<CPlugBitmap*>(bitmap.Get())->Atlas.Get());
        if (atlas)
        {
            found.Bitmap = bitmap;
            found.Atlas = atlas;
            break;
        }
    }
    return found;
}

// The sprite parameters: the bitmap's own, else the mesh's sprite format.
void SetSpriteParams(CPlugVisualSprite* visual, const CPlugModelMesh& mesh, const SSpriteTexture& texture)
{
    const auto* bitmap = static_cast<const CPlugBitmap*>(texture.Last.Get());
    if (const auto* own = bitmap ? MwNod_Cast<CPlugSpriteParam>(bitmap->SpriteParam.Get()) : nullptr)
    {
        // The bitmap's parameters replace the mesh's sprite format as a whole; the two are never
        // mixed.
        visual->Param.CopyFrom(*own);
        return;
    }
    // Only the low six bits of the format are passed on as parameter flags.
    const u32 flags = mesh.SpriteFormat.Flags & 0x3Fu;
    visual->Param.GlobalDirection = mesh.SpriteFormat.Axis;
    visual->Param.PivotPoint = mesh.SpriteFormat.Pair;
    visual->Param.SetFlags(&flags);
}

void WarnMissingSubId(const CMwId& subId, const CPlugBitmap* bitmap)
{
    CFastString name;
    // Without a bitmap or a file the texture name is left empty, and the line is still written.
    if (bitmap && bitmap->Fid)
    {
        CFastStringInt path;
        bitmap->Fid->GetFullName(path, false, false);
        path.GetUtf8(name);
    }
    const CFastString id = subId.GetText();
    CFastString line("Can't find texture sub. name \"");
    line.Append(id.GetText());
    line.Append("\" in atlas of texture \"");
    line.Append(name.GetText());
    line.Append("\"");
    PlugModelExport_WriteConsoleLine(line.GetText());
}

u32 FloatBits(f32 value)
{
    u32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A value of a per-sprite list when the format names it, else its default.
template <class T>
T SpriteValue(const CPlugModelMesh& mesh, u32 flag, const CFastBuffer<T>& list, u32 j, T fallback)
{
    // Both tests are needed: a list may be filled without its flag, or be shorter than the sprite
    // count.
    return (mesh.SpriteFormat.Flags & flag) && j < list.Count ? list[j] : fallback;
}

CPlugVisual* ExportSprites(const CPlugModelMesh& mesh)
{
    CPlugVisualSprite* visual = new CPlugVisualSprite();
    visual->AddRef(); // the caller's reference, as for triangles
    visual->SetFlagBit3(true); // IsGeometryStatic
    const u32 count = mesh.GetSpriteCount();
    // One vertex per sprite, reserved before the loop sets them by index.
    visual->SetVertexCount(count);
    const SSpriteTexture texture = FindSpriteAtlas(mesh);
    SetSpriteParams(visual, mesh, texture);
    // Sprite images come from the atlas if one was found, else from a regular grid of CountA by
    // CountB.
    if (texture.Atlas)
        visual->SetBitmapAtlas(texture.Atlas);
    else
        visual->SetAtlasGrid(mesh.SpriteFormat.CountA, mesh.SpriteFormat.CountB);
    if ((mesh.SpriteFormat.Flags & PlugMeshSprite_IsTextureSubId) && !texture.Atlas)
        PlugModelExport_WriteConsoleLine("Can't find texture atlas in given Material.Hvk");
    const GmVec4 white{1.f, 1.f, 1.f, 1.f};
    for (u32 j = 0; j < count; j++)
    {
        const u32 vertex = mesh.SpriteVertices[j];
        // A sprite on a vertex the mesh does not have stands at the origin.
        const GmVec3 centre = vertex < mesh.GetVertexCount() ? mesh.Positions[vertex] : GmVec3{0.f, 0.f, 0.f};
        const f32 diameter = SpriteValue(mesh, PlugMeshSprite_IsDiameter, mesh.SpriteDiameters, j, 1.f);
        const GmVec4 colour = SpriteValue(mesh, PlugMeshSprite_IsColor, mesh.SpriteColors, j, white);
        const f32 angle = SpriteValue(mesh, PlugMeshSprite_IsRotAngle, mesh.SpriteRotAngles, j, 0.f);
        const f32 ratio = SpriteValue(mesh, PlugMeshSprite_IsXYRatio, mesh.SpriteXYRatios, j, 1.f);
        // This index counts only without an atlas; with one, the lookup by sub-texture name
        // replaces it.
        u32 atlasIndex = SpriteValue(mesh, PlugMeshSprite_IsTextureAtlas, mesh.SpriteAtlasIndices, j, 0u);
        if (texture.Atlas)
        {
            const CMwId subId = j < mesh.SpriteTextureSubIds.Count ? mesh.SpriteTextureSubIds[j] : CMwId();
            atlasIndex = CPlugBitmapAtlas::FindIndex(texture.Atlas, &subId);
            if (atlasIndex == PlugBitmapAtlas_NotFound)
                WarnMissingSubId(subId, static_cast<const CPlugBitmap*>(texture.Bitmap.Get()));
        }
        visual->SetSprite(j, &centre, diameter, &colour, FloatBits(angle), FloatBits(ratio), atlasIndex);
    }
    return visual;
}

// Each end of a line takes four floats of the line's record as its colour: the
// first four for the first end, the last four for the second. A line without a
// record gets zeros.
CPlugVisual* ExportLines(const CPlugModelMesh& mesh)
{
    // Without lines there is nothing to show, and no visual is created.
    if (mesh.Lines.Count == 0)
        return nullptr;
    CPlugVisualLines* visual = new CPlugVisualLines();
    visual->AddRef(); // the caller's reference, as for triangles
    for (u32 i = 0; i < mesh.Lines.Count; i++)
    {
        f32 colours[8] = {};
        // Copies 32 bytes, eight floats, from the record.
        if (i < mesh.LineRecords.Count)
            std::memcpy(colours, mesh.LineRecords[i].Bytes, sizeof(colours));
        const SPlugModelMeshLine& line = mesh.Lines[i];
        const u32 vertexCount = mesh.GetVertexCount();
        const GmVec3 origin{0.f, 0.f, 0.f};
        // An end on a vertex the mesh does not have is placed at the origin, as for sprites.
        const GmVec3 a = line.Vertex0 < vertexCount ? mesh.Positions[line.Vertex0] : origin;
        const GmVec3 b = line.Vertex1 < vertexCount ? mesh.Positions[line.Vertex1] : origin;
        const GmVec3 unit{1.f, 1.f, 1.f};
        visual->AddLine({a, unit, {colours[0], colours[1], colours[2], colours[3]}},
                        {b, unit, {colours[4], colours[5], colours[6], colours[7]}});
    }
    return visual;
}

} // namespace

// Picks the kind of visual by content: polygons first, then sprites, then lines, so sprites and
// lines of a mesh with polygons are not exported. A non-null result carries one reference that the
// caller must release. Null means no vertices, nothing to draw, or triangles that do not fit
// 16-bit indices. Exactly 65536 vertices still pass, because the last index is then 65535.
CPlugVisual* CPlugModelExport::MeshExportToVisual_NewPath(CPlugModelMesh* mesh, const CrystalConvertParams* params,
                                                          IClassicLog* log)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshExportToVisual_NewPath");
    (void)log;
    if (mesh->GetVertexCount() == 0)
        return nullptr;
    if (mesh->GetPolyCount() == 0)
    {
        // The line export may return null, so the box is updated only on a real visual.
        CPlugVisual* visual = mesh->GetSpriteCount() ? ExportSprites(*mesh) : ExportLines(*mesh);
        if (visual)
            visual->UpdateBBox();
        return visual;
    }
    // The triangle visual reads vertex i of every channel: only a uniquely
    // indexed triangle piece below 65536 vertices can become one.
    if (!IsUniquelyIndexedTriangles(*mesh) || mesh->GetVertexCount() > 0x10000u)
        return nullptr;
    CPlugVisual* visual = ExportTriangles(mesh, params);
    visual->UpdateBBox();
    return visual;
}
