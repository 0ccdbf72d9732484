// Drawing one crystal face: flat faces give a fixed pattern of their corners;
// a smooth face with a curved side becomes a patch whose boundary follows the
// edge curves and their end tangents.
//
// Layout of a quad patch: corner 0 at (u, v) = (0, 0), corner 1 at (1, 0),
// corner 2 at (1, 1), corner 3 at (0, 1). Side 01 runs from corner 0 to 1 and
// side 23 from corner 3 to 2 (both along u), side 30 from corner 0 to 3 and
// side 12 from corner 1 to 2 (both along v). Points are stored row by row
// (rows along v, u within a row); at level 0 they are the four corners.
//
// Choices where the drawing is free: a side without an edge is straight; a
// face without a UV set gets (0, 0) there; a smooth triangle's interior is the
// ruled blend from each curved side to the opposite corner, and every patch
// normal is turned to the side of the face normal.
#include "PlugCrystal.h"

#include "ClassicProfiler.h"
#include "Crystal.h"

#include <cmath>

namespace
{

using Vertices = CFastBuffer<CrystalDrawVertex>;
using Triangles = CFastBuffer<CrystalDrawTriangle>;

f32 Length(const GmVec3& v)
{
    return std::sqrt(v.LengthSq());
}

GmVec2 FaceUv(const CCrystalFace& face, u32 set, u32 corner)
{
    return set < face.UvSetCount ? face.UvSets[set].Uvs[corner] : GmVec2{0.f, 0.f};
}

// The edge of a side when it is curved, else null.
const CCrystalEdge* CurvedSide(const CCrystal& crystal, const CCrystalFace& face, u32 side)
{
    if (side >= face.EdgeCount)
        return nullptr;
    const CCrystalEdge* edge = crystal.GetEdge(face.Edges[side]);
    return edge && edge->IsCurved() ? edge : nullptr;
}

void AddTriangle(Triangles* triangles, u32 a, u32 b, u32 c)
{
    triangles->Add(CrystalDrawTriangle{{a, b, c}});
}

void DrawFlat(const CCrystal& crystal, const CCrystalFace& face, Vertices* vertices, Triangles* triangles)
{
    const bool smoothed = crystal.IsSmoothed(face);
    for (u32 i = 0; i < face.CornerCount; i++)
    {
        CrystalDrawVertex out{};
        const CCrystalVertex* vertex = crystal.GetVertex(face.Corners[i]);
        out.Position = vertex ? vertex->Position : GmVec3{0.f, 0.f, 0.f};
        out.Normal = face.Normal;
        if (smoothed && vertex)
            crystal.ComputeVertexNormal(*vertex, face, &out.Normal);
        out.Uv0 = FaceUv(face, 0, i);
        out.Uv1 = FaceUv(face, 1, i);
        vertices->Add(out);
    }
    if (face.CornerCount == 4)
    {
        AddTriangle(triangles, 0, 1, 3);
        AddTriangle(triangles, 1, 2, 3);
    }
    else
        AddTriangle(triangles, 0, 1, 2);
}

// One side of a patch, travelled from corner `from` to corner `to`.
struct SPatchSide
{
    const CCrystal* Crystal = nullptr;
    const CCrystalEdge* Edge = nullptr; // curved edge, or null for a straight side
    bool Reversed = false;              // the edge runs from `to` to `from`
    GmVec3 From, To;
    GmVec3 TangentFrom, TangentTo; // in the direction of travel

