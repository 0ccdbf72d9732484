/*
 * Keeps flat vertices in an array of the visual's own or reads positions from vertex streams, and
 * offers both to shaders, box building and picking. A nonzero StreamCount makes the choice in the
 * counts, the box, the ray test and the transform. Own vertices have two coordinates and get z = 0
 * where a 3-D point is needed, while stream positions are read as three floats. The overrides for
 * sizing, resetting and releasing run the base class first and then treat Vertices, so StreamCount
 * is looked at after the base has acted.
 */
#include "PlugVisual2D.h"

#include "ClassicArchive.h"
#include "GmGeometry.h"
#include "MwMemberTable.h"
#include "PlugShaderGeneric.h"
#include "PlugVertexStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

CPlugVisual2D::CPlugVisual2D()
{
    // Flat vertices carry no normal.
    Flags &= ~PlugVisualFlag_UseVertexNormal;
}

CPlugVisual2D::~CPlugVisual2D()
{
}

MW_DEFINE_CLASS(CPlugVisual2D, PlugClassId_Visual2D, MwClass_Abstract);

MW_DEFINE_CHUNKS(CPlugVisual2D,
    {0x0904A000, MwChunk_ReadWrite});

void CPlugVisual2D::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId != 0x0904A000)
        return Super::ArchiveChunk(archive, chunkId);
    // When writing, this is the count that goes out; when reading, DoNat32 replaces it and
    // Vertices is resized to match before the raw records are copied in.
    u32 count = Vertices.Count;
    archive->DoNat32(&count);
    if (!archive->IsWriting)
    {
        // The product is taken in 64 bits because 0x08000000 records of 32 bytes would wrap to 0
        // in 32 bits and pass the check. It comes before SetCount, so a count larger than the data
        // does not cause an allocation.
        if (!archive->IsText && !archive->CheckSizeRead(u64(count) * sizeof(SPlugVertex2D)))
            return;
        if (!Vertices.SetCount(count))
            return PlugVisual_RefuseChunk("CPlugVisual2D", "no memory for the vertices");
    }
    if (count)
        archive->DoData(Vertices.Items, count * u32(sizeof(SPlugVertex2D)));
}

void CPlugVisual2D::ApplyToShader(CPlugShader* shader)
{
    if (!shader || !shader->IsA(CPlugShaderGeneric::ClassInfo.ClassId))
        return;
    auto* generic = static_cast<CPlugShaderGeneric*>(shader);
    static const f32 White[4] = {1.f, 1.f, 1.f, 1.f};
    if (UsesVertexColor())
        generic->SetRenderState(1, nullptr);
    else
        generic->SetRenderState(0, White);
    generic->SetOptionBit10(true);
}

bool CPlugVisual2D::GetVertexAttribute(SPlugVertexDataView* view, u32 usage, u32 format, CPlugVertexStream** stream,
                                       bool allowConvert)
{
    if (Super::GetVertexAttribute(view, usage, format, stream, allowConvert))
        return true;
    // The base class gets the first try. Only two-float positions of the visual's own array are
    // added here, and the stride of 32 steps over the direction and colour of each record.
    if (StreamCount || usage != PlugVertexUsage_Position || format != PlugVertexFormat_Float2 || !Vertices.Items)
        return false;
    *view = {reinterpret_cast<u8*>(Vertices.Items), u32(sizeof(SPlugVertex2D)), Vertices.Count};
    return true;
}

u32 CPlugVisual2D::GetVertexCount() const
{
    return StreamCount ? Streams[0]->GetVertexCount() : Vertices.Count;
}

u32 CPlugVisual2D::GetBytesPerVertex() const
{
    // Own records count only without streams, when they are what holds the vertices.
    return Super::GetBytesPerVertex() + (StreamCount ? 0 : u32(sizeof(SPlugVertex2D)));
}

void CPlugVisual2D::Reset(bool freeStorage)
{
    Super::Reset(freeStorage);
    if (freeStorage)
        Vertices.Free();
    else
        Vertices.Clear();
}

bool CPlugVisual2D::HasVertices() const
{
    return Vertices.Count > 0 || Super::HasVertices();
}

void CPlugVisual2D::Resize(u32 count)
{
    Super::Resize(count);
    if (StreamCount)
        return;
    // Existing vertices keep their values. Only the slots from the old count upwards get defaults,
    // at the origin with a white colour; shrinking leaves the loop with nothing to do.
    const u32 old = Vertices.Count;
    Vertices.SetCount(count);
    for (u32 i = old; i < Vertices.Count; i++)
        Vertices[i] = SPlugVertex2D{{0.f, 0.f}, {0.f, 0.f}, {1.f, 1.f, 1.f, 1.f}};
}

void CPlugVisual2D::ReleaseOwnVertexData()
{
    Super::ReleaseOwnVertexData();
    Vertices.Free();
}

