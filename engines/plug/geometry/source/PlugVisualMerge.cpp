/*
 * Joins the vertices of several visuals into one, appends or inserts a visual into another, and
 * takes a part's vertices out again. The work goes through vertex streams or through the target's
 * own arrays of vertices, tangents, coordinate layers and skin elements. A full merge checks its
 * sources, gives them the usages the first entry's shader reads, and writes them one after another
 * under their placements. Sources can be changed on the way: they may gain layers, normals,
 * colours, tangents or a stream. Sub-visual records hold a part's first vertex and index, so
 * inserting and removing shift the later ones.
 */
#include "PlugVisualMerge.h"

#include "ClassicLog.h"
#include "ClassicMem.h"
#include "MwNodRef.h"
#include "PlugShader.h"
#include "PlugVertexStream.h"
#include "PlugVisualSprite.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr u32 ClassId_VisualSprite = 0x09010000u;
// The yes-or-no properties that PlugVisualMerge_Compare sets against each other bit by bit. The
// number of layers is a count in the same word, so it is left out here and compared as a number.
constexpr u32 ProvidedBits = PlugVisualMergeFlag_Normal | PlugVisualMergeFlag_Color0 | PlugVisualMergeFlag_TangentU |
                             PlugVisualMergeFlag_TangentV | PlugVisualMergeFlag_Skin;

// Logs the reason and returns false, so that a caller can refuse and leave in one statement.
bool Refuse(const char* why)
{
    ClassicLog_LogLinef("[Plug] CPlugVisual3D: visuals not merged (%s)", why);
    return false;
}

// A null placement means the source stays where it is, so the identity stands in for it and the
// callers need no second path.
GmIso4 PlacementOf(const SPlugVisualMergeSource& entry)
{
    if (entry.Placement)
        return *entry.Placement;
    GmIso4 identity;
    identity.SetIdentity();
    return identity;
}

SPlugVisualSubVisual MakeRecord(const GmBox& box, u32 firstIndex, u32 firstVertex)
{
    SPlugVisualSubVisual record;
    record.Box = box;
    record.FirstIndex = firstIndex;
    record.FirstVertex = firstVertex;
    record.RunReal = 0.f;
    record.RunIndex = -1;
    return record;
}

// The box of the source as it lies in the target: its own bounding box carried through the entry's
// placement.
GmBox PlacedBox(const SPlugVisualMergeSource& entry)
{
    GmBox box;
    box.SetTransformed(entry.Source->GetBoundingBox(), PlacementOf(entry));
    return box;
}

bool IsSprite(const CPlugVisual* visual)
{
    return visual->IsA(ClassId_VisualSprite);
}

u32 LayerCountOf(u32 derived)
{
    return (derived & PlugVisualMerge_LayerMask) >> PlugVisualMerge_LayerShift;
}

// Gives one more than the highest layer present, not the number of layers set: a mask with layers
// 0 and 2 gives 3, so layer 1 is counted although it is absent. An empty mask gives 0.
u32 HighestTexCoordLayer(u32 mask)
{
    u32 count = 0;
    for (u32 k = 0; k < PlugVisual_MaxTexCoordLayers; k++)
        if (mask & PlugVertexMask_TexCoordField(k))
            count = k + 1;
    return count;
}

// What one merged source's adjusted layer takes: the layer (-1 for none), the
// entry's transform, the atlas base and the table.
struct SUvAdjust
{
    s32 Layer = -1;
    SPlugVisualUvTransform Own;
    s32 Base = -1;
    SPlugVisualUvTable Table;
};

// Asks the entry which layer to adjust and with what. The table is taken over only when the entry
// has an atlas base, so TransformOf falls back to the entry's own transform otherwise.
SUvAdjust UvAdjustOf(const SPlugVisualMergeSource& entry, const SPlugVisualUvTable& table)
{
    SUvAdjust adjust;
    adjust.Layer = PlugVisualMerge_GetMergeUvTransform(entry, &adjust.Own, &adjust.Base);
    if (adjust.Base != -1)
        adjust.Table = table;
    return adjust;
}

// The transform of source vertex j. Without a table, without UV groups, or
// for a group whose index falls outside the table, the entry's own.
const SPlugVisualUvTransform& TransformOf(const SUvAdjust& adjust, const CPlugVisual* source, u32 j)
{
    if (adjust.Base == -1 || !adjust.Table.Items || j >= source->UvGroups.Count)
        return adjust.Own;
    // The sum is made in 64 bits so that a large group or a negative base cannot wrap into the
    // table. With group 3 and base 8 the vertex takes item 11, provided the table has at least 12
    // items.
    const s64 index = s64(source->UvGroups[j]) + adjust.Base;
    return index >= 0 && index < s64(adjust.Table.Count) ? adjust.Table.Items[index] : adjust.Own;
}

// (u, v) pairs at data, stride apart: the first two components of count
// elements go through the transforms of source vertices 0 .. count - 1.
void ApplyUvTransforms(u8* data, u32 stride, u32 count, const SUvAdjust& adjust, const CPlugVisual* source)
{
    for (u32 j = 0; j < count; j++)
    {
        // j counts from the start of the source, not of the target, because the UV groups belong
        // to the source's vertices. The caller has already moved data on to the first element that
        // came from this source.
        const SPlugVisualUvTransform& t = TransformOf(adjust, source, j);
        f32 uv[2];
        u8* const at = data + size_t(j) * stride;
        // The pair is copied out and back because data is a byte pointer with a free stride, which
        // need not be aligned for floats.
        std::memcpy(uv, at, sizeof(uv));
        // Scale comes before offset: u = 0.5 with a scale of 0.25 and an offset of 0.5 becomes
        // 0.625.
        uv[0] = uv[0] * t.ScaleU + t.OffsetU;
        uv[1] = uv[1] * t.ScaleV + t.OffsetV;
        std::memcpy(at, uv, sizeof(uv));
    }
}

// The adjusted layer of the count vertices the first stream holds from at on.
void AdjustStreamUvs(CPlugVisual3D* target, u32 at, u32 count, const SUvAdjust& adjust, const CPlugVisual* source)
{
    if (adjust.Layer < 0 || adjust.Layer >= s32(PlugVisual_MaxTexCoordLayers) || count == 0)
        return;
    // The coordinates are changed in place, so they must be two floats held by the first stream,
    // the one the merge has just written. A layer found in another stream, or a range that runs
    // past the view, is left as it is. The 64-bit sum keeps at + count from wrapping.
    SPlugVertexDataView view;
    CPlugVertexStream* stream = nullptr;
    if (!target->GetVertexAttribute(&view, PlugVertexUsage_TexCoord0 + u32(adjust.Layer), PlugVertexFormat_Float2,
                                    &stream, false) ||
        !view.Data || stream != target->GetStream(0) || u64(at) + count > view.Count)
        return;
    ApplyUvTransforms(view.Data + size_t(at) * view.Stride, view.Stride, count, adjust, source);
}

