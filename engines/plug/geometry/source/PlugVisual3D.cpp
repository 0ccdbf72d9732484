/*
 * Stores lit 3-D vertices with optional tangent arrays, and provides their archive formats,
 * derived normals and tangents, transforms, cull cones and ray picking. Geometry lies in Vertices,
 * TangentsU and TangentsV, or in streams when StreamCount is nonzero; much of the code goes
 * through GetVertexAttribute views, which hide the difference and write straight into the storage.
 * An empty tangent array means that the visual has no such tangents, and a filled one has to keep
 * step with the vertex count. Triangle work starts from the index list filled by
 * FillTriangleIndices and skips triangles whose indices are out of range. The visual owns its
 * blend shapes and its face cone, and replaces or deletes them itself.
 */
#include "PlugVisual3D.h"

#include "ClassicArchive.h"
#include "ClassicMem.h"
#include "FastString.h"
#include "FastStringFormat.h"
#include "GmGeometry.h"
#include "GmBox.h"
#include "GmPlane.h"
#include "MwMemberTable.h"
#include "PlugBitMembers.h"
#include "PlugBlendShapes.h"
#include "PlugVertexStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr u32 ClassId_VisualSprite = 0x09010000u;

s32 PackComponent(f32 c)
{
    const f32 scaled = c * 511.f;
    // Written as a negated test so that NaN takes this path too and becomes 511. The conversion to
    // s32 below therefore sees only values within ±512.
    if (!(std::fabs(scaled) < 512.f))
        return scaled < 0.f ? -511 : 511;
    return s32(scaled);
}

f32 UnpackComponent(u32 bits)
{
    s32 v = s32(bits & 0x3FF);
    // Bit 9 is the sign of the 10-bit field. The pattern 0x201 is 513, less 0x400 is -511, which
    // gives back -1.
    if (v & 0x200)
        v -= 0x400;
    return f32(v) / 511.f;
}

// Rounds half away from zero and keeps the low byte. 1.0 gives 255.5 and then 255; values outside
// 0..1 are not clamped, so 2.0 gives 510 and is stored as 254.
u8 ColorByte(f32 c)
{
    const f32 scaled = c * 255.f;
    const f32 magnitude = std::fabs(scaled) + 0.5f;
    // NaN and magnitudes that do not fit an s32 fail this test and become 0, since converting them
    // would be undefined.
    if (!(magnitude < 2147483648.f))
        return 0;
    const s32 v = scaled < 0.f ? -s32(magnitude) : s32(magnitude);
    return u8(u32(v) & 0xFF);
}

// The tolerance is relative above 1 and fixed below it, so in effect this is true for magnitudes
// up to 1e-5 and false for NaN.
bool IsNearZero(f32 x)
{
    return std::fabs(x) <= std::max(std::fabs(x), 1.f) * 1e-5f;
}

// Copies the bytes because a view's data and stride need not suit the alignment of a GmVec3. The
// index is not checked; callers bound it by view.Count.
GmVec3 ReadVec3(const SPlugVertexDataView& view, u32 i)
{
    GmVec3 v;
    std::memcpy(&v, view.Data + size_t(i) * view.Stride, sizeof(v));
    return v;
}

void WriteVec3(const SPlugVertexDataView& view, u32 i, const GmVec3& v)
{
    std::memcpy(view.Data + size_t(i) * view.Stride, &v, sizeof(v));
}

GmVec3 Normalized(GmVec3 v)
{
    v.Normalize();
    return v;
}

} // namespace

// x fills bits 0 to 9, y bits 10 to 19 and z bits 20 to 29; the top two bits stay 0. The masks cut
// off the sign extension of negative components, which would otherwise spill into the neighbouring
// fields.
u32 PlugVisual3D_PackVector(const GmVec3& v)
{
    return (u32(PackComponent(v.x)) & 0x3FF) | ((u32(PackComponent(v.y)) & 0x3FF) << 10) |
           ((u32(PackComponent(v.z)) & 0x3FF) << 20);
}

GmVec3 PlugVisual3D_UnpackVector(u32 packed)
{
    return {UnpackComponent(packed), UnpackComponent(packed >> 10), UnpackComponent(packed >> 20)};
}

// w goes to the top byte, followed by x, y and z, so {1, 0, 0, 1} becomes 0xFFFF0000.
u32 PlugVisual3D_PackColor(const GmVec4& c)
{
    return (u32(ColorByte(c.w)) << 24) | (u32(ColorByte(c.x)) << 16) | (u32(ColorByte(c.y)) << 8) | ColorByte(c.z);
}

GmVec4 PlugVisual3D_UnpackColor(u32 packed)
{
    return {f32((packed >> 16) & 0xFF) / 255.f, f32((packed >> 8) & 0xFF) / 255.f, f32(packed & 0xFF) / 255.f,
            f32(packed >> 24) / 255.f};
}

// Both tangent readers compare this with 3: from 3 upwards they load the tangents, below it they
// step over the bytes.
u32 PlugVisual3D_GetShaderLevel()
{
    return 3;
}

CPlugVisual3D::CPlugVisual3D()
{
}

CPlugVisual3D::~CPlugVisual3D()
{
    if (BlendShapes)
        BlendShapes->Delete(1);
}

MW_DEFINE_CLASS(CPlugVisual3D, PlugClassId_Visual3D, MwClass_Abstract);

// The read-only chunks are older layouts that are accepted on load; writing uses 0x0902C002 for
// the blend shapes and 0x0902C004 for the vertices.
MW_DEFINE_CHUNKS(CPlugVisual3D,
    {0x0902C000, MwChunk_ReadOnly},
    {0x0902C001, MwChunk_ReadOnly},
    {0x0902C002, MwChunk_ReadWrite},
    {0x0902C003, MwChunk_ReadOnly},
    {0x0902C004, MwChunk_ReadWrite});

