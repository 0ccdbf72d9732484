#include "PlugModelTools.h"

#include "ClassicProfiler.h"
#include "PlugModelPositionChunks.h"
#include "PlugModelThreads.h"


// Vertex tangents: a frame per triangle from its texture mapping, summed over
// the triangles around each position that agree (same texture value, same
// normal, same winding in texture space, frames pointing the same way), then
// made orthogonal to the group's normal.

namespace
{

constexpr f32 GradientEpsilon = 1e-10f;

bool AllTriangles(const CPlugModelMesh& mesh)
{
    for (const SPlugModelMeshBlock& block : mesh.Blocks)
        if (block.CornerCount != 3 && block.GetPolygonCount() != 0)
            return false;
    return true;
}

// Normalised when its squared length lies strictly between 1e-10 and the
// largest float; left as it is otherwise.
GmVec3 Normalized(const GmVec3& v)
{
    GmVec3 out = v;
    out.Normalize();
    return out;
}

// The frame of one triangle from corner rotation r; false when the texture
// mapping of that rotation is degenerate.
bool TriangleFrame(const GmVec3* p, const GmVec2* t, u32 r, SPlugModelMeshTangent& out)
{
    const u32 a = r, b = (r + 1) % 3, c = (r + 2) % 3;
    const f32 du1 = t[b].x - t[a].x, dv1 = t[b].y - t[a].y;
    const f32 du2 = t[c].x - t[a].x, dv2 = t[c].y - t[a].y;
    const f32 e = dv2 * du1 - du2 * dv1;
    if (!(e > GradientEpsilon || e < -GradientEpsilon))
        return false;
    const GmVec3 e1 = p[b] - p[a];
    const GmVec3 e2 = p[c] - p[a];
    out.U = (e1 * dv2 - e2 * dv1) * (1.f / e);
    out.V = (e2 * du1 - e1 * du2) * (1.f / e);
    out.UvOrientation = e >= 0.f ? 1u : 0u;
    return true;
}

SPlugModelMeshTangent ComputeTriangleFrame(const CPlugModelMesh& mesh, u32 polygon)
{
    const u32* pc = mesh.GetPolygonCorners(polygon, PlugMeshChannel_Position);
    const u32* tc = mesh.GetPolygonCorners(polygon, PlugMeshChannel_UvLayer0);
    GmVec3 p[3];
    GmVec2 t[3];
    for (u32 k = 0; k < 3; k++)
    {
        p[k] = pc[k] < mesh.Positions.Count ? mesh.Positions[pc[k]] : GmVec3{0.f, 0.f, 0.f};
        t[k] = tc[k] < mesh.TexCoords[0].Count ? mesh.TexCoords[0][tc[k]] : GmVec2{0.f, 0.f};
    }
    SPlugModelMeshTangent frame = {};
    for (u32 r = 0; r < 3; r++)
        if (TriangleFrame(p, t, r, frame))
            return frame;
    return SPlugModelMeshTangent{};
}

struct STangentGroup
{
    u32 FirstTriangle;
    u32 LastTriangle; // a triangle adds its frame to a group once
    u32 TexValue;
    u32 NormalValue;
    u32 TangentValue;
};

bool Agrees(const SPlugModelMeshTangent& d, const SPlugModelMeshTangent& e, const SPlugModelMeshTangent& s)
{
    return d.UvOrientation == e.UvOrientation && GmVec3_Dot(d.U, e.U) > 0.f && GmVec3_Dot(d.V, e.V) > 0.f &&
           GmVec3_Dot(d.U, s.U) > 0.f && GmVec3_Dot(d.V, s.V) > 0.f;
}

// The sum made orthogonal to the normal, keeping the sides of the sum.
void FinishFrame(SPlugModelMeshTangent& frame, const GmVec3& normal)
{
    const GmVec3 u = Normalized(frame.U);
    const GmVec3 v = Normalized(frame.V);
    const GmVec3 c1 = GmVec3_Cross(v, normal);
    const GmVec3 c2 = GmVec3_Cross(normal, u);
    GmVec3 uo, vo;
    if (c1.LengthSq() > c2.LengthSq())
    {
        uo = Normalized(c1);
        vo = GmVec3_Cross(normal, uo);
    }
    else
    {
        vo = Normalized(c2);
        uo = GmVec3_Cross(vo, normal);
    }
    if (GmVec3_Dot(uo, u) < 0.f)
        uo = -uo;
    if (GmVec3_Dot(vo, v) < 0.f)
        vo = -vo;
    frame.U = uo;
    frame.V = vo;
}

// The tangent value of the group of one corner at the position being walked:
// the first group of the same texture and normal values whose frames agree
// with the triangle's, which takes the triangle's frame, or a new one.
u32 AddToGroup(CFastBuffer<SPlugModelMeshTangent>& tangents, const CFastBuffer<SPlugModelMeshTangent>& frames,
               CFastBuffer<STangentGroup>& groups, u32 t, u32 texValue, u32 normalValue)
{
    const SPlugModelMeshTangent& d = frames[t];
    for (STangentGroup& group : groups)
    {
        if (group.TexValue != texValue || group.NormalValue != normalValue)
            continue;
        SPlugModelMeshTangent& sum = tangents[group.TangentValue];
        if (group.LastTriangle == t)
            return group.TangentValue;
        if (!Agrees(d, frames[group.FirstTriangle], sum))
            continue;
        sum.U = sum.U + d.U;
        sum.V = sum.V + d.V;
        group.LastTriangle = t;
        return group.TangentValue;
    }
    groups.Add({t, t, texValue, normalValue, tangents.Count});
    tangents.Add(d);
    return groups[groups.Count - 1].TangentValue;
}

// The groups of positions [begin, end): their tangents go to the chunk's own
// store, corners take indices into it.
void GroupTangents(CPlugModelMesh& mesh, const CFastBuffer<SPlugModelMeshTangent>& frames,
                   const CFastBuffer<u32>& heads, const CFastBuffer<SPlugMeshRingLink>& links, u32 begin, u32 end,
                   CFastBuffer<SPlugModelMeshTangent>& tangents)
{
    CFastBuffer<STangentGroup> groups;
    const GmVec3 noNormal = {0.f, 0.f, 0.f};
    for (u32 position = begin; position < end; position++)
    {
        groups.Clear();
        for (u32 l = heads[position]; l != PlugMesh_NoValue; l = links[l].Next)
        {
            const u32 t = links[l].Polygon;
            const u32* pc = mesh.GetPolygonCorners(t, PlugMeshChannel_Position);
            const u32* tc = mesh.GetPolygonCorners(t, PlugMeshChannel_UvLayer0);
            const u32* nc = mesh.GetPolygonCorners(t, PlugMeshChannel_Normal);
            u32* out = mesh.GetPolygonCorners(t, PlugMeshChannel_Tangent);
            // A triangle lists each position once in the ring, however many of
            // its corners stand on it (a degenerate one has two): each of
            // those corners takes a tangent.
            for (u32 k = 0; k < 3; k++)
                if (pc[k] == position)
                    out[k] = AddToGroup(tangents, frames, groups, t, tc[k], nc[k]);
        }
        for (const STangentGroup& group : groups)
        {
            const GmVec3& normal =
                group.NormalValue < mesh.Normals.Count ? mesh.Normals[group.NormalValue] : noNormal;
            FinishFrame(tangents[group.TangentValue], normal);
        }
    }
}

} // namespace