// The elements a layer took from the source at at, when it is the adjusted
// one: they were copied unturned, and now take their transforms.
void AdjustLayerUvs(SPlugVisualTexCoordLayer& layer, u32 at, u32 count, const SUvAdjust& adjust,
                    const CPlugVisual* source)
{
    // An element must hold at least two floats, since a pair is read and written back. Wider
    // elements keep their further components.
    if (layer.GetElementSize() < 2 * sizeof(f32) || !layer.Data || u64(at) + count > layer.Count)
        return;
    ApplyUvTransforms(layer.Data + size_t(at) * layer.GetElementSize(), layer.GetElementSize(), count, adjust,
                      source);
}

// The 40-byte records of a visual that keeps its own vertices; null with a
// count of 0 for a visual without any.
const SPlugVertex3D* OwnVertices(CPlugVisual* visual, u32* count)
{
    u8* data = nullptr;
    *count = 0;
    if (!visual->GetOwnVertexArray(&data, count, true, true, true))
        return nullptr;
    return reinterpret_cast<const SPlugVertex3D*>(data);
}

CPlugVisual3D* As3D(CPlugVisual* visual)
{
    return visual->IsA(PlugClassId_Visual3D) ? static_cast<CPlugVisual3D*>(visual) : nullptr;
}

// Every stream of the visual, in slot order.
u32 StreamsOf(CPlugVisual* visual, CPlugVertexStream** out)
{
    // The caller's array must have room for the visual's streams; the callers here size it with
    // PlugVisual_MaxStreams.
    const u32 count = visual->GetStreamCount();
    for (u32 i = 0; i < count; i++)
        out[i] = visual->GetStream(i);
    return count;
}

// Marks the visual and its streams, since in a stream target the vertices that changed lie in the
// streams and not in the visual itself.
void MarkMerged(CPlugVisual* visual)
{
    visual->MarkDirty();
    for (u32 i = 0; i < visual->GetStreamCount(); i++)
        visual->GetStream(i)->SetDirtyVision(true);
}

void ReleaseAllStreams(CPlugVisual* visual)
{
    // Takes out the first stream until none is left, because removing one changes the slots of
    // those after it and a rising index would skip some.
    while (visual->GetStreamCount())
        visual->RemoveVertexStream(visual->GetStream(0));
}

// A source is usable when it is not the target and its vertices can be read:
// from its streams, or from its own array when it has vertices.
bool CheckSource(const CPlugVisual3D* target, const SPlugVisualMergeSource& entry)
{
    // This test must come before the others, which follow the pointer. Splice and
    // PlugVisualMerge_MergeVertices rely on it for entries that come in without a visual.
    if (!entry.Source)
        return Refuse("an entry without a visual");
    if (entry.Source == target)
        return Refuse("a visual cannot be merged into itself");
    u32 count = 0;
    // A source with no vertices at all passes: it has nothing to read and adds nothing.
    if (entry.Source->GetStreamCount() == 0 && entry.Source->GetVertexCount() != 0 &&
        !OwnVertices(entry.Source, &count))
        return Refuse("a source whose vertices cannot be read");
    return true;
}

// Opens n items at at (the items from at on move up); null when no room.
template <class T>
T* OpenGap(CFastBuffer<T>& array, u32 at, u32 n)
{
    // With 5 items, opening 3 at 2 makes 8 and moves items 2 to 4 up to 5 to 7. The gap still
    // holds old bytes, so the caller must fill it, and the pointer returned holds until the array
    // is resized again.
    const u32 old = array.Count;
    if (!array.SetCount(old + n))
        return nullptr;
    // The old and new places overlap when fewer items are inserted than follow, which memmove
    // allows. Items are moved as raw bytes, so T must be a type that can be moved that way.
    if (at < old)
        std::memmove(static_cast<void*>(array.Items + at + n), array.Items + at, size_t(old - at) * sizeof(T));
    return array.Items + at;
}

template <class T>
void CloseGap(CFastBuffer<T>& array, u32 at, u32 n)
{
    // An array that is empty or shorter than the vertices is left alone, so a visual without
    // tangents needs no test of its own at the call.
    if (at >= array.Count)
        return;
    // Clamped so that a gap reaching past the end just cuts the tail: with 5 items, closing 4 at 3
    // removes 2.
    n = std::min(n, array.Count - at);
    std::memmove(static_cast<void*>(array.Items + at), array.Items + at + n,
                 size_t(array.Count - at - n) * sizeof(T));
    array.Count -= n;
}

// The new elements of a layer from the source layer: three-float coordinates
// turn with the placement, the others are copied (widened where the kinds
// differ).
void CopyPlacedLayer(SPlugVisualTexCoordLayer& to, u32 at, const SPlugVisualTexCoordLayer& from, u32 count,
                     const GmMat3& rotation, const SUvAdjust* adjust = nullptr, const CPlugVisual* source = nullptr)
{
    // A layer to be adjusted is copied first and then transformed in place, so its values are in
    // the target's element kind by the time the pairs are read. Callers pass adjust for the one
    // layer it names and null for the rest.
    if (adjust)
    {
        to.CopyLayerRange(at, from, 0, count);
        AdjustLayerUvs(to, at, count, *adjust, source);
    }
    else if (to.Kind == 1 && from.Kind == 1)
        to.TransformLayer3(at, from, count, rotation);
    else
        to.CopyLayerRange(at, from, 0, count);
}

void WritePlacedVertices(SPlugVertex3D* out, const SPlugVertex3D* in, u32 count, const GmIso4& placement, bool sprite)
{
    for (u32 j = 0; j < count; j++)
    {
        // The whole record is copied first, so the fields that no placement touches come along
        // unchanged.
        out[j] = in[j];
        GmVec3_TransformByIso4(out[j].Position, placement);
        // Normals are directions: they take the rotation but not the translation. For a sprite
        // target the copied value stays unturned, matching the copy kind that MergeIntoStream sets
        // on a sprite's normal.
        if (!sprite)
            out[j].Normal = placement.rot.Transform(in[j].Normal);
    }
}