void CPlugVisual3D::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x0902C000:
            break;
        case 0x0902C001:
        case 0x0902C003:
        {
            if (archive->IsWriting)
                break;
            // These chunks carry no vertex count, so Vertices must already have its size. Each
            // record is the full 40 bytes: position 12, normal 12 and colour 16.
            const u64 bytes = u64(Vertices.Count) * 40;
            if (!archive->CheckSizeRead(bytes))
                break;
            if (Vertices.Count)
                archive->ReadData(Vertices.Items, u32(bytes), false);
            // The second tangent list follows directly after the first. When the first is refused
            // the archive position is no longer known to be at the second, so reading stops.
            if (!ReadOldTangents(archive, TangentsU))
                break;
            if (chunkId == 0x0902C003)
                ReadOldTangents(archive, TangentsV);
            break;
        }
        case 0x0902C002:
        {
            CMwNod* shapes = BlendShapes;
            if (archive->IsWriting)
            {
                archive->DoNodRef(shapes);
                break;
            }
            // Read into a separate pointer, so that the visual keeps its present shapes until the
            // class of the new node has been checked.
            CMwNod* read = nullptr;
            archive->DoNodRef(read);
            if (read && !read->IsA(0x0903E000u))
            {
                // The read handed over a reference, which has to be given back when the node is
                // refused.
                read->Release();
                PlugVisual_RefuseChunk("CPlugVisual3D", "blend shapes of another class");
                break;
            }
            // The visual owns its blend shapes outright; the reference of the
            // read is the ownership.
            SetBlendShapes(static_cast<CPlugBlendShapes*>(read));
            break;
        }
        case 0x0902C004:
            ArchiveVertices(archive);
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugVisual3D::OnArchiveLoaded()
{
    Super::OnArchiveLoaded();
    if (BlendShapes)
        BlendShapes->Visual = this;
}

// Takes over the caller's reference instead of adding one. Shapes held before are deleted, and
// null simply detaches them.
void CPlugVisual3D::SetBlendShapes(CPlugBlendShapes* shapes)
{
    if (shapes == BlendShapes)
    {
        // The visual already holds its own reference to these shapes, so the one passed in is
        // surplus. Going on to the code below would delete the very object being set.
        if (shapes)
            shapes->Release();
        return;
    }
    if (BlendShapes)
        BlendShapes->Delete(1);
    BlendShapes = shapes;
    if (shapes)
        shapes->Visual = this;
}

bool CPlugVisual3D::ReadOldTangents(CClassicArchive* archive, CFastBuffer<GmVec3>& tangents)
{
    // The count is checked against the array limit and the data that is left before anything is
    // allocated or skipped, which also keeps count * 12 within range.
    u32 count = 0;
    archive->ReadNat32(&count);
    if (!FastArray_CheckArchivedCount(count) || !archive->CheckSizeRead(u64(count) * 12))
        return false;
    if (PlugVisual3D_GetShaderLevel() < 3)
    {
        archive->Skip(count * 12);
        return true;
    }
    // An empty list is valid and means no tangents. Any other count must equal the vertex count,
    // because tangents are looked up by vertex index.
    if (count != 0 && count != Vertices.Count)
    {
        PlugVisual_RefuseChunk("CPlugVisual3D", "tangents differ from the vertex count");
        return false;
    }
    tangents.SetCount(count);
    if (count)
        archive->ReadData(tangents.Items, count * 12, false);
    return true;
}

// Stores a count followed by the tangents, in 4 bytes each when normals are packed and otherwise
// in 12. For 100 vertices that is 400 or 1200 bytes after the count. The flag must have its final
// value before this runs, since the data does not say which form it has.
bool CPlugVisual3D::ArchiveTangents(CClassicArchive* archive, CFastBuffer<GmVec3>& tangents)
{
    const bool packed = Flags & PlugVisualFlag_PackNormals;
    u32 count = tangents.Count;
    archive->DoNat32(&count);
    // Unpacked binary tangents are the array's bytes as they lie: one copy,
    // not one call per tangent (the text form keeps its per-tangent reads,
    // whose failures are told one by one).
    static_assert(sizeof(GmVec3) == 12, "a stored tangent is three packed floats");
    const bool asBlock = !packed && !archive->IsText;
    if (archive->IsWriting)
    {
        if (asBlock)
        {
            if (count)
                archive->WriteData(tangents.Items, count * 12, false);
            return true;
        }
        for (const GmVec3& t : tangents)
        {
            if (packed)
                archive->WriteNat32(PlugVisual3D_PackVector(t));
            else
                archive->WriteData(&t, 12, false);
        }
        return true;
    }
    const u32 size = packed ? 4 : 12;
    if (!FastArray_CheckArchivedCount(count) || !archive->CheckCountRead(count, size))
        return false;
    if (PlugVisual3D_GetShaderLevel() < 3)
    {
        archive->Skip(count * size);
        return true;
    }
    // Unlike the old chunks this compares with GetVertexCount, so it also holds for a visual whose
    // vertices are in streams.
    if (count != 0 && count != GetVertexCount())
    {
        PlugVisual_RefuseChunk("CPlugVisual3D", "tangents differ from the vertex count");
        return false;
    }
    tangents.SetCount(count);
    if (asBlock)
    {
        if (count)
            archive->ReadData(tangents.Items, count * 12, false);
        return true;
    }
    for (GmVec3& t : tangents)
    {
        if (packed)
        {
            u32 word = 0;
            archive->ReadNat32(&word);
            t = PlugVisual3D_UnpackVector(word);
        }
        else
            archive->ReadData(&t, 12, false);
    }
    return true;
}

// The vertex count is not stored here: when reading, Vertices must already have its size and Flags
// must be loaded, because together they decide the layout. Both tangent lists follow the vertices.
void CPlugVisual3D::ArchiveVertices(CClassicArchive* archive)
{
    const bool sparse = Flags & PlugVisualFlag_SparseVertices;
    // A vertex that is not sparse stores its normal and colour whether or not the visual uses
    // them.
    const bool hasNormal = !sparse || UsesVertexNormal();
    const bool hasColor = !sparse || UsesVertexColor();
    // Sprites keep full normals even when the flag is set. This exception covers the vertices
    // only; ArchiveTangents goes by the flag alone.
    const bool packNormals = (Flags & PlugVisualFlag_PackNormals) && !IsA(ClassId_VisualSprite);
    const bool packColors = Flags & PlugVisualFlag_PackColors;
    const u32 count = Vertices.Count;
    const bool reading = !archive->IsWriting;
    // With nothing left out and nothing packed, the stored form equals the 40-byte record in
    // memory, so the array moves as one block.
    if (!packNormals && hasNormal && hasColor && !packColors)
    {
        if (reading && !archive->CheckSizeRead(u64(count) * 40))
            return;
        if (count)
            archive->DoData(Vertices.Items, count * 40);
    }
    else
    {
        // A position alone is 12 bytes. With a packed normal and no colour the sum is 12 + 4 + 0 =
        // 16, and with a full normal and a packed colour 12 + 12 + 4 = 28.
        const u64 perVertex = 12 + (hasNormal ? (packNormals ? 4 : 12) : 0) + (hasColor ? (packColors ? 4 : 16) : 0);
        if (reading && !archive->CheckCountRead(count, u32(perVertex)))
            return;
        for (SPlugVertex3D& v : Vertices)
        {
            archive->DoData(&v.Position, 12);
            if (hasNormal)
            {
                if (packNormals)
                {
                    // One path serves both directions: writing stores this word, while reading
                    // overwrites it and unpacks the result. The fields have to be visited in this
                    // order for the two to agree.
                    u32 word = PlugVisual3D_PackVector(v.Normal);
                    archive->DoNat32(&word);
                    if (reading)
                        v.Normal = PlugVisual3D_UnpackVector(word);
                }
                else
                    archive->DoData(&v.Normal, 12);
            }
            else if (reading)
                v.Normal = {0.f, 1.f, 0.f};
            // A part left out of the file gets a fixed value on load, an upward normal or opaque
            // white, so that no vertex keeps old contents.
            if (hasColor)
            {
                if (packColors)
                {
                    u32 word = PlugVisual3D_PackColor(v.Color);
                    archive->DoNat32(&word);
                    if (reading)
                        v.Color = PlugVisual3D_UnpackColor(word);
                }
                else
                    archive->DoData(&v.Color, 16);
            }
            else if (reading)
                v.Color = {1.f, 1.f, 1.f, 1.f};
        }
    }
    // TangentsV starts where TangentsU ends, so it is tried only when the first list was handled
    // in full.
    if (ArchiveTangents(archive, TangentsU))
        ArchiveTangents(archive, TangentsV);
}