    GmVec3 Point(f32 t) const
    {
        if (!Edge)
            return From * (1.f - t) + To * t;
        GmVec3 position, direction;
        Crystal->EvalCurve(*Edge, Reversed ? 1.f - t : t, &position, &direction);
        return position;
    }
    bool IsOnParent() const { return Edge && Edge->HasParent(); }
};

SPatchSide MakeSide(const CCrystal& crystal, const CCrystalFace& face, u32 from, u32 to, GmVec3 fallback)
{
    SPatchSide side;
    side.Crystal = &crystal;
    side.From = crystal.GetPosition(face.Corners[from]);
    side.To = crystal.GetPosition(face.Corners[to]);
    // The face's side between the two corners, in either direction.
    for (u32 s = 0; s < face.CornerCount; s++)
    {
        const u32 a = face.Corners[s];
        const u32 b = face.Corners[(s + 1) % face.CornerCount];
        const bool match = (a == face.Corners[from] && b == face.Corners[to]) ||
                           (a == face.Corners[to] && b == face.Corners[from]);
        if (match)
        {
            side.Edge = CurvedSide(crystal, face, s);
            break;
        }
    }
    if (side.Edge)
    {
        side.Reversed = side.Edge->VertexA != face.Corners[from];
        crystal.GetTangentAt(*side.Edge, face.Corners[from], &side.TangentFrom);
        crystal.GetTangentAt(*side.Edge, face.Corners[to], &side.TangentTo);
        if (side.Reversed)
        {
            side.TangentFrom = -side.TangentFrom;
            side.TangentTo = -side.TangentTo;
        }
        return side;
    }
    GmVec3 chord = side.To - side.From;
    if (Length(chord) < GmTol_Relative)
        chord = fallback;
    side.TangentFrom = side.TangentTo = chord;
    return side;
}

// The cubic Hermite blend from p0 to p1 with end tangents at half length.
GmVec3 Hermite(const GmVec3& p0, const GmVec3& p1, const GmVec3& t0, const GmVec3& t1, f32 t, GmVec3* derivative)
{
    const GmVec3 m0 = t0 * 0.5f;
    const GmVec3 m1 = t1 * 0.5f;
    const f32 t2 = t * t;
    const f32 t3 = t2 * t;
    *derivative = p0 * (6.f * t2 - 6.f * t) + p1 * (6.f * t - 6.f * t2) + m0 * (3.f * t2 - 4.f * t + 1.f) +
                  m1 * (3.f * t2 - 2.f * t);
    return p0 * (2.f * t3 - 3.f * t2 + 1.f) + p1 * (3.f * t2 - 2.f * t3) + m0 * (t3 - 2.f * t2 + t) +
           m1 * (t3 - t2);
}

GmVec3 Lerp(const GmVec3& a, const GmVec3& b, f32 t)
{
    return a * (1.f - t) + b * t;
}

GmVec2 Bilinear(const CCrystalFace& face, u32 set, f32 u, f32 v)
{
    const GmVec2 c0 = FaceUv(face, set, 0), c1 = FaceUv(face, set, 1);
    const GmVec2 c2 = FaceUv(face, set, 2), c3 = FaceUv(face, set, 3);
    return c0 * ((1.f - u) * (1.f - v)) + c1 * (u * (1.f - v)) + c2 * (u * v) + c3 * ((1.f - u) * v);
}

// The normal turned to the face normal's side.
GmVec3 Oriented(GmVec3 normal, const CCrystalFace& face)
{
    return GmVec3_Dot(normal, face.Normal) < 0.f ? -normal : normal;
}

void DrawQuadPatch(const CCrystal& crystal, const CCrystalFace& face, u32 level, Vertices* vertices,
                   Triangles* triangles)
{
    const GmVec3 alongU = {1.f, 0.f, 0.f};
    const GmVec3 alongV = {0.f, 1.f, 0.f};
    const SPatchSide s01 = MakeSide(crystal, face, 0, 1, alongU);
    const SPatchSide s32 = MakeSide(crystal, face, 3, 2, alongU);
    const SPatchSide s03 = MakeSide(crystal, face, 0, 3, alongV);
    const SPatchSide s12 = MakeSide(crystal, face, 1, 2, alongV);
    const u32 nu = CrystalPatch_PointCount(s01.Edge || s32.Edge ? level : 0);
    const u32 nv = CrystalPatch_PointCount(s03.Edge || s12.Edge ? level : 0);
    const bool positionAlongV = s01.IsOnParent() || s32.IsOnParent();
    CrystalPatch_QuadGrid(triangles, nu, nv);
    vertices->SetCount(nu * nv);
    const CCrystalVertex* corner0 = crystal.GetVertex(face.Corners[0]);
    for (u32 row = 0; row < nv; row++)
    {
        const f32 v = f32(row) / f32(nv - 1);
        for (u32 column = 0; column < nu; column++)
        {
            const f32 u = f32(column) / f32(nu - 1);
            GmVec3 du, dv;
            const GmVec3 blendU = Hermite(s03.Point(v), s12.Point(v), Lerp(s01.TangentFrom, s32.TangentFrom, v),
                                          Lerp(s01.TangentTo, s32.TangentTo, v), u, &du);
            const GmVec3 blendV = Hermite(s01.Point(u), s32.Point(u), Lerp(s03.TangentFrom, s12.TangentFrom, u),
                                          Lerp(s03.TangentTo, s12.TangentTo, u), v, &dv);
            CrystalDrawVertex& out = (*vertices)[row * nu + column];
            out.Position = positionAlongV ? blendV : blendU;
            out.Normal = GmVec3_Cross(du, dv);
            if (Length(out.Normal) > GmTol_Relative)
                out.Normal.Normalize();
            else if (corner0)
                crystal.ComputeVertexNormal(*corner0, face, &out.Normal);
            out.Uv0 = Bilinear(face, 0, u, v);
            out.Uv1 = Bilinear(face, 1, u, v);
        }
    }
}

void DrawTrianglePatch(const CCrystal& crystal, const CCrystalFace& face, u32 level, Vertices* vertices,
                       Triangles* triangles)
{
    const u32 n = CrystalPatch_PointCount(level);
    CrystalPatch_TriangleGrid(triangles, n);
    vertices->SetCount(n * (n + 1) / 2);
    const GmVec3 corners[3] = {crystal.GetPosition(face.Corners[0]), crystal.GetPosition(face.Corners[1]),
                               crystal.GetPosition(face.Corners[2])};
    SPatchSide sides[3];
    u32 curved = 0;
    for (u32 s = 0; s < 3; s++)
    {
        sides[s] = MakeSide(crystal, face, s, (s + 1) % 3, corners[(s + 1) % 3] - corners[s]);
        curved += sides[s].Edge ? 1 : 0;
    }
    u32 index = 0;
    for (u32 j = 0; j < n; j++)
        for (u32 k = 0; k + j < n; k++)
        {
            const f32 s = f32(k) / f32(n - 1);
            const f32 t = f32(j) / f32(n - 1);
            const f32 weights[3] = {1.f - s - t, s, t};
            CrystalDrawVertex& out = (*vertices)[index++];
            out = CrystalDrawVertex{};
            for (u32 g = 0; g < 2; g++)
            {
                GmVec2& uv = g == 0 ? out.Uv0 : out.Uv1;
                uv = FaceUv(face, g, 0) * weights[0] + FaceUv(face, g, 1) * weights[1] + FaceUv(face, g, 2) * weights[2];
            }
            for (u32 side = 0; side < 3; side++)
            {
                if (!sides[side].Edge)
                    continue;
                // Side `side` joins corners side and side + 1; the third corner
                // lies across it.
                const f32 wa = weights[side];
                const f32 wb = weights[(side + 1) % 3];
                const f32 wc = weights[(side + 2) % 3];
                const f32 along = wa + wb > 0.f ? wb / (wa + wb) : 0.f;
                const GmVec3 onSide = sides[side].Point(along);
                out.Position = out.Position + Lerp(onSide, corners[(side + 2) % 3], wc);
                const GmVec3 rowDerivative = Lerp(sides[side].TangentFrom, sides[side].TangentTo, along);
                GmVec3 normal = Oriented(GmVec3_Cross(rowDerivative, corners[(side + 2) % 3] - onSide), face);
                if (Length(normal) > GmTol_Relative)
                    normal.Normalize();
                out.Normal = out.Normal + normal;
            }
            if (curved >= 2)
            {
                out.Position = out.Position * (1.f / f32(curved));
                out.Normal.Normalize();
            }
        }
}

} // namespace