void WritePlacedTangents(GmVec3* out, CPlugVisual* source, bool v, u32 count, const GmMat3& rotation)
{
    CPlugVisual3D* source3D = As3D(source);
    const CFastBuffer<GmVec3>* tangents = source3D ? (v ? &source3D->TangentsV : &source3D->TangentsU) : nullptr;
    // Vertices without a tangent, because the source is not a 3-D visual or its array is shorter,
    // get a zero vector, so the target's array still has one entry for each vertex.
    for (u32 j = 0; j < count; j++)
        out[j] = tangents && j < tangents->Count ? rotation.Transform(tangents->Items[j]) : GmVec3{0.f, 0.f, 0.f};
}

// The source's skin elements, or zeros where its kind is not the target's.
void WriteSkinElements(u8* out, CPlugVisual* source, u32 kind, u32 count)
{
    const u32 size = PlugVisual_GetSkinElementSize(kind);
    // Skin elements are copied as bytes, which makes sense only between equal kinds, since the
    // kind decides the element size.
    if (source->GetSkinKind() == kind && source->GetSkinData())
        std::memcpy(out, source->GetSkinData(), size_t(count) * size);
    else
        std::memset(out, 0, size_t(count) * size);
}

// Own arrays of the target: the source's vertices, layers, tangents and skin
// elements go in at at, the target's from at on follow them.
bool SpliceOwnArrays(CPlugVisual3D* target, SPlugVisualMergeSource* entry, u32 at, bool withUvGroups)
{
    CPlugVisual* source = entry->Source;
    // Read before anything grows, because the steps below use it as the old length of the layers,
    // the tangents and the skin while those are resized one after another.
    const u32 oldCount = target->GetVertexCount();
    u32 count = 0;
    const SPlugVertex3D* sourceVertices = OwnVertices(source, &count);
    if (source->GetStreamCount())
        return Refuse("a source with streams for a target without");
    const GmIso4 placement = PlacementOf(*entry);

    // The target's properties are the reference. After the comparison it has a normal or a colour
    // if either side has one, but keeps tangents only if both do.
    u32 reference = PlugVisualMerge_GetDerivedFlags(target);
    PlugVisualMerge_Compare(entry, &reference);
    target->SetUseVertexNormal(reference & PlugVisualMergeFlag_Normal);
    target->SetUseVertexColor(reference & PlugVisualMergeFlag_Color0);
    for (bool v : {false, true})
    {
        CFastBuffer<GmVec3>& tangents = v ? target->TangentsV : target->TangentsU;
        // The bit survives the comparison only where target and source both have these tangents.
        // The array is first brought to the old vertex count, so that a gap opened at at lies
        // within it.
        if (reference & (v ? PlugVisualMergeFlag_TangentV : PlugVisualMergeFlag_TangentU))
            tangents.SetCount(oldCount);
        else
            tangents.Free();
    }
    // The source is changed here: it gains layers until it has as many as the target. The loop
    // stops when a layer cannot be added, and the layers still missing are then left at zero
    // below.
    if (entry->DerivedFlags & PlugVisualMergeFlag_FewerLayers)
        while (source->GetTexCoordLayerCount() < target->GetTexCoordLayerCount())
            if (source->AddTexCoordLayerScaled(1.f, 1.f, 0.f, 0.f) < 0)
                break;

    // The own arrays take the entry's own transform: their vertices are not
    // placed by the caller's table.
    const SUvAdjust ownAdjust = UvAdjustOf(*entry, {});
    // The target keeps its number of layers; source layers beyond it are not carried over.
    for (u32 i = 0; i < target->GetTexCoordLayerCount(); i++)
    {
        SPlugVisualTexCoordLayer& old = *target->GetTexCoordLayerRecord(i);
        const SPlugVisualTexCoordLayer* from = source->GetTexCoordLayerRecord(i);
        SPlugVisualTexCoordLayer layer;
        // The larger of the two kinds is taken, so that neither side's coordinates have to be
        // narrowed.
        if (!layer.AllocLayerOfKind(std::max(old.Kind, from ? from->Kind : old.Kind), oldCount + count))
            return Refuse("no memory for a texture-coordinate layer");
        // Cleared first, so that vertices whose side has no coordinates for this layer read as
        // zero.
        std::memset(layer.Data, 0, size_t(layer.Count) * layer.GetElementSize());
        // The new layer is put together in three runs. With 10 old vertices and 3 inserted at 4,
        // elements 0 to 3 are the old ones, 4 to 6 come from the source, and 7 to 12 are the old 4
        // to 9.
        layer.CopyLayerRange(0, old, 0, at);
        if (from && count)
            CopyPlacedLayer(layer, at, *from, count, placement.rot, s32(i) == ownAdjust.Layer ? &ownAdjust : nullptr,
                            source);
        if (at < oldCount)
            layer.CopyLayerRange(at + count, old, at, oldCount - at);
        target->SetTexCoordLayer(i, layer);
    }
    for (bool v : {false, true})
    {
        CFastBuffer<GmVec3>& tangents = v ? target->TangentsV : target->TangentsU;
        // An empty array means that the target has no tangents of this kind, so no gap is opened
        // for them.
        if (tangents.Count == 0)
            continue;
        GmVec3* gap = OpenGap(tangents, at, count);
        if (!gap)
            return Refuse("no memory for the tangents");
        WritePlacedTangents(gap, source, v, count, placement.rot);
    }
    if (const u32 kind = target->GetSkinKind(); kind && target->GetSkin())
    {
        SPlugVisualSkin* skin = target->GetSkin();
        const u32 size = PlugVisual_GetSkinElementSize(kind);
        // The skin data is built anew in a block of its own rather than moved in place, so the old
        // data can still be read while both of its halves are copied across.
        u8* data = static_cast<u8*>(ClassicMem_Alloc(u32(u64(oldCount + count) * size)));
        if (!data)
            return Refuse("no memory for the skin");
        std::memset(data, 0, size_t(oldCount + count) * size);
        // A skin without data has nothing to carry over: the old vertices keep the zeros just
        // written, and just the source's elements are filled in.
        if (skin->Data)
        {
            std::memcpy(data, skin->Data, size_t(at) * size);
            std::memcpy(data + size_t(at + count) * size, skin->Data + size_t(at) * size, size_t(oldCount - at) * size);
            ClassicMem_Free(skin->Data);
        }
        WriteSkinElements(data + size_t(at) * size, source, kind, count);
        skin->Data = data;
    }
    SPlugVertex3D* gap = OpenGap(target->Vertices, at, count);
    if (!gap)
        return Refuse("no memory for the vertices");
    WritePlacedVertices(gap, sourceVertices, count, placement, IsSprite(target));
    // The box starts from the target's present bounds and grows by the new positions as placed, so
    // the old vertices need not be read again.
    GmVec3 min = target->GetBoundingBox().GetMin(), max = target->GetBoundingBox().GetMax();
    for (u32 j = 0; j < count; j++)
    {
        const GmVec3& p = gap[j].Position;
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    GmBox box;
    box.SetMinMax(min, max);
    target->SetBoundingBox(box);
    // Groups are written from oldCount on, which fits because the caller that asks for them,
    // PlugVisualMerge_AppendVertices, splices at the end. If either side has no groups, the
    // target's are left as they are.
    if (withUvGroups && target->UvGroups.Count && source->UvGroups.Count)
    {
        // A target array shorter than its vertices is filled up with group 0 first, so that the
        // source's groups line up with the source's vertices.
        const u32 kept = std::min(target->UvGroups.Count, oldCount);
        target->UvGroups.SetCount(oldCount + count);
        for (u32 j = kept; j < oldCount; j++)
            target->UvGroups[j] = 0;
        for (u32 j = 0; j < count; j++)
            target->UvGroups[oldCount + j] = j < source->UvGroups.Count ? source->UvGroups[j] : 0;
    }
    return true;
}

// Stream targets: the first stream opens the source's vertices at at and
// fills them from the source's streams under its placement.
bool SpliceStreams(CPlugVisual3D* target, SPlugVisualMergeSource* entry, u32 at, const u32* convertMask,
                   const SPlugVisualUvTable* table)
{
    CPlugVertexStream* first = target->GetStream(0);
    // The vertices are inserted into the stream itself, so it must be static and must not draw on
    // another stream.
    if (!first->IsStatic() || first->GetSource())
        return Refuse("the target's first stream cannot grow");
    CPlugVisual* source = entry->Source;
    // The copy below reads from streams, so a source with its own arrays is turned into one first.
    // The source keeps that stream afterwards.
    if (source->GetStreamCount() == 0)
        PlugVisualMerge_ConvertToStream(source, convertMask);
    const u32 oldCount = first->GetVertexCount();
    const u32 count = source->GetVertexCount();
    first->InsertVertices(at, count);
    // Growth is judged by the resulting count. Without this test the copy would write into room
    // that may not be there.
    if (first->GetVertexCount() != oldCount + count)
        return Refuse("no memory for the vertices");
    CPlugVertexStream* streams[PlugVisual_MaxStreams];
    const u32 streamCount = StreamsOf(source, streams);
    const GmIso4 placement = PlacementOf(*entry);
    // The target's present box goes in and comes back after the copy, so that the bounds take in
    // old and new vertices alike.
    GmBox box = target->GetBoundingBox();
    const bool constant = entry->Options & PlugVisualMerge_ConstantBlendIndices;
    first->CopyTransformedFrom(at, streams, streamCount, &placement, &box, constant ? &entry->BlendIndices : nullptr);
    target->SetBoundingBox(box);
    // Inserted vertices keep their coordinates; appended ones take theirs.
    if (table)
        AdjustStreamUvs(target, at, count, UvAdjustOf(*entry, *table), source);
    return true;
}

bool Splice(CPlugVisual3D* target, SPlugVisualMergeSource* entry, u32 at, const u32* convertMask, bool withUvGroups,
            const SPlugVisualUvTable* table)
{
    if (!CheckSource(target, *entry))
        return false;
    // Cleared here because the stream path makes no comparison and would otherwise leave the flags
    // of an earlier merge in the entry.
    entry->DerivedFlags = 0;
    // The target decides the way: one with streams takes any source, converting it if need be,
    // while one without refuses a source that has streams.
    if (target->GetStreamCount())
        return SpliceStreams(target, entry, at, convertMask, table);
    return SpliceOwnArrays(target, entry, at, withUvGroups);
}

// The sub-visual records of a merge: each source's own parts, or one part for
// a source without any, moved on by the vertices and indices before it.
void RecordMergedParts(CPlugVisual3D* target, const SPlugVisualMergeSource* sources, u32 count)
{
    CFastBuffer<SPlugVisualSubVisual> records;
    u32 vertexBase = 0, indexBase = 0;
    for (u32 s = 0; s < count; s++)
    {
        CPlugVisual* source = sources[s].Source;
        // The box is that of the whole source, so the parts of one source share it.
        const GmBox box = PlacedBox(sources[s]);
        if (source->SubVisuals.Count == 0)
            records.Add(MakeRecord(box, indexBase, vertexBase));
        // After a source of 4 vertices and 6 indices, a part that starts at vertex 3 and index 3
        // is recorded at vertex 7 and index 9.
        for (const SPlugVisualSubVisual& part : source->SubVisuals)
            records.Add(MakeRecord(box, indexBase + part.FirstIndex, vertexBase + part.FirstVertex));
        vertexBase += source->GetVertexCount();
        // Called with null, GetTriangleIndices serves just to give the number of indices; a line
        // list gives 0, so the base does not move for it.
        indexBase += source->GetTriangleIndices(nullptr);
    }
    target->SubVisuals.MoveFrom(records);
}

// The usages of the merged vertices: the wanted ones, with the first source's
// texture-coordinate formats (and its normal for a sprite).
u32 MergedMask(CPlugVisual3D* target, CPlugVisual* first, const u32* wantedMask)
{
    u32 firstMask = 0;
    first->GetDisplayedUsageMask(&firstMask);
    // Without a wanted mask the first source alone decides the usages of the result.
    u32 mask = wantedMask ? *wantedMask : firstMask;
    for (u32 k = 0; k < PlugVisual_MaxTexCoordLayers; k++)
        if (const u32 field = PlugVertexMask_TexCoordField(k); mask & field)
            mask = (mask & ~field) | (firstMask & field);
    if (IsSprite(target))
        mask = (mask & ~PlugVertexMask_Normal) | (firstMask & PlugVertexMask_Normal);
    return mask;
}

void MergeIntoStream(CPlugVisual3D* target, SPlugVisualMergeSource* sources, u32 count, u32 mask, u32 total,
                     const SPlugVisualUvTable& table)
{
    // The first entry's option decides for the whole merge whether the stream has room for blend
    // indices. It must be in the mask before the format is set.
    if (sources[0].Options & PlugVisualMerge_ConstantBlendIndices)
        mask |= PlugVertexMask_BlendIndices;
    CPlugVertexStream* stream = new CPlugVertexStream();
    stream->SetFormat(&mask, total, nullptr);
    if (IsSprite(target) && (mask & PlugVertexMask_Normal))
        stream->SetAttributeTransformKind(PlugVertexUsage_Normal, PlugVertexTransform_Copy);
    // The new stream becomes the target's sole vertex data, so the old streams and arrays go
    // before it is attached. The sources are unaffected by this, as CheckSource has refused the
    // target as a source.
    ReleaseAllStreams(target);
    target->ReleaseOwnVertexData();
    target->AddVertexStream(stream, 0);
    // The box starts empty and is handed to each copy in turn, so the target's former bounds do
    // not enter the result.
    GmBox box = GmBox::Empty();
    u32 at = 0;
    for (u32 s = 0; s < count; s++)
    {
        CPlugVertexStream* streams[PlugVisual_MaxStreams];
        const u32 streamCount = StreamsOf(sources[s].Source, streams);
        const GmIso4 placement = PlacementOf(sources[s]);
        const bool constant = sources[s].Options & PlugVisualMerge_ConstantBlendIndices;
        stream->CopyTransformedFrom(at, streams, streamCount, &placement, &box,
                                    constant ? &sources[s].BlendIndices : nullptr);
        // The coordinates are adjusted after the copy, on this source's range alone. With sources
        // of 4 and 6 vertices, the second pass touches elements 4 to 9.
        AdjustStreamUvs(target, at, sources[s].Source->GetVertexCount(), UvAdjustOf(sources[s], table),
                        sources[s].Source);
        at += sources[s].Source->GetVertexCount();
    }
    target->SetBoundingBox(box);
}

bool MergeIntoOwnArrays(CPlugVisual3D* target, SPlugVisualMergeSource* sources, u32 count, u32 mask, u32 total,
                        const SPlugVisualUvTable& table)
{
    ReleaseAllStreams(target);
    target->SetUseVertexNormal(mask & PlugVertexMask_Normal);
    target->SetUseVertexColor(mask & PlugVertexMask_Color0);
    for (bool v : {false, true})
    {
        CFastBuffer<GmVec3>& tangents = v ? target->TangentsV : target->TangentsU;
        if (mask & (v ? PlugVertexMask_TangentV : PlugVertexMask_TangentU))
        {
            if (!tangents.SetCount(total))
                return Refuse("no memory for the tangents");
        }
        else
            tangents.Free();
    }
    if (!target->Vertices.SetCount(total))
        return Refuse("no memory for the vertices");

    const u32 layerCount = HighestTexCoordLayer(mask);
    target->ClearTexCoords();
    // With no vertices in total no layer is made, so the allocation is not asked for zero
    // elements.
    for (u32 i = 0; i < layerCount && total; i++)
    {
        u8 kind = 0;
        // The widest kind among the sources that have this layer is used, so no source's
        // coordinates are narrowed. The layer counts come from DerivedFlags, so
        // PlugVisualMerge_Compare must have run on the entries before.
        for (u32 s = 0; s < count; s++)
            if (LayerCountOf(sources[s].DerivedFlags) > i)
                if (const SPlugVisualTexCoordLayer* from = sources[s].Source->GetTexCoordLayerRecord(i))
                    kind = std::max(kind, from->Kind);
        SPlugVisualTexCoordLayer layer;
        if (!layer.AllocLayerOfKind(kind, total))
            return Refuse("no memory for a texture-coordinate layer");
        // Sources without this layer leave their range at zero, since the copy loop below passes
        // them over.
        std::memset(layer.Data, 0, size_t(total) * layer.GetElementSize());
        target->AddTexCoordLayer(layer);
    }

    // The merged skin is the first source's kind; a target skin of another
    // size would no longer match the vertices.
    CPlugVisual* first = sources[0].Source;
    const u32 kind = first->GetSkinKind();
    target->SetSkinKind(0, nullptr);
    if (kind)
    {
        // Only the first four header bytes are taken from the first source; the elements are
        // written source by source in the loop below.
        target->SetSkinKind(kind, nullptr);
        if (SPlugVisualSkin* skin = target->GetSkin(); skin && first->GetSkin())
            std::memcpy(skin->Header, first->GetSkin()->Header, 4);
    }

    const bool sprite = IsSprite(target);
    // The running start of the current source. Layers, tangents, skin and vertices are all written
    // at this one offset, which keeps them in step.
    u32 at = 0;
    for (u32 s = 0; s < count; s++)
    {
        CPlugVisual* source = sources[s].Source;
        u32 n = 0;
        const SPlugVertex3D* vertices = OwnVertices(source, &n);
        const GmIso4 placement = PlacementOf(sources[s]);
        const SUvAdjust adjust = UvAdjustOf(sources[s], table);
        for (u32 i = 0; i < target->GetTexCoordLayerCount(); i++)
            if (const SPlugVisualTexCoordLayer* from = source->GetTexCoordLayerRecord(i); from && n)
                CopyPlacedLayer(*target->GetTexCoordLayerRecord(i), at, *from, n, placement.rot,
                                s32(i) == adjust.Layer ? &adjust : nullptr, source);
        if (target->TangentsU.Count)
            WritePlacedTangents(target->TangentsU.Items + at, source, false, n, placement.rot);
        if (target->TangentsV.Count)
            WritePlacedTangents(target->TangentsV.Items + at, source, true, n, placement.rot);
        if (kind && target->GetSkin() && target->GetSkin()->Data)
            WriteSkinElements(target->GetSkin()->Data + size_t(at) * PlugVisual_GetSkinElementSize(kind), source,
                              kind, n);
        WritePlacedVertices(target->Vertices.Items + at, vertices, n, placement, sprite);
        at += n;
    }
    return true;
}

} // namespace