// Leaves the box as it was when the range is empty or starts past the last vertex, so a caller
// must not take an untouched box for a computed one.
void CPlugVisual2D::ComputeBBox(GmBox* out, u32 first, u32 count)
{
    if (StreamCount)
    {
        SPlugVertexDataView view;
        if (!GetVertexAttribute(&view, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false) ||
            count == 0 || first >= view.Count)
            return;
        // The test above ensures first < view.Count, so the subtraction cannot wrap. With 50
        // vertices, first 10 and count 100, the range becomes 40.
        count = std::min(count, view.Count - first);
        GmVec3 min, max;
        std::memcpy(&min, view.Data + size_t(first) * view.Stride, 12);
        max = min;
        for (u32 i = first + 1; i < first + count; i++)
        {
            GmVec3 p;
            std::memcpy(&p, view.Data + size_t(i) * view.Stride, 12);
            min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
            max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
        }
        out->Center = (max + min) * 0.5f;
        out->HalfSize = (max - min) * 0.5f;
        return;
    }
    if (count == 0 || first >= Vertices.Count)
        return;
    count = std::min(count, Vertices.Count - first);
    GmVec2 min = Vertices[first].Position, max = min;
    for (u32 i = first + 1; i < first + count; i++)
    {
        const GmVec2 p = Vertices[i].Position;
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    out->Center = {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, 0.f};
    out->HalfSize = {(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, 0.f};
}

// The caller provides room for Vertices.Count records. Stream vertices are not looked at.
void CPlugVisual2D::CopyVerticesTo(SPlugVertex3D* out) const
{
    for (u32 i = 0; i < Vertices.Count; i++)
        out[i] = {{Vertices[i].Position.x, Vertices[i].Position.y, 0.f}, {0.f, 0.f, -1.f}, Vertices[i].Color};
}

bool CPlugVisual2D::RayIntersect(const GmVec3& origin, const GmVec3& direction, bool frontOnly, f32 tMin, f32* tBest,
                                 GmVec3* normalOut, SPlugVisualRayHit* hitOut)
{
    *tBest = GmReal_Max;
    if (normalOut)
        *normalOut = {0.f, 0.f, -1.f};
    // Asked with a null pointer, this gives just the number of indices; the list itself is fetched
    // later, once scratch has its size.
    const u32 indexCount = GetTriangleIndices(nullptr);
    const u32 vertexCount = GetVertexCount();
    if (indexCount == 0 || vertexCount == 0)
        return false;
    // Positions as (x, y, 0) whatever holds them.
    std::vector<GmVec3> positions(vertexCount);
    SPlugVertexDataView view;
    if (StreamCount)
    {
        if (!GetVertexAttribute(&view, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false))
            return false;
        // The smaller count bounds the copy, as the view may be shorter than the vertex count.
        // Positions past it stay as the vector created them.
        for (u32 i = 0; i < std::min(vertexCount, view.Count); i++)
            std::memcpy(&positions[i], view.Data + size_t(i) * view.Stride, 12);
    }
    else
        for (u32 i = 0; i < vertexCount; i++)
            positions[i] = {Vertices[i].Position.x, Vertices[i].Position.y, 0.f};
    static std::vector<u16> scratch; // process-wide, as the 2-D ray tests have always shared it
    scratch.resize(indexCount);
    FillTriangleIndices(scratch.data());
    bool found = false;
    for (u32 t = 0; t + 2 < indexCount; t += 3)
    {
        const u16 i0 = scratch[t], i1 = scratch[t + 1], i2 = scratch[t + 2];
        // A triangle naming a vertex that does not exist is passed over, and its place still
        // counts in the t / 3 reported for later hits.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        f32 u = 0.f, v = 0.f, hit = 0.f;
        const bool ok =
            frontOnly ? GmRay_IntersectTriangleFront(origin, direction, positions[i0], positions[i1], positions[i2], &u,
                                                     &v, &hit)
                      : GmRay_IntersectTriangle(origin, direction, positions[i0], positions[i1], positions[i2], &u, &v,
                                                &hit);
        // The strict comparison with tBest keeps the first of two triangles hit at the same
        // distance.
        if (!ok || !(hit > tMin && hit < *tBest))
            continue;
        *tBest = hit;
        found = true;
        if (hitOut)
            *hitOut = {t / 3, i0, i1, i2, u, v};
    }
    return found;
}

void CPlugVisual2D::Transform2D(const f32 m[6])
{
    // x and y are taken by value, so the results may overwrite the inputs: outX can be stored
    // before outY is computed. With m = {2, 0, 0, 2, 10, 0}, a position (1, 1) becomes (12, 2) and
    // a direction (1, 1) becomes (2, 2).
    auto apply = [m](f32 x, f32 y, f32* outX, f32* outY, bool translate) {
        *outX = m[0] * x + m[1] * y + (translate ? m[4] : 0.f);
        *outY = m[2] * x + m[3] * y + (translate ? m[5] : 0.f);
    };
    if (StreamCount)
    {
        SPlugVertexDataView view;
        if (GetVertexAttribute(&view, PlugVertexUsage_Position, PlugVertexFormat_Float3, nullptr, false))
            for (u32 i = 0; i < view.Count; i++)
            {
                f32* p = reinterpret_cast<f32*>(view.Data + size_t(i) * view.Stride);
                f32 x = p[0], y = p[1];
                apply(x, y, &p[0], &p[1], true);
            }
    }
    else
        for (SPlugVertex2D& v : Vertices)
        {
            apply(v.Position.x, v.Position.y, &v.Position.x, &v.Position.y, true);
            apply(v.Direction.x, v.Direction.y, &v.Direction.x, &v.Direction.y, false);
        }
    if (IsGeometryStatic())
        MarkDirty();
}

MW_DEFINE_NO_MEMBERS(CPlugVisual2D);
