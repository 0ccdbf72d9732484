// The operations that build a crystal and keep its derived shape up to date:
// rebuilding from mesh data, edges between vertices, the links of faces to
// their edges, Crystallise, the edge curves and the normals.
#include "Crystal.h"

#include "ClassicProfiler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{

constexpr f32 Pi = 3.14159265358979f;
// Faces further apart than this do not smooth each other's vertex normals.
constexpr f32 SmoothingAngle = 30.f * Pi / 180.f;

f32 Length(const GmVec3& v)
{
    return std::sqrt(v.LengthSq());
}

f32 Clamp01(f32 t)
{
    return t < 0.f ? 0.f : t > 1.f ? 1.f : t;
}

// Both comparisons are false for a NaN, and the upper bound turns away a squared length that
// overflowed to infinity, so a true result means that dividing by the length gives a usable unit
// vector.
bool IsNormalisable(const GmVec3& v)
{
    const f32 lengthSq = v.LengthSq();
    return lengthSq > GmTol_LengthSqMin && lengthSq < GmReal_Max;
}

// Moves q along (q - anchor) so that its distance to anchor lies in [low, high];
// both bounds are tested against the distance before any move.
GmVec3 ClampDistance(const GmVec3& q, const GmVec3& anchor, f32 low, f32 high)
{
    const GmVec3 d = q - anchor;
    const f32 distance = Length(d);
    // A point lying on the anchor gives no direction to move along, so it comes back unmoved even
    // when low is above zero. The return also keeps the divisions below away from zero.
    if (distance <= 0.f)
        return q;
    // For an offset of length 8 with bounds 1 and 4, the point moves to anchor + d * 0.5, a
    // distance of 4. Each move starts again from the original offset d, so the two scalings never
    // multiply.
    GmVec3 moved = q;
    if (distance > high)
        moved = anchor + d * (high / distance);
    if (distance < low)
        moved = anchor + d * (low / distance);
    return moved;
}

} // namespace

// Rebuilding.

void CCrystal::SetFromMeshData(const CCrystalMeshData& data, const u32* kinds, bool buildEdges)
{
    const u32 faceCount = data.Faces.Count;
    // A matching count keeps the records already in the pool and only sets them up again below; a
    // different count empties the pool and allocates one record for each mesh face.
    if (faceCount != Faces.Count)
    {
        Faces.Clear();
        for (u32 k = 0; k < faceCount; k++)
        {
            u32 handle = CrystalHandle_None;
            Faces.Alloc(&handle);
        }
    }
    // Maps a face's index in the mesh data to its handle. The count before each Add is the index
    // of the record being visited, so the third face visited sees 2 and takes data.Faces[2]. The
    // vertices below are matched in the same way, and the corner loop depends on both tables.
    CFastBuffer<u32> faces;
    Faces.ForEach([&](CCrystalFace& face, u32 handle) {
        face.Setup(handle, FaceAttributeCount);
        const u32 k = faces.Count;
        // Without a list of kinds, three corners give a flat triangle and every other count gives
        // a flat quad.
        const u32 kind = kinds ? kinds[k] : data.Faces[k].CornerCount == 3 ? u32(CrystalFace_FlatTriangle)
                                                                             : u32(CrystalFace_FlatQuad);
        face.SetKind(kind);
        faces.Add(handle);
    });
    if (data.Positions.Count != Vertices.Count)
    {
        Vertices.Clear();
        for (u32 k = 0; k < data.Positions.Count; k++)
        {
            u32 handle = CrystalHandle_None;
            Vertices.Alloc(&handle);
        }
    }
    CFastBuffer<u32> vertices;
    Vertices.ForEach([&](CCrystalVertex& vertex, u32 handle) {
        vertex.Setup(handle, VertexAttributeCount);
        vertex.Position = data.Positions[vertices.Count];
        vertices.Add(handle);
    });
    for (u32 k = 0; k < faces.Count; k++)
    {
        CCrystalFace& face = *Faces.Get(faces[k]);
        const CCrystalMeshDataFace& record = data.Faces[k];
        // The face and its record may disagree on the number of corners, so only those that both
        // have are copied. This bounds the reads from the record as well as the writes to the
        // face.
        const u32 n = std::min(face.CornerCount, record.CornerCount);
        for (u32 j = 0; j < n; j++)
        {
            // Mesh data counts positions from zero while a corner stores a vertex handle, hence
            // the lookup through the table. An index past the table is skipped, and that corner is
            // left as it was.
            const u32 index = record.PositionIndices[j];
            if (index >= vertices.Count)
                continue;
            // Corners are stored in the order given by Crystal_GetCornerOrder. The texture
            // coordinates further down go through the same mapping; changing one without the other
            // would pair coordinates with the wrong corners.
            face.Corners[Crystal_GetCornerOrder(face.CornerCount, j)] = vertices[index];
            Vertices.Get(vertices[index])->AddFace(faces[k], false);
        }
        if (buildEdges)
        {
            face.EdgeCount = face.CornerCount;
            // Side j joins corner j to the next one, and the modulo closes the outline: a quad
            // gives 0-1, 1-2, 2-3 and 3-0. Corners must be filled before this runs. Neighbouring
            // faces end up with the same edge handle because FindOrSetEdge returns an edge that
            // already joins the two vertices.
            for (u32 j = 0; j < face.CornerCount; j++)
            {
                u32 edge = CrystalHandle_None;
                FindOrSetEdge(face.Corners[j], face.Corners[(j + 1) % face.CornerCount], &edge, nullptr);
                face.Edges[j] = edge;
            }
        }
        // No more than two texture layers are taken from a record; further ones are ignored.
        const u32 sets = std::min(record.UvLayerCount, 2u);
        for (u32 g = 0; g < sets; g++)
        {
            face.AddDefaultUvSet();
            for (u32 j = 0; j < n; j++)
                face.UvSets[g].Uvs[Crystal_GetCornerOrder(face.CornerCount, j)] = record.Uvs[g][j];
        }
    }
    // Crystallise returns at once while the marker is zero, so it has to be set here for the
    // curves and normals to be computed from the new data.
    DirtyMarker = Crystal_DirtyAll;
}