namespace
{

// Each layer has a two-bit step, so layers 0, 1 and 2 give 0x800, 0x2000 and 0x8000.
constexpr u32 TexCoordFloat2(u32 k)
{
    return 0x800u << (2 * k);
}

// The shader's 3-bit mode field and the two bits that qualify it.
u32 ShaderMode(const CPlugShader* shader)
{
    return (shader->OptionWord1 >> 24) & 7u;
}

// What a sprite gives: its positions make quads whose corners carry
// texture coordinates, point sizes or blend values as its parameters and
// the shader's mode ask.
u32 SpriteUsageMask(const CPlugVisualSprite* sprite, const CPlugShader* shader, u32 mask)
{
    u32 layers = HighestTexCoordLayer(mask);
    // The layers a sprite provides are counted up from those it stores: one more for spare data
    // and one more unless the mode is 3 with both qualifying bits clear. One stored layer, spare
    // data and mode 0 thus give three.
    if (sprite->Spare[0].Count || sprite->Spare[1].Count)
        layers++;
    const u32 mode = ShaderMode(shader);
    if (!(mode == 3 && !(shader->OptionWord1 & (3u << 28))))
        layers++;
    // Layers from 0 up to the count are declared as two floats, whatever format the stored ones
    // had. The second bound keeps the extra layers within the limit.
    for (u32 k = 0; k < layers && k < PlugVisual_MaxTexCoordLayers; k++)
        mask = (mask & ~PlugVertexMask_TexCoordField(k)) | TexCoordFloat2(k);
    const u32 flags = sprite->SpriteParam->Flags;
    // These sprites are given a point size and leave here, so the two blend cases below do not
    // apply to them.
    if ((flags & 7u) == 0)
        return mask | VertexUsage_GetSingleBit(PlugVertexUsage_PointSize);
    if (mode == 5 || mode == 6)
        mask = (mask & ~PlugVertexMask_BlendWeightField) | VertexUsage_GetSingleBit(PlugVertexUsage_BlendWeight);
    if ((shader->OptionWord3 & PlugVertexMask_BlendIndices) && ((flags >> 11) & 31u) == 3)
        mask = PlugVertexMask_Position | PlugVertexMask_BlendIndices;
    return mask;
}

constexpr u32 TangentBits = PlugVertexMask_TangentU | PlugVertexMask_TangentV;

} // namespace