u32 CrystalPatch_PointCount(u32 level)
{
    return (1u << level) + 1u;
}

void CrystalPatch_QuadGrid(Triangles* triangles, u32 nu, u32 nv)
{
    triangles->SetCount(nu && nv ? 2 * (nu - 1) * (nv - 1) : 0);
    u32 out = 0;
    for (u32 row = 0; row + 1 < nv; row++)
        for (u32 column = 0; column + 1 < nu; column++)
        {
            const u32 f = row * nu + column;
            (*triangles)[out++] = CrystalDrawTriangle{{f, f + 1, f + nu + 1}};
            (*triangles)[out++] = CrystalDrawTriangle{{f, f + nu + 1, f + nu}};
        }
}

void CrystalPatch_TriangleGrid(Triangles* triangles, u32 n)
{
    triangles->SetCount(n ? (n - 1) * (n - 1) : 0);
    u32 out = 0;
    u32 rowStart = 0;
    for (u32 j = 0; j + 1 < n; j++)
    {
        const u32 rowLength = n - j;
        u32 a = rowStart;
        u32 b = rowStart + rowLength;
        for (u32 q = 0; q + 2 < rowLength; q++, a++, b++)
        {
            (*triangles)[out++] = CrystalDrawTriangle{{a, a + 1, b}};
            (*triangles)[out++] = CrystalDrawTriangle{{b, a + 1, b + 1}};
        }
        (*triangles)[out++] = CrystalDrawTriangle{{a, a + 1, b}};
        rowStart += rowLength;
    }
}

void CPlugCrystal::CrystalFace_ComputeDraw(const CCrystal* crystal, const CCrystalFace* face, u32 level,
                                           Vertices* vertices, Triangles* triangles)
{
    CClassicProfilerScope scope("CPlugCrystal::CrystalFace_ComputeDraw");
    vertices->Clear();
    triangles->Clear();
    if (!crystal || !face || level > CrystalPatch_MaxLevel || face->Kind > CrystalFace_SmoothTriangle)
        return;
    bool hasCurvedSide = false;
    if (face->Kind == CrystalFace_SmoothQuad || face->Kind == CrystalFace_SmoothTriangle)
        for (u32 side = 0; side < face->CornerCount && !hasCurvedSide; side++)
            hasCurvedSide = CurvedSide(*crystal, *face, side) != nullptr;
    if (!hasCurvedSide)
        DrawFlat(*crystal, *face, vertices, triangles);
    else if (face->Kind == CrystalFace_SmoothQuad)
        DrawQuadPatch(*crystal, *face, level, vertices, triangles);
    else
        DrawTrianglePatch(*crystal, *face, level, vertices, triangles);
}
