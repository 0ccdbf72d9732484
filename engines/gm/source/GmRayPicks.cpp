#include "GmRayPicks.h"

#include "GmCapsuleSegment.h"
#include "GmGeometry.h"
#include "GmMath.h"
#include "GmSurfCapsule.h"
#include "GmSurfCircle.h"
#include "GmSurfMesh.h"
#include "GmSurfQueryHelpers.h"
#include "GmSurfQueryRoutines.h"
#include "GmSurfSphere.h"

namespace {

// A pick with anything non-finite leaves the record as it was.
bool Usable(const GmVec3* origin, const GmVec3* direction, const GmSurf* surf, const GmIso4* location)
{
    return GmVec3_IsFinite(*origin) && GmVec3_IsFinite(*direction) && GmIso4_IsFinite(*location)
        && GmSurf_SizesAreFinite(*surf);
}

// Through the shape (the centre's distance from the line below the radius):
// t - r along the ray; else the shape's point nearest to the line.
void PickRound(const GmVec3& origin, const GmVec3& direction, const GmVec3& centre, f32 r, const GmVec3& nearest,
               f32 t, GmSurfRayPick* out)
{
    if (r * r > (centre - nearest).LengthSq())
    {
        out->T = t - r;
        out->Point = origin + direction * out->T;
        return;
    }
    out->T = t;
    out->Point = centre + GmVec3_NormalizedOrSelf(nearest - centre) * r;
}

} // namespace

f32 GmRay_ProjectPoint(const GmVec3& origin, const GmVec3& direction, const GmVec3& point)
{
    return GmVec3_Dot(direction, point - origin);
}

u32 GmFloatArray_ArgMax(u32 n, const f32* values)
{
    u32 best = 0;
    for (u32 i = 1; i < n; i++)
        if (values[i] > values[best])
            best = i;
    return best;
}

bool GmSurfMesh_RayPickTriangles(const GmVec3& origin, const GmVec3& direction, const GmSurfMesh& mesh, f32& t,
                                 u32& vertexIndex)
{
    // A triangle behind the origin only wins when none lies in front.
    const auto better = [](f32 candidate, f32 kept) {
        if ((candidate >= 0.0f) != (kept >= 0.0f))
            return candidate >= 0.0f;
        return candidate >= 0.0f ? candidate < kept : candidate > kept;
    };
    bool found = false;
    f32 bestT = 0.0f, bestU = 0.0f, bestV = 0.0f;
    const GmSurfMeshTriangle* best = nullptr;
    for (const GmSurfMeshTriangle& triangle : mesh.Triangles)
    {
        const u32 count = mesh.Vertices.Count;
        if (triangle.V0 >= count || triangle.V1 >= count || triangle.V2 >= count)
            continue;
        f32 u, v, at;
        if (!GmRay_IntersectTriangle(origin, direction, mesh.Vertices[triangle.V0], mesh.Vertices[triangle.V1],
                                     mesh.Vertices[triangle.V2], &u, &v, &at)
            || !GmReal_IsFinite(at) || (found && !better(at, bestT)))
            continue;
        found = true;
        bestT = at;
        bestU = u;
        bestV = v;
        best = &triangle;
    }
    if (!found)
        return false;
    const f32 weights[3] = {1.0f - bestU - bestV, bestU, bestV};
    const u32 corners[3] = {best->V0, best->V1, best->V2};
    vertexIndex = corners[GmFloatArray_ArgMax(3, weights)];
    t = bestT;
    return true;
}

void GmSurf_RayPickSphere(const GmVec3* origin, const GmVec3* direction, const GmSurf* surf, const GmIso4* location,
                          GmSurfRayPick* out)
{
    if (!Usable(origin, direction, surf, location))
        return;
    const GmVec3 C = location->trans;
    const f32 t = GmRay_ProjectPoint(*origin, *direction, C);
    PickRound(*origin, *direction, C, static_cast<const GmSurfSphere*>(surf)->Radius, *origin + *direction * t, t, out);
}

void GmSurf_RayPickCircle(const GmVec3* origin, const GmVec3* direction, const GmSurf* surf, const GmIso4* location,
                          GmSurfRayPick* out)
{
    if (!Usable(origin, direction, surf, location))
        return;
    const auto* circle = static_cast<const GmSurfCircle*>(surf);
    GmVec3 C = circle->Centre;
    GmVec3_TransformByIso4(C, *location);
    const GmVec3 N = location->rot.Transform(circle->Normal);
    const f32 r = circle->Radius;
    const f32 a = GmVec3_Dot(*direction, N);
    if (!(a > 1e-5f || a < -1e-5f))
    {
        // Along the disc's plane there is no crossing.
        out->T = GmRay_ProjectPoint(*origin, *direction, C) - r;
        out->Point = C;
        return;
    }
    out->T = -(GmVec3_Dot(N, *origin) - GmVec3_Dot(N, C)) / a;
    const GmVec3 X = *origin + *direction * out->T;
    out->Point = r * r > (C - X).LengthSq() ? X : C + GmVec3_NormalizedOrSelf(X - C) * r;
}

void GmSurf_RayPickCapsule(const GmVec3* origin, const GmVec3* direction, const GmSurf* surf, const GmIso4* location,
                           GmSurfRayPick* out)
{
    if (!Usable(origin, direction, surf, location))
        return;
    const auto* capsule = static_cast<const GmSurfCapsule*>(surf);
    GmVec3 centre = capsule->Origin + capsule->Direction * (capsule->Length * 0.5f);
    GmVec3_TransformByIso4(centre, *location);
    const GmCapsuleSegment core = {centre, location->rot.Transform(capsule->Direction), capsule->Length * 0.5f};
    f32 s;
    GmVec3 q;
    GmRay_ClosestToCapsuleSegment(*origin, *direction, core, s, q);
    PickRound(*origin, *direction, q, capsule->Radius, *origin + *direction * s, s, out);
}

void GmSurf_RayPickMesh(const GmVec3* origin, const GmVec3* direction, const GmSurf* surf, const GmIso4* location,
                        GmSurfRayPick* out)
{
    if (!Usable(origin, direction, surf, location))
        return;
    const GmVec3 o = location->rot.TransformTransposed(*origin - location->trans);
    const GmVec3 d = location->rot.TransformTransposed(*direction);
    f32 t;
    u32 vertex;
    if (!GmSurfMesh_RayPickTriangles(o, d, *static_cast<const GmSurfMesh*>(surf), t, vertex))
        return;
    out->T = t;
    out->VertexIndex = vertex;
    out->Point = *origin + *direction * t;
}