// True when the visual gives all that the shader asks for in OptionWord3; usages it gives beyond
// that do no harm. missingOut is written only on a mismatch, so callers must set it beforehand.
bool PlugVisualMerge_MatchUsageMask(CPlugShader* shader, CPlugVisual* visual, u32* missingOut)
{
    u32 mask = 0;
    visual->GetDisplayedUsageMask(&mask);
    if (const CPlugVisualSprite* sprite = MwNod_Cast<CPlugVisualSprite>(visual))
        mask = SpriteUsageMask(sprite, shader, mask);
    const u32 missing = shader->OptionWord3 & ~mask;
    if (missing && missingOut)
        *missingOut = missing;
    return missing == 0;
}

void PlugVisualMerge_MakeUsages(CPlugVisual* visual, CPlugShader* shader, const u32* allowed, CFastString* log)
{
    if (!visual || !shader)
        return;
    u32 missing = 0;
    if (PlugVisualMerge_MatchUsageMask(shader, visual, &missing))
        return;
    // The caller can limit what may be added; usages outside the allowed mask stay missing without
    // a message.
    if (allowed)
        missing &= *allowed;
    if (!missing)
        return;
    // Adds a layer for each one in the first unbroken run of missing layers. If layers 1, 2 and 4
    // are missing, two are added and the search ends at the gap.
    u32 k = 0;
    while (k < PlugVisual_MaxTexCoordLayers && !(missing & PlugVertexMask_TexCoordField(k)))
        k++;
    for (; k < PlugVisual_MaxTexCoordLayers && (missing & PlugVertexMask_TexCoordField(k)); k++)
        if (visual->AddTexCoordLayerScaled(1.f, 1.f, 0.f, 0.f) < 0)
            break;
    if (missing & PlugVertexMask_Normal)
        visual->SetUseVertexNormal(true);
    if (missing & PlugVertexMask_Color0)
        visual->SetUseVertexColor(true);
    if (missing & TangentBits)
    {
        visual->SetUseTangents(true);
        u32 still = 0;
        // Matched again because layers, normals and colours may have been added above, and the
        // choice below depends on what is lacking now.
        const bool matched = PlugVisualMerge_MatchUsageMask(shader, visual, &still);
        // Tangents are computed unless what is still missing is something else.
        if (CPlugVisual3D* visual3D = As3D(visual); visual3D && (matched || (still & TangentBits)))
            visual3D->ComputeTangents(0, false, shader->OptionWord3 & PlugVertexMask_TangentU,
                                      shader->OptionWord3 & PlugVertexMask_TangentV, log);
    }
    // From here on the matter is colour in streams. A visual that keeps its own arrays was dealt
    // with by SetUseVertexColor.
    if (visual->GetStreamCount() == 0)
        return;
    u32 streamsMask = 0;
    for (u32 i = 0; i < visual->GetStreamCount(); i++)
        streamsMask |= visual->GetStream(i)->GetDisplayedUsageMask();
    // The usages of all streams are taken together, so a colour held in any one of them is enough
    // and nothing is rebuilt.
    if (!(shader->OptionWord3 & ~streamsMask & PlugVertexMask_Color0))
        return;
    CPlugVertexStream* const old = visual->GetStream(0);
    CMwNodRef coloured(PlugVisualMerge_BuildStreamWithColor(old));
    if (!coloured.Get())
        return;
    // The coloured stream takes the first place; the others keep theirs.
    CPlugVertexStream* others[PlugVisual_MaxStreams];
    // These references keep the streams alive between their removal from the visual and their
    // return to it; a stream held by the visual alone could otherwise be destroyed in between.
    CMwNodRef held[PlugVisual_MaxStreams];
    const u32 count = StreamsOf(visual, others);
    for (u32 i = 0; i < count; i++)
        held[i].Set(others[i]);
    ReleaseAllStreams(visual);
    visual->AddVertexStream(static_cast<CPlugVertexStream*>(coloured.Get()), 0);
    for (u32 i = 1; i < count; i++)
        visual->AddVertexStream(others[i], 0);
}

