/*
 * Gives indexed line segments their loading step, bounding box, transform and ray pick, and
 * answers zero when asked for triangles. Loading makes sure that two or more vertices end up with
 * at least one segment. The geometry methods then work on the vertex array directly, where
 * Normal.x carries a thickness radius instead of a direction.
 */
#include "PlugVisualIndexedLines.h"

#include "ClassicArchive.h"
#include "GmIso4.h"
#include "MwMemberTable.h"

#include <algorithm>
#include <cmath>

CPlugVisualIndexedLines::CPlugVisualIndexedLines()
{
}

CPlugVisualIndexedLines::~CPlugVisualIndexedLines()
{
}

MW_DEFINE_CLASS(CPlugVisualIndexedLines, 0x09009000, MwClass_Creatable);

// The old index list is read by the indexed base.
MW_DEFINE_CHUNKS(CPlugVisualIndexedLines,
    {0x09009000, MwChunk_ReadOnly},
    {0x09009001, MwChunk_ReadWrite});

void CPlugVisualIndexedLines::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    if (chunkId == 0x09009001)
        archive->DoNat32(&RadiusFlag);
    else
        Super::ArchiveChunk(archive, chunkId);
}

void CPlugVisualIndexedLines::OnArchiveLoaded()
{
    // The base goes first because it checks the loaded indices against the vertex count; the
    // fallback below must see the index list as loaded.
    Super::OnArchiveLoaded();
    // {0, 1} only where vertex 1 exists: a single vertex has no segment.
    if (GetVertexCount() >= 2 && GetIndexCount() == 0 && EnsureIndexBuffer())
    {
        const u16 segment[2] = {0, 1};
        IndexBuffer->CopyIndices(segment, 2, 0, 0);
    }
}

void CPlugVisualIndexedLines::ApplyToShader(CPlugShader* shader)
{
    PlugVisual_ApplyVertexColorMode(shader);
}

u32 CPlugVisualIndexedLines::GetTriangleIndices(u16** direct)
{
    if (direct)
        *direct = nullptr;
    return 0;
}

void CPlugVisualIndexedLines::ComputeBBox(GmBox* out, u32 first, u32 count)
{
    // An empty range is left to the base. Past this test first is below Vertices.Count, so the
    // subtraction that clips count cannot wrap.
    if (count == 0 || first >= Vertices.Count)
        return Super::ComputeBBox(out, first, count);
    count = std::min(count, Vertices.Count - first);
    const f32 inflate0 = RadiusFlag ? Vertices[first].Normal.x : 0.f;
    GmVec3 min = Vertices[first].Position - GmVec3{inflate0, inflate0, inflate0};
    GmVec3 max = Vertices[first].Position + GmVec3{inflate0, inflate0, inflate0};
    // Each vertex counts as a sphere of radius r. With x 0, radius 1 and x 4, radius 2, the range
    // is -1 to 6, so Center.x is 2.5 and HalfSize.x 3.5.
    for (u32 i = first; i < first + count; i++)
    {
        const f32 r = RadiusFlag ? Vertices[i].Normal.x : 0.f;
        const GmVec3& p = Vertices[i].Position;
        min = {std::min(min.x, p.x - r), std::min(min.y, p.y - r), std::min(min.z, p.z - r)};
        max = {std::max(max.x, p.x + r), std::max(max.y, p.y + r), std::max(max.z, p.z + r)};
    }
    out->Center = (max + min) * 0.5f;
    out->HalfSize = (max - min) * 0.5f;
}

void CPlugVisualIndexedLines::Transform(const GmIso4& m)
{
    if (m.IsMirrored())
        Inverse();
    const f32 scale = m.rot.m00;
    for (SPlugVertex3D& v : Vertices)
    {
        v.Position = m.rot.Transform(v.Position) + m.trans;
        v.Normal.x *= scale;
    }
    MarkDirty();
}

bool CPlugVisualIndexedLines::RayIntersect(const GmVec3& origin, const GmVec3& direction, bool, f32, f32* tBest,
                                           GmVec3* normalOut, SPlugVisualRayHit* hitOut)
{
    const f32 lengthSq = GmVec3_Dot(direction, direction);
    // Rejects a zero direction before it is used as a divisor.
    if (lengthSq <= 0.f)
        return false;
    for (u32 k = 0; k + 1 < Vertices.Count; k++)
    {
        const SPlugVertex3D& a = Vertices[k];
        const SPlugVertex3D& b = Vertices[k + 1];
        const GmVec3 middle = (a.Position + b.Position) * 0.5f;
        // Half the segment's half-length plus half the mean end radius: length 4 with radii 1 and
        // 1 gives 1.5.
        const f32 radius = (std::sqrt((b.Position - a.Position).LengthSq()) + a.Normal.x + b.Normal.x) / 4.f;
        // t counts multiples of direction, which need not be unit length: direction (0, 0, 2) from
        // the origin to a midpoint at z 6 gives 12 / 4 = 3.
        const f32 t = GmVec3_Dot(middle - origin, direction) / lengthSq;
        const GmVec3 nearest = origin + direction * t;
        const GmVec3 gap = middle - nearest;
        if (GmVec3_Dot(gap, gap) > radius * radius)
            continue;
        *tBest = t;
        if (normalOut)
            *normalOut = {0.f, 0.f, -1.f};
        // A segment has two ends, so the second vertex fills the third corner too.
        if (hitOut)
            *hitOut = {k, u16(k), u16(k + 1), u16(k + 1), 0.f, 0.f};
        return true;
    }
    return false;
}

MW_DEFINE_NO_MEMBERS(CPlugVisualIndexedLines);