// Vertex access.

u32 CPlugVisual3D::GetVertexCount() const
{
    return StreamCount ? Streams[0]->GetVertexCount() : Vertices.Count;
}

// The three switches are ignored, as own vertices have one layout. False tells the caller that the
// data is in streams.
bool CPlugVisual3D::GetOwnVertexArray(u8** data, u32* count, bool, bool, bool)
{
    if (StreamCount)
        return false;
    *data = reinterpret_cast<u8*>(Vertices.Items);
    *count = Vertices.Count;
    return true;
}

bool CPlugVisual3D::GetVertexAttribute(SPlugVertexDataView* view, u32 usage, u32 format, CPlugVertexStream** stream,
                                       bool allowConvert)
{
    if (Super::GetVertexAttribute(view, usage, format, stream, allowConvert))
        return true;
    // The visual's own tangents are three floats and exist only without streams. An empty array is
    // reported as missing, not as a view of zero elements.
    if (StreamCount || format != PlugVertexFormat_Float3)
        return false;
    CFastBuffer<GmVec3>* tangents =
        usage == PlugVertexUsage_TangentU ? &TangentsU : usage == PlugVertexUsage_TangentV ? &TangentsV : nullptr;
    if (!tangents || tangents->Count == 0)
        return false;
    *view = {reinterpret_cast<u8*>(tangents->Items), 12, tangents->Count};
    return true;
}

u32* CPlugVisual3D::GetUsageMask(u32* out, bool displayed) const
{
    Super::GetUsageMask(out, displayed);
    if (!StreamCount && !AreTangentsExcluded())
    {
        if (TangentsU.Count)
            *out |= PlugVertexMask_TangentU;
        if (TangentsV.Count)
            *out |= PlugVertexMask_TangentV;
    }
    return out;
}

u32 CPlugVisual3D::GetBytesPerVertex() const
{
    u32 bytes = Super::GetBytesPerVertex();
    if (StreamCount)
        return bytes;
    // The 40 bytes are position, normal and colour. With both tangent arrays filled, a vertex
    // comes to 64 bytes on top of what the base class counts.
    return bytes + 40 + (TangentsU.Count ? 12 : 0) + (TangentsV.Count ? 12 : 0);
}

bool CPlugVisual3D::HasVertices() const
{
    return Vertices.Count > 0 || Super::HasVertices();
}

// The result may be null: for an empty own array, when no stream has the usage, or when the
// stream's tangents are not 12 bytes apart, since the caller steps through them as a plain GmVec3
// array. In that last case the holder is still returned through stream.
GmVec3* CPlugVisual3D::GetTangentArray(bool v, CPlugVertexStream** stream)
{
    if (stream)
        *stream = nullptr;
    if (!StreamCount)
        return v ? TangentsV.Items : TangentsU.Items;
    const u32 usage = v ? PlugVertexUsage_TangentV : PlugVertexUsage_TangentU;
    CPlugVertexStream* holder = FindStreamWithUsage(usage);
    const SPlugVertexAttribute* attribute = holder ? holder->FindAttribute(usage) : nullptr;
    if (stream)
        *stream = holder;
    return attribute && attribute->GetStride() == 12 ? reinterpret_cast<GmVec3*>(attribute->Data) : nullptr;
}

// Weighs the corners by 1 - a - b, a and b: with a = b = 0.25, vertex i0 counts for a half. The
// normal is scaled back to unit length because a blend of unit vectors is shorter. The indices are
// not checked and refer to the visual's own array.
void CPlugVisual3D::InterpolateVertex(SPlugVertex3D* out, f32 a, f32 b, u32 i0, u32 i1, u32 i2) const
{
    const SPlugVertex3D& v0 = Vertices[i0];
    const SPlugVertex3D& v1 = Vertices[i1];
    const SPlugVertex3D& v2 = Vertices[i2];
    const f32 w0 = 1.f - a - b;
    out->Position = v0.Position * w0 + v1.Position * a + v2.Position * b;
    out->Normal = v0.Normal * w0 + v1.Normal * a + v2.Normal * b;
    out->Color = {v0.Color.x * w0 + v1.Color.x * a + v2.Color.x * b, v0.Color.y * w0 + v1.Color.y * a + v2.Color.y * b,
                  v0.Color.z * w0 + v1.Color.z * a + v2.Color.z * b, v0.Color.w * w0 + v1.Color.w * a + v2.Color.w * b};
    out->Normal.Normalize();
}

// Storage.