void CPlugModelTools::MeshAutoComputeVertexTangents(CPlugModelMesh* mesh)
{
    CClassicProfilerScope scope("CPlugModelTools::MeshAutoComputeVertexTangents");
    if (!AllTriangles(*mesh) || !mesh->HasChannel(PlugMeshChannel_Normal) ||
        !mesh->HasChannel(PlugMeshChannel_UvLayer0))
        return;
    mesh->SetChannelPresent(PlugMeshChannel_Tangent, true);
    mesh->Tangents.Clear();

    // Each triangle's frame and each position's groups depend on nothing
    // else: they are shared among threads (SPlugModelPositionChunks).
    constexpr u32 ChunkTriangles = 1u << 14;
    const u32 triangles = mesh->GetPolyCount();
    CFastBuffer<SPlugModelMeshTangent> frames;
    frames.SetCount(triangles);
    {
        CClassicProfilerScope polyScope("ComputePolyTangents");
        Plug_ParallelFor(triangles, ChunkTriangles, PlugModelTools_GetThreadCount(), [&](u32 begin, u32 end) {
            for (u32 t = begin; t < end; t++)
                frames[t] = ComputeTriangleFrame(*mesh, t);
        });
    }

    CFastBuffer<u32> heads;
    CFastBuffer<SPlugMeshRingLink> links;
    MeshComputePolyRings(mesh, PlugMeshChannel_Position, heads, links);
    // Every used position gets one tangent at least.
    SPlugModelPositionChunks<SPlugModelMeshTangent> chunks(heads.Count, heads.Count);
    chunks.Run([&](u32 begin, u32 end, CFastBuffer<SPlugModelMeshTangent>& tangents) {
        GroupTangents(*mesh, frames, heads, links, begin, end, tangents);
    });
    chunks.Join(mesh->Tangents, [&](auto&& visit) {
        for (SPlugModelMeshBlock& block : mesh->Blocks)
            visit(block.Channels[PlugMeshChannel_Position].Items, block.Channels[PlugMeshChannel_Tangent].Items,
                  block.Channels[PlugMeshChannel_Tangent].Count);
    });
}