// Makes a static stream with the attributes of the source and a colour beside them, then fills it
// attribute by attribute. The source is not changed, and the caller must take a reference to the
// result, as PlugVisualMerge_MakeUsages does.
CPlugVertexStream* PlugVisualMerge_BuildStreamWithColor(CPlugVertexStream* source)
{
    if (!source)
        return nullptr;
    const u32 count = source->GetVertexCount();
    const SPlugVertexStreamMergeEntry entries[2] = {{source, 0, 0},
                                                    {nullptr, PlugVertexUsage_Color0, PlugVertexFormat_ColorD3D}};
    CPlugVertexStream* stream = new CPlugVertexStream();
    stream->MergeFormats(entries, 2, count, false);
    stream->SetIsStatic(true);
    for (u32 a = 0; a < stream->GetAttributeCount(); a++)
    {
        const SPlugVertexAttribute* to = &stream->GetAttributes()[a];
        SPlugVertexDataView out;
        if (!stream->GetAttributeData(&out, to, to->GetFormat(), false) || !out.Data)
            continue;
        const SPlugVertexAttribute* from = source->FindAttribute(to->GetUsage());
        SPlugVertexDataView in;
        // An attribute is copied when the source has the same usage and can give it in the new
        // stream's format. The added colour has no counterpart in a source without colour and so
        // takes the fill value.
        const bool copied = from && source->GetAttributeData(&in, from, to->GetFormat(), false) && in.Data;
        const u32 size = VertexFormat_GetByteSize(to->GetFormat());
        for (u32 v = 0; v < count && v < out.Count; v++)
        {
            u8* at = out.Data + size_t(v) * out.Stride;
            if (copied && v < in.Count)
                std::memcpy(at, in.Data + size_t(v) * in.Stride, size);
            else
                std::memset(at, 0xFF, size); // the new colour: opaque white
        }
    }
    return stream;
}