// Topology.

CCrystalEdge* CCrystal::FindOrSetEdge(u32 vertexA, u32 vertexB, u32* edgeOut, u32* createdOut)
{
    CClassicProfilerScope scope("CCrystal::FindOrSetEdge");
    // The outputs are reset before anything can fail, so a caller that ignores the returned
    // pointer still finds no edge and nothing created when a vertex is missing.
    if (edgeOut)
        *edgeOut = CrystalHandle_None;
    if (createdOut)
        *createdOut = 0;
    CCrystalVertex* a = Vertices.Get(vertexA);
    if (!a || !Vertices.Get(vertexB))
        return nullptr;
    // Searching the edges of A is enough, because CreateEdge lists a new edge at both of its ends.
    // The direction does not matter either: asking for (5, 2) finds the edge made as (2, 5).
    for (u32 i = 0; i < a->Edges.Count; i++)
    {
        CCrystalEdge* edge = Edges.Get(a->Edges[i]);
        if (edge && edge->GetOtherVertex(vertexA) == vertexB)
        {
            if (edgeOut)
                *edgeOut = a->Edges[i];
            return edge;
        }
    }
    if (createdOut)
        *createdOut = 1;
    u32 handle = CrystalHandle_None;
    CCrystalEdge* edge = CreateEdge(vertexA, vertexB, &handle);
    if (edgeOut)
        *edgeOut = handle;
    return edge;
}

// Adds an edge without looking for one that already joins the two vertices; FindOrSetEdge makes
// that search first. handleOut must not be null, since the handle is read back from it for Setup
// and for the edge lists of both ends.
CCrystalEdge* CCrystal::CreateEdge(u32 vertexA, u32 vertexB, u32* handleOut)
{
    CCrystalEdge* edge = Edges.Alloc(handleOut);
    if (!edge)
        return nullptr;
    edge->Setup(*handleOut, EdgeAttributeCount);
    edge->VertexA = vertexA;
    edge->VertexB = vertexB;
    if (CCrystalVertex* a = Vertices.Get(vertexA))
        a->AddEdge(*handleOut);
    if (CCrystalVertex* b = Vertices.Get(vertexB))
        b->AddEdge(*handleOut);
    return edge;
}