void CPlugVisual3D::Resize(u32 count)
{
    Super::Resize(count);
    if (StreamCount)
        return;
    // Only added vertices get defaults. The tangent arrays follow the new count if they are in
    // use, and an empty one stays empty so that it goes on meaning no tangents.
    const u32 old = Vertices.Count;
    Vertices.SetCount(count);
    for (u32 i = old; i < Vertices.Count; i++)
        Vertices[i] = SPlugVertex3D{{0.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {1.f, 1.f, 1.f, 1.f}};
    if (TangentsU.Count)
        TangentsU.SetCount(count);
    if (TangentsV.Count)
        TangentsV.SetCount(count);
}

void CPlugVisual3D::Reset(bool freeStorage)
{
    Super::Reset(freeStorage);
    if (freeStorage)
        Vertices.Free();
    else
        Vertices.Clear();
}

void CPlugVisual3D::ReleaseOwnVertexData()
{
    Super::ReleaseOwnVertexData();
    Vertices.Free();
    TangentsU.Free();
    TangentsV.Free();
}

// Copies the records and then frees the caller's block, also when count is 0. The block must come
// from the ClassicMem allocator and must not be used afterwards.
void CPlugVisual3D::TakeVertices(u32 count, SPlugVertex3D* data)
{
    Vertices.Free();
    Vertices.SetCount(count);
    if (count)
        std::memcpy(Vertices.Items, data, size_t(count) * sizeof(SPlugVertex3D));
    ClassicMem_Free(data);
}

namespace
{

// remap[i] is the new place of old element i, and 0xFFFF drops it. With remap {1, 0xFFFF, 0},
// element 0 moves to slot 1, element 2 to slot 0, and element 1 is left out. A null remap copies
// the array unchanged.
template <class T>
void CopyRemapped(CFastBuffer<T>& to, const CFastBuffer<T>& from, const u16* remap)
{
    to.SetCount(from.Count);
    if (!remap)
    {
        if (from.Count)
            std::memcpy(static_cast<void*>(to.Items), from.Items, size_t(from.Count) * sizeof(T));
        return;
    }
    for (u32 i = 0; i < from.Count; i++)
        if (remap[i] != 0xFFFF && remap[i] < to.Count)
            to[remap[i]] = from[i];
}

// Works the other way round from CopyRemapped: each new slot names its source. Sources {2, 0} turn
// {A, B, C} into {C, A}, and naming a source twice duplicates the vertex.
template <class T>
void Reorder(CFastBuffer<T>& array, u32 count, const SPlugVisualVertexRemap* items)
{
    if (array.Count == 0)
        return;
    // Filled in a second array because a slot overwritten in place could still be needed as the
    // source of a later one.
    CFastBuffer<T> reordered;
    reordered.SetCount(count);
    for (u32 i = 0; i < count; i++)
        if (items[i].Source < array.Count)
            reordered[i] = array[items[i].Source];
    array.MoveFrom(reordered);
}

} // namespace

void CPlugVisual3D::CopyGeometryFrom(const CPlugVisual* source, const u16* remap)
{
    Super::CopyGeometryFrom(source, remap);
    // Another class has no arrays to take over, and copying from itself with a remap would
    // overwrite elements before they are read.
    if (!source->IsA(PlugClassId_Visual3D) || source == this)
        return;
    const CPlugVisual3D* from = static_cast<const CPlugVisual3D*>(source);
    CopyRemapped(Vertices, from->Vertices, remap);
    CopyRemapped(TangentsU, from->TangentsU, remap);
    CopyRemapped(TangentsV, from->TangentsV, remap);
}

void CPlugVisual3D::ReorderVertices(u32 count, const SPlugVisualVertexRemap* items)
{
    Super::ReorderVertices(count, items);
    Reorder(Vertices, count, items);
    Reorder(TangentsU, count, items);
    Reorder(TangentsV, count, items);
}

// Takes positions through a view, so it serves own vertices and streams alike. The box is left
// untouched when there is no position data or the range is empty. Extremes of 0 and 4 on an axis
// give a centre of 2 and a half size of 2.
void CPlugVisual3D::ComputeBBox(GmBox* out, u32 first, u32 count)
{
    SPlugVertexDataView view;
    if (!GetVertexAttribute(&view, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false) || count == 0 ||
        first >= view.Count)
        return;
    count = std::min(count, view.Count - first);
    GmVec3 min = ReadVec3(view, first), max = min;
    for (u32 i = first + 1; i < first + count; i++)
    {
        const GmVec3 p = ReadVec3(view, i);
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    out->Center = (max + min) * 0.5f;
    out->HalfSize = (max - min) * 0.5f;
}

// Normals and tangents.

void CPlugVisual3D::NegateNormals()
{
    SPlugVertexDataView view;
    // Conversion is not allowed here, since the negated normals must land in the real storage.
    if (!GetVertexAttribute(&view, PlugVertexUsage_Normal, PlugVertexFormat_Float3, nullptr, false))
        return;
    for (u32 i = 0; i < view.Count; i++)
        WriteVec3(view, i, -ReadVec3(view, i));
    MarkDirty();
}

// Rebuilds the normals of the visual's own vertices by adding up the normals of the faces around
// each one. They are cleared first because the Normal field itself serves as the sum.
void CPlugVisual3D::ComputeNormals()
{
    u16* direct = nullptr;
    const u32 indexCount = GetTriangleIndices(&direct);
    std::vector<u16> indices(indexCount);
    if (indexCount)
        FillTriangleIndices(indices.data());
    for (SPlugVertex3D& v : Vertices)
        v.Normal = {0.f, 0.f, 0.f};
    const u32 n = Vertices.Count;
    for (u32 t = 0; t + 2 < indexCount; t += 3)
    {
        const u16 a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= n || b >= n || c >= n)
            continue;
        // The face normal is brought to unit length before it is added, so a large triangle weighs
        // no more than a small one at a shared vertex. Its side follows from the corner order a,
        // b, c.
        const GmVec3 face = Normalized(GmVec3_Cross(Vertices[b].Position - Vertices[a].Position,
                                                    Vertices[c].Position - Vertices[a].Position));
        Vertices[a].Normal = Vertices[a].Normal + face;
        Vertices[b].Normal = Vertices[b].Normal + face;
        Vertices[c].Normal = Vertices[c].Normal + face;
    }
    for (SPlugVertex3D& v : Vertices)
        v.Normal.Normalize();
    MarkDirty();
}

// Derives tangents from the texture coordinates of one layer. An own tangent array that is not
// wanted is freed, so a caller who means to keep one must ask for it again. Without those
// coordinates both arrays are freed and the result is false.
bool CPlugVisual3D::ComputeTangents(u32 layer, bool recomputeNormals, bool wantU, bool wantV, CFastString* log)
{
    SPlugVertexDataView uv;
    if (!GetVertexAttribute(&uv, PlugVertexUsage_TexCoord0 + layer, PlugVertexFormat_Float2, nullptr, false))
    {
        TangentsU.Free();
        TangentsV.Free();
        return false;
    }
    const u32 vertexCount = GetVertexCount();
    // Own arrays are sized here, before ComputeTangentRange asks for views of them. Stream
    // tangents are written only if the streams already hold them.
    if (!StreamCount)
    {
        if (wantU)
            TangentsU.SetCount(vertexCount);
        else
            TangentsU.Free();
        if (wantV)
            TangentsV.SetCount(vertexCount);
        else
            TangentsV.Free();
    }
    u16* direct = nullptr;
    const u32 indexCount = GetTriangleIndices(&direct);
    std::vector<u16> indices(indexCount);
    if (indexCount)
        FillTriangleIndices(indices.data());
    u32 failed = 0, mirrored = 0;
    if (VertexRanges.Count)
    {
        for (u32 r = 0; r < VertexRanges.Count; r++)
        {
            const SPlugVisualVertexRange& range = VertexRanges[r];
            // A range ends where the next one begins, and the last one at the vertex count. Its
            // indices count from its first vertex: with ranges starting at 0 and 100 of 150
            // vertices, the second has 50 vertices and its index 3 means vertex 103.
            const u32 end = r + 1 < VertexRanges.Count ? VertexRanges[r + 1].FirstVertex : vertexCount;
            // Skipping such ranges keeps both unsigned subtractions below from wrapping.
            if (range.FirstVertex > end || range.FirstIndex > indexCount)
                continue;
            const u32 count = std::min(range.IndexCount, indexCount - range.FirstIndex);
            ComputeTangentRange(indices.data() + range.FirstIndex, count, range.FirstVertex, end - range.FirstVertex,
                                layer, recomputeNormals, wantU, wantV, &failed, &mirrored);
        }
    }
    else
        ComputeTangentRange(indices.data(), indexCount, 0, vertexCount, layer, recomputeNormals, wantU, wantV, &failed,
                            &mirrored);
    MarkDirty();
    CFastString report;
    // Both counters are shown as a share of all vertices, so 5 failures among 200 read as 2.5%.
    // The log is replaced only when there is something to report.
    if (failed && vertexCount)
    {
        report.AppendText("  ");
        FastString_AppendReal(report, f32(failed) * 100.f / f32(vertexCount));
        report.AppendText("% of the tangents could not be computed");
    }
    if (mirrored && vertexCount)
    {
        report.AppendText("  ");
        FastString_AppendReal(report, f32(mirrored) * 100.f / f32(vertexCount));
        report.AppendText("% of the tangents were mirrored");
    }
    if (report.GetLength() && log)
    {
        report.AppendText("\r\n");
        *log = report;
    }
    return true;
}

// Works in two passes: the triangles add their texture gradients to their corners, then each
// vertex turns its sums into tangents. Vertices base to base + count are touched, and the indices
// are relative to base.
void CPlugVisual3D::ComputeTangentRange(const u16* indices, u32 indexCount, u32 base, u32 count, u32 layer,
                                        bool recomputeNormals, bool wantU, bool wantV, u32* failed, u32* mirrored)
{
    SPlugVertexDataView position, normal, uv, tanU, tanV;
    if (!GetVertexAttribute(&position, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false) ||
        !GetVertexAttribute(&normal, PlugVertexUsage_Normal, PlugVertexFormat_Float3, nullptr, false) ||
        !GetVertexAttribute(&uv, PlugVertexUsage_TexCoord0 + layer, PlugVertexFormat_Float2, nullptr, false))
        return;
    // A wanted tangent with no place to store it is dropped quietly, and the other one is still
    // computed.
    if (wantU && !GetVertexAttribute(&tanU, PlugVertexUsage_TangentU, PlugVertexFormat_Float3, nullptr, false))
        wantU = false;
    if (wantV && !GetVertexAttribute(&tanV, PlugVertexUsage_TangentV, PlugVertexFormat_Float3, nullptr, false))
        wantV = false;
    // The shortest of the arrays in use sets the limit, so one index test against count covers
    // them all.
    u32 limit = std::min({position.Count, normal.Count, uv.Count});
    if (wantU)
        limit = std::min(limit, tanU.Count);
    if (wantV)
        limit = std::min(limit, tanV.Count);
    if (base >= limit)
        return;
    count = std::min(count, limit - base);
    struct SAccumulator
    {
        GmVec3 T = {0.f, 0.f, 0.f};
        GmVec3 B = {0.f, 0.f, 0.f};
        u32 State = 0;
    };
    std::vector<SAccumulator> sums(count);
    // The normal storage doubles as the accumulator for the face normals, so it has to start at
    // zero.
    if (recomputeNormals)
        for (u32 i = 0; i < count; i++)
            WriteVec3(normal, base + i, {0.f, 0.f, 0.f});
    for (u32 t = 0; t + 2 < indexCount; t += 3)
    {
        const u32 k[3] = {indices[t], indices[t + 1], indices[t + 2]};
        if (k[0] >= count || k[1] >= count || k[2] >= count)
            continue;
        GmVec3 p[3];
        GmVec2 c[3];
        for (u32 j = 0; j < 3; j++)
        {
            p[j] = ReadVec3(position, base + k[j]);
            std::memcpy(&c[j], uv.Data + size_t(base + k[j]) * uv.Stride, sizeof(GmVec2));
        }
        if (recomputeNormals)
        {
            const GmVec3 face = Normalized(GmVec3_Cross(p[1] - p[0], p[2] - p[0]));
            for (u32 j = 0; j < 3; j++)
                WriteVec3(normal, base + k[j], ReadVec3(normal, base + k[j]) + face);
        }
        GmTri2_Gradients gradients = {{&p[0], &p[1], &p[2]}, {&c[0], &c[1], &c[2]}, {}, {}};
        bool counterClockwise = false;
        // A triangle whose gradients cannot be computed adds nothing to the tangent sums, but its
        // face normal has already been counted above.
        if (!GmTri2_ComputeGradients(gradients, &counterClockwise))
            continue;
        const u32 key = counterClockwise ? 2 : 1;
        for (u32 j = 0; j < 3; j++)
        {
            SAccumulator& sum = sums[k[j]];
            sum.T = sum.T + gradients.dAdu;
            sum.B = sum.B + gradients.dAdv;
            // State records the winding in texture space: 0 for no triangle yet, 1 or 2 for one
            // kind only, 3 once both have met. A vertex seeing 1 and then 2 goes to 3 and stays
            // there, as 3 never equals a key.
            sum.State = sum.State == 0 ? key : sum.State == key ? key : 3;
        }
    }
    for (u32 i = 0; i < count; i++)
    {
        const u32 v = base + i;
        if (recomputeNormals)
        {
            GmVec3 n = ReadVec3(normal, v);
            n.Normalize();
            WriteVec3(normal, v, n);
        }
        const SAccumulator& sum = sums[i];
        // Nothing usable was gathered, because no triangle contributed or the contributions
        // cancelled out. The vertex counts as failed and its tangents are not written.
        if (IsNearZero(sum.T.x) && IsNearZero(sum.T.y) && IsNearZero(sum.T.z) && IsNearZero(sum.B.x) &&
            IsNearZero(sum.B.y) && IsNearZero(sum.B.z))
        {
            (*failed)++;
            continue;
        }
        if (sum.State == 3)
            (*mirrored)++;
        const GmVec3 n = ReadVec3(normal, v);
        if (wantU && wantV)
        {
            const GmVec3 t = Normalized(sum.T), b = Normalized(sum.B);
            GmVec3 u, w;
            // With recomputed normals the tangent directions are kept as they are and the normal
            // becomes their cross product, replacing the averaged face normal written above.
            if (recomputeNormals)
            {
                u = t;
                w = b;
                WriteVec3(normal, v, Normalized(GmVec3_Cross(t, b)));
            }
            else
            {
                // The given normal stays fixed here and the tangents are fitted at right angles to
                // it. The longer cross product comes from the direction further from parallel to
                // the normal, so it is the steadier one to normalize; the other tangent is then
                // derived from it.
                const GmVec3 c1 = GmVec3_Cross(b, n), c2 = GmVec3_Cross(n, t);
                if (c1.LengthSq() > c2.LengthSq())
                {
                    u = Normalized(c1);
                    w = GmVec3_Cross(n, u);
                }
                else
                {
                    w = Normalized(c2);
                    u = GmVec3_Cross(w, n);
                }
                // The cross products give one fixed handedness, so each tangent is turned to agree
                // with its sum. For n = +z, t = -x and b = +y, the cross product gives u = +x,
                // which is flipped to -x to keep the mirrored mapping.
                if (GmVec3_Dot(t, u) < 0.f)
                    u = -u;
                if (GmVec3_Dot(b, w) < 0.f)
                    w = -w;
            }
            WriteVec3(tanU, v, u);
            WriteVec3(tanV, v, w);
        }
        else if (wantU)
        {
            // With one tangent wanted, it is built from the other direction's sum and the normal,
            // which makes it perpendicular to both. A sum parallel to the normal leaves no
            // direction and is counted as failed.
            GmVec3 u = GmVec3_Cross(sum.B, n);
            if (!u.Normalize())
                (*failed)++;
            WriteVec3(tanU, v, u);
        }
        else if (wantV)
        {
            GmVec3 w = GmVec3_Cross(n, sum.T);
            if (!w.Normalize())
                (*failed)++;
            WriteVec3(tanV, v, w);
        }
    }
}

// Transforms.

void CPlugVisual3D::TransformRigid(const GmIso4& m)
{
    for (SPlugVertex3D& v : Vertices)
    {
        v.Position = m.rot.Transform(v.Position) + m.trans;
        v.Normal = m.rot.Transform(v.Normal);
    }
    if (BlendShapes)
        BlendShapes->TransformRigid(m);
    MarkDirty();
}

void CPlugVisual3D::Transform(const GmIso4& m)
{
    if (m.IsMirrored())
    {
        Inverse();
        for (SPlugVertex3D& v : Vertices)
            v.Normal = -v.Normal;
    }
    // Normals need the transposed inverse to stay perpendicular under uneven scale. Doubling x
    // takes a normal (1, 1, 0) to (0.5, 1, 0), still at right angles to the surface direction (1,
    // -1, 0), which becomes (2, -1, 0). The length changes, so each normal is normalized after it.
    GmMat3 normalMatrix = m.rot;
    normalMatrix.Invert();
    normalMatrix.Transpose();
    for (SPlugVertex3D& v : Vertices)
    {
        v.Position = m.rot.Transform(v.Position) + m.trans;
        v.Normal = normalMatrix.Transform(v.Normal);
        v.Normal.Normalize();
    }
    // The shapes take the same matrix so that they stay matched to the moved vertices.
    if (BlendShapes)
        BlendShapes->Transform(m);
    MarkDirty();
}

namespace
{

struct SFacePlane
{
    GmVec3 Normal;
    f32 Offset;
};

// The face planes of the triangle list: unit normals, d = -n . P0; triangles
// without area are dropped. False when the faces look in all six directions
// (no cone can hold them).
bool CollectFacePlanes(const SPlugVertexDataView& position, const std::vector<u16>& indices,
                       std::vector<SFacePlane>* planes)
{
    u32 directions = 0;
    for (u32 t = 0; t + 2 < indices.size(); t += 3)
    {
        if (indices[t] >= position.Count || indices[t + 1] >= position.Count || indices[t + 2] >= position.Count)
            continue;
        const GmVec3 p0 = ReadVec3(position, indices[t]);
        GmVec3 n = GmVec3_Cross(ReadVec3(position, indices[t + 1]) - p0, ReadVec3(position, indices[t + 2]) - p0);
        const f32 lengthSq = n.LengthSq();
        // Dropped before the division by the length, which would otherwise be by zero or close to
        // it.
        if (lengthSq <= 1e-20f)
            continue;
        n = n * (1.f / std::sqrt(lengthSq));
        planes->push_back({n, -GmVec3_Dot(n, p0)});
        const f32 a[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
        // The largest component decides the direction, with ties going to x before y before z.
        // Each axis has two bits, the higher one for the negative side: (0, -1, 0) sets bit 3, and
        // 0x3F means that all six have been seen.
        const u32 axis = a[0] >= a[1] && a[0] >= a[2] ? 0 : a[1] >= a[2] ? 1 : 2;
        const f32 component = axis == 0 ? n.x : axis == 1 ? n.y : n.z;
        directions |= 1u << (axis * 2 + (component < 0.f ? 1 : 0));
        if (directions == 0x3F)
            return false;
    }
    return !planes->empty();
}

// The plane with this normal whose distance term is largest.
SFacePlane ExtremePlane(const std::vector<SFacePlane>& planes, const GmVec3& normal)
{
    // Among parallel faces the largest offset is the strictest one: a point with n . p + d <= 0
    // for it is behind the others as well.
    SFacePlane best = {normal, -GmReal_Max};
    for (const SFacePlane& plane : planes)
        if (plane.Normal.IsNearEqual(normal) && plane.Offset > best.Offset)
            best = plane;
    return best;
}

// Needs a line direction of unit length, since the dot product is not divided by the squared
// length.
GmVec3 ProjectOnLine(const GmVec3& point, const GmLine& line)
{
    return line.Point + line.Direction * GmVec3_Dot(point - line.Point, line.Direction);
}

// The apex of one cone: from a start point placed against the extreme planes,
// moved along the axis until every face plane lies behind it.
GmVec3 ConeApex(const std::vector<SFacePlane>& planes, const GmVec3* extremes, u32 extremeCount, const GmVec3& axis,
                const GmVec3& boxCenter)
{
    GmVec3 start = boxCenter;
    if (extremeCount >= 2)
    {
        const SFacePlane a = ExtremePlane(planes, extremes[0]);
        const SFacePlane b = ExtremePlane(planes, extremes[1]);
        GmLine line = {{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}};
        // The start is the point nearest the box centre on the line where the two extreme planes
        // meet. If they do not meet in a line, the box centre itself is kept.
        if (GmPlane_IntersectPlanes({a.Normal, a.Offset}, {b.Normal, b.Offset}, line))
        {
            start = ProjectOnLine(boxCenter, line);
            if (extremeCount == 3)
            {
                const SFacePlane c = ExtremePlane(planes, extremes[2]);
                const f32 along = GmVec3_Dot(c.Normal, line.Direction);
                // With a third extreme the start moves to where the line crosses that plane. A
                // line almost parallel to it has no stable crossing and keeps the projected point.
                if (std::fabs(along) > 1e-5f)
                    start = line.Point - line.Direction * ((GmVec3_Dot(c.Normal, line.Point) + c.Offset) / along);
            }
        }
    }
    f32 t = -1e20f;
    for (const SFacePlane& plane : planes)
    {
        const f32 facing = GmVec3_Dot(plane.Normal, axis);
        // Solves for the t at which the moving point lies on this plane. At height 2 above a plane
        // with facing -0.5, t = 4, as 2 - 0.5 * 4 = 0. Facing is negative for the planes passed
        // in, so the largest t puts the point on or behind each of them.
        if (std::fabs(facing) > 1e-5f)
            t = std::max(t, -(GmVec3_Dot(plane.Normal, start) + plane.Offset) / facing);
    }
    return start + axis * t;
}

} // namespace

// Builds the two cones from which the visual's faces are seen all from the front or all from
// behind. Returns false and leaves FaceCone null when the normals spread too far for that.
// BoundingBox must be current, because its centre is where the search for an apex starts.
bool CPlugVisual3D::ComputeFaceCull()
{
    // The pending mark and the old cone go first, so that any early return leaves no cone from
    // earlier geometry.
    Flags &= ~PlugVisualFlag_FaceCullPending;
    delete FaceCone;
    FaceCone = nullptr;
    SPlugVertexDataView position;
    u16* direct = nullptr;
    const u32 indexCount = GetTriangleIndices(&direct);
    if (!GetVertexAttribute(&position, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false) ||
        position.Count < 3 || indexCount < 3)
        return false;
    std::vector<u16> indices(indexCount);
    FillTriangleIndices(indices.data());
    std::vector<SFacePlane> planes;
    if (!CollectFacePlanes(position, indices, &planes))
        return false;
    // The two most opposed normals.
    u32 first = 0, second = 0;
    // Starts above any dot product of unit vectors, so the first pair is taken. Every pair is
    // compared, and the cost grows with the square of the number of faces.
    f32 lowest = 2.f;
    for (u32 i = 0; i < planes.size(); i++)
        for (u32 j = i + 1; j < planes.size(); j++)
        {
            const f32 dot = GmVec3_Dot(planes[i].Normal, planes[j].Normal);
            // Two faces that look almost exactly away from each other leave no useful region in
            // front of both.
            if (dot <= -0.99f)
                return false;
            if (dot < lowest)
            {
                lowest = dot;
                first = i;
                second = j;
            }
        }
    GmVec3 extremes[3] = {planes[first].Normal, planes[second].Normal, {}};
    u32 extremeCount = 2;
    // With one face, or normals that are practically the same, there is just one extreme. Doubling
    // it makes the axis below its plain opposite.
    if (planes.size() == 1 || std::fabs(lowest - 1.f) <= 1e-4f)
    {
        extremes[1] = extremes[0];
        extremeCount = 1;
    }
    // The axis runs against the normals, towards the back of the faces. For normals (1, 0, 0) and
    // (0, 1, 0) it is (-0.707, -0.707, 0), and b is -0.707.
    GmVec3 axis = -(extremes[0] + extremes[1]);
    axis.Normalize();
    f32 b = GmVec3_Dot(axis, extremes[0]);
    // b ends as the largest facing, that of the face turned furthest away from the axis direction.
    // Reaching -0.01 means a face nearly edge-on to the axis, which no cone can serve. A normal
    // that widens b and differs from both extremes becomes the third one.
    for (const SFacePlane& plane : planes)
    {
        const f32 facing = GmVec3_Dot(axis, plane.Normal);
        if (facing <= b)
            continue;
        b = facing;
        if (b >= -0.01f)
            return false;
        if (!plane.Normal.IsNearEqual(extremes[0]) && !plane.Normal.IsNearEqual(extremes[1]))
        {
            extremes[2] = plane.Normal;
            extremeCount = 3;
        }
    }
    if (b >= -0.01f)
        return false;
    const f32 pi = 3.14159265358979f;
    // The limits keep rounding from handing acos a value outside -1..1.
    const f32 angle = b < -0.999999f ? pi : b > 0.999999f ? 0.f : std::acos(b);
    // This is the sine of the angle: for b = -0.707 the angle is 135 degrees, less 90 is 45, and
    // the cosine of that is 0.707. For a single normal the term is 0.
    const f32 term = std::cos(angle - pi * 0.5f);
    SPlugVisualFaceCone* cone = new SPlugVisualFaceCone();
    cone->FrontAxis = axis;
    cone->FrontTerm = term;
    cone->BackAxis = -axis;
    cone->BackTerm = term;
    // With one extreme the start is the box centre, so a single normal counts once.
    const u32 starts = extremeCount == 1 ? 1 : extremeCount;
    cone->FrontApex = ConeApex(planes, extremes, starts, axis, BoundingBox.Center);
    // Turning the planes, extremes and axis round lets ConeApex serve the back cone with the same
    // rule.
    std::vector<SFacePlane> back(planes);
    for (SFacePlane& plane : back)
        plane = {-plane.Normal, -plane.Offset};
    const GmVec3 backExtremes[3] = {-extremes[0], -extremes[1], -extremes[2]};
    cone->BackApex = ConeApex(back, backExtremes, starts, -axis, BoundingBox.Center);
    FaceCone = cone;
    return true;
}

namespace
{

// The segment of the ray that crosses the visual's box: centred on the ray's
// point nearest the box centre, as long as the box's diagonal either way.
bool SegmentMissesBox(const GmVec3& origin, const GmVec3& direction, const GmBox& visualBox, const GmBox& box)
{
    // Points of the box lie no further than half its diagonal from its centre, so on the ray they
    // lie within that distance of f. A half size of (3, 4, 0) gives a length of 5 and a segment of
    // 10, five on each side. The direction must have unit length.
    const f32 length = std::sqrt(visualBox.HalfSize.LengthSq());
    const GmVec3 f = origin + direction * GmVec3_Dot(visualBox.Center - origin, direction);
    const GmVec3 e = direction * (2.f * length);
    const GmVec3 d = box.Center - f;
    const GmVec3 h = box.HalfSize;
    // Separating axis test of a segment and a box: first the three box axes, then below the cross
    // products of the segment with each axis. One axis that separates them is enough for a miss.
    if (std::fabs(d.x) > std::fabs(e.x) * 0.5f + h.x || std::fabs(d.y) > std::fabs(e.y) * 0.5f + h.y ||
        std::fabs(d.z) > std::fabs(e.z) * 0.5f + h.z)
        return true;
    if (std::fabs(e.z * d.y - e.y * d.z) > std::fabs(e.y) * h.z + std::fabs(e.z) * h.y)
        return true;
    if (std::fabs(e.x * d.z - e.z * d.x) > std::fabs(e.x) * h.z + std::fabs(e.z) * h.x)
        return true;
    return std::fabs(e.y * d.x - e.x * d.y) > std::fabs(e.x) * h.y + std::fabs(e.y) * h.x;
}

} // namespace

// Finds the nearest hit beyond tMin in the whole triangle list or, when there are sub-visuals, in
// those whose box the ray can reach. Without positions or indices it returns before tBest is set.
bool CPlugVisual3D::RayIntersect(const GmVec3& origin, const GmVec3& direction, bool frontOnly, f32 tMin, f32* tBest,
                                 GmVec3* normalOut, SPlugVisualRayHit* hitOut)
{
    SPlugVertexDataView position;
    u16* direct = nullptr;
    const u32 indexCount = GetTriangleIndices(&direct);
    if (!GetVertexAttribute(&position, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false) ||
        indexCount == 0)
        return false;
    std::vector<u16> indices(indexCount);
    FillTriangleIndices(indices.data());
    *tBest = GmReal_Max;
    bool found = false;
    // tBest carries over from one range to the next, so the result is the nearest hit of all
    // ranges. Indices are used as places in the whole vertex array, and t / 3 numbers the triangle
    // within the full list.
    auto testRange = [&](u32 begin, u32 end) {
        for (u32 t = begin; t + 2 < end && t + 2 < indexCount; t += 3)
        {
            const u16 i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
            if (i0 >= position.Count || i1 >= position.Count || i2 >= position.Count)
                continue;
            const GmVec3 p0 = ReadVec3(position, i0), p1 = ReadVec3(position, i1), p2 = ReadVec3(position, i2);
            f32 u = 0.f, v = 0.f, hit = 0.f;
            const bool ok = frontOnly ? GmRay_IntersectTriangleFront(origin, direction, p0, p1, p2, &u, &v, &hit)
                                      : GmRay_IntersectTriangle(origin, direction, p0, p1, p2, &u, &v, &hit);
            if (!ok || !(hit > tMin && hit < *tBest))
                continue;
            *tBest = hit;
            found = true;
            if (hitOut)
                *hitOut = {t / 3, i0, i1, i2, u, v};
            if (normalOut)
            {
                // Taken from the corner positions, not from stored normals, and turned to face the
                // ray's origin. A triangle too thin for a direction falls back to the upward
                // vector.
                GmVec3 n = GmVec3_Cross(p1 - p0, p2 - p0);
                if (!n.Normalize())
                    n = {0.f, 1.f, 0.f};
                if (GmVec3_Dot(n, direction) > 0.f)
                    n = -n;
                *normalOut = n;
            }
        }
    };
    if (SubVisuals.Count == 0)
        testRange(0, indexCount);
    else
        for (u32 s = 0; s < SubVisuals.Count; s++)
        {
            // The segment reaches both ways along the ray, so a box behind the origin can pass;
            // the comparison with tMin then decides on its triangles.
            if (SegmentMissesBox(origin, direction, BoundingBox, SubVisuals[s].Box))
                continue;
            // A sub-visual ends at the first index of the next one, so they must be stored in
            // index order; the last runs to the end of the list.
            const u32 end = s + 1 < SubVisuals.Count ? SubVisuals[s + 1].FirstIndex : indexCount;
            testRange(SubVisuals[s].FirstIndex, end);
        }
    return found;
}

// Members.

namespace
{

CPlugVisual3D* As3D(CMwNod* nod)
{
    return static_cast<CPlugVisual3D*>(nod);
}

// Switching off frees one array and leaves the other alone. Switching on does nothing if the array
// is already filled.
void SetUseTangent(CPlugVisual3D* visual, bool v, bool on)
{
    CFastBuffer<GmVec3>& mine = v ? visual->TangentsV : visual->TangentsU;
    const CFastBuffer<GmVec3>& other = v ? visual->TangentsU : visual->TangentsV;
    if (!on)
    {
        mine.Free();
        return;
    }
    // Asks for the other tangent too when it is present, because ComputeTangents frees whatever is
    // not requested. Turning on V while U is filled therefore recomputes both, from texture layer
    // 0 and with the normals kept.
    if (mine.Count == 0)
        visual->ComputeTangents(0, false, v ? other.Count != 0 : true, v ? true : other.Count != 0, nullptr);
}

// Two on/off members whose state is simply whether the tangent array has elements. GetParam and
// SetParam pass the number of entries as a literal 2, which has to follow any change here.
const SPlugBitMember Visual3DMembers[] = {
    {0x0902C000, [](CMwNod* n) -> u32 { return As3D(n)->TangentsU.Count != 0; },
     [](CMwNod* n, bool on) { SetUseTangent(As3D(n), false, on); }},
    {0x0902C001, [](CMwNod* n) -> u32 { return As3D(n)->TangentsV.Count != 0; },
     [](CMwNod* n, bool on) { SetUseTangent(As3D(n), true, on); }},
};

} // namespace

u32 CPlugVisual3D::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    u32 result = 0;
    // The table is asked first; a path it does not handle goes on to the base class. SetParam
    // follows the same order.
    if (PlugBitMember_GetParam(Visual3DMembers, 2, this, path, out, &result))
        return result;
    return Super::GetParam(path, out);
}

u32 CPlugVisual3D::SetParam(CMwParamPath* path, const void* value)
{
    u32 result = 0;
    if (PlugBitMember_SetParam(Visual3DMembers, 2, this, path, value, &result))
        return result;
    return Super::SetParam(path, value);
}

// UseTgtU and UseTgtV have no field behind them; Visual3DMembers supplies their values, so setting
// one can start a tangent computation.
MW_BEGIN_MEMBERS(CPlugVisual3D)
    MW_MEMBER_VIRTUAL(0, Bool, "UseTgtU", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_VIRTUAL(1, Bool, "UseTgtV", MwMemberFlags_ClassReadWrite),
    MW_MEMBER_NOD(2, "BlendShapes", BlendShapes, MwMemberFlags_ReadOnly, CMwNod),
    MW_MEMBER_ACTION(3, "NegNormals", NegateNormals),
    MW_MEMBER_ACTION(4, "ComputeFaceCull", ComputeFaceCullAction),
    MW_MEMBER_ACTION(5, "ComputeOccBox", ComputeOccBox),
MW_END_MEMBERS(CPlugVisual3D);