// Sums up a visual in one word: a bit for each property it provides and the layer count in a field
// above a shift. The count follows HighestTexCoordLayer, so gaps between layers are counted in.
u32 PlugVisualMerge_GetDerivedFlags(CPlugVisual* visual)
{
    u32 mask = 0;
    visual->GetDisplayedUsageMask(&mask);
    u32 flags = 0;
    if (mask & PlugVertexMask_Normal)
        flags |= PlugVisualMergeFlag_Normal;
    if (mask & PlugVertexMask_Color0)
        flags |= PlugVisualMergeFlag_Color0;
    if (mask & PlugVertexMask_TangentU)
        flags |= PlugVisualMergeFlag_TangentU;
    if (mask & PlugVertexMask_TangentV)
        flags |= PlugVisualMergeFlag_TangentV;
    if (visual->GetSkin())
        flags |= PlugVisualMergeFlag_Skin;
    return flags | (HighestTexCoordLayer(mask) << PlugVisualMerge_LayerShift);
}

// Notes in the entry how it differs from the reference and moves the reference towards both. If
// the reference has normals, U tangents and 2 layers, and the source normals, colours and 1 layer,
// the reference ends with normals, colours, no tangents and 1 layer. As it changes with each call,
// the order of the entries matters.
void PlugVisualMerge_Compare(SPlugVisualMergeSource* source, u32* reference)
{
    const u32 own = PlugVisualMerge_GetDerivedFlags(source->Source);
    const u32 differ = (own ^ *reference) & ProvidedBits;
    const u32 ownLayers = LayerCountOf(own), referenceLayers = LayerCountOf(*reference);
    const bool fewer = ownLayers < referenceLayers;
    // The entry keeps its own properties, and each one that differs from the reference is marked
    // again six bits lower, beside the mark for too few layers.
    source->DerivedFlags = own | (differ >> 6) | (fewer ? PlugVisualMergeFlag_FewerLayers : 0);
    *reference |= differ & own & (PlugVisualMergeFlag_Normal | PlugVisualMergeFlag_Color0);
    *reference &= ~(differ & (PlugVisualMergeFlag_TangentU | PlugVisualMergeFlag_TangentV));
    if (fewer)
        *reference = (*reference & ~PlugVisualMerge_LayerMask) | (ownLayers << PlugVisualMerge_LayerShift);
}

void PlugVisualMerge_ConvertToStream(CPlugVisual* visual, const u32* wantedMask)
{
    CPlugVertexStream* stream = new CPlugVertexStream();
    // This reference holds the stream until the visual has been given it, and is let go
    // afterwards.
    stream->AddRef();
    // Muting is a count, so it nests: if a caller has already muted the visual, the change is not
    // announced here but left to that caller.
    visual->NotificationsMuted++;
    stream->InitFromVisual(visual, wantedMask);
    visual->AddVertexStream(stream, 0);
    visual->NotificationsMuted--;
    stream->Release();
    if (visual->NotificationsMuted == 0)
        visual->MarkChanged();
}

// Returns the coordinate set to adjust, or -1 for none. Both outputs are set before the first
// exit, so a caller can use them whatever the result. The base stays -1 unless the shader is of
// the atlas kind, and that is what tells TransformOf to leave the table aside.
s32 PlugVisualMerge_GetMergeUvTransform(const SPlugVisualMergeSource& entry, SPlugVisualUvTransform* transform,
                                        s32* base)
{
    *transform = entry.Transform;
    *base = -1;
    if (!(entry.Options & PlugVisualMerge_AdjustTexCoords) || !entry.Shader)
        return -1;
    // A shader drawing from an atlas places the coordinates through the
    // caller's table; a sprite layer through the entry's own transform.
    constexpr u32 ShaderOption_TextureAtlas = 1u << 12;
    const bool atlas = entry.Shader->OptionWord0 & ShaderOption_TextureAtlas;
    const s32 layer = entry.Shader->FindLayerIndexByText(CFastString(atlas ? "PreLightGenTx" : "PreLightGenSprite"));
    if (layer < 0)
        return -1;
    *base = atlas ? entry.AtlasBase : -1;
    return entry.Shader->GetLayerTexCoord(u32(layer));
}

bool PlugVisualMerge_MergeVertices(CPlugVisual3D* target, SPlugVisualMergeSource* sources, u32 count,
                                   const u32* wantedMask, const u32* convertMask, u32* indexCountOut,
                                   const SPlugVisualUvTable& table)
{
    if (indexCountOut)
        *indexCountOut = 0;
    if (count == 0)
        return true;
    bool anyStreams = false;
    u32 total = 0, indexTotal = 0;
    for (u32 s = 0; s < count; s++)
    {
        // The whole list is checked before anything is written, so an entry refused here leaves
        // the target and the sources' usages as they were.
        if (!CheckSource(target, sources[s]))
            return false;
        // One source with streams is enough to send the whole merge through a stream; the others
        // are then converted.
        anyStreams |= sources[s].Source->GetStreamCount() != 0;
        total += sources[s].Source->GetVertexCount();
        indexTotal += sources[s].Source->GetTriangleIndices(nullptr);
    }

    if (sources[0].Options & PlugVisualMerge_RecordSubVisuals)
        RecordMergedParts(target, sources, count);
    else
        target->SubVisuals.Clear(); // the old parts no longer describe the vertices
    for (u32 s = 0; s < count; s++)
    {
        sources[s].DerivedFlags = 0;
        // Every source gives what the first entry's shader reads.
        PlugVisualMerge_MakeUsages(sources[s].Source, sources[0].Shader, nullptr, nullptr);
        if (anyStreams && sources[s].Source->GetStreamCount() == 0)
            PlugVisualMerge_ConvertToStream(sources[s].Source, convertMask);
    }
    // Taken after the usages were made, since it reads what the first source gives by now.
    const u32 mask = MergedMask(target, sources[0].Source, wantedMask);
    u32 reference = PlugVisualMerge_GetDerivedFlags(sources[0].Source);
    // Sets the DerivedFlags that MergeIntoOwnArrays needs to tell how many layers each source has.
    // The first entry is compared with its own flags and so shows no difference.
    for (u32 s = 0; s < count; s++)
        PlugVisualMerge_Compare(&sources[s], &reference);
    if (indexCountOut)
        *indexCountOut = indexTotal;

    if (anyStreams)
        MergeIntoStream(target, sources, count, mask, total, table);
    else if (!MergeIntoOwnArrays(target, sources, count, mask, total, table))
        return false;

    if (!target->IsGeometryStatic())
        target->SetFlagBit3(true);
    MarkMerged(target);
    target->UpdateBBox();
    return true;
}