// Matches each side of a face with an existing edge and creates none. A side without an edge, or
// whose first vertex is gone, keeps CrystalHandle_None. The face is also entered in the edge's
// Faces without a search for an earlier entry, so call this once per face: LinkCurve goes by that
// count.
void CCrystal::LinkFaceEdges(u32 faceHandle)
{
    CCrystalFace* face = Faces.Get(faceHandle);
    if (!face)
        return;
    face->EdgeCount = face->CornerCount;
    for (u32 i = 0; i < face->CornerCount; i++)
    {
        face->Edges[i] = CrystalHandle_None;
        const CCrystalVertex* vertex = Vertices.Get(face->Corners[i]);
        const u32 next = face->Corners[(i + 1) % face->CornerCount];
        if (!vertex)
            continue;
        for (u32 e = 0; e < vertex->Edges.Count; e++)
        {
            CCrystalEdge* edge = Edges.Get(vertex->Edges[e]);
            if (edge && edge->GetOtherVertex(face->Corners[i]) == next)
            {
                face->Edges[i] = vertex->Edges[e];
                edge->Faces.Add(faceHandle);
                break;
            }
        }
    }
}

// Crystallise.

u32 CCrystal::FindCurveNeighbour(const CCrystalEdge& edge, u32 vertex) const
{
    // The count includes the edge itself, so exactly two edges of the same curve at the vertex
    // means one clear neighbour. A count of one is the end of the curve, and three or more is a
    // branch where no single continuation can be picked; both give no neighbour.
    const CCrystalVertex* record = Vertices.Get(vertex);
    if (!record)
        return CrystalHandle_None;
    u32 found = CrystalHandle_None;
    u32 onCurve = 0;
    for (u32 i = 0; i < record->Edges.Count; i++)
    {
        const CCrystalEdge* other = Edges.Get(record->Edges[i]);
        if (!other || other->CurveId != edge.CurveId)
            continue;
        onCurve++;
        if (record->Edges[i] != edge.Handle)
            found = record->Edges[i];
    }
    return onCurve == 2 ? found : CrystalHandle_None;
}

void CCrystal::LinkCurve(CCrystalEdge& edge)
{
    edge.Previous = edge.Next = CrystalHandle_None;
    if (edge.CurveId != Crystal_NoCurve)
    {
        // Previous belongs to the VertexA end and Next to the VertexB end. GetCurveEnds relies on
        // this when it asks each neighbour for its vertex on the far side.
        edge.Previous = FindCurveNeighbour(edge, edge.VertexA);
        edge.Next = FindCurveNeighbour(edge, edge.VertexB);
    }
    // An edge without a parent is straight when it borders at least two faces and all of them are
    // flat. An edge with a single face therefore fails the test, as does one that lists a face no
    // longer in the pool.
    bool allFlat = edge.Faces.Count >= 2;
    for (u32 i = 0; i < edge.Faces.Count && allFlat; i++)
    {
        const CCrystalFace* face = Faces.Get(edge.Faces[i]);
        allFlat = face && face->IsFlat();
    }
    edge.Straight = !edge.HasParent() && allFlat;
}

void CCrystal::ProjectOnParent(const CCrystalEdge& edge, const CCrystalEdge& parent, f32* t0, f32* t1) const
{
    // Each end is projected on the straight line between the parent's ends, even if the parent is
    // curved, and divided by its length: an end 3 units along a parent 12 units long gives 0.25.
    const GmVec3 start = GetPosition(parent.VertexA);
    const GmVec3 d = GetPosition(parent.VertexB) - start;
    const f32 length = Length(d);
    GmVec3 unit = d;
    if (IsNormalisable(d))
        unit = d * (1.f / length);
    // A parent whose ends coincide gives a scale of zero, hence 0 for both parameters.
    // PlaceOnParent then sees no direction in them and leaves the stored pair as it is.
    const f32 scale = length > 0.f ? 1.f / length : 0.f;
    *t0 = Clamp01(std::fabs(GmVec3_Dot(GetPosition(edge.VertexA) - start, unit)) * scale);
    *t1 = Clamp01(std::fabs(GmVec3_Dot(GetPosition(edge.VertexB) - start, unit)) * scale);
}

// The stored parameters keep their values; the projection of the current end
// points only tells whether the edge runs against its parent, in which case
// they swap.
void CCrystal::PlaceOnParent(CCrystalEdge& edge)
{
    const CCrystalEdge* parent = Edges.Get(edge.Parent);
    if (!parent)
        return;
    f32 p0 = 0.f;
    f32 p1 = 0.f;
    ProjectOnParent(edge, *parent, &p0, &p1);
    // With T0 = 0.2 and T1 = 0.7 but projections of 0.8 and 0.3, the edge runs against its parent,
    // so the pair becomes 0.7 and 0.2. Equal projections or equal parameters change nothing.
    if ((edge.T0 < edge.T1 && p0 > p1) || (edge.T0 > edge.T1 && p0 < p1))
        std::swap(edge.T0, edge.T1);
    // Both vertices are moved onto the parent's curve, overwriting their positions. EvalCurve also
    // returns a direction, which has no use here.
    GmVec3 direction;
    if (CCrystalVertex* a = Vertices.Get(edge.VertexA))
        EvalCurve(*parent, edge.T0, &a->Position, &direction);
    if (CCrystalVertex* b = Vertices.Get(edge.VertexB))
        EvalCurve(*parent, edge.T1, &b->Position, &direction);
}

void CCrystal::Crystallise()
{
    CClassicProfilerScope scope("CCrystal::Crystallise");
    if (!DirtyMarker)
        return;
    Faces.ForEach([](CCrystalFace& face, u32) { face.ScratchMark = 0; });
    Edges.ForEach([](CCrystalEdge& edge, u32) { edge.ScratchMark = 0; });
    // Every edge is linked before any is placed, because placing an edge evaluates its parent's
    // curve, and that reads the parent's Previous and Next.
    Edges.ForEach([&](CCrystalEdge& edge, u32) { LinkCurve(edge); });
    Edges.ForEach([&](CCrystalEdge& edge, u32) {
        if (!edge.HasParent())
        {
            // LinkCurve cannot find such an edge straight, since it asks for two faces. A curve
            // edge with no faces and no parent is therefore marked here.
            if (!edge.Faces.Count && edge.CurveId != Crystal_NoCurve)
                edge.Straight = 1;
            return;
        }
        PlaceOnParent(edge);
    });
    // Normals come after the placement, which may have moved vertices; computed earlier they would
    // describe the old positions.
    Faces.ForEach([&](CCrystalFace& face, u32) { ComputeFaceNormal(face); });
    Faces.ForEach([](CCrystalFace& face, u32) { face.Scratch.Fill(0); });
    DirtyMarker = 0;
}

// Curves.

// The points before A and after B of a curved edge's segment, taken from its
// neighbours on the curve (or reflected through its ends without one).
void CCrystal::GetCurveEnds(const CCrystalEdge& edge, GmVec3* q0, GmVec3* q1, bool* prevStraight, bool* nextStraight,
                            bool* hasPrev, bool* hasNext) const
{
    const GmVec3 a = GetPosition(edge.VertexA);
    const GmVec3 b = GetPosition(edge.VertexB);
    // Without a neighbour the far end is mirrored through the near one: with a = 0 and b = 3 on an
    // axis, the outer points are -3 and 6. A straight neighbour that has a parent is not reported
    // as straight, because its shape is taken from that parent.
    const CCrystalEdge* previous = Edges.Get(edge.Previous);
    const CCrystalEdge* next = Edges.Get(edge.Next);
    *hasPrev = previous != nullptr;
    *hasNext = next != nullptr;
    *prevStraight = previous && previous->Straight && !previous->HasParent();
    *nextStraight = next && next->Straight && !next->HasParent();
    *q0 = previous ? GetPosition(previous->GetOtherVertex(edge.VertexA)) : a * 2.f - b;
    *q1 = next ? GetPosition(next->GetOtherVertex(edge.VertexB)) : b * 2.f - a;
}