bool PlugVisualMerge_AppendVertices(CPlugVisual3D* target, SPlugVisualMergeSource* source, const u32* convertMask,
                                    const SPlugVisualUvTable& table)
{
    // Count, box and index count are read before the splice, because afterwards they would
    // describe the target with the source already in it.
    const u32 oldCount = target->GetVertexCount();
    const GmBox oldBox = target->GetBoundingBox();
    const u32 oldIndexCount = target->GetTriangleIndices(nullptr);
    if (!Splice(target, source, oldCount, convertMask, true, &table))
        return false;
    if (source->Options & PlugVisualMerge_RecordSubVisuals)
    {
        // A target without parts gets a record for what it held before, so that the appended
        // source becomes the second part and not the first.
        if (target->SubVisuals.Count == 0)
            target->SubVisuals.Add(MakeRecord(oldBox, 0, 0));
        target->SubVisuals.Add(MakeRecord(PlacedBox(*source), oldIndexCount, oldCount));
    }
    MarkMerged(target);
    return true;
}

bool PlugVisualMerge_InsertVertices(CPlugVisual3D* target, SPlugVisualMergeSource* source, u32 part,
                                    const u32* convertMask)
{
    if (part >= target->SubVisuals.Count)
        return Refuse("no such sub-visual");
    const u32 firstVertex = target->SubVisuals[part].FirstVertex;
    const u32 firstIndex = target->SubVisuals[part].FirstIndex;
    if (firstVertex > target->GetVertexCount())
        return Refuse("a sub-visual beyond the vertices");
    // The null test is needed because the entry is not checked until Splice. The count is kept for
    // shifting the later parts.
    const u32 count = source->Source ? source->Source->GetVertexCount() : 0;
    if (!Splice(target, source, firstVertex, convertMask, false, nullptr))
        return false;
    // The new part takes the place of the given one, which moves up by one. With parts starting at
    // 0, 4 and 9, inserting 3 vertices at part 1 gives 0, 4, 7 and 12.
    SPlugVisualSubVisual* slot = OpenGap(target->SubVisuals, part, 1);
    if (!slot)
        return Refuse("no memory for the sub-visual");
    *slot = MakeRecord(PlacedBox(*source), firstIndex, firstVertex);
    for (u32 p = part + 1; p < target->SubVisuals.Count; p++)
        target->SubVisuals[p].FirstVertex += count;
    MarkMerged(target);
    return true;
}

// A part has no length of its own: it ends where the next begins, and the last at the end of the
// vertices. This holds only while the records stay in the order of their vertices.
u32 PlugVisualMerge_GetPartVertexEnd(CPlugVisual* visual, u32 part)
{
    return part + 1 < visual->SubVisuals.Count ? visual->SubVisuals[part + 1].FirstVertex : visual->GetVertexCount();
}

bool PlugVisualMerge_RemoveVertices(CPlugVisual3D* target, u32 part)
{
    if (part >= target->SubVisuals.Count)
        return Refuse("no such sub-visual");
    const u32 vertexCount = target->GetVertexCount();
    const u32 first = target->SubVisuals[part].FirstVertex;
    const u32 end = PlugVisualMerge_GetPartVertexEnd(target, part);
    // A record out of order would make the length below wrap, and one past the end would move
    // memory that is not there, so both are refused before anything changes.
    if (first > end || end > vertexCount)
        return Refuse("a sub-visual beyond the vertices");
    // All streams are tested before the first is changed, since removing from some and not from
    // others would leave them with different lengths.
    for (u32 i = 0; i < target->GetStreamCount(); i++)
        if (!target->GetStream(i)->IsStatic())
            return Refuse("a stream whose vertices cannot be removed");
    const u32 removed = end - first;
    CloseGap(target->SubVisuals, part, 1);
    // The record is already gone, so part now names the one that followed. With 12 vertices and
    // parts at 0, 4 and 9, removing part 1 takes out 5 vertices and leaves parts at 0 and 4.
    for (u32 p = part; p < target->SubVisuals.Count; p++)
        target->SubVisuals[p].FirstVertex -= removed;

    if (target->GetStreamCount())
    {
        for (u32 i = 0; i < target->GetStreamCount(); i++)
            target->GetStream(i)->RemoveVertices(first, removed);
    }
    else
    {
        CloseGap(target->Vertices, first, removed);
        CloseGap(target->TangentsU, first, removed);
        CloseGap(target->TangentsV, first, removed);
        // The blocks keep their size, but a layer counts only the elements
        // that still have a vertex, so that it is saved as long as they are.
        for (u32 i = 0; i < target->GetTexCoordLayerCount(); i++)
        {
            SPlugVisualTexCoordLayer& layer = *target->GetTexCoordLayerRecord(i);
            // A layer that ends at or before the removed range has nothing in it to take out.
            if (layer.Count <= first)
                continue;
            // A layer may be shorter than the vertices. For a range from 4 to 9, a layer of 12
            // moves 3 elements and ends at 7, while one of 7 moves none and ends at 4.
            const u32 moved = layer.Count > end ? layer.Count - end : 0;
            layer.MoveWithinLayer(first, end, moved);
            layer.Count = first + moved;
        }
        if (SPlugVisualSkin* skin = target->GetSkin(); skin && skin->Data)
        {
            const u32 size = PlugVisual_GetSkinElementSize(target->GetSkinKind());
            // vertexCount is still the number from before the removal, so the elements after the
            // part are moved down in full. The block itself is not made smaller.
            std::memmove(skin->Data + size_t(first) * size, skin->Data + size_t(end) * size,
                         size_t(vertexCount - end) * size);
        }
    }
    MarkMerged(target);
    return true;
}