GmVec3 CCrystal::EvalHermite(const CCrystalEdge& edge, f32 t, GmVec3* derivative) const
{
    const GmVec3 a = GetPosition(edge.VertexA);
    const GmVec3 b = GetPosition(edge.VertexB);
    const f32 length = Length(b - a);
    // The outer points are held between half and twice the edge's length from their ends, so a
    // very short or very long neighbour cannot collapse or overshoot the tangents.
    const f32 low = 0.5f * length;
    const f32 high = 2.f * length;
    GmVec3 q0, q1;
    bool prevStraight, nextStraight, hasPrev, hasNext;
    GetCurveEnds(edge, &q0, &q1, &prevStraight, &nextStraight, &hasPrev, &hasNext);
    // The point beyond a straight neighbour is laid out from b rather than a, which makes b - q0
    // parallel to that neighbour and twice the edge's length. Halved, it gives a tangent as long
    // as the edge. The clamp below still applies and may alter it.
    if (prevStraight)
    {
        const f32 d = Length(q0 - a);
        if (d > 0.f)
            q0 = b + (q0 - a) * (high / d);
    }
    if (nextStraight)
    {
        const f32 d = Length(q1 - b);
        if (d > 0.f)
            q1 = a + (q1 - b) * (high / d);
    }
    q0 = ClampDistance(q0, a, low, high);
    q1 = ClampDistance(q1, b, low, high);
    // An edge without neighbours stays a straight line: for a = 0 and b = 3 the outer points are
    // -3 and 6, so both tangents are 3, which is b - a.
    const GmVec3 m0 = (b - q0) * 0.5f;
    const GmVec3 m1 = (q1 - a) * 0.5f;
    const f32 t2 = t * t;
    const f32 t3 = t2 * t;
    // At t = 0 only h00 is 1 and at t = 1 only h01 is, the other weights being zero, so the curve
    // passes exactly through both vertices. The derivative is taken with respect to t and is not
    // normalised; at t = 0 it equals m0.
    const f32 h00 = 2.f * t3 - 3.f * t2 + 1.f;
    const f32 h01 = 3.f * t2 - 2.f * t3;
    const f32 h10 = t3 - 2.f * t2 + t;
    const f32 h11 = t3 - t2;
    *derivative = a * (6.f * t2 - 6.f * t) + b * (6.f * t - 6.f * t2) + m0 * (3.f * t2 - 4.f * t + 1.f) +
                  m1 * (3.f * t2 - 2.f * t);
    return a * h00 + b * h01 + m0 * h10 + m1 * h11;
}

void CCrystal::EvalCurve(const CCrystalEdge& start, f32 t, GmVec3* position, GmVec3* direction) const
{
    const CCrystalEdge* edge = &start;
    t = Clamp01(t);
    // Loops were cut when the crystal was loaded; the bound keeps any chain
    // made since finite all the same.
    for (u32 depth = 0; depth <= Edges.Count; depth++)
    {
        const CCrystalEdge* parent = Edges.Get(edge->Parent);
        if (!parent)
            break;
        // Carries t from the child's range to its parent's, one level per turn. With T0 = 0.2 and
        // T1 = 0.6, t = 0.5 becomes 0.4; a further range of 0.5 to 1 makes that 0.7. The edge
        // without a parent is the one evaluated.
        t = Clamp01(edge->T0 + t * (edge->T1 - edge->T0));
        edge = parent;
    }
    const GmVec3 a = GetPosition(edge->VertexA);
    const GmVec3 b = GetPosition(edge->VertexB);
    // The direction of an uncurved edge is the whole chord, not a unit vector, so callers must not
    // count on its length.
    if (!edge->IsCurved())
    {
        *position = a * (1.f - t) + b * t;
        *direction = b - a;
        return;
    }
    GmVec3 derivative;
    *position = EvalHermite(*edge, t, &derivative);
    if (Length(derivative) > GmTol_Relative)
    {
        derivative.Normalize();
        *direction = derivative;
        return;
    }
    // Where the derivative nearly vanishes the chord stands in for it, and if the ends coincide as
    // well, the y axis does, so that a direction is always returned.
    GmVec3 chord = b - a;
    *direction = chord.Normalize() ? chord : GmVec3{0.f, 1.f, 0.f};
}

void CCrystal::GetTangentAt(const CCrystalEdge& edge, u32 vertex, GmVec3* tangent) const
{
    if (const CCrystalEdge* parent = Edges.Get(edge.Parent))
    {
        GmVec3 position;
        EvalCurve(*parent, vertex == edge.VertexA ? edge.T0 : edge.T1, &position, tangent);
        // EvalCurve follows the parent's direction. When T0 is greater than T1 this edge runs the
        // other way, so the sign is turned to make the tangent point from VertexA to VertexB.
        if (edge.T0 > edge.T1)
            *tangent = -*tangent;
        return;
    }
    const GmVec3 a = GetPosition(edge.VertexA);
    const GmVec3 b = GetPosition(edge.VertexB);
    const f32 length = Length(b - a);
    const f32 low = 0.5f * length;
    const f32 high = 2.f * length;
    GmVec3 q0, q1;
    bool prevStraight, nextStraight, hasPrev, hasNext;
    GetCurveEnds(edge, &q0, &q1, &prevStraight, &nextStraight, &hasPrev, &hasNext);
    if (vertex == edge.VertexA)
    {
        // Next to a straight neighbour the tangent follows it, at twice the edge's length: 6 for
        // an edge of 3. Otherwise it is b - q0, the quantity EvalHermite halves, so both cases
        // have the same scale. A mirrored q0 already lies one edge length away and needs no clamp.
        const f32 d = Length(a - q0);
        if (prevStraight && d > 0.f)
            *tangent = (a - q0) * (2.f * length / d);
        else
            *tangent = b - (hasPrev ? ClampDistance(q0, a, low, high) : q0);
    }
    else
    {
        // A vertex other than VertexA is taken to be VertexB; nothing checks that it belongs to
        // the edge.
        const f32 d = Length(q1 - b);
        if (nextStraight && d > 0.f)
            *tangent = (q1 - b) * (2.f * length / d);
        else
            *tangent = (hasNext ? ClampDistance(q1, b, low, high) : q1) - a;
    }
    if (Length(*tangent) < GmTol_Relative)
        *tangent = b - a;
}

// Normals.

void CCrystal::ComputeFaceNormal(CCrystalFace& face) const
{
    face.Normal = {0.f, 0.f, 0.f};
    if (face.CornerCount < 3)
        return;
    const GmVec3 c0 = GetPosition(face.Corners[0]);
    GmVec3 sum = {0.f, 0.f, 0.f};
    // The face is cut into a fan around corner 0, so a quad gives the triangles 0-1-2 and 0-2-3.
    // Each normal is brought to unit length before it is added, which makes triangles count
    // equally whatever their area; one of almost no area is added as it is and hardly weighs.
    for (u32 i = 1; i + 1 < face.CornerCount; i++)
    {
        GmVec3 n = GmVec3_Cross(GetPosition(face.Corners[i]) - c0, GetPosition(face.Corners[i + 1]) - c0);
        if (n.LengthSq() > 1e-20f)
            n = n * (1.f / Length(n));
        sum = sum + n;
    }
    sum.Normalize();
    face.Normal = sum;
}

void CCrystal::ComputeVertexNormal(const CCrystalVertex& vertex, const CCrystalFace& face, GmVec3* normal) const
{
    // The face's own normal starts the sum, which is why the loop skips that face. Normals must be
    // up to date, as Crystallise leaves them. Each other face is compared with this face and not
    // with the growing sum, so the order of the list does not decide who counts: a neighbour at 20
    // degrees joins, one at 45 does not.
    GmVec3 sum = face.Normal;
    for (u32 i = 0; i < vertex.Faces.Count; i++)
    {
        const CCrystalFace* other = Faces.Get(vertex.Faces[i]);
        if (!other || other == &face || other->MaterialIndex != face.MaterialIndex)
            continue;
        // Rounding can take the dot product of two unit vectors slightly past 1, where acos gives
        // NaN and the face would be dropped; the clamp prevents it.
        const f32 cosine = std::clamp(GmVec3_Dot(face.Normal, other->Normal), -1.f, 1.f);
        // A hair of slack so that exactly 30 degrees, rounded, still counts.
        if (std::acos(cosine) <= SmoothingAngle + 1e-5f)
            sum = sum + other->Normal;
    }
    sum.Normalize();
    *normal = sum;
}

bool CCrystal::IsSmoothed(const CCrystalFace& face) const
{
    // A group outside the table means no smoothing.
    if (face.SmoothingGroup >= SmoothingTable.Count)
        return false;
    // The entry holds the bits of a float, so they are copied and not converted. Comparing as a
    // float also makes negative zero count as zero, which a test of the raw bits would not.
    f32 value;
    std::memcpy(&value, &SmoothingTable[face.SmoothingGroup], 4);
    return value != 0.f;
}
